#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What the TUNING panel says of the tuning that plays: a name line, a line of
// details under it and, in the warning colour, why a file or a project's
// tuning was refused. The lines stand as a block centred in the height, so a
// single line does not hang at the top. A read-out changes only when the user
// or the host changes the tuning, so it repaints only when told something new.
class TuningReadout : public juce::Component
{
public:
    struct Lines
    {
        juce::String name;
        juce::String details;
        juce::String warning;  // empty: nothing went wrong

        bool operator== (const Lines&) const = default;
    };

    TuningReadout();

    // Repaints if the lines differ from those on show; says whether.
    bool show (Lines);
    const Lines& getShownLines() const noexcept { return shown; }

    void paint (juce::Graphics&) override;

    static constexpr float nameFontHeight = 14.5f;
    static constexpr float detailFontHeight = 11.5f;

private:
    Lines shown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TuningReadout)
};
