/*
 * Tests the formula text tables and the equation read-out built from them: per-family name,
 * description and equation lists, the four-paragraph control guides, parameter ids, compact number
 * formatting, and the equation and value lines read from a live processor's parameter state. The
 * helpers return the five families' lists as pointers in family order (wave, geometry, sequence,
 * chaos, bitwise), so tests can loop by family index and also compare addresses, proving that
 * lookups hand out the stored lists rather than copies. The fixture tests drive a real processor's
 * parameters and then read the display text back, so they cover the path from stored parameter
 * values through clamping and rounding to the shown strings.
 */
#include <gtest/gtest.h>

#include "core/PluginProcessor.h"
#include "appearance/FormulaTexts.h"
#include "math/FormulaNames.h"
#include "support/AllocationCounter.h"

#include <array>
#include <cstring>
#include <set>
#include <string>

namespace
{
using namespace FormulaTexts;

// Bounds in characters for every formula description, checked by the two-paragraph test; a text of
// 231 or 307 characters fails.
constexpr int minimumDescriptionLength = 232;
constexpr int maximumDescriptionLength = 306;

// Family index f maps to element f, the same order the family lookups use, so these pointers can
// be compared with the lookups' results by address.
const std::array<const juce::StringArray*, numFamilies> allNameLists()
{
    return { &waveFormulaNames(), &geometryFormulaNames(), &sequenceFormulaNames(),
             &chaosFormulaNames(), &bitwiseFormulaNames() };
}

const std::array<const juce::StringArray*, numFamilies> allDescriptionLists()
{
    return { &waveFormulaDescriptions(), &geometryFormulaDescriptions(), &sequenceFormulaDescriptions(),
             &chaosFormulaDescriptions(), &bitwiseFormulaDescriptions() };
}

const std::array<const juce::StringArray*, numFamilies> allEquationLists()
{
    return { &waveFormulaEquations(), &geometryFormulaEquations(), &sequenceFormulaEquations(),
             &chaosFormulaEquations(), &bitwiseFormulaEquations() };
}

// ASSERT_EQ returns from this helper when the counts differ, so the element loop never indexes
// past the shorter list; each failing element reports its index.
template <size_t size>
void expectSameNames (const juce::StringArray& list, const std::array<const char*, size>& names)
{
    ASSERT_EQ (list.size(), static_cast<int> (size));

    for (size_t i = 0; i < size; ++i)
        EXPECT_EQ (list[static_cast<int> (i)], juce::String (names[i])) << i;
}

// Finds a formula by name, so the exact-text checks do not depend on list order. A missing name
// records a failure and returns -1; indexing a JUCE StringArray with -1 yields an empty string, so
// the comparison that follows fails instead of crashing.
int indexOfFormula (const juce::StringArray& names, const char* name)
{
    const auto index = names.indexOf (name);
    EXPECT_GE (index, 0) << name;
    return index;
}
} // namespace

//==============================================================================
TEST (FormulaTexts, NameListsFollowTheFormulaChoiceParameters)
{
    // Each table must match the matching FormulaNames array element by element, in the same order.
    expectSameNames (familyNames(), FormulaNames::families);
    expectSameNames (waveFormulaNames(), FormulaNames::waves);
    expectSameNames (geometryFormulaNames(), FormulaNames::geometry);
    expectSameNames (sequenceFormulaNames(), FormulaNames::sequences);
    expectSameNames (chaosFormulaNames(), FormulaNames::chaos);
    expectSameNames (bitwiseFormulaNames(), FormulaNames::bitwise);
}

TEST (FormulaTexts, EveryFormulaHasOneDescriptionAndOneEquation)
{
    // 14 waves plus 20 for each of the four other families gives 14 + 80 = 94 formulas.
    const std::array<int, numFamilies> expectedSizes { 14, 20, 20, 20, 20 };
    int total = 0;

    for (int family = 0; family < numFamilies; ++family)
    {
        const auto f = static_cast<size_t> (family);
        EXPECT_EQ (allNameLists()[f]->size(), expectedSizes[f]) << family;
        EXPECT_EQ (allDescriptionLists()[f]->size(), expectedSizes[f]) << family;
        EXPECT_EQ (allEquationLists()[f]->size(), expectedSizes[f]) << family;
        // Sums description counts so the total also catches a family whose three lists agree with
        // each other but not with the expected size.
        total += allDescriptionLists()[f]->size();
    }

    EXPECT_EQ (total, 94);
}

