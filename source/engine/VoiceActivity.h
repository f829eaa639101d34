#pragma once

#include <array>

// What the editor's envelope view marks: where each sounding voice is on its
// amplitude envelope, and the envelope's times it was drawn with.
struct VoiceActivity
{
    struct Voice
    {
        bool active = false;
        bool released = false;
        int note = -1;
        float level = 0.0f;
        double secondsSinceStart = 0.0;
        double secondsSinceRelease = 0.0;
    };

    static constexpr int numVoices = 24;

    std::array<Voice, numVoices> voices {};
    float attack = 0.0f, decay = 0.0f, release = 0.0f;  // seconds, as the block that published them read them
};
