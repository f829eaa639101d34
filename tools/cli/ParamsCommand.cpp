/*
 * Implements the params subcommand. It builds a processor with default values, walks its
 * parameters in the order hosts see them and writes one JSON object per parameter to standard
 * output. Kind, range and default come from the ParameterText helpers, so every float prints as
 * the shortest text that reads back as the same float.
 */
#include "Commands.h"

#include "JsonWriter.h"
#include "ParameterText.h"

#include "core/PluginProcessor.h"

const char* const paramsHelp =
    "usage: quillmere-cli params\n"
    "\n"
    "Prints the instrument's parameters as JSON, in the order hosts see them:\n"
    "index, id, name, kind (bool, float, choice, int), range (start, end,\n"
    "interval, skew), the default in the parameter's own units, the default's\n"
    "text, the unit label, and for a choice its items.\n";

int runParamsCommand (Arguments& arguments)
{
    arguments.expectNoneLeft();

    QuillmereAudioProcessor processor;
    juce::MemoryOutputStream text;
    JsonWriter json (text);

    json.beginArray();

    const auto& parameters = processor.getParameters();
    for (int index = 0; index < parameters.size(); ++index)
    {
        // The ranged type is needed for the range and for the unit conversions below.
        const auto& parameter = *dynamic_cast<juce::RangedAudioParameter*> (parameters[index]);
        const auto& range = parameter.getNormalisableRange();
        const auto kind = getParameterKind (parameter);
        // getDefaultValue is normalised; converted here into the units --set takes, for example an
        // index for a choice.
        const float defaultValue = parameter.convertFrom0to1 (parameter.getDefaultValue());

        json.beginObject();
        json.field ("index", index);
        json.field ("id", parameter.getParameterID());
        json.field ("name", parameter.getName (1024));
        json.field ("kind", juce::String (getParameterKindName (kind)));
        json.key ("range");
        json.beginObject();
        // rawField receives already formatted numbers, which are written as JSON numbers.
        json.rawField ("start", formatFloatShortest (range.start));
        json.rawField ("end", formatFloatShortest (range.end));
        json.rawField ("interval", formatFloatShortest (range.interval));
        json.rawField ("skew", formatFloatShortest (range.skew));
        json.endObject();
        json.rawField ("default", formatFloatShortest (defaultValue));
        // getText takes the normalised default, unlike the "default" field above; 1024 is the
        // longest text asked for.
        json.field ("defaultText", parameter.getText (parameter.getDefaultValue(), 1024));
        json.field ("label", parameter.getLabel());

        // Only choice parameters get an items array.
        if (kind == ParameterKind::choice)
        {
            json.key ("items");
            json.beginArray();
            for (const auto& item : dynamic_cast<const juce::AudioParameterChoice&> (parameter).choices)
                json.string (item);
            json.endArray();
        }

        json.endObject();
    }

    json.endArray();
    // The whole array is built in memory and printed in one go.
    std::cout << text.toString() << std::endl;
    return 0;
}
