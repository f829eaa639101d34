#include "editor/pages/TuningPanel.h"

#include "core/PluginProcessor.h"
#include "appearance/Palette.h"
#include "tuning/ScalaFile.h"

#include <string>
#include <utility>

namespace
{
using P = ParameterIndex;

const juce::String separator = juce::String::fromUTF8 (" \xc2\xb7 ");

// Where the next chooser opens: the folder of the last file picked, for as
// long as the program runs, in every window of it.
juce::File& rememberedFolder()
{
    static juce::File folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    return folder;
}

juce::String textOf (const std::string& bytes) { return scalaText (bytes); }

// The reader names a file it will not read by its path as given; on this
// line the folders would push the reason out of sight, and the user has just
// picked the file, so its name says enough.
ScalaError namedByFileName (const ScalaError& error, const std::string& path, const std::string& name)
{
    return error.fileName() == path ? ScalaError (name, error.line(), error.reason()) : error;
}

TuningReadout::Lines linesFor (const std::optional<Tuning>& tuning)
{
    if (! tuning)
        return { "12-TET" + separator + "no tuning loaded", {}, {} };

    const auto& source = tuning->source();
    const auto fileName = textOf (source.scaleFileName);
    const auto description = textOf (tuning->description()).trim();
    const int degrees = tuning->degreeCount();

    return { description.isNotEmpty() ? description : fileName,
             juce::String (degrees) + (degrees == 1 ? " DEGREE" : " DEGREES") + separator + fileName + separator
                 + (source.hasMapping() ? textOf (source.mappingFileName) : juce::String ("standard mapping")),
             {} };
}
} // namespace

TuningPanel::TuningPanel (QuillmereAudioProcessor& p) : processor (p), controls (*this, p.getValueTreeState())
{
    setInterceptsMouseClicks (false, true);

    struct Action
    {
        juce::TextButton& button;
        juce::Rectangle<int> bounds;
        std::function<void()> handler;
    };
    const Action actions[] = {
        { scaleButton, { 22, 38, 112, 29 }, [this] { choose (FileKind::scale); } },
        { mappingButton, { 144, 38, 112, 29 }, [this] { choose (FileKind::mapping); } },
        { equalStepsButton, { 266, 38, 84, 29 }, [this] { resetToEqualSteps(); } },
    };
    for (const auto& action : actions)
    {
        action.button.setComponentID ("secondary-action");
        action.button.setLookAndFeel (&buttonLookAndFeel.getObject());
        action.button.setBounds (action.bounds);
        action.button.onClick = action.handler;
        addAndMakeVisible (action.button);
    }

    controls.add (ControlRows::toggle ("TUNING DEGREES", P::tuningDegrees, { 362, 38, 182, 29 }));

    readout.setBounds (584, 8, 510, 64);
    addAndMakeVisible (readout);

    showTuning();
}

TuningPanel::~TuningPanel()
{
    for (auto* button : { &scaleButton, &mappingButton, &equalStepsButton })
        button->setLookAndFeel (nullptr);
}

void TuningPanel::paint (juce::Graphics& g)
{
    paintStaticLayerUnlessBehind (g);
}

void TuningPanel::paintStaticLayer (juce::Graphics& g) const
{
    g.setColour (Palette::SynthFxPage::tuningRule);
    g.fillRect (566.0f, 14.0f, 1.0f, static_cast<float> (getHeight() - 28));
}

void TuningPanel::choose (FileKind kind)
{
    const bool scale = kind == FileKind::scale;
    chooser = std::make_unique<juce::FileChooser> (scale ? "Load a Scala scale (.scl)" : "Load a keyboard mapping (.kbm)",
                                                   rememberedFolder(), scale ? "*.scl;*.SCL" : "*.kbm;*.KBM");

    // The chooser belongs to the panel: closing the window with it open
    // drops the chooser and its callback with it.
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [this, kind] (const juce::FileChooser& chosen)
                          {
                              if (chosen.getResults().isEmpty())
                                  return;

                              const auto file = chosen.getResult();
                              rememberedFolder() = file.getParentDirectory();
                              load (kind, file);
                          });
}

