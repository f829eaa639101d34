#pragma once

#include "editor/pages/EditorPage.h"

// CORE: the engine and timing, the live pattern, and how the values map to
// pitch, gate and velocity.
class CorePage : public EditorPage
{
public:
    explicit CorePage (QuillmereAudioProcessor&);

    void adoptSharedViews (SharedViews&) override;
    bool refreshFromProcessor (bool shown) override;
};
