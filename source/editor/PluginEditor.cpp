/*
 * Builds the plugin window: the constructor creates one page per math family, stacks every page
 * hidden inside a canvas together with the header, and wires the tab strip's and header's
 * callbacks. switchToPage hides the old page, hands the shared views to the new one and, for a
 * family page, sets the math-family parameter. The canvas and the tab strip are laid out at design
 * size and mapped into the window by getCanvasTransform. paint draws through the layered
 * background, and paintOverChildren closes that paint. A timer polls the processor through
 * refreshFromProcessor, running at the frame interval after any movement or wake and dropping to
 * the idle interval once settleMs has passed without one.
 */
#include "editor/PluginEditor.h"

#include "parameters/ParameterAccess.h"
#include "appearance/FormulaTexts.h"
#include "appearance/Palette.h"
#include "editor/pages/PagePanels.h"

#include <cmath>

// The editor shell: construction, page switching, the scaling of the design
// canvas, the painted background, and the 33 ms timer.

namespace
{
using Page = QuillmereAudioProcessorEditor::Page;

using Editor = QuillmereAudioProcessorEditor;

// The tab strip's click index is cast straight to a Page, so both counts must agree.
static_assert (TabStrip::numTabs == Editor::numPages);

// The content area is the design canvas below the tab strip; the header's
// rows take its top, down to the rule under them.
constexpr int tabStripHeight = static_cast<int> (Editor::contentOffsetY);
// The content area is the design height less the tab strip.
constexpr int contentHeight = Editor::designHeight - tabStripHeight;
// The rule that paintWindow draws at y 79 in content units lies just inside this height.
constexpr int headerHeight = 80;

// The family a page selects when its tab is clicked, or -1.
int familyOfPage (Page page)
{
    // For example, page index 3 gives family 2; index 0 and indices above 5 give -1.
    const int index = static_cast<int> (page);
    return index >= 1 && index <= 5 ? index - 1 : -1;
}
} // namespace

