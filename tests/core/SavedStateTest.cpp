#include "support/ProcessorFixture.h"

#include <cmath>
#include <cstring>

namespace
{
juce::String xmlTextOf (const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, static_cast<int> (block.getSize()) - 9);
}

juce::MemoryBlock blockWithXml (const juce::String& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xml), block);
    return block;
}

std::uint32_t lengthField (const juce::MemoryBlock& block)
{
    return juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + 4);
}
} // namespace

using SavedState = ProcessorFixture;

TEST_F (SavedState, BlockIsVC2MagicLengthOneLineXmlAndZeroByte)
{
    const auto block = saveState();
    const auto* bytes = static_cast<const char*> (block.getData());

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
    EXPECT_EQ (xml->getNumChildElements(), 84);

    // One PARAM per parameter, holding the value in its own units.
    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_EQ (child->getNumAttributes(), 2);
        EXPECT_NE (processor.valueTreeState.getParameter (child->getStringAttribute ("id")), nullptr);
    }

    const auto* scale = xml->getChildByAttribute ("id", "scale");
    ASSERT_NE (scale, nullptr);
    EXPECT_EQ (scale->getDoubleAttribute ("value"), 1.0);
}

TEST_F (SavedState, RestoringReproducesEveryParameter)
{
    // Move every parameter to a distinct, non-default place.
    const auto& parameters = processor.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        parameters[i]->setValueNotifyingHost (std::fmod (0.37f + 0.61f * static_cast<float> (i), 1.0f));

    const auto saved = allValues();
    const auto block = saveState();

    QuillmereAudioProcessor restored;
    restored.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    const auto values = valuesOf (restored);
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ (values[i], saved[i]) << parameters[static_cast<int> (i)]->getName (64);
    QuillmereAudioProcessor fresh;
    EXPECT_NE (saved, valuesOf (fresh)) << "the values moved away from the defaults";

    EXPECT_TRUE (restored.resetRequested.load());

    juce::MemoryBlock again;
    restored.getStateInformation (again);
    EXPECT_EQ (again, block) << "a restored state saves to the same bytes";
}

TEST_F (SavedState, AcceptsALowerCaseRootAndSavesTheStandardOneAfterwards)
{
    setValue ("steps", 33.0f);
    auto text = xmlTextOf (saveState()).replace ("PARAMETERS", "parameters");
    setValue ("steps", 16.0f);

    const auto block = blockWithXml (text);
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    EXPECT_EQ (valueOf ("steps"), 33.0f);
    EXPECT_TRUE (xmlTextOf (saveState()).contains ("<PARAMETERS>"));
}

TEST_F (SavedState, ParametersMissingFromTheBlockKeepTheirValues)
{
    const auto block = blockWithXml (R"(<PARAMETERS><PARAM id="scale" value="3"/><PARAM id="unknownThing" value="9"/></PARAMETERS>)");
    setValue ("steps", 40.0f);

    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    EXPECT_EQ (valueOf ("scale"), 3.0f);
    EXPECT_EQ (valueOf ("steps"), 40.0f);
    EXPECT_EQ (processor.valueTreeState.state.getNumChildren(), 84) << "every parameter is back in the tree";
}

TEST_F (SavedState, RefusedBlocksChangeNothingButStillRequestAReset)
{
    const auto valid = [this]
    {
        setValue ("steps", 50.0f);
        auto block = saveState();
        setValue ("steps", 16.0f);
        return block;
    }();

    const auto withBytes = [] (juce::MemoryBlock block, size_t offset, std::initializer_list<std::uint8_t> bytes)
    {
        for (auto b : bytes)
            static_cast<std::uint8_t*> (block.getData())[offset++] = b;
        return block;
    };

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

    for (const auto& [name, block] : refused)
    {
        const auto before = allValues();
        processor.resetRequested = false;

        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

        EXPECT_EQ (allValues(), before) << name;
        EXPECT_TRUE (processor.resetRequested.load()) << name;
    }

    processor.setStateInformation (nullptr, 0);
    EXPECT_EQ (valueOf ("steps"), 16.0f);
}

TEST_F (SavedState, ALengthFieldBeyondTheBlockIsCappedToWhatIsThere)
{
    setValue ("steps", 21.0f);
    auto block = saveState();
    setValue ("steps", 16.0f);

    // Claim 4 GiB of text; the XML that is actually there still reads.
    std::memset (static_cast<char*> (block.getData()) + 4, 0xff, 4);
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    EXPECT_EQ (valueOf ("steps"), 21.0f);
}

TEST_F (SavedState, RestoreResetsTheEngineAtTheNextBlock)
{
    processor.prepareToPlay (44100.0, 32);
    processor.noteStates[62].held = true;
    processor.delayBuffer.setSample (1, 3, 0.25f);
    processor.delayBufferClear = false;
    processor.sequencerRunning = true;

    processor.setStateInformation ("junk", 4);

    juce::AudioBuffer<float> buffer (2, 32);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    EXPECT_FALSE (processor.noteStates[62].held);
    EXPECT_FALSE (processor.sequencerRunning);
    EXPECT_EQ (processor.delayBuffer.getSample (1, 3), 0.0f);
}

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
        for (size_t i = 0; i < restored.size(); ++i)
            EXPECT_NEAR (restored[i], original[i], std::abs (original[i]) * 4.0e-6f + 1.0e-9f)
                << parameters[static_cast<int> (i)]->getName (64);
    }
}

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
    EXPECT_EQ (valueOf ("filterEnabled"), before[static_cast<size_t> (parameter ("filterEnabled").getParameterIndex())]);
    EXPECT_EQ (valueOf ("scale"), 4.0f);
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