bool TuningPanel::loadScale (const juce::File& file)
{
    return load (FileKind::scale, file);
}

bool TuningPanel::loadMapping (const juce::File& file)
{
    return load (FileKind::mapping, file);
}

bool TuningPanel::load (FileKind kind, const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();
    const auto name = file.getFileName().toStdString();
    std::optional<ScalaError> error;

    // ScalaFile refuses a FIFO, a device or a file over 1 MiB before reading
    // it, so a stray pick cannot hang the message thread.
    std::optional<juce::String> note;

    if (kind == FileKind::scale)
    {
        auto reading = ScalaFile::sourceFrom (path, std::nullopt);
        if (const auto* refused = reading.error())
            error = namedByFileName (*refused, path, name);
        else
            error = loadScaleKeepingMapping (*reading.value(), note);
    }
    else if (const auto tuning = processor.getTuning().current(); ! tuning)
    {
        // The button is dimmed then; a test or a race can still get here.
        error = ScalaError (name, 0, "a keyboard mapping needs a scale: load a .scl first");
    }
    else
    {
        auto reading = ScalaFile::read (path);
        if (const auto* refused = reading.error())
        {
            error = namedByFileName (*refused, path, name);
        }
        else
        {
            auto source = tuning->source();
            source.mappingText = *reading.value();
            source.mappingFileName = name;
            error = processor.loadTuning (std::move (source));
        }
    }

    if (error)
        refusal = Refusal { textOf (error->message()), processor.getTuning().getVersion() };
    else if (note)
        refusal = Refusal { *note, processor.getTuning().getVersion() };
    else
        refusal.reset();

    showTuning();
    return ! error.has_value();
}

// A keyboard mapping is a choice of its own (which keys play, the reference
// pitch), so a new scale keeps the one loaded as long as it fits the scale;
// one that names degrees the new scale lacks gives way to the standard
// mapping, and the note says so.
std::optional<ScalaError> TuningPanel::loadScaleKeepingMapping (TuningSource scale, std::optional<juce::String>& note)
{
    if (const auto tuning = processor.getTuning().current(); tuning && tuning->source().hasMapping())
    {
        auto withMapping = scale;
        withMapping.mappingText = tuning->source().mappingText;
        withMapping.mappingFileName = tuning->source().mappingFileName;

        const auto misfit = processor.loadTuning (std::move (withMapping));
        if (! misfit)
            return std::nullopt;

        if (const auto error = processor.loadTuning (std::move (scale)))
            return error;

        note = textOf (misfit->message()) + "; playing the standard mapping";
        return std::nullopt;
    }

    return processor.loadTuning (std::move (scale));
}

void TuningPanel::resetToEqualSteps()
{
    processor.resetTuning();
    refusal.reset();
    showTuning();
}

bool TuningPanel::refreshFromProcessor()
{
    if (shownVersion == processor.getTuning().getVersion())
        return false;

    return showTuning();
}

bool TuningPanel::showTuning()
{
    const auto& project = processor.getTuning();

    // The version first: a change that lands after it is read is seen at the
    // next tick rather than lost.
    const auto version = project.getVersion();
    const auto tuning = project.current();

    if (refusal && refusal->tuningVersion != version)
        refusal.reset();

    shownVersion = version;

    // A mapping means something only over a scale, and so do the degrees.
    // The buttons' look does not grey a disabled button, so they are dimmed
    // as the preset bar dims DELETE.
    for (auto* control : { static_cast<juce::Component*> (&mappingButton), static_cast<juce::Component*> (&controls.get<juce::TextButton> (P::tuningDegrees)) })
    {
        control->setEnabled (tuning.has_value());
        control->setAlpha (tuning.has_value() ? 1.0f : 0.45f);
    }

    auto lines = linesFor (tuning);
    lines.warning = refusal ? refusal->message : project.getRestoreProblem();
    return readout.show (std::move (lines));
}
