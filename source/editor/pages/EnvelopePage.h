#pragma once

#include "displays/EnvelopeDisplay.h"
#include "editor/pages/EditorPage.h"

// ENV: the amplitude envelope, drawn and editable, and the filter envelope.
class EnvelopePage : public EditorPage
{
public:
    explicit EnvelopePage (QuillmereAudioProcessor&);

    bool refreshFromProcessor (bool shown) override;

private:
    EnvelopeDisplay envelope;
};
