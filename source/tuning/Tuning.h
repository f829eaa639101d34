#pragma once

#include "tuning/KeyboardTuning.h"
#include "tuning/ScalaReading.h"
#include "tuning/TuningSource.h"
#include "tuning/TuningTable.h"

#include <string>

// A loaded tuning: the files it came from, what the editor says of it and the
// table of keys it gives. Built only by `load`, so a Tuning always holds a
// scale and a mapping that agree.
class Tuning
{
public:
    // Reads the scale and the mapping (the standard one when the source has
    // none) and builds the table; refused with the first file's error.
    static ScalaReading<Tuning> load (TuningSource);

    const TuningSource& source() const noexcept { return files; }
    const std::string& description() const noexcept { return descriptionText; }
    int degreeCount() const noexcept { return degrees; }
    const TuningTable& table() const noexcept { return keyTable; }
    KeyboardTuning keyboard() const noexcept { return KeyboardTuning { keyTable }; }

private:
    Tuning (TuningSource, std::string description, int degreeCount, TuningTable);

    TuningSource files;
    std::string descriptionText;
    int degrees = 0;
    TuningTable keyTable;
};
