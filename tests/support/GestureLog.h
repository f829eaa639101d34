#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// What a processor tells its host about parameter changes, in order: the
// begin and end of each change gesture and every value sent in between. It
// listens for as long as it lives and records on the thread that calls it.
struct GestureLog : juce::AudioProcessorListener
{
    explicit GestureLog (juce::AudioProcessor& processorToWatch) : processor (processorToWatch) { processor.addListener (this); }
    ~GestureLog() override { processor.removeListener (this); }

    GestureLog (const GestureLog&) = delete;
    GestureLog& operator= (const GestureLog&) = delete;

    struct Event
    {
        char kind;  // 'b' begin, 'c' change, 'e' end
        int index;
        float value;  // the new normalised value of a change
    };

    std::vector<Event> events;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { events.push_back ({ 'c', index, value }); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.push_back ({ 'b', index, 0.0f }); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.push_back ({ 'e', index, 0.0f }); }

    void clear() { events.clear(); }

    int count (char kind) const
    {
        int n = 0;
        for (const auto& e : events)
            n += e.kind == kind ? 1 : 0;
        return n;
    }

    // The parameter indices of one kind of event, in the order they came.
    std::vector<int> indices (char kind) const
    {
        std::vector<int> result;
        for (const auto& e : events)
            if (e.kind == kind)
                result.push_back (e.index);
        return result;
    }

    std::vector<int> begun() const { return indices ('b'); }
    std::vector<int> changed() const { return indices ('c'); }
    std::vector<int> ended() const { return indices ('e'); }

private:
    juce::AudioProcessor& processor;
};
