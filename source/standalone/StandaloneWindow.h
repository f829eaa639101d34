#pragma once

#include "StandaloneClock.h"
#include "TempoField.h"

// JUCE's standalone window header needs the plug-in client's module headers
// before it, and they have no include guard: this is the one place that
// includes them.
#include <juce_audio_plugin_client/utility/juce_IncludeModuleHeaders.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

// JUCE's standalone window with the standalone's tempo in its title bar,
// beside the Options button. The clock plays the processor's host: it is the
// processor's play head from the window's construction on, and the own tempo
// the field sets is kept in the window's settings under "tempo". While a JACK
// timebase master sets the tempo, the field shows the master's, greyed, with
// "JACK" beside it.
class StandaloneWindow final : public juce::StandaloneFilterWindow,
                               private juce::Timer
{
public:
    // The arguments up to channelConfigurations are JUCE's window's; the
    // settings are read for the saved tempo, and written to whenever it
    // changes. The clock must outlive the window.
    StandaloneWindow (const juce::String& title,
                      juce::Colour backgroundColour,
                      juce::PropertySet* settings,
                      const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetup,
                      const juce::Array<PluginInOuts>& channelConfigurations,
                      StandaloneClock& clock);
    ~StandaloneWindow() override;

    void resized() override;

private:
    void childrenChanged() override;
    void timerCallback() override;

    void installClock();
    void ownTempoChosen (double bpm);
    juce::Rectangle<int> optionsButtonBounds() const;

    StandaloneClock& clock;
    TempoField tempoField;
    juce::Label jackBadge;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneWindow)
};