TEST (FormulaTexts, ListsAreBuiltOnceAndHandedOutByReference)
{
    // The family lookups hand out the named lists themselves, not copies.
    const std::array<const juce::StringArray*, 5> descriptions { &waveFormulaDescriptions(), &geometryFormulaDescriptions(),
                                                                 &sequenceFormulaDescriptions(), &chaosFormulaDescriptions(),
                                                                 &bitwiseFormulaDescriptions() };
    const std::array<const juce::StringArray*, 5> equations { &waveFormulaEquations(), &geometryFormulaEquations(),
                                                              &sequenceFormulaEquations(), &chaosFormulaEquations(),
                                                              &bitwiseFormulaEquations() };
    for (int family = 0; family < 5; ++family)
    {
        // Comparing addresses, not contents, proves the family lookup returns the stored list
        // itself.
        EXPECT_EQ (&getFormulaDescriptionsForFamily (family), descriptions[(size_t) family]) << family;
        EXPECT_EQ (&getFormulaEquationsForFamily (family), equations[(size_t) family]) << family;
        EXPECT_FALSE (getFormulaNamesForFamily (family).isEmpty());
    }

    // A family outside 1 to 4 is handed the Waves guide itself.
    for (int outside : { -1, 5, 99 })
        EXPECT_EQ (&getControlGuideForFamily (outside), &getControlGuideForFamily (0)) << outside;

    // Once built, looking them up again (the editor does so on every timer
    // tick) allocates nothing: no list, guide or text is built twice.
    if (allocation_counter::isCountingAvailable())
    {
        // Snapshot of the allocation counter; only allocations made while the inner block runs
        // change it.
        const int before = allocation_counter::count.load();
        // Summing lengths makes the loop really read each text; the check that the sum is positive
        // confirms the lookups were not empty.
        size_t characters = 0;
        {
            CountAllocationsInScope counting;
            for (int round = 0; round < 3; ++round)
                for (int family = 0; family < 5; ++family)
                    characters += (size_t) (getFormulaDescriptionsForFamily (family)[0].length()
                                            + getFormulaEquationsForFamily (family)[0].length()
                                            + getFormulaNamesForFamily (family)[0].length()
                                            + getControlGuideForFamily (family).length());
        }
        // Three rounds over five families, each touching four lookups, must add zero allocations.
        EXPECT_EQ (allocation_counter::count.load() - before, 0);
        EXPECT_GT (characters, 0u);
    }

    // The same text object every time: no copy is made on the way out.
    EXPECT_EQ (waveFormulaDescriptions()[0].getCharPointer().getAddress(),
               getFormulaDescriptionsForFamily (0)[0].getCharPointer().getAddress());
}

//==============================================================================
TEST (FormulaTexts, QuotedDescriptionsAreExact)
{
    // Exact wording for three descriptions; the definition and the MUSICAL USE paragraph are
    // joined by a single blank line.
    EXPECT_EQ (waveFormulaDescriptions()[indexOfFormula (waveFormulaNames(), "Sine")],
               juce::String ("Pure sinusoidal motion. It is the fundamental periodic curve and is commonly used for "
                             "smooth cyclic melodies, LFO shapes and phase-based motion.\n\nMUSICAL USE: Best for "
                             "fluid arpeggios, gentle filter motion and clearly audible demonstrations of phase, "
                             "frequency and symmetry."));

    EXPECT_EQ (sequenceFormulaDescriptions()[indexOfFormula (sequenceFormulaNames(), "Fibonacci")],
               juce::String ("The Fibonacci recurrence starts 0,1 and adds the previous two terms. Modulo reduction "
                             "turns its unbounded growth into periodic Pisano cycles.\n\nMUSICAL USE: Modulus "
                             "determines the Pisano loop, Seed shifts the starting state and Stride samples the "
                             "recurrence at wider intervals."));

    EXPECT_EQ (chaosFormulaDescriptions()[indexOfFormula (chaosFormulaNames(), "Lorenz X")],
               juce::String ("The X coordinate of the Lorenz differential system, integrated numerically. It follows "
                             "one wing of the classic butterfly attractor.\n\nMUSICAL USE: The seeds choose the "
                             "starting point and Energy alters integration behaviour; higher Iterations reveal more "
                             "of the attractor before the output is sampled."));
}

