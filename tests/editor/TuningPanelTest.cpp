#include "support/ComponentSearch.h"
#include "support/Glyphs.h"
#include "support/PaintView.h"
#include "support/ProcessorFixture.h"
#include "tuning/ScalaTestText.h"

#include "appearance/Palette.h"
#include "editor/PluginEditor.h"
#include "editor/pages/TuningPanel.h"
#include "tuning/Tuning.h"

#include <chrono>
#include <cmath>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The TUNING strip of SYNTH / FX as a user meets it: a file picked (handed to
// the panel as the chooser hands it over), what the read-out then says, what
// the instrument plays, and what a refused file or a damaged project leaves.
// Pitches are checked against the rule of equal steps worked out here.
namespace
{
using namespace ScalaTestText;
using Page = QuillmereAudioProcessorEditor::Page;
using namespace std::chrono_literals;

const std::string nineteenEqual = scaleFile ("19 equal divisions of the octave", equalStepPitches (19, 1200.0));
const std::string fiveEqual = scaleFile ("5 equal", equalStepPitches (5, 1200.0));

// Linear keys, as the standard mapping, but A4 at 432 Hz.
const std::string a432Mapping = linesOf ({ "! a432.kbm", "0", "0", "127", "60", "69", "432.0", "0" });

const juce::String middleDot = juce::String::fromUTF8 ("\xc2\xb7");
} // namespace

struct TuningPanelTest : ProcessorFixture
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("quillmere-tuning-panel-" + juce::Uuid().toString());
    std::unique_ptr<QuillmereAudioProcessorEditor> editor;
    TuningPanel* panel = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE (folder.createDirectory());
        openEditor();
    }

    void TearDown() override
    {
        editor.reset();
        folder.deleteRecursively();
    }

    void openEditor()
    {
        editor = std::make_unique<QuillmereAudioProcessorEditor> (processor);
        editor->switchToPage (Page::synthFx);
        panel = findDescendant<TuningPanel> (*editor);
        ASSERT_NE (panel, nullptr);
    }

    juce::File write (const juce::String& name, const std::string& bytes)
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size())) << name;
        return file;
    }

    const TuningReadout::Lines& shown() const { return panel->getReadout().getShownLines(); }

    juce::TextButton& button (const juce::String& text)
    {
        auto* found = findDescendant<juce::TextButton> (*panel, [&] (juce::TextButton& b) { return b.getButtonText() == text; });
        if (found == nullptr)
            throw std::runtime_error ("no button " + text.toStdString());
        return *found;
    }

    // A block played, so that the engine has taken in the tuning handed to it.
    const KeyboardTuning& playedTuning()
    {
        processor.prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        return processor.getEngine().tuning();
    }

    static std::string messageOf (const std::string& scaleText, const std::string& fileName)
    {
        TuningSource source;
        source.scaleText = scaleText;
        source.scaleFileName = fileName;
        const auto reading = Tuning::load (source);
        return reading.error() != nullptr ? reading.error()->message() : "(taken)";
    }
};

TEST_F (TuningPanelTest, AScaleIsShownAndPlayedAndAMappingJoinsIt)
{
    EXPECT_EQ (shown().name, "12-TET " + middleDot + " no tuning loaded");
    EXPECT_EQ (shown().warning, "");
    EXPECT_FALSE (button ("LOAD .KBM").isEnabled()) << "a mapping without a scale means nothing";
    EXPECT_FALSE (button ("TUNING DEGREES").isEnabled());

    ASSERT_TRUE (panel->loadScale (write ("19edo.scl", nineteenEqual)));

    const auto tuning = processor.getTuning().current();
    ASSERT_TRUE (tuning.has_value());
    EXPECT_EQ (tuning->degreeCount(), 19);
    EXPECT_EQ (tuning->source().scaleFileName, "19edo.scl");
    EXPECT_FALSE (tuning->source().hasMapping());

    EXPECT_EQ (shown().name, "19 equal divisions of the octave");
    EXPECT_EQ (shown().details, "19 DEGREES " + middleDot + " 19edo.scl " + middleDot + " standard mapping");
    EXPECT_EQ (shown().warning, "");
    EXPECT_TRUE (button ("LOAD .KBM").isEnabled());
    EXPECT_TRUE (button ("TUNING DEGREES").isEnabled());

    // The standard mapping: A4 (key 69) at 440 Hz, one nineteenth of an
    // octave a key.
    const auto& played = playedTuning();
    EXPECT_TRUE (played.isMicrotuned());
    EXPECT_NEAR (played.pitchOf (69), 69.0, 1.0e-9);
    EXPECT_NEAR (played.pitchOf (70), 69.0 + 12.0 / 19.0, 1.0e-9);
    EXPECT_NEAR (played.pitchOf (50), 69.0 - 19.0 * 12.0 / 19.0, 1.0e-9);

    ASSERT_TRUE (panel->loadMapping (write ("a432.kbm", a432Mapping)));
    EXPECT_EQ (processor.getTuning().current()->source().mappingFileName, "a432.kbm");
    EXPECT_EQ (processor.getTuning().current()->source().scaleFileName, "19edo.scl") << "the scale stays";
    EXPECT_EQ (shown().details, "19 DEGREES " + middleDot + " 19edo.scl " + middleDot + " a432.kbm");
    EXPECT_NEAR (playedTuning().pitchOf (70), 69.0 + 12.0 * std::log2 (432.0 / 440.0) + 12.0 / 19.0, 1.0e-9);

    // A new scale keeps the mapping, which fits any scale (it names no degree).
    ASSERT_TRUE (panel->loadScale (write ("5edo.scl", fiveEqual)));
    EXPECT_EQ (processor.getTuning().current()->source().mappingFileName, "a432.kbm");
    EXPECT_EQ (shown().details, "5 DEGREES " + middleDot + " 5edo.scl " + middleDot + " a432.kbm");
    EXPECT_EQ (shown().warning, "");

    // A mapping naming degree 6 does not fit five degrees: the new scale
    // plays on the standard mapping, and the strip says why.
    ASSERT_TRUE (panel->loadScale (write ("19edo.scl", nineteenEqual)));
    ASSERT_TRUE (panel->loadMapping (write ("seven.kbm", linesOf ({ "7", "0", "127", "60", "69", "440.0", "0",
                                                                     "0", "1", "2", "3", "4", "5", "6" }))));
    ASSERT_TRUE (panel->loadScale (write ("5edo.scl", fiveEqual)));
    EXPECT_FALSE (processor.getTuning().current()->source().hasMapping());
    EXPECT_EQ (shown().details, "5 DEGREES " + middleDot + " 5edo.scl " + middleDot + " standard mapping");
    EXPECT_TRUE (shown().warning.startsWith ("seven.kbm:") && shown().warning.endsWith ("playing the standard mapping")) << shown().warning;
}

