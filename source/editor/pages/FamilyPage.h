#pragma once

#include "editor/pages/EditorPage.h"

#include <array>

// One family's page: its formula selector and four variables, the live
// pattern, and what the family pages tell about the formula that plays. The
// five family pages are this one class, each made from its family's entry.
class FamilyPage : public EditorPage
{
public:
    struct Variable
    {
        const char* caption;
        juce::Colour accent;
        ParameterIndex parameter;
    };

    struct Family
    {
        const char* word;            // "WAVE" in "WAVE FORMULAS"
        juce::Colour accent;
        const char* formulaCaption;  // over the formula selector
        ParameterIndex formula;
        std::array<Variable, 4> variables;
    };

    // The five families in family order: Waves, Geometry, Sequences, Chaos, Bitwise.
    static const std::array<Family, 5>& families();

    FamilyPage (QuillmereAudioProcessor&, const Family&);

    void adoptSharedViews (SharedViews&) override;
    void paintStaticLayer (juce::Graphics&) const override;

private:
    const Family& family;
};
