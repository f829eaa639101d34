/*
 * Checks how the processor writes its parameters into a host state block and reads them back. It
 * covers the block layout (four magic bytes, a little-endian length, one line of XML and a closing
 * zero byte), exact round trips, and how a restore treats lower-case roots and missing, unknown,
 * duplicated or damaged entries. It also covers blocks that are refused outright. The tests work
 * through the ProcessorFixture helpers and build hand-written blocks with copyXmlToBinary, so
 * every restore goes through the same binary framing a host hands over. Every restore, accepted or
 * refused, is expected to leave an engine reset pending for the next processBlock.
 */
#include "support/ProcessorFixture.h"

#include "parameters/SavedState.h"

#include <cmath>
#include <cstring>
#include <optional>

namespace
{
// Skips the eight header bytes and drops the closing zero, so a block of N bytes yields its N - 9
// bytes of UTF-8 text; the block must be longer than nine bytes.
juce::String xmlTextOf (const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, static_cast<int> (block.getSize()) - 9);
}

// Wraps hand-written XML in the same framing a saved state has, so tests can feed the processor
// states it never wrote itself; the XML must parse, since the parse result is dereferenced.
juce::MemoryBlock blockWithXml (const juce::String& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xml), block);
    return block;
}

// Reads bytes 4 to 7 as a little-endian count, the length field written after the magic.
std::uint32_t lengthField (const juce::MemoryBlock& block)
{
    return juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + 4);
}
} // namespace

using SavedState = ProcessorFixture;

// Pins the exact byte layout: for a block of N bytes the length field holds N - 9. The text must
// be a single line with a space between the declaration and the root, since any line break would
// show up as a carriage return or line feed.
TEST_F (SavedState, BlockIsVC2MagicLengthOneLineXmlAndZeroByte)
{
    const auto block = saveState();
    const auto* bytes = static_cast<const char*> (block.getData());

    // Nine bytes is the framing alone, so a block of that size or smaller has no XML to check.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    EXPECT_EQ (lengthField (block), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = xmlTextOf (block);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS"));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMETERS");
    // One child per parameter means none is dropped or written twice.
    EXPECT_EQ (xml->getNumChildElements(), numParameters);

    // One PARAM per parameter, holding the value in its own units.
    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        // Two attributes each, id and value, and the id has to name a parameter that exists.
        EXPECT_EQ (child->getNumAttributes(), 2);
        EXPECT_NE (processor.getValueTreeState().getParameter (child->getStringAttribute ("id")), nullptr);
    }

    const auto* scale = xml->getChildByAttribute ("id", "scale");
    ASSERT_NE (scale, nullptr);
    // At its default, scale is stored as the plain 1.0 in its own units.
    EXPECT_EQ (scale->getDoubleAttribute ("value"), 1.0);
}

// A state restored into a new processor must reproduce every value exactly and save again to
// identical bytes.
TEST_F (SavedState, RestoringReproducesEveryParameter)
{
    // Move every parameter to a distinct, non-default place.
    const auto& parameters = processor.getParameters();
    // fmod(0.37 + 0.61 i, 1) keeps neighbouring values apart: i = 0 gives 0.37, i = 1 gives 0.98
    // and i = 2 gives 0.59.
    for (int i = 0; i < parameters.size(); ++i)
        parameters[i]->setValueNotifyingHost (std::fmod (0.37f + 0.61f * static_cast<float> (i), 1.0f));

    const auto saved = allValues();
    const auto block = saveState();

    QuillmereAudioProcessor restored;
    restored.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    const auto values = valuesOf (restored);
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ (values[i], saved[i]) << parameters[static_cast<int> (i)]->getName (64);
    // Guards the test itself: if the spread values matched the defaults, the round trip above
    // would prove nothing.
    QuillmereAudioProcessor fresh;
    EXPECT_NE (saved, valuesOf (fresh)) << "the values moved away from the defaults";

    // The restore leaves a reset pending on the engine; the next processBlock carries it out, as
    // the later tests show.
    EXPECT_TRUE (restored.getEngine().isResetPending());

    juce::MemoryBlock again;
    restored.getStateInformation (again);
    // Byte-for-byte equality shows that the restore settles on exactly the values it then writes.
    EXPECT_EQ (again, block) << "a restored state saves to the same bytes";
}

