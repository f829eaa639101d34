#pragma once

#include <optional>
#include <string>
#include <string_view>

// A preset's name is listed, compared, looked up and turned into a file name
// in one form, so that what the browser shows is what `preset delete` finds
// and two spellings that look the same are one preset:
//   - the bytes must be UTF-8 (a name that is not is refused, never guessed);
//   - control characters (C0 with TAB, DEL, C1) are dropped, since they cannot
//     be shown on one line and cannot be typed back;
//   - the text is put in Unicode's composed form (NFC): "Café" typed with a
//     combining accent and with a precomposed é is the same name;
//   - spaces at either end are trimmed.
// `name` is empty when the text held nothing but what is dropped.
struct PresetNameReading
{
    std::optional<std::string> name;
    std::string problem;  // why the text was refused; empty when `name` is set
};

PresetNameReading normalisePresetName (std::string_view utf8);

bool isValidUtf8 (std::string_view) noexcept;