TEST_F (TuningPanelTest, ARefusedFileIsShownAsAWarningAndLeavesTheTuningThatPlays)
{
    ASSERT_TRUE (panel->loadScale (write ("19edo.scl", nineteenEqual)));
    const auto before = processor.getTuning().current()->source();
    const auto versionBefore = processor.getTuning().getVersion();

    // Line 3 should hold the number of pitches.
    const std::string broken = "! broken.scl\nbroken\nnineteen\n100.0\n";
    EXPECT_FALSE (panel->loadScale (write ("broken.scl", broken)));

    EXPECT_EQ (processor.getTuning().current()->source(), before);
    EXPECT_EQ (processor.getTuning().getVersion(), versionBefore);
    EXPECT_EQ (shown().name, "19 equal divisions of the octave") << "the read-out still tells what plays";
    EXPECT_TRUE (shown().warning.startsWith ("broken.scl:3: ")) << shown().warning;
    EXPECT_EQ (shown().warning.toStdString(), messageOf (broken, "broken.scl"));

    // Painted in the warning colour, whole.
    const auto drawing = paintView (const_cast<TuningReadout&> (panel->getReadout()));
    EXPECT_EQ (drawing.glyphIndicesInColour (Palette::SynthFxPage::tuningWarning.getARGB()),
               glyphsOf (shown().warning, TuningReadout::detailFontHeight));

    // Files the reader refuses as a whole are named without their folders.
    juce::MemoryBlock oversized (1024 * 1024 + 1);
    oversized.fillWith ('!');
    ASSERT_TRUE (folder.getChildFile ("huge.scl").replaceWithData (oversized.getData(), oversized.getSize()));
    EXPECT_FALSE (panel->loadScale (folder.getChildFile ("huge.scl")));
    EXPECT_TRUE (shown().warning.startsWith ("huge.scl: ")) << shown().warning;
    EXPECT_TRUE (shown().warning.contains ("1 MiB")) << shown().warning;

    EXPECT_FALSE (panel->loadMapping (folder.getChildFile ("missing.kbm")));
    EXPECT_TRUE (shown().warning.startsWith ("missing.kbm: ")) << shown().warning;

    // A mapping that does not fit the scale: degree 25 of a 19-step scale.
    EXPECT_FALSE (panel->loadMapping (write ("wide.kbm", linesOf ({ "1", "0", "127", "60", "69", "440.0", "19", "25" }))));
    EXPECT_TRUE (shown().warning.startsWith ("wide.kbm:")) << shown().warning;
    EXPECT_EQ (processor.getTuning().current()->source(), before);

    // The next file taken clears the warning.
    ASSERT_TRUE (panel->loadMapping (write ("a432.kbm", a432Mapping)));
    EXPECT_EQ (shown().warning, "");
}

