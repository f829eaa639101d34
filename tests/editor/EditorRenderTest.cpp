#include "support/CliRunner.h"
#include "support/ProcessorFixture.h"

#include "editor/PluginEditor.h"

// The editor as pixels: every page rendered at the design size, checked
// against the palette and the panel rectangles the pages are drawn from.
namespace
{
using Page = QuillmereAudioProcessorEditor::Page;

// How far apart two colours are, channel by channel.
int distance (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()) });
}

// The closest any pixel of `area` comes to `colour`.
int closestApproach (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int best = 255;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            best = std::min (best, distance (image.getPixelAt (x, y), colour));
    return best;
}

// A title drawn at alpha 0xDB over the panel's near-black body.
juce::Colour titleInk (juce::uint32 accent)
{
    return juce::Colour (accent).withMultipliedBrightness (0xdb / 255.0f);
}

struct PageModule
{
    Page page;
    juce::uint32 accent;
    juce::Rectangle<int> titleStrip;  // canvas coordinates: content y + 52
};
} // namespace

struct EditorRender : ProcessorFixture
{
    juce::Image render (Page page)
    {
        QuillmereAudioProcessorEditor editor (processor);
        editor.switchToPage (page);
        editor.refreshFromProcessor();
        return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    }
};

TEST_F (EditorRender, BackgroundTabsAndHeaderUseThePalette)
{
    const auto image = render (Page::core);
    ASSERT_EQ (image.getWidth(), 1180);
    ASSERT_EQ (image.getHeight(), 772);

    // The background gradient starts at 0xFF080D18 in the top-left corner and
    // ends at 0xFF140A1A in the bottom-right one (the resizer corner excluded).
    EXPECT_LE (distance (image.getPixelAt (1, 1), juce::Colour (0xff080d18)), 3);
    EXPECT_LE (distance (image.getPixelAt (1178, 700), juce::Colour (0xff140a1a)), 8);

    // The selected CORE tab carries its underline bar (0xEB9CB0D2) near its foot.
    EXPECT_LE (closestApproach (image, { 50, 40, 80, 4 }, juce::Colour (0xff9cb0d2).withMultipliedBrightness (0.92f)), 24);
    // An unselected tab has none.
    EXPECT_GT (closestApproach (image, { 161, 40, 80, 4 }, juce::Colour (0xff9cb0d2).withMultipliedBrightness (0.92f)), 40);

    // Title in white at 0xF0, PANIC in its red accent.
    EXPECT_LE (closestApproach (image, { 34, 70, 160, 42 }, juce::Colour (0xfff0f0f0)), 24);
    EXPECT_LE (closestApproach (image, { 898, 77, 78, 28 }, juce::Colour (0xffd44248)), 90);
}

TEST_F (EditorRender, EveryPageDrawsItsPanelsWithTheirAccents)
{
    const PageModule modules[] = {
        { Page::core, 0xff52baff, { 50, 174, 120, 20 } },           // ENGINE
        { Page::core, 0xffb868f4, { 552, 174, 200, 20 } },          // LIVE MATHEMATICAL OUTPUT
        { Page::core, 0xffff68b0, { 614, 472, 200, 20 } },          // GATE / VELOCITY MAPPING
        { Page::waves, 0xff4ccaff, { 50, 174, 140, 20 } },          // WAVE FORMULAS
        { Page::chaos, 0xffe060e2, { 50, 174, 140, 20 } },          // CHAOS FORMULAS
        { Page::bitwise, 0xffff62ae, { 50, 174, 160, 20 } },        // BITWISE FORMULAS
        { Page::oscilloscope, 0xff78f68c, { 296, 174, 200, 20 } },  // MATHEMATICAL FUNCTION SCOPE
        { Page::synthFx, 0xfff05ad2, { 914, 174, 120, 20 } },       // OSCILLATOR 2
        { Page::envelope, 0xffff827e, { 50, 500, 140, 20 } },       // FILTER ENVELOPE
        { Page::filter, 0xffda64da, { 50, 570, 150, 20 } },         // FILTER CONTROLS
    };

    for (const auto& module : modules)
    {
        const auto image = render (module.page);
        EXPECT_LE (closestApproach (image, module.titleStrip, titleInk (module.accent)), 30)
            << "page " << static_cast<int> (module.page) << ", accent " << juce::String::toHexString ((int) module.accent);
    }
}

TEST_F (EditorRender, FamilyPagesShowTheirOwnAccentOnly)
{
    // The WAVES page's formula panel is drawn in the Waves accent, never the Bitwise one.
    const auto image = render (Page::waves);
    EXPECT_LE (closestApproach (image, { 50, 174, 140, 20 }, titleInk (0xff4ccaff)), 30);
    EXPECT_GT (closestApproach (image, { 50, 174, 140, 20 }, titleInk (0xffff62ae)), 60);
}

TEST (SnapshotCommand, RendersAPageUnderAVirtualDisplayAndExplainsAMissingOne)
{
    juce::TemporaryFile file (".png");

    const auto withoutDisplay = [&]
    {
        juce::StringArray command { "env", "-u", "DISPLAY", QUILLMERE_CLI_PATH, "snapshot", "--page", "core", "-o", file.getFile().getFullPathName() };
        juce::ChildProcess process;
        EXPECT_TRUE (process.start (command));
        const auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (30000);
        return std::make_pair (static_cast<int> (process.getExitCode()), output);
    }();
    EXPECT_NE (withoutDisplay.first, 0);
    EXPECT_TRUE (withoutDisplay.second.contains ("xvfb-run")) << withoutDisplay.second;
    EXPECT_FALSE (file.getFile().exists());

    if (! juce::File ("/usr/bin/xvfb-run").existsAsFile())
        GTEST_SKIP() << "xvfb-run is not installed";

    juce::ChildProcess process;
    ASSERT_TRUE (process.start (juce::StringArray { "xvfb-run", "-a", QUILLMERE_CLI_PATH, "snapshot", "--page", "synth-fx",
                                                    "--width", "885", "--height", "579", "--seconds", "0.5",
                                                    "-o", file.getFile().getFullPathName() }));
    const auto output = process.readAllProcessOutput();
    ASSERT_TRUE (process.waitForProcessToFinish (60000));
    ASSERT_EQ (process.getExitCode(), 0u) << output;

    const auto image = juce::ImageFileFormat::loadFrom (file.getFile());
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 885);
    EXPECT_EQ (image.getHeight(), 579);
    // "SINE" in 0xF05CD2FF on the oscillator panel, at three quarters of the design size.
    EXPECT_LE (closestApproach (image, juce::Rectangle<int> (54, 216, 146, 34).toFloat().transformedBy (
                                           juce::AffineTransform::scale (0.75f)).getSmallestIntegerContainer(),
                                juce::Colour (0xff5cd2ff).withMultipliedBrightness (0.94f)),
               30);
}