// A lower-case root is accepted on reading, and the next save writes the upper-case PARAMETERS
// again.
TEST_F (SavedState, AcceptsALowerCaseRootAndSavesTheStandardOneAfterwards)
{
    setValue ("steps", 33.0f);
    auto text = xmlTextOf (saveState()).replace ("PARAMETERS", "parameters");
    // Moving steps back after the save means that 33 can only come from the block.
    setValue ("steps", 16.0f);

    const auto block = blockWithXml (text);
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    EXPECT_EQ (valueOf ("steps"), 33.0f);
    EXPECT_TRUE (xmlTextOf (saveState()).contains ("<PARAMETERS>"));
}

// Only parameters named in the block change, and an unknown id is ignored. The value tree still
// ends with one child per parameter.
TEST_F (SavedState, ParametersMissingFromTheBlockKeepTheirValues)
{
    const auto block = blockWithXml (R"(<PARAMETERS><PARAM id="scale" value="3"/><PARAM id="unknownThing" value="9"/></PARAMETERS>)");
    // steps is absent from the block, so its 40 must survive the restore.
    setValue ("steps", 40.0f);

    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    EXPECT_EQ (valueOf ("scale"), 3.0f);
    EXPECT_EQ (valueOf ("steps"), 40.0f);
    EXPECT_EQ (processor.getValueTreeState().state.getNumChildren(), numParameters) << "every parameter is back in the tree";
}

TEST_F (SavedState, ParametersAddedLaterRestoreTheirDefaultsFromAnOlderState)
{
    // A project saved before the grid and swing existed played straight on the
    // free clock, whatever the instance loading it had set; one that holds
    // them gets them back.
    setValue ("hostGrid", 1.0f);
    setValue ("swing", 0.4f);
    setValue ("steps", 40.0f);

    // A block holding only scale stands for the older project: hostGrid and swing go back to 0,
    // while steps, which such a state could have held, keeps 40.
    const auto older = blockWithXml (R"(<PARAMETERS><PARAM id="scale" value="3"/></PARAMETERS>)");
    processor.setStateInformation (older.getData(), static_cast<int> (older.getSize()));
    EXPECT_EQ (valueOf ("hostGrid"), 0.0f);
    EXPECT_EQ (valueOf ("swing"), 0.0f);
    EXPECT_EQ (valueOf ("steps"), 40.0f) << "a parameter the older state could have held keeps its value";

    // A block that names the newer parameters sets them like any others.
    const auto newer = blockWithXml (R"(<PARAMETERS><PARAM id="hostGrid" value="1"/><PARAM id="swing" value="0.25"/></PARAMETERS>)");
    processor.setStateInformation (newer.getData(), static_cast<int> (newer.getSize()));
    EXPECT_EQ (valueOf ("hostGrid"), 1.0f);
    EXPECT_EQ (valueOf ("swing"), 0.25f);
}

// Every refused block must leave all values as they were and still request an engine reset.
TEST_F (SavedState, RefusedBlocksChangeNothingButStillRequestAReset)
{
    // Builds a valid block holding steps = 50 while leaving the processor at 16, so any damaged
    // block that still got through would show as steps changing.
    const auto valid = [this]
    {
        setValue ("steps", 50.0f);
        auto block = saveState();
        setValue ("steps", 16.0f);
        return block;
    }();

    // Takes the block by value and overwrites bytes starting at offset, damaging one field of a
    // copy while valid stays intact.
    const auto withBytes = [] (juce::MemoryBlock block, size_t offset, std::initializer_list<std::uint8_t> bytes)
    {
        for (auto b : bytes)
            static_cast<std::uint8_t*> (block.getData())[offset++] = b;
        return block;
    };

    // Each entry breaks the block in one way. The cases are no bytes at all, a header without
    // text, other magic, a length of 0, and a length of 60 that cuts the XML short. Then come 16
    // declared bytes that are not XML, two bytes overwritten inside the text, text ending inside a
    // UTF-8 sequence, and a well-formed document under another root.
    const std::pair<const char*, juce::MemoryBlock> refused[] = {
        { "empty", {} },
        { "eight bytes", juce::MemoryBlock (valid.getData(), 8) },
        { "wrong magic", withBytes (valid, 0, { 'V', 'C', '3', '!' }) },
        { "zero length", withBytes (valid, 4, { 0, 0, 0, 0 }) },
        { "truncated XML", withBytes (valid, 4, { 60, 0, 0, 0 }) },
        { "garbage", juce::MemoryBlock ("VC2!\x10\0\0\0not xml at all!!", 24) },
        { "invalid UTF-8", withBytes (valid, 70, { 0xf4, 0xff }) },
        { "cut inside a UTF-8 sequence", juce::MemoryBlock ("VC2!\x0c\0\0\0<PARAMETERS\xf0", 21) },
        { "other root", blockWithXml (R"(<SETTINGS><PARAM id="steps" value="50"/></SETTINGS>)") },
    };

    // Prepared so that processBlock can run between cases and clear the reset left by the previous
    // one.
    processor.prepareToPlay (48000.0, 32);
    juce::AudioBuffer<float> buffer (2, 32);
    juce::MidiBuffer midi;

    for (const auto& [name, block] : refused)
    {
        const auto before = allValues();
        processor.processBlock (buffer, midi);  // takes up any earlier reset
        // Each case has to start with no reset pending, or the check after the restore could pass
        // on a leftover request.
        ASSERT_FALSE (processor.getEngine().isResetPending());

        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

        EXPECT_EQ (allValues(), before) << name;
        EXPECT_TRUE (processor.getEngine().isResetPending()) << name;
    }

    // A null pointer with size 0 is refused too and leaves steps at 16.
    processor.setStateInformation (nullptr, 0);
    EXPECT_EQ (valueOf ("steps"), 16.0f);
}