// Every description is one definition paragraph, a blank line, then a paragraph starting "MUSICAL
// USE: ".
TEST (FormulaTexts, EveryDescriptionHasTheTwoParagraphForm)
{
    for (int family = 0; family < numFamilies; ++family)
    {
        const auto& descriptions = *allDescriptionLists()[static_cast<size_t> (family)];
        const auto& names = *allNameLists()[static_cast<size_t> (family)];

        for (int formula = 0; formula < descriptions.size(); ++formula)
        {
            const auto& text = descriptions[formula];
            // On failure the trace names the family, the formula and the full text.
            SCOPED_TRACE (familyNames()[family] + " / " + names[formula] + ": " + text);

            EXPECT_GE (text.length(), minimumDescriptionLength);
            EXPECT_LE (text.length(), maximumDescriptionLength);
            // strlen of the UTF-8 bytes equals the character count only when every character takes
            // one byte, so any non-ASCII character fails.
            EXPECT_EQ (std::strlen (text.toRawUTF8()), static_cast<size_t> (text.length())); // plain ASCII
            // No leading or trailing whitespace, so the text does not start or end with a line
            // break.
            EXPECT_EQ (text.trim(), text);

            const auto breakAt = text.indexOf ("\n\n");
            // ASSERT stops this formula's checks before the substring maths runs on -1; a break at
            // index 0 would mean an empty definition.
            ASSERT_GT (breakAt, 0);
            // For a break at 120, the two newlines sit at 120 and 121: the next newline after 120
            // must be at 121, and the last newline anywhere must also be at 121.
            EXPECT_EQ (text.indexOf (breakAt + 1, "\n"), breakAt + 1); // the only line breaks are the two
            EXPECT_EQ (text.lastIndexOf ("\n"), breakAt + 1);

            // The definition ends before the first newline and the musical use starts after the
            // second, so neither contains a newline.
            const auto definition = text.substring (0, breakAt);
            const auto musicalUse = text.substring (breakAt + 2);
            EXPECT_TRUE (definition.endsWithChar ('.'));
            EXPECT_TRUE (musicalUse.startsWith ("MUSICAL USE: "));
            // A paragraph holding only the prefix would pass startsWith, so it must also be longer
            // than the 13-character prefix.
            EXPECT_GT (musicalUse.length(), juce::String ("MUSICAL USE: ").length());
            EXPECT_TRUE (musicalUse.endsWithChar ('.'));
        }
    }
}

// Definitions and musical-use paragraphs are checked for duplicates separately, across all
// families together.
TEST (FormulaTexts, NoTwoDescriptionsAreAlike)
{
    std::set<std::string> definitions, musicalUses;

    for (const auto* list : allDescriptionLists())
    {
        for (const auto& text : *list)
        {
            const auto breakAt = text.indexOf ("\n\n");
            // set::insert returns false in .second when an equal string is already present, so
            // every repeat fails and prints its full text.
            EXPECT_TRUE (definitions.insert (text.substring (0, breakAt).toStdString()).second) << text;
            EXPECT_TRUE (musicalUses.insert (text.substring (breakAt + 2).toStdString()).second) << text;
        }
    }

    // 94 distinct definitions means every formula got its own, matching the total from the size
    // test.
    EXPECT_EQ (definitions.size(), 94u);
}

