#include "support/ComponentSearch.h"
#include "support/PixelDifference.h"
#include "support/ProcessorFixture.h"

#include "displays/PatternView.h"
#include "editor/PluginEditor.h"
#include "editor/pages/TuningPanel.h"
#include "tuning/ScalaTestText.h"

// What an open editor costs when nothing changes, and how fast a played step
// reaches the screen. Every repaint below the editor passes through the
// editor on its way to the window; a recorder in the editor's image-cache
// slot sees each one, which is exactly what a window would turn into paints.
namespace
{
using Editor = QuillmereAudioProcessorEditor;
using Page = Editor::Page;

class RepaintRecorder : public juce::CachedComponentImage
{
public:
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return record ({ 0, 0, Editor::designWidth, Editor::designHeight }); }
    bool invalidate (const juce::Rectangle<int>& area) override { return record (area); }
    void releaseResources() override {}

    void clear() { areas.clear(); }
    const std::vector<juce::Rectangle<int>>& getAreas() const { return areas; }

private:
    bool record (juce::Rectangle<int> area)
    {
        areas.push_back (area);
        return true;
    }

    std::vector<juce::Rectangle<int>> areas;
};

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
} // namespace

struct EditorRepaints : ProcessorFixture
{
    std::unique_ptr<Editor> editor;
    RepaintRecorder* recorder = nullptr;
    juce::AudioBuffer<float> buffer { 2, blockSize };

    void SetUp() override
    {
        processor.prepareToPlay (sampleRate, blockSize);
        editor = std::make_unique<Editor> (processor);
        editor->setVisible (true);

        auto owned = std::make_unique<RepaintRecorder>();
        recorder = owned.get();
        editor->setCachedComponentImage (owned.release());
    }

    void TearDown() override { editor.reset(); }

    // Audio for a while, as a host keeps calling an idle instrument.
    void play (double seconds, juce::MidiBuffer first = {})
    {
        for (int block = 0; block < static_cast<int> (seconds * sampleRate / blockSize); ++block)
        {
            processor.processBlock (buffer, first);
            first.clear();
        }
    }

    // The editor's timer at the period it chooses for itself, on a clock of
    // the test's own, with the host's audio keeping pace between ticks.
    void runFor (int milliseconds, juce::MidiBuffer first = {})
    {
        for (int elapsed = 0; elapsed < milliseconds;)
        {
            const int period = std::max (1, editor->getRefreshIntervalMs());
            play (period / 1000.0, first);
            first.clear();
            elapsed += period;
            clock += static_cast<juce::uint32> (period);
            editor->tickAt (clock);
        }
    }

    juce::uint32 clock = juce::Time::getMillisecondCounter();

    // What the window shows now; a snapshot paints the whole editor.
    juce::Image paintAll() { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }

    static juce::MidiBuffer keyDown (int note)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (100)), 0);
        return midi;
    }

    static juce::MidiBuffer keyUp (int note)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        return midi;
    }

    PatternView& patternView() { return *findDescendant<PatternView> (*editor); }

    juce::Rectangle<int> inEditor (juce::Component& component)
    {
        return editor->getLocalArea (&component, component.getLocalBounds());
    }
};

TEST_F (EditorRepaints, AnIdleEditorPaintsNothingForASecondOnEveryPage)
{
    // A pattern played and let go first, so that every view has had
    // something to show and its tail has died away.
    runFor (300, keyDown (60));
    runFor (200, keyUp (60));
    play (6.0);

    for (int index = 0; index < Editor::numPages; ++index)
    {
        const auto page = static_cast<Page> (index);
        SCOPED_TRACE ("page " + std::to_string (index));

        // A family page selects its family: the pattern is computed anew.
        editor->switchToPage (page);
        runFor (1000);
        paintAll();
        const int renders = editor->getBackgroundRenderCount();
        recorder->clear();

        runFor (1300);

        EXPECT_TRUE (recorder->getAreas().empty()) << recorder->getAreas().size() << " repaints, the first "
                                                   << recorder->getAreas().front().toString();
        paintAll();
        EXPECT_EQ (editor->getBackgroundRenderCount(), renders) << "the static layers were rendered again";
        EXPECT_EQ (editor->getRefreshIntervalMs(), Editor::idleIntervalMs) << "the timer kept the frame rate";
    }
}

