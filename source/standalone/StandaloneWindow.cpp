#include "StandaloneWindow.h"

#include "appearance/Palette.h"
#include "sound/Tempo.h"

#include <cmath>

namespace
{
// The settings key of the own tempo, in beats per minute.
constexpr auto tempoKey = "tempo";

constexpr int gap = 8;
constexpr int tempoFieldWidth = 88;
constexpr int badgeGap = 5;
constexpr int badgeWidth = 34;

// A saved tempo as the field would have chosen it; nothing usable, the
// default.
double savedTempo (const juce::PropertySet* settings)
{
    const auto text = settings != nullptr ? settings->getValue (tempoKey).trim() : juce::String();

    if (text.isEmpty() || ! text.containsOnly ("0123456789.") || ! text.containsAnyOf ("0123456789"))
        return Tempo::defaultBpm;

    return std::round (Tempo::clampBpm (text.getDoubleValue()) * 10.0) / 10.0;
}
} // namespace

StandaloneWindow::StandaloneWindow (const juce::String& title,
                                    juce::Colour backgroundColour,
                                    juce::PropertySet* settings,
                                    const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetup,
                                    const juce::Array<PluginInOuts>& channelConfigurations,
                                    StandaloneClock& clockToUse)
    : juce::StandaloneFilterWindow (title, backgroundColour, settings, false, juce::String(), preferredSetup,
                                    channelConfigurations),
      clock (clockToUse),
      tempoField ([this] (double bpm) { ownTempoChosen (bpm); })
{
    clock.setOwnTempo (savedTempo (settings));
    installClock();

    tempoField.showOwnTempo (clock.getOwnTempo());

    jackBadge.setText ("JACK", juce::dontSendNotification);
    jackBadge.setFont (juce::Font (10.5f, juce::Font::bold));
    jackBadge.setJustificationType (juce::Justification::centredLeft);
    jackBadge.setColour (juce::Label::textColourId, Palette::CorePage::timing);
    jackBadge.setBorderSize ({});
    jackBadge.setInterceptsMouseClicks (false, false);

    // In the title bar, as JUCE places its Options button there: children of
    // the window itself rather than of its content.
    Component::addAndMakeVisible (tempoField);
    Component::addChildComponent (jackBadge);

    resized();
    startTimerHz (4);
}

StandaloneWindow::~StandaloneWindow()
{
    stopTimer();
}

// JUCE's processor player lends the processor a play head of its own (no
// tempo) only while the processor has none; the clock is set once the
// processor exists and before any device plays it.
void StandaloneWindow::installClock()
{
    if (auto* processor = getAudioProcessor())
        if (processor->getPlayHead() != &clock)
            processor->setPlayHead (&clock);
}

// "Reset to default state" replaces the processor, then gives the new one its
// content component before it plays again: the moment to hand it the clock.
void StandaloneWindow::childrenChanged()
{
    juce::StandaloneFilterWindow::childrenChanged();
    installClock();
}

void StandaloneWindow::ownTempoChosen (double bpm)
{
    clock.setOwnTempo (bpm);

    if (auto* settings = pluginHolder->settings.get())
        settings->setValue (tempoKey, bpm);
}

void StandaloneWindow::timerCallback()
{
    if (const auto jackTempo = clock.getJackTempo())
    {
        tempoField.showFollowedTempo (*jackTempo);
        jackBadge.setVisible (true);
    }
    else
    {
        tempoField.showOwnTempo (clock.getOwnTempo());
        jackBadge.setVisible (false);
    }
}

juce::Rectangle<int> StandaloneWindow::optionsButtonBounds() const
{
    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            if (button->getButtonText() == "Options")
                return button->getBounds();

    // Where JUCE 7 puts it.
    return { gap, 6, 60, getTitleBarHeight() - gap };
}

void StandaloneWindow::resized()
{
    juce::StandaloneFilterWindow::resized();

    const auto options = optionsButtonBounds();
    tempoField.setBounds (options.getRight() + gap, options.getY(), tempoFieldWidth, options.getHeight());
    jackBadge.setBounds (tempoField.getRight() + badgeGap, options.getY(), badgeWidth, options.getHeight());
}