//==============================================================================
TEST (FormulaTexts, ControlGuidesAreExact)
{
    // Guides for families 0 to 4. Each paragraph is an upper-case heading, two spaces, then the
    // text; paragraphs are separated by a blank line.
    EXPECT_EQ (getControlGuideForFamily (0),
               juce::String ("FREQUENCY  Sets the base cycle count or harmonic order. Higher values repeat the contour "
                             "more often.\n\nWARP  Bends phase and symmetry. Higher values create stronger curvature "
                             "and sharper timing changes.\n\nDAMPING  Controls decay or attenuation where the selected "
                             "wave uses it, reducing later excursions.\n\nMODULATION  Sets secondary phase, harmonic "
                             "or fractal depth and increases internal complexity."));

    EXPECT_EQ (getControlGuideForFamily (1),
               juce::String ("ASPECT  Changes the horizontal-to-vertical proportion. The engine maps it to an exact "
                             "0.5x-2x axis ratio.\n\nROTATION  Rotates the complete coordinate system through 0-360 "
                             "degrees before its Y projection becomes pitch.\n\nORDER / SIDES  Selects polygon sides, "
                             "petals, winding count or related integer geometry from 2 to 12.\n\nSCAN  Chooses how "
                             "much of the path is traversed, from half a cycle to three complete cycles."));

    EXPECT_EQ (getControlGuideForFamily (2),
               juce::String ("MODULUS  Folds unbounded integer values into a finite 2-64 range and often determines "
                             "the exact loop structure.\n\nSEED  Sets the starting integer or initial state, producing "
                             "a different deterministic sequence without randomness.\n\nSTRIDE  Advances through "
                             "indices in larger steps, changing sampling density, phase and repetition length.\n\n"
                             "VARIANT  Adjusts formula-specific slope, offset or rule balance when the selected "
                             "sequence supports it."));

    EXPECT_EQ (getControlGuideForFamily (3),
               juce::String ("SEED X  Sets the first initial condition. Tiny changes may lead to a different but "
                             "fully repeatable trajectory.\n\nSEED Y  Sets the coupled second state or coefficient "
                             "used by two-dimensional and flow-based systems.\n\nENERGY  Changes the system parameter "
                             "set, moving behaviour from stable cycles toward stronger chaos.\n\nITERATIONS  Sets the "
                             "settling and integration depth. Higher values reveal a later part of the attractor."));

    EXPECT_EQ (getControlGuideForFamily (4),
               juce::String ("SHIFT A  Selects the first binary time scale by shifting bits right from 0 to 15 "
                             "positions.\n\nSHIFT B  Selects a second binary scale used for interference, cellular "
                             "sampling and nested timing.\n\nMASK  Restricts the active low-order bits and sets the "
                             "normalisation or modulo range from 3 to 255.\n\nSTRIDE  Multiplies the integer time "
                             "counter, increasing digital speed and changing the repeat structure."));
}

TEST (FormulaTexts, EachGuideHasFourParagraphs)
{
    for (int family = 0; family < numFamilies; ++family)
    {
        juce::StringArray paragraphs;
        // Turning each blank-line separator into '|' and splitting on '|' yields one token per
        // paragraph; with three separators the count is 4.
        paragraphs.addTokens (getControlGuideForFamily (family).replace ("\n\n", "|"), "|", {});
        EXPECT_EQ (paragraphs.size(), 4) << family;

        // The heading is the text before the first double space and must already be upper case, so
        // "ORDER / SIDES" passes and "Scan" would fail.
        for (const auto& paragraph : paragraphs)
            EXPECT_TRUE (paragraph.upToFirstOccurrenceOf ("  ", false, false).toUpperCase()
                         == paragraph.upToFirstOccurrenceOf ("  ", false, false)) << paragraph;
    }
}

//==============================================================================
TEST (FormulaTexts, EquationsMatchTheFormulaTables)
{
    // No formula of any family may have an empty equation.
    for (const auto* list : allEquationLists())
        for (const auto& equation : *list)
            EXPECT_TRUE (equation.isNotEmpty());

    // choiceIndex turns a formula enum value into its list position, so these checks follow the
    // enums, not hard-coded indices.
    EXPECT_EQ (waveFormulaEquations()[choiceIndex (WaveFormula::sine)], "y = sin(2*pi*f*t_w)");
    EXPECT_EQ (waveFormulaEquations()[choiceIndex (WaveFormula::goldenQuasiperiodic)], "y = 2*frac(((step*f + 13*m)*phi) + w*frac(step/phi)) - 1");
    EXPECT_EQ (geometryFormulaEquations()[choiceIndex (GeometryFormula::circle)], "x = cos(th), y = sin(th); output = rotate(x,y)");
    EXPECT_EQ (geometryFormulaEquations()[choiceIndex (GeometryFormula::superellipse)], "|x/A|^p + |y/B|^p = 1; output = rotated parametric solution");
    EXPECT_EQ (geometryFormulaEquations()[choiceIndex (GeometryFormula::torusKnot)], "x = (R+r*cos(q*th))*cos(p*th), y = (R+r*cos(q*th))*sin(p*th)");
    EXPECT_EQ (sequenceFormulaEquations()[choiceIndex (SequenceFormula::fibonacci)], "F(0)=0, F(1)=1, F(n)=F(n-1)+F(n-2); y = F(n) mod M");
    EXPECT_EQ (sequenceFormulaEquations()[choiceIndex (SequenceFormula::collatz)],
               "x0=seed+round(31V); iterate n*S+1 times: x'=x/2 if even, 3x+1 if odd; y=2*frac(log2(x)*(0.11+0.57V))-1");
    EXPECT_EQ (chaosFormulaEquations()[choiceIndex (ChaosFormula::logistic)], "x(n+1) = r*x(n)*(1-x(n))");
    EXPECT_EQ (chaosFormulaEquations()[choiceIndex (ChaosFormula::lorenzX)], "dx/dt=sigma*(y-x), dy/dt=x*(rho-z)-y, dz/dt=x*y-beta*z; output=x");
    EXPECT_EQ (bitwiseFormulaEquations()[choiceIndex (BitwiseFormula::sawModulo)], "y = ((time mod (mask+1))/mask)*2 - 1");
    EXPECT_EQ (bitwiseFormulaEquations()[choiceIndex (BitwiseFormula::dragonTurn)], "n=step*stride+1; lowbit=n AND (-n); y = dragonTurn(n)");
}