TEST_F (EditorRepaints, TheTuningReadOutRepaintsOnlyWhenTheTuningChanges)
{
    using namespace ScalaTestText;
    TuningSource source;
    source.scaleText = scaleFile ("19 equal", equalStepPitches (19, 1200.0));
    source.scaleFileName = "19edo.scl";
    ASSERT_FALSE (processor.loadTuning (source).has_value());

    editor->switchToPage (Page::synthFx);
    runFor (1000);
    paintAll();
    recorder->clear();

    runFor (1300);
    EXPECT_TRUE (recorder->getAreas().empty()) << recorder->getAreas().size() << " repaints with a tuning on show";

    // Changed from elsewhere (a host restoring a project, another window):
    // the strip shows it, and nothing else is repainted for it.
    processor.resetTuning();
    runFor (200);
    const auto strip = inEditor (*findDescendant<TuningPanel> (*editor));
    EXPECT_FALSE (recorder->getAreas().empty());
    for (const auto& area : recorder->getAreas())
        EXPECT_TRUE (strip.contains (area)) << area.toString() << " lies outside the tuning strip";
}

TEST_F (EditorRepaints, APlayedStepReachesThePatternViewWithinOneFrameAndRepaintsOnlyWhatMoved)
{
    // Long enough for the engine to finish computing the pattern's picture.
    editor->switchToPage (Page::core);
    runFor (1000);
    paintAll();

    auto& view = patternView();
    const auto viewArea = inEditor (view);
    juce::MidiBuffer key = keyDown (60);

    // The default pattern steps every 1/16 at 120 BPM: 125 ms.
    int stepsSeen = 0;
    int lastStep = view.getShownSnapshot().liveStep;
    for (int block = 0; block < static_cast<int> (2.0 * sampleRate / blockSize) && stepsSeen < 6; ++block)
    {
        processor.processBlock (buffer, key);
        key.clear();

        const int published = processor.getEngine().patternSnapshot().liveStep;
        if (published == lastStep)
            continue;

        // One tick of the timer, the next frame: the step is on show.
        recorder->clear();
        EXPECT_TRUE (editor->refreshFromProcessor());
        EXPECT_EQ (view.getShownSnapshot().liveStep, published);

        // Only the playhead and the two note cells: a small part of the card.
        int repainted = 0;
        for (const auto& area : recorder->getAreas())
        {
            EXPECT_TRUE (viewArea.contains (area)) << area.toString() << " lies outside the pattern view";
            repainted += area.getWidth() * area.getHeight();
        }

        if (lastStep >= 0)
        {
            EXPECT_GT (repainted, 0);
            EXPECT_LT (repainted, viewArea.getWidth() * viewArea.getHeight() / 8) << "the whole card was repainted";
        }

        paintAll();
        lastStep = published;
        ++stepsSeen;
    }

    EXPECT_EQ (stepsSeen, 6);

    // While the steps go on, the timer runs at the frame rate.
    runFor (300);
    EXPECT_EQ (editor->getRefreshIntervalMs(), Editor::frameIntervalMs);
}

TEST_F (EditorRepaints, TheBackgroundImageChangesNoPixelOnAnyPageAtAnySize)
{
    // What the components paint themselves against the same with their
    // static layers taken from the background image: a layer rendered
    // through another transform or clip, or a live part painted under a
    // static one, would show here as a pixel off. (Whether the pictures are
    // those of the build before is for tools/compare/compare-builds.py.)
    // Every parameter near its top: the scope and oscillator 2 on, every
    // knob's arc long.
    for (auto* each : processor.getParameters())
        each->setValueNotifyingHost (0.96f);
    runFor (1000, keyDown (60));

    struct Size { int width, height; };
    for (const auto size : { Size { 1180, 772 }, Size { 885, 579 }, Size { 1012, 685 }, Size { 1770, 1158 } })
    {
        editor->setSize (size.width, size.height);

        for (int index = 0; index < Editor::numPages; ++index)
        {
            SCOPED_TRACE (std::to_string (size.width) + " x " + std::to_string (size.height) + ", page "
                          + std::to_string (index));
            editor->switchToPage (static_cast<Page> (index));
            editor->refreshFromProcessor();

            editor->setBackgroundImageEnabled (false);
            const auto direct = paintAll();
            editor->setBackgroundImageEnabled (true);
            const auto layered = paintAll();

            const auto difference = pixelDifference (direct, layered);
            EXPECT_EQ (difference.worst, 0) << "at " << difference.at.toString();
        }
    }
}
