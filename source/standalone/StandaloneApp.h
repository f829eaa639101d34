#pragma once

// StandaloneWindow.h brings JUCE's standalone headers, among them one that
// may be included only once.
#include "StandaloneClock.h"
#include "StandaloneWindow.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_extra/juce_gui_extra.h>

// The standalone program: JUCE's own standalone window, whose device manager
// also offers JACK (audio and MIDI on one client) next to ALSA, with a tempo
// of the program's own in its title bar, which a JACK timebase master
// overrides (StandaloneWindow, StandaloneClock). Everything else — the
// options menu, the settings file in ~/.config and what it remembers — is
// JUCE's standalone as it is.
class StandaloneApp final : public juce::JUCEApplication
{
public:
    StandaloneApp();

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void anotherInstanceStarted (const juce::String&) override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

private:
    void addJackAndRestoreAudioDevice();

    juce::ApplicationProperties appProperties;

    // The processor and the JACK device keep it until the window, which owns
    // both, is gone.
    StandaloneClock clock;
    std::unique_ptr<StandaloneWindow> mainWindow;
};