TEST (FormulaTexts, EntriesOutsideAListReadAsEmpty)
{
    // Arguments are family then formula. Waves hold 14 entries, so index 14 is one past the end
    // and reads as empty, as does -1; index 19 is the last chaos entry.
    EXPECT_EQ (getFormulaEquation (0, 0), waveFormulaEquations()[0]);
    EXPECT_EQ (getFormulaEquation (3, 19), "x(n+1) = a*sin(pi*x(n))");
    EXPECT_TRUE (getFormulaEquation (0, 14).isEmpty());
    EXPECT_TRUE (getFormulaEquation (4, -1).isEmpty());
    EXPECT_EQ (getFormulaDescription (2, 0), sequenceFormulaDescriptions()[0]);
    // Geometry holds 20 entries (0 to 19), so 20 is one past the end.
    EXPECT_TRUE (getFormulaDescription (1, 20).isEmpty());
}

//==============================================================================
TEST (FormulaTexts, FamilyParameterIdsClampTheFamily)
{
    // Out-of-range families clamp to the nearest end: -3 gives the wave id and 9 the bitwise id.
    EXPECT_STREQ (getFormulaParameterIdForFamily (0), "waveFormula");
    EXPECT_STREQ (getFormulaParameterIdForFamily (1), "geometryFormula");
    EXPECT_STREQ (getFormulaParameterIdForFamily (2), "sequenceFormula");
    EXPECT_STREQ (getFormulaParameterIdForFamily (3), "chaosFormula");
    EXPECT_STREQ (getFormulaParameterIdForFamily (4), "bitwiseFormula");
    EXPECT_STREQ (getFormulaParameterIdForFamily (-3), "waveFormula");
    EXPECT_STREQ (getFormulaParameterIdForFamily (9), "bitwiseFormula");

    // The control ids come in an array of four per family; family 7 clamps to bitwise, whose third
    // control is "bitMask".
    EXPECT_STREQ (getControlParameterIdsForFamily (0)[0], "waveFrequency");
    EXPECT_STREQ (getControlParameterIdsForFamily (3)[3], "chaosIterations");
    EXPECT_STREQ (getControlParameterIdsForFamily (7)[2], "bitMask");
}

// Families 1 to 4 get their own lists. Family 0 and every value outside 0 to 4 get the wave lists
// and guide, unlike the parameter ids, where 9 gives bitwise.
TEST (FormulaTexts, FamilyListsFallBackToWaves)
{
    for (int family = 1; family < numFamilies; ++family)
    {
        const auto f = static_cast<size_t> (family);
        EXPECT_EQ (&getFormulaNamesForFamily (family), allNameLists()[f]);
        EXPECT_EQ (&getFormulaDescriptionsForFamily (family), allDescriptionLists()[f]);
        EXPECT_EQ (&getFormulaEquationsForFamily (family), allEquationLists()[f]);
    }

    for (int family : { 0, -1, 5, 100 })
    {
        EXPECT_EQ (&getFormulaNamesForFamily (family), &waveFormulaNames()) << family;
        EXPECT_EQ (&getFormulaDescriptionsForFamily (family), &waveFormulaDescriptions()) << family;
        EXPECT_EQ (&getFormulaEquationsForFamily (family), &waveFormulaEquations()) << family;
        EXPECT_EQ (&getControlGuideForFamily (family), &getControlGuideForFamily (0)) << family;
    }
}