//==============================================================================
QuillmereAudioProcessorEditor::QuillmereAudioProcessorEditor (QuillmereAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processorRef (p)
{
    // familyPages[i] is built from families()[i], so a family's index and its page's slot stay the
    // same.
    for (size_t family = 0; family < familyPages.size(); ++family)
        familyPages[family] = std::make_unique<FamilyPage> (p, FamilyPage::families()[family]);

    // paintWindow fills every pixel, so the framework need not paint anything behind the window.
    setOpaque (true);
    setResizable (true, true);
    setResizeLimits (885, 579, 1770, 1158);

    // The canvas takes no clicks itself but its children do, so clicks on its empty parts reach
    // the window.
    canvas.setInterceptsMouseClicks (false, true);
    // Every page is added hidden at content size; switchToPage shows exactly one of them.
    for (int index = 0; index < numPages; ++index)
    {
        auto& page = pageFor (static_cast<Page> (index));
        page.setBounds (0, 0, designWidth, contentHeight);
        canvas.addChildComponent (page);
    }
    header.setBounds (0, 0, designWidth, headerHeight);
    canvas.addAndMakeVisible (header);
    addAndMakeVisible (canvas);

    tabStrip.onTabClicked = [this] (int index) { switchToPage (static_cast<Page> (index)); };
    addAndMakeVisible (tabStrip);

    header.onReset = [this] { resetAllParameters(); };
    // Panic only asks the engine to reset and leaves the parameters alone, unlike onReset.
    header.onPanic = [this] { processorRef.getEngine().requestReset(); };
    header.onAbout = [this]
    {
        aboutOverlay->setVisible (true);
        aboutOverlay->toFront (true);
    };

    // Created before setSize, so the resized call that setSize triggers gives it the window's
    // bounds. Always on top keeps it above the pages when shown.
    aboutOverlay = std::make_unique<AboutOverlay>();
    addChildComponent (*aboutOverlay);
    aboutOverlay->setAlwaysOnTop (true);

    setSize (designWidth, designHeight);
    // At construction every page is still hidden, so hiding the default currentPage first does no
    // harm.
    switchToPage (Page::core);
    syncActiveFormulaSelector();
    updateFormulaInformation();

    // The listener is removed in the destructor before the timer stops.
    processorRef.addListener (this);
    lastMovement = juce::Time::getMillisecondCounter();
    startTimer (frameIntervalMs);
}

QuillmereAudioProcessorEditor::~QuillmereAudioProcessorEditor()
{
    processorRef.removeListener (this);
    stopTimer();
}

EditorPage& QuillmereAudioProcessorEditor::pageFor (Page page) noexcept
{
    // The five fixed pages are members; the family pages fall through to familyPages, using the
    // slot that familyOfPage gives.
    switch (page)
    {
        case Page::core:         return corePage;
        case Page::oscilloscope: return oscilloscopePage;
        case Page::synthFx:      return synthFxPage;
        case Page::envelope:     return envelopePage;
        case Page::filter:       return filterPage;
        case Page::waves:
        case Page::geometry:
        case Page::sequences:
        case Page::chaos:
        case Page::bitwise:      break;
    }

    return *familyPages[static_cast<size_t> (familyOfPage (page))];
}

//==============================================================================
void QuillmereAudioProcessorEditor::resetAllParameters()
{
    processorRef.loadInitPreset();
    processorRef.getEngine().requestReset();
    header.getPresetBar().refresh();
}

void QuillmereAudioProcessorEditor::switchToPage (Page page)
{
    // The old page is hidden first, so switching to the page already shown hides it and then shows
    // it again.
    pageFor (currentPage).setVisible (false);
    currentPage = page;

    if (const int family = familyOfPage (page); family >= 0)
    {
        // The parameter is written only when its normalised value differs by more than 0.0001, so
        // reselecting the current family sends the host nothing. The begin and end calls bracket
        // the write as a single gesture.
        auto& parameter = parameterObject (processorRef.getValueTreeState(), ParameterIndex::mathFamily);
        const float target = parameter.convertTo0to1 (static_cast<float> (family));
        if (std::abs (target - parameter.getValue()) > 0.0001f)
        {
            parameter.beginChangeGesture();
            parameter.setValueNotifyingHost (target);
            parameter.endChangeGesture();
        }
    }

    tabStrip.showSelected (static_cast<int> (page));

    auto& shown = pageFor (page);
    // A component has only one parent, so moving the shared views here takes them from the page
    // that held them before.
    shown.adoptSharedViews (shared);
    shown.setVisible (true);

    // The pattern view and the formula's texts kept still while no page
    // showed them.
    if (shared.pattern.getParentComponent() == &shown)
        shared.pattern.followSource();
    if (familyOfPage (page) >= 0)
        updateFormulaInformation();

    // The whole window is repainted, and the timer is woken to the frame rate for the new page.
    repaint();
    wake();
}

//==============================================================================
juce::AffineTransform QuillmereAudioProcessorEditor::getCanvasTransform (bool contentOrigin) const noexcept
{
    // The largest uniform scale that fits, with the canvas centred in the
    // window; offsets are in canvas units.
    const auto width = static_cast<float> (getWidth());
    // For example, a window as wide as the design and twice its height gives s = 1, ox = 0 and oy
    // equal to half the design height, so the canvas sits centred vertically.
    const auto height = static_cast<float> (getHeight());
    const float s = std::min (width / static_cast<float> (designWidth), height / static_cast<float> (designHeight));
    const float ox = (width - static_cast<float> (designWidth) * s) / (2.0f * s);
    const float oy = (height - static_cast<float> (designHeight) * s) / (2.0f * s);

    // contentOffsetY is added in canvas units before scaling, so a canvas child at (0, 0) lands
    // just under the tab strip at any scale.
    return contentOrigin ? juce::AffineTransform::translation (ox, oy + contentOffsetY).scaled (s)
                         : juce::AffineTransform::translation (ox, oy).scaled (s);
}

void QuillmereAudioProcessorEditor::resized()
{
    // Children are laid out in design coordinates; only the transform follows the window's size.
    tabStrip.setBounds (0, 0, designWidth, tabStripHeight);
    tabStrip.setTransform (getCanvasTransform (false));

    canvas.setBounds (0, 0, designWidth, contentHeight);
    canvas.setTransform (getCanvasTransform (true));

    // The overlay covers the whole window, so when shown it hides everything below it.
    if (aboutOverlay != nullptr)
        aboutOverlay->setBounds (getLocalBounds());
}

void QuillmereAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The background decides when paintWindow actually runs; on most repaints it only copies the
    // rendered picture.
    background.paint (g, *this, [this] (juce::Graphics& backgroundGraphics) { paintWindow (backgroundGraphics); });
}

void QuillmereAudioProcessorEditor::setBackgroundImageEnabled (bool enabled)
{
    background.setImageEnabled (enabled);
    repaint();
}

void QuillmereAudioProcessorEditor::paintOverChildren (juce::Graphics&)
{
    // This runs after every child has painted, so it closes the marking that paint began.
    background.endPaint();
}

