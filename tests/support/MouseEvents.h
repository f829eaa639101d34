#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A mouse event on a component as the main mouse source would deliver it, in
// the component's own coordinates. The press happened at downPosition; any
// distance from it counts as a drag.
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position, juce::Point<float> downPosition)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys(),
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, downPosition, now, 1, position != downPosition);
}

// A press, or a release where it was pressed.
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position)
{
    return mouseEventAt (component, position, position);
}