// The length field is capped to the bytes actually present, so an oversized claim still reads the
// XML after the header.
TEST_F (SavedState, ALengthFieldBeyondTheBlockIsCappedToWhatIsThere)
{
    setValue ("steps", 21.0f);
    auto block = saveState();
    setValue ("steps", 16.0f);

    // Claim 4 GiB of text; the XML that is actually there still reads.
    std::memset (static_cast<char*> (block.getData()) + 4, 0xff, 4);
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    // 21 can only have come from the block, because the processor was set back to 16 before the
    // restore.
    EXPECT_EQ (valueOf ("steps"), 21.0f);
}

TEST_F (SavedState, RestoreResetsTheEngineAtTheNextBlock)
{
    // A held key running the pattern into the delay: keys, step clock and
    // echoes all hold something when the state arrives.
    setValue ("delayEnabled", 1.0f);
    processor.prepareToPlay (44100.0, 32);
    juce::AudioBuffer<float> buffer (2, 32);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 62, static_cast<juce::uint8> (100)), 0);

    // Fifty blocks of 32 samples at 44.1 kHz, about 36 ms, let the held note run the sequencer and
    // feed the delay; the note-on is only in the first block, because midi is cleared after each
    // one.
    for (int block = 0; block < 50; ++block)
    {
        processor.processBlock (buffer, midi);
        midi.clear();
    }

    const auto& engine = processor.getEngine();
    ASSERT_TRUE (engine.keys().state (62).held);
    ASSERT_TRUE (engine.sequencer().isRunning());
    ASSERT_GT (engine.delay().getHeldMagnitude(), 0.0f);

    // Four bytes of junk are refused, yet the reset still comes: the following block clears the
    // held key, the sequencer and the delay.
    processor.setStateInformation ("junk", 4);
    processor.processBlock (buffer, midi);

    EXPECT_FALSE (engine.keys().state (62).held);
    EXPECT_FALSE (engine.sequencer().isRunning());
    EXPECT_EQ (engine.delay().getHeldMagnitude(), 0.0f);
}

// After the first restore, further save and restore cycles change neither bytes nor values, and
// the first restore moves no value by more than a few units in the last place.
TEST_F (SavedState, RepeatedSavesAndRestoresNeverMoveAValue)
{
    // Host automation leaves values anywhere in 0 ... 1; a project saved and
    // reopened many times must come back the same each time.
    juce::Random random (20261213);
    const auto& parameters = processor.getParameters();

    for (int round = 0; round < 20; ++round)
    {
        for (auto* parameter : parameters)
            parameter->setValueNotifyingHost (random.nextFloat());

        // first is restored from the fixture's save, and second from first's save; equal bytes and
        // values show that the second trip changes nothing.
        QuillmereAudioProcessor first;
        const auto block = saveState();
        first.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        juce::MemoryBlock firstSave;
        first.getStateInformation (firstSave);

        QuillmereAudioProcessor second;
        second.setStateInformation (firstSave.getData(), static_cast<int> (firstSave.getSize()));
        juce::MemoryBlock secondSave;
        second.getStateInformation (secondSave);

        EXPECT_EQ (secondSave, firstSave) << "round " << round;
        EXPECT_EQ (valuesOf (second), valuesOf (first)) << "round " << round;

        // The first restore may settle a value by a few units in the last place, never more.
        const auto restored = valuesOf (first);
        const auto original = allValues();
        // The tolerance is 4e-6 of the value plus 1e-9, so a value of 0 still gets a margin; a
        // value of 1000 may move by up to 0.004.
        for (size_t i = 0; i < restored.size(); ++i)
            EXPECT_NEAR (restored[i], original[i], std::abs (original[i]) * 4.0e-6f + 1.0e-9f)
                << parameters[static_cast<int> (i)]->getName (64);
    }
}

