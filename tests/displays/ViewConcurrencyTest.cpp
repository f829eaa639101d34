#include "core/PluginProcessor.h"
#include "displays/EnvelopeDisplay.h"
#include "displays/OscilloscopeDisplay.h"
#include "displays/PatternView.h"
#include "support/PaintView.h"
#include "support/ScopedTemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

// The views of the editor painting while blocks play on another thread, as in
// a host: everything a view reads of the engine is published lock-free, so
// neither side waits for the other. Its real verdict comes from the
// ThreadSanitizer run (scripts/sanitizers.sh tsan), which reports any read of
// the engine's state that is not a published copy.
TEST (ViewConcurrency, ViewsPaintWhileBlocksPlay)
{
    ScopedTemporaryFolder temporary;  // the pattern view tidies its export folder
    QuillmereAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);

    EnvelopeDisplay envelope (processor);
    envelope.setSize (610, 254);
    PatternView pattern (processor);
    pattern.setSize (586, 252);
    OscilloscopeDisplay scope (processor);
    scope.setSize (560, 420);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        int note = 48;

        while (! stop)
        {
            midi.clear();
            // A new chord every 50 blocks keeps voices starting and releasing.
            if (blocks % 50 == 0)
            {
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
                for (int k = 0; k < 4; ++k)
                    midi.addEvent (juce::MidiMessage::noteOn (1, note + 4 * k, static_cast<juce::uint8> (100)), 1);
                note = note < 72 ? note + 1 : 48;
            }

            const juce::ScopedLock lock (processor.getCallbackLock());
            processor.processBlock (buffer, midi);
            ++blocks;
        }
    });

    // A voice marker's core: a filled 6 x 6 circle.
    const auto countMarkers = [] (const Drawing& drawing)
    {
        std::size_t count = 0;
        for (const auto& shape : drawing.shapes)
        {
            const auto b = shape.path.getBounds();
            if (shape.fill.isColour() && std::abs (b.getWidth() - 6.0f) < 1.0e-3f && std::abs (b.getHeight() - 6.0f) < 1.0e-3f)
                ++count;
        }
        return count;
    };

    std::size_t markersSeen = 0;

    for (int frame = 0; frame < 60 || blocks < 200; ++frame)
    {
        // The editor's timer tick, then the paints it asked for.
        scope.followProcessor();
        envelope.followProcessor();
        pattern.followSource();
        const auto envelopeDrawing = paintView (envelope);
        paintView (pattern);
        paintView (scope);
        markersSeen += countMarkers (envelopeDrawing);
    }

    stop = true;
    audio.join();

    EXPECT_GE (blocks.load(), 200);
    EXPECT_GT (markersSeen, 0u);
    EXPECT_EQ (processor.getEngine().patternSnapshot().stepCount, 16);
}
