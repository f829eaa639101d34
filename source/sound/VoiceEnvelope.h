#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A linear attack / decay / sustain / release envelope that moves exactly as
// juce::ADSR of JUCE 7.0.5 does, sample for sample and bit for bit, but whose
// stage, level and rates can be read and written: the voice lanes carry them
// as structure-of-arrays between blocks and hand them back to the voice.
class VoiceEnvelope
{
public:
    using Parameters = juce::ADSR::Parameters;

    // The stage numbers are the lanes' encoding too.
    enum Stage : int { idle = 0, attack, decay, sustain, release };

    VoiceEnvelope() noexcept { recalculateRates(); }

    // The voices hand every envelope its parameters once a block. The same
    // parameters at the same sample rate give the same rates, and outside the
    // release no stage change can follow from them, so only a release (whose
    // rate noteOff took from the level) needs the recalculation then.
    void setParameters (const Parameters& newParameters) noexcept
    {
        if (stage != release && sampleRate == ratesSampleRate && newParameters.attack == parameters.attack
            && newParameters.decay == parameters.decay && newParameters.sustain == parameters.sustain
            && newParameters.release == parameters.release)
            return;

        parameters = newParameters;
        recalculateRates();
    }

    const Parameters& getParameters() const noexcept { return parameters; }
    bool isActive() const noexcept { return stage != idle; }
    void setSampleRate (double newSampleRate) noexcept { sampleRate = newSampleRate; }

    void reset() noexcept
    {
        level = 0.0f;
        stage = idle;
    }

    void noteOn() noexcept
    {
        if (attackRate > 0.0f)
        {
            stage = attack;
        }
        else if (decayRate > 0.0f)
        {
            level = 1.0f;
            stage = decay;
        }
        else
        {
            level = parameters.sustain;
            stage = sustain;
        }
    }

    // The release starts from wherever the envelope is, so its rate is taken
    // from the current level; a later setParameters replaces it with the
    // sustain-based rate, as juce::ADSR does.
    void noteOff() noexcept
    {
        if (stage == idle)
            return;

        if (parameters.release > 0.0f)
        {
            releaseRate = static_cast<float> (level / (parameters.release * sampleRate));
            stage = release;
        }
        else
        {
            reset();
        }
    }

    float getNextSample() noexcept
    {
        switch (stage)
        {
            case idle:
                return 0.0f;

            case attack:
                level += attackRate;
                if (level >= 1.0f)
                {
                    level = 1.0f;
                    goToNextStage();
                }
                break;

            case decay:
                level -= decayRate;
                if (level <= parameters.sustain)
                {
                    level = parameters.sustain;
                    goToNextStage();
                }
                break;

            case sustain:
                level = parameters.sustain;
                break;

            case release:
                level -= releaseRate;
                if (level <= 0.0f)
                    goToNextStage();
                break;
        }

        return level;
    }

    // What the lanes copy in and out. A rate of -1 stands for a stage of no
    // length, as in juce::ADSR.
    Stage stage = idle;
    float level = 0.0f;
    float attackRate = 0.0f, decayRate = 0.0f, releaseRate = 0.0f;

private:
    void recalculateRates() noexcept
    {
        const auto rate = [this] (float distance, float seconds)
        {
            return seconds > 0.0f ? static_cast<float> (distance / (seconds * sampleRate)) : -1.0f;
        };

        ratesSampleRate = sampleRate;
        attackRate = rate (1.0f, parameters.attack);
        decayRate = rate (1.0f - parameters.sustain, parameters.decay);
        releaseRate = rate (parameters.sustain, parameters.release);

        if ((stage == attack && attackRate <= 0.0f)
            || (stage == decay && (decayRate <= 0.0f || level <= parameters.sustain))
            || (stage == release && releaseRate <= 0.0f))
        {
            goToNextStage();
        }
    }

    void goToNextStage() noexcept
    {
        if (stage == attack)
            stage = decayRate > 0.0f ? decay : sustain;
        else if (stage == decay)
            stage = sustain;
        else if (stage == release)
            reset();
    }

    Parameters parameters;
    double sampleRate = 44100.0;
    double ratesSampleRate = 44100.0;  // the rate the current rates were computed at
};