// Entries with nan, -inf or no value leave their parameters as they were, and a repeated value
// attribute yields the first, 4. The next save then holds two attributes and a finite value per
// element.
TEST_F (SavedState, DamagedValuesKeepWhatTheUserHasAndDuplicatesReadTheFirst)
{
    setValue ("steps", 40.0f);
    setValue ("filterRelease", 2.0f);

    const auto block = blockWithXml (R"(<PARAMETERS>)"
                                     R"(<PARAM id="steps" value="nan"/>)"
                                     R"(<PARAM id="filterEnabled" value="-inf"/>)"
                                     R"(<PARAM id="scale" value="4" value="7"/>)"
                                     R"(<PARAM id="filterRelease"/>)"
                                     R"(</PARAMETERS>)");
    const auto before = allValues();
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    EXPECT_EQ (valueOf ("steps"), 40.0f);
    // filterEnabled is compared with its own value before the restore, found by its index into
    // allValues.
    EXPECT_EQ (valueOf ("filterEnabled"), before[static_cast<size_t> (parameter ("filterEnabled").getParameterIndex())]);
    EXPECT_EQ (valueOf ("scale"), 4.0f);
    // Compared within 1e-5 rather than exactly, which allows for rounding in the stored value.
    EXPECT_NEAR (valueOf ("filterRelease"), 2.0f, 1.0e-5f);

    // The next save holds one clean value per parameter.
    const auto xml = juce::parseXML (xmlTextOf (saveState()));
    ASSERT_NE (xml, nullptr);
    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getNumAttributes(), 2);
        EXPECT_TRUE (std::isfinite (child->getDoubleAttribute ("value"))) << child->getStringAttribute ("id");
    }
}

// readStoredNumber accepts a string only if the whole string is one finite decimal number, with an
// optional sign, fraction and exponent. Surrounding spaces, trailing text, hex, words and results
// that overflow or underflow the double range give no value.
TEST (StoredNumber, OnlyOneCompleteFiniteNumberIsRead)
{
    const std::pair<const char*, double> numbers[] = {
        { "0.5", 0.5 }, { "-12.25", -12.25 }, { "7600", 7600.0 }, { "1e3", 1000.0 }, { "2.5E-3", 0.0025 },
        { ".5", 0.5 }, { "5.", 5.0 }, { "-0", 0.0 }, { "0.72000002861022949", 0.72000002861022949 },
    };
    // Results are compared exactly; the last entry checks that a long decimal text reads back to
    // the very same double.
    for (const auto& [text, expected] : numbers)
    {
        const auto number = readStoredNumber (text);
        ASSERT_TRUE (number.has_value()) << text;
        EXPECT_EQ (*number, expected) << text;
    }

    // The framework's reader makes a number of each of these: 0 of a word, 0
    // of "0,5", 1 of "1e", and it overflows an int on the long exponent.
    for (const auto* text : { "abc", "0,5", "1e", "1e+", "", " 0.5", "0.5 ", "1.5x", "1..2", "--1", "0x10",
                              "nan", "-nan", "inf", "-infinity", "1e400", "-1e400", "1e-400", "0.004E999998956918716" })
        EXPECT_FALSE (readStoredNumber (text).has_value()) << juce::String (text).quoted();
}