//==============================================================================
TEST (FormulaTexts, CompactNumbersDropTrailingZerosAndPoint)
{
    // Second argument is the decimal count: the value is rounded to two places, then trailing
    // zeros and a bare point are dropped. 0.999 gives "1.00", then "1"; 0.001 gives "0.00", then
    // "0".
    EXPECT_EQ (compactNumber (0.5f, 2), "0.5");
    EXPECT_EQ (compactNumber (0.72f, 2), "0.72");
    EXPECT_EQ (compactNumber (1.0f, 2), "1");
    EXPECT_EQ (compactNumber (0.0f, 2), "0");
    EXPECT_EQ (compactNumber (10.0f, 2), "10");
    EXPECT_EQ (compactNumber (0.001f, 2), "0");
    EXPECT_EQ (compactNumber (0.31f, 2), "0.31");
    EXPECT_EQ (compactNumber (100.0f, 2), "100");
    EXPECT_EQ (compactNumber (0.999f, 2), "1");
}

TEST (FormulaTexts, ValuesLinesOfEveryFamily)
{
    // Each family has its own short control names; entries are joined by three spaces.
    EXPECT_EQ (formatControlValues (0, { 1.0f, 0.0f, 0.2f, 0.3f }), "f=1   w=0   d=0.2   m=0.3");
    EXPECT_EQ (formatControlValues (1, { 0.5f, 0.0f, 5.0f, 0.2f }), "aspect=0.5   rotation=0   order=5   scan=0.2");
    EXPECT_EQ (formatControlValues (2, { 12.0f, 7.0f, 5.0f, 0.35f }), "M=12   seed=7   stride=5   variant=0.35");
    EXPECT_EQ (formatControlValues (3, { 0.31f, 0.27f, 0.72f, 12.0f }), "x0=0.31   y0=0.27   energy=0.72   iterations=12");
    EXPECT_EQ (formatControlValues (4, { 5.0f, 8.0f, 63.0f, 5.0f }), "shiftA=5   shiftB=8   mask=63   stride=5");

    // The line form adds the "CURRENT VALUES  /  " prefix to the same values text.
    EXPECT_EQ (formatControlValuesLine (0, { 1.0f, 0.0f, 0.2f, 0.3f }), "CURRENT VALUES  /  f=1   w=0   d=0.2   m=0.3");
}

TEST (FormulaTexts, ValuesAreRoundedOrCompacted)
{
    // A whole-number float shows without decimals, a tiny one as 0, and integer
    // knobs are rounded even if the stored value is not whole.
    EXPECT_EQ (formatControlValues (0, { 3.0f, 1.0f, 0.0f, 0.0f }), "f=3   w=1   d=0   m=0");
    // Only the first two entries are checked: 0.001 compacts to "0" and 0.5 keeps its decimal.
    EXPECT_TRUE (formatControlValues (3, { 0.001f, 0.5f, 0.0f, 1.0f }).startsWith ("x0=0   y0=0.5"));
    // shiftA 4.6 shows as 5, so it is rounded to a whole number, while mask and stride are already
    // whole.
    EXPECT_EQ (formatControlValues (4, { 4.6f, 0.0f, 255.0f, 32.0f }), "shiftA=5   shiftB=0   mask=255   stride=32");
}