// Paints in three coordinate systems: window pixels for the gradient, tab-strip canvas units for
// the strip panel, and content units for the rule. The scoped state undoes the first canvas
// transform before the second is applied, so the two do not compose.
void QuillmereAudioProcessorEditor::paintWindow (juce::Graphics& g) const
{
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    g.fillAll (Palette::Window::base);

    juce::ColourGradient gradient (Palette::Window::gradientTopLeft, 0.0f, 0.0f,
                                   Palette::Window::gradientBottomRight, width, height, false);
    gradient.addColour (0.5, Palette::Window::gradientMiddle);
    g.setGradientFill (gradient);
    g.fillAll();

    {
        juce::Graphics::ScopedSaveState tabState (g);
        g.addTransform (getCanvasTransform (false));

        g.setColour (Palette::TabStrip::shadow);
        g.fillRoundedRectangle (24.0f, 10.0f, 1132.0f, 44.0f, 12.0f);

        juce::ColourGradient strip (Palette::TabStrip::top, 24.0f, 8.0f, Palette::TabStrip::bottom, 1156.0f, 52.0f, false);
        strip.addColour (0.5, Palette::TabStrip::middle);
        g.setGradientFill (strip);
        g.fillRoundedRectangle (24.0f, 8.0f, 1132.0f, 44.0f, 12.0f);

        g.setColour (Palette::TabStrip::rim);
        g.drawRoundedRectangle (24.0f, 8.0f, 1132.0f, 44.0f, 12.0f, 1.0f);
        g.setColour (Palette::TabStrip::innerRim);
        g.drawRoundedRectangle (27.0f, 11.0f, 1126.0f, 38.0f, 9.0f, 1.0f);
    }

    g.addTransform (getCanvasTransform (true));
    g.setColour (Palette::Window::contentRule);
    g.fillRect (26.0f, 79.0f, 1128.0f, 1.0f);
}

void QuillmereAudioProcessorEditor::drawModule (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& title,
                                               juce::Colour accent) const
{
    PagePanels::draw (g, area, title, accent);
}

void QuillmereAudioProcessorEditor::drawFamilyPage (juce::Graphics& g, const juce::String& familyWord, juce::Colour accent) const
{
    PagePanels::drawFamilyPage (g, familyWord, accent);
}

//==============================================================================
void QuillmereAudioProcessorEditor::syncActiveFormulaSelector()
{
    shared.engine.syncActiveFormulaSelector();
}

void QuillmereAudioProcessorEditor::updateFormulaInformation()
{
    shared.formulaInformation.update();
}

void QuillmereAudioProcessorEditor::updateStatusLine()
{
    // The last family and formula are cached, so the header's text is rebuilt only when that pair
    // changes.
    const int family = FormulaTexts::readActiveFamily (processorRef.getValueTreeState());
    const int formula = FormulaTexts::readActiveFormula (processorRef.getValueTreeState(), family);
    if (family == statusFamily && formula == statusFormula)
        return;

    statusFamily = family;
    statusFormula = formula;
    const auto& names = FormulaTexts::getFormulaNamesForFamily (family);
    header.showStatus (FormulaTexts::familyNames()[family].toUpperCase() + juce::String::fromUTF8 ("  \xe2\x80\xa2  ")
                       + names[formula].toUpperCase());
}

void QuillmereAudioProcessorEditor::timerCallback()
{
    tickAt (juce::Time::getMillisecondCounter());
}

void QuillmereAudioProcessorEditor::tickAt (juce::uint32 now)
{
    if (refreshFromProcessor())
        lastMovement = now;

    // The subtraction is unsigned, so the difference stays right when the millisecond counter
    // wraps.
    const int wanted = now - lastMovement < settleMs ? frameIntervalMs : idleIntervalMs;
    // The timer is restarted only on a change, because startTimer restarts its countdown.
    if (getTimerInterval() != wanted)
        startTimer (wanted);
}

void QuillmereAudioProcessorEditor::wake()
{
    lastMovement = juce::Time::getMillisecondCounter();
    if (getTimerInterval() != frameIntervalMs)
        startTimer (frameIntervalMs);
}

void QuillmereAudioProcessorEditor::audioProcessorParameterChanged (juce::AudioProcessor*, int, float)
{
    // Called on whichever thread changed the value. A change made in this
    // window wakes the timer at once; one from the host's automation shows
    // in the views at the next tick, which notices it by itself.
    if (juce::MessageManager::existsAndIsCurrentThread())
        wake();
}

bool QuillmereAudioProcessorEditor::refreshFromProcessor()
{
    bool moved = false;
    // Every page is refreshed, with a flag telling it whether it is shown. The call comes before
    // || moved so that short-circuiting never skips it.
    for (int index = 0; index < numPages; ++index)
        moved = pageFor (static_cast<Page> (index)).refreshFromProcessor (static_cast<Page> (index) == currentPage) || moved;

    syncActiveFormulaSelector();

    // The texts only where a family page shows them; switchToPage brings
    // them up to date when one is shown.
    const bool familyPage = familyOfPage (currentPage) >= 0;
    if (familyPage)
        moved = shared.formulaInformation.update() || moved;

    // The pattern view follows its source only on the family pages and the core page, where it is
    // shown.
    if (familyPage || currentPage == Page::core)
        moved = shared.pattern.followSource() || moved;

    // The status line and the preset bar are checked on every tick, whatever the page.
    updateStatusLine();
    header.getPresetBar().refresh();
    return moved;
}
