#pragma once

#include "core/PluginProcessor.h"

#include <gtest/gtest.h>

// Shortcuts the tests of a processor share: parameters by ID in their own
// units, and a host's way of writing a raw value straight into a parameter.
struct ProcessorFixture : ::testing::Test
{
    QuillmereAudioProcessor processor;

    juce::RangedAudioParameter& parameter (const char* id)
    {
        auto* p = processor.getValueTreeState().getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    float valueOf (const char* id) { return parameter (id).convertFrom0to1 (parameter (id).getValue()); }

    // The value as stored, which the audio thread reads: unlike valueOf (), no
    // round trip through the normalised range.
    float plainValue (const char* id) { return processor.getValueTreeState().getRawParameterValue (id)->load(); }

    // The parameter's position in the host's list.
    int indexOf (const char* id) { return parameter (id).getParameterIndex(); }

    void setValue (const char* id, float value)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    // Bypasses the parameter's range, as a host that stores raw values can.
    void writeRaw (const char* id, float value) { processor.getValueTreeState().getRawParameterValue (id)->store (value); }

    // Every parameter in its own units, as the saved state stores it.
    std::vector<float> allValues() { return valuesOf (processor); }

    static std::vector<float> valuesOf (QuillmereAudioProcessor& p)
    {
        std::vector<float> values;
        for (auto* each : p.getParameters())
            values.push_back (p.getValueTreeState().getRawParameterValue (dynamic_cast<juce::RangedAudioParameter*> (each)->getParameterID())->load());
        return values;
    }

    juce::MemoryBlock saveState()
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }
};