//==============================================================================
class FormulaTextsParameterTest : public ::testing::Test
{
protected:
    // The value is in the parameter's own units (a choice index or a real value); convertTo0to1
    // normalises it before it is set. A failed ASSERT here returns only from this helper.
    void setValue (const char* id, float value)
    {
        auto* parameter = processor.getValueTreeState().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // Each test gets a new processor, so every parameter starts at its default.
    QuillmereAudioProcessor processor;
};

TEST_F (FormulaTextsParameterTest, DefaultsShowTheSineAndTheWaveValues)
{
    // By default family 0 and wave formula 0 are active, so the sine equation shows with the wave
    // controls' defaults.
    EXPECT_EQ (readActiveFamily (processor.getValueTreeState()), 0);
    EXPECT_EQ (readActiveFormula (processor.getValueTreeState(), 0), 0);

    const auto text = getEquationDisplayText (processor.getValueTreeState());
    EXPECT_EQ (text.equation, "y = sin(2*pi*f*t_w)");
    EXPECT_EQ (text.values, "CURRENT VALUES  /  f=1   w=0   d=0.2   m=0.3");
}

TEST_F (FormulaTextsParameterTest, SwitchingFamilyChangesBothLines)
{
    // Chaos formula 4 is the Lorenz X entry, as its equation shows; the formula is chosen before
    // the family switch, and the display still picks it up.
    setValue (ParameterIds::chaosFormula, 4.0f);
    setValue (ParameterIds::mathFamily, 3.0f);

    EXPECT_EQ (readActiveFamily (processor.getValueTreeState()), 3);
    EXPECT_EQ (readActiveFormula (processor.getValueTreeState(), 3), 4);

    auto text = getEquationDisplayText (processor.getValueTreeState());
    EXPECT_EQ (text.equation, "dx/dt=sigma*(y-x), dy/dt=x*(rho-z)-y, dz/dt=x*y-beta*z; output=x");
    // The chaos controls are untouched, so these are their defaults.
    EXPECT_EQ (text.values, "CURRENT VALUES  /  x0=0.31   y0=0.27   energy=0.72   iterations=12");

    // Each family keeps its own formula choice.
    setValue (ParameterIds::mathFamily, 4.0f);
    // The bitwise choice was never set, so its default formula's equation and control defaults
    // show.
    text = getEquationDisplayText (processor.getValueTreeState());
    EXPECT_EQ (text.equation, "y = ((time mod (mask+1))/mask)*2 - 1");
    EXPECT_EQ (text.values, "CURRENT VALUES  /  shiftA=5   shiftB=8   mask=63   stride=5");
}

TEST_F (FormulaTextsParameterTest, ChaosSeedAtItsMinimumShowsAsZero)
{
    // A chaos seed of 0.001 rounds to "0.00" and compacts to "0".
    setValue (ParameterIds::mathFamily, 3.0f);
    setValue (ParameterIds::chaosSeedX, 0.001f);
    EXPECT_TRUE (getEquationDisplayText (processor.getValueTreeState()).values.startsWith ("CURRENT VALUES  /  x0=0   y0="));
}

TEST_F (FormulaTextsParameterTest, WholeNumberWarpShowsWithoutDecimals)
{
    // Wave formula 3 shows the decaying sine equation; warp 1.0 prints as "w=1" with no decimals.
    setValue (ParameterIds::waveWarp, 1.0f);
    setValue (ParameterIds::waveFormula, 3.0f);

    const auto text = getEquationDisplayText (processor.getValueTreeState());
    EXPECT_EQ (text.equation, "y = sin(2*pi*f*t_w) * exp(-(0.25 + 7.5*d)*t_w)");
    EXPECT_EQ (text.values, "CURRENT VALUES  /  f=1   w=1   d=0.2   m=0.3");
}

TEST_F (FormulaTextsParameterTest, RawValuesOutsideTheRangesAreClamped)
{
    // A host that stores raw values can leave a choice outside its list.
    processor.getValueTreeState().getRawParameterValue (ParameterIds::mathFamily)->store (7.0f);
    // 42 clamps to 19, the last of the 20 bitwise formulas.
    processor.getValueTreeState().getRawParameterValue (ParameterIds::bitwiseFormula)->store (42.0f);
    EXPECT_EQ (readActiveFamily (processor.getValueTreeState()), 4);
    EXPECT_EQ (readActiveFormula (processor.getValueTreeState(), 4), 19);
    EXPECT_EQ (getEquationDisplayText (processor.getValueTreeState()).equation, bitwiseFormulaEquations()[19]);

    // Halves round to the even neighbour.
    processor.getValueTreeState().getRawParameterValue (ParameterIds::mathFamily)->store (2.5f);
    // 2.5 rounds to 2 and 3.5 to 4; with ties going to the even neighbour, both round to an even
    // number.
    EXPECT_EQ (readActiveFamily (processor.getValueTreeState()), 2);
    processor.getValueTreeState().getRawParameterValue (ParameterIds::mathFamily)->store (3.5f);
    EXPECT_EQ (readActiveFamily (processor.getValueTreeState()), 4);

    processor.getValueTreeState().getRawParameterValue (ParameterIds::mathFamily)->store (-2.0f);
    processor.getValueTreeState().getRawParameterValue (ParameterIds::waveFormula)->store (-5.0f);
    // Negative raw values clamp to the first family and the first formula.
    EXPECT_EQ (readActiveFamily (processor.getValueTreeState()), 0);
    EXPECT_EQ (readActiveFormula (processor.getValueTreeState(), 0), 0);
}
