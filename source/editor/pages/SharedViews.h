#pragma once

#include "displays/PatternView.h"
#include "editor/pages/EngineGroup.h"
#include "editor/pages/FormulaInformation.h"

// The views more than one page shows. Each exists once; the page on show
// takes it in (see EditorPage::adoptSharedViews), so it is visible exactly
// when a page that shows it is.
struct SharedViews
{
    explicit SharedViews (QuillmereAudioProcessor& processor)
        : engine (processor), pattern (processor), formulaInformation (processor)
    {
    }

    EngineGroup engine;              // CORE and OSCILLOSCOPE
    PatternView pattern;             // CORE and the family pages
    FormulaInformation formulaInformation;  // the family pages
};