TEST_F (TuningPanelTest, AFifoIsRefusedWithoutHoldingUpTheWindow)
{
    const auto fifo = folder.getChildFile ("pipe.scl");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto link = folder.getChildFile ("link.scl");
    ASSERT_TRUE (fifo.createSymbolicLink (link, true));

    // If the panel ever waits for a writer, one comes after a while, so that
    // the test fails rather than hangs.
    std::promise<void> finished;
    auto rescue = std::async (std::launch::async, [&, done = finished.get_future()]
    {
        if (done.wait_for (5s) == std::future_status::ready)
            return false;

        const int writer = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close (writer);
        return true;
    });

    const bool takenThroughFifo = panel->loadScale (fifo);
    const bool takenThroughLink = panel->loadScale (link);
    finished.set_value();

    EXPECT_FALSE (rescue.get()) << "the window waited for a writer";
    EXPECT_FALSE (takenThroughFifo);
    EXPECT_FALSE (takenThroughLink);
    EXPECT_TRUE (shown().warning.startsWith ("link.scl: ")) << shown().warning;
    EXPECT_TRUE (shown().warning.contains ("FIFO")) << "followed through the link: " << shown().warning;
    EXPECT_FALSE (processor.getTuning().current().has_value());
}

TEST_F (TuningPanelTest, TwelveTetReturnsToEqualStepsAndAMappingNeedsAScale)
{
    ASSERT_TRUE (panel->loadScale (write ("19edo.scl", nineteenEqual)));
    EXPECT_FALSE (panel->loadScale (write ("broken.scl", "broken\n")));
    ASSERT_NE (shown().warning, "");

    button ("12-TET").onClick();

    EXPECT_FALSE (processor.getTuning().current().has_value());
    EXPECT_FALSE (playedTuning().isMicrotuned());
    EXPECT_EQ (shown().name, "12-TET " + middleDot + " no tuning loaded");
    EXPECT_EQ (shown().details, "");
    EXPECT_EQ (shown().warning, "") << "a reset ends the warning";
    EXPECT_FALSE (button ("LOAD .KBM").isEnabled());
    EXPECT_FALSE (button ("TUNING DEGREES").isEnabled());

    // A mapping has nothing to join.
    EXPECT_FALSE (panel->loadMapping (write ("a432.kbm", a432Mapping)));
    EXPECT_FALSE (processor.getTuning().current().has_value());
    EXPECT_TRUE (shown().warning.startsWith ("a432.kbm: ")) << shown().warning;
}

TEST_F (TuningPanelTest, TheReadOutFollowsATuningChangedElsewhere)
{
    ASSERT_TRUE (panel->loadScale (write ("19edo.scl", nineteenEqual)));
    EXPECT_FALSE (panel->loadScale (write ("broken.scl", "broken\n")));

    // Another window, or the host, changes the tuning: the next tick shows it
    // and the warning about the refused file, which no longer concerns what
    // plays, goes.
    processor.resetTuning();
    EXPECT_TRUE (panel->refreshFromProcessor());
    EXPECT_EQ (shown().name, "12-TET " + middleDot + " no tuning loaded");
    EXPECT_EQ (shown().warning, "");
    EXPECT_FALSE (panel->refreshFromProcessor()) << "nothing new, nothing repainted";

    TuningSource source;
    source.scaleText = nineteenEqual;
    source.scaleFileName = "elsewhere.scl";
    ASSERT_FALSE (processor.loadTuning (source).has_value());
    editor->refreshFromProcessor();
    EXPECT_EQ (shown().details, "19 DEGREES " + middleDot + " elsewhere.scl " + middleDot + " standard mapping");
    EXPECT_TRUE (button ("TUNING DEGREES").isEnabled());
}

TEST_F (TuningPanelTest, AProjectWhoseTuningIsDamagedSaysSo)
{
    // A project saved with a tuning, whose scale was damaged on the way.
    QuillmereAudioProcessor saved;
    TuningSource source;
    source.scaleText = nineteenEqual;
    source.scaleFileName = "19edo.scl";
    ASSERT_FALSE (saved.loadTuning (source).has_value());
    juce::MemoryBlock block;
    saved.getStateInformation (block);

    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    ASSERT_NE (xml, nullptr);
    auto* element = xml->getChildByName ("TUNING");
    ASSERT_NE (element, nullptr);
    element->setAttribute ("scale", "%%% not Base64 %%%");
    juce::MemoryBlock damaged;
    juce::AudioProcessor::copyXmlToBinary (*xml, damaged);

    // Restored while the window is open: the next tick shows the problem.
    processor.setStateInformation (damaged.getData(), static_cast<int> (damaged.getSize()));
    const auto problem = processor.getTuning().getRestoreProblem();
    ASSERT_TRUE (problem.isNotEmpty());
    editor->refreshFromProcessor();
    EXPECT_EQ (shown().warning, problem);
    EXPECT_EQ (shown().name, "12-TET " + middleDot + " no tuning loaded") << "what plays instead";

    // Restored before the window opens.
    openEditor();
    EXPECT_EQ (shown().warning, problem);

    // Until a tuning is loaded.
    ASSERT_TRUE (panel->loadScale (write ("19edo.scl", nineteenEqual)));
    EXPECT_EQ (shown().warning, "");
}