// Value texts that are not numbers leave filterCutoff and output where they were, while the rest
// of the block still applies, as steps shows.
TEST_F (SavedState, ValueTextsThatAreNoNumberKeepWhatTheUserHas)
{
    for (const auto* text : { "abc", "0,5", "1e", "", "12 Hz", "0.5.5", "1e400", "1e-400", "0.004E999998956918716" })
    {
        SCOPED_TRACE (juce::String (text).quoted());
        // Both values are set again each round so one case's outcome cannot carry into the next.
        setValue ("filterCutoff", 1234.0f);
        setValue ("output", -3.0f);

        // Each % is replaced with the case's text, so both damaged attributes carry the same text.
        const auto block = blockWithXml (juce::String (R"(<PARAMETERS><PARAM id="filterCutoff" value="%"/>)"
                                                       R"(<PARAM id="output" value="%"/><PARAM id="steps" value="9"/></PARAMETERS>)")
                                             .replace ("%", text));
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

        // Kept up to the unit in the last place a restore may settle on; the
        // framework's reader gave 20 Hz (its minimum) for a word and 0 dB for "0,5".
        EXPECT_NEAR (plainValue ("filterCutoff"), 1234.0f, 1234.0f * 4.0e-6f);
        EXPECT_NEAR (plainValue ("output"), -3.0f, 3.0f * 4.0e-6f);
        EXPECT_EQ (valueOf ("steps"), 9.0f) << "the rest of the block is restored";

        // steps goes back to 16 so that the next round's 9 again proves the block was read.
        setValue ("steps", 16.0f);
    }
}

// Of two PARAM elements with one id, only the first counts, even when it is damaged or has no
// value; the second is not used in its place.
TEST_F (SavedState, TwoElementsForOneParameterReadTheFirst)
{
    setValue ("output", -3.0f);
    const auto before = plainValue ("output");

    const auto block = blockWithXml (R"(<PARAMETERS>)"
                                     R"(<PARAM id="steps" value="12"/><PARAM id="steps" value="30"/>)"
                                     R"(<PARAM id="output" value="abc"/><PARAM id="output" value="-9"/>)"
                                     R"(<PARAM id="scale"/><PARAM id="scale" value="5"/>)"
                                     R"(</PARAMETERS>)");
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    EXPECT_EQ (valueOf ("steps"), 12.0f);
    EXPECT_EQ (plainValue ("output"), before) << "a damaged first element is not replaced by the second";
    EXPECT_EQ (valueOf ("scale"), 1.0f) << "a first element without a value keeps the value";

    const auto xml = juce::parseXML (xmlTextOf (saveState()));
    ASSERT_NE (xml, nullptr);
    // The duplicates in the input do not reach the next save.
    EXPECT_EQ (xml->getNumChildElements(), numParameters) << "one PARAM per parameter";
}

// Both texts read strictly as plain numbers. They are restored to those numbers, and the next save
// writes them in a different spelling that reads back to the same number.
TEST_F (SavedState, ANumberTheFrameworkCannotReadSafelyIsSavedInItsOwnForm)
{
    // Read strictly these are plain numbers; handed on as they stand, the
    // framework's reader would overflow an int on the first exponent, and
    // read the second (past its 18 digits) as 0.
    const std::pair<juce::String, float> texts[] = {
        { "0e9999999999", 0.0f },
        { "0." + juce::String::repeatedString ("0", 400) + "5e400", 0.5f },
    };

    // delayFeedback's range is used to confirm that both numbers survive a round trip unchanged,
    // so any difference in the saved text is one of spelling, not of value.
    const auto& range = parameter ("delayFeedback").getNormalisableRange();

    for (const auto& [text, number] : texts)
    {
        SCOPED_TRACE (text.substring (0, 24));
        ASSERT_EQ (readStoredNumber (text), std::optional<double> (number));
        ASSERT_EQ (settleOnRoundTrip (range, number), number) << "kept as it is, were the text safe";
        setValue ("delayFeedback", 0.3f);

        // The raw text goes into the value attribute as it stands.
        const auto block = blockWithXml (R"(<PARAMETERS><PARAM id="delayFeedback" value=")" + text + R"("/></PARAMETERS>)");
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        EXPECT_EQ (plainValue ("delayFeedback"), number);

        const auto xml = juce::parseXML (xmlTextOf (saveState()));
        ASSERT_NE (xml, nullptr);
        const auto saved = xml->getChildByAttribute ("id", "delayFeedback")->getStringAttribute ("value");
        // The saved text differs from the input, yet the strict reader turns it back into the same
        // number.
        EXPECT_NE (saved, text);
        EXPECT_EQ (readStoredNumber (saved), std::optional<double> (number)) << saved;
    }
}
