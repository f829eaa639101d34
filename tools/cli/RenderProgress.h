#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <iostream>

// "rendering N%" on stderr, rewritten in place, for a render that takes more
// than a second: at most four times a second, and 100% at the end. Counts are
// 64-bit all through, so that an hour at 192 kHz counts as well as a second.
// Should the render fail, the line is ended so that the error gets its own.
class RenderProgress
{
public:
    explicit RenderProgress (juce::int64 totalSamplesToRender) : totalSamples (totalSamplesToRender) {}

    ~RenderProgress()
    {
        if (shown && ! finished)
            std::cerr << std::endl;
    }

    RenderProgress (const RenderProgress&) = delete;
    RenderProgress& operator= (const RenderProgress&) = delete;

    void update (juce::int64 samplesDone)
    {
        const auto now = Clock::now();
        if (now - started > std::chrono::seconds (1) && now - lastShown > std::chrono::milliseconds (250))
        {
            std::cerr << "\rrendering " << (100 * samplesDone) / totalSamples << "%" << std::flush;
            lastShown = now;
            shown = true;
        }
    }

    void finish()
    {
        if (shown)
            std::cerr << "\rrendering 100%" << std::endl;
        finished = true;
    }

private:
    using Clock = std::chrono::steady_clock;

    juce::int64 totalSamples;
    Clock::time_point started = Clock::now();
    Clock::time_point lastShown = started;
    bool shown = false;
    bool finished = false;
};
