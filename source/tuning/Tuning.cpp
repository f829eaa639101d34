/*
 * Loads a tuning in three steps: it parses the scale, then parses the mapping or takes the
 * standard one, then builds the table. It returns the first error it meets.
 */
#include "tuning/Tuning.h"

#include <utility>

ScalaReading<Tuning> Tuning::load (TuningSource source)
{
    const auto scale = ScalaScale::parse (source.scaleText, source.scaleFileName);

    if (const auto* error = scale.error())
        return *error;

    // A source with a mapping file name but empty text still counts as having a mapping, so that
    // empty text is parsed.
    auto mapping = source.hasMapping() ? KeyboardMapping::parse (source.mappingText, source.mappingFileName)
                                       : ScalaReading<KeyboardMapping> { KeyboardMapping::standard() };

    if (const auto* error = mapping.error())
        return *error;

    auto table = TuningTable::build (*scale.value(), *mapping.value());

    if (const auto* error = table.error())
        return *error;

    return Tuning { std::move (source), scale.value()->description(), scale.value()->degreeCount(), *table.value() };
}

Tuning::Tuning (TuningSource source, std::string description, int degreeCount, TuningTable table)
    : files (std::move (source)), descriptionText (std::move (description)), degrees (degreeCount), keyTable (std::move (table))
{
}
