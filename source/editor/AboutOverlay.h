#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/LookAndFeel.h"

// The about card over the whole window. Its CLOSE button only hides it, so
// the editor keeps one instance for every ABOUT.
class AboutOverlay : public juce::Component
{
public:
    AboutOverlay();
    ~AboutOverlay() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::TextButton& getCloseButton() noexcept { return closeButton; }

private:
    // Declared before the button, so the look-and-feel outlives it.
    juce::SharedResourcePointer<CindralButtonLookAndFeel> buttonLookAndFeel;
    juce::TextButton closeButton { "CLOSE" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutOverlay)
};
