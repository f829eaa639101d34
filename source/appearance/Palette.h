/*
 * Holds every colour as a named constant, grouped in nested namespaces by the part of the
 * interface it colours. Each constant is a juce::Colour built from a 32-bit ARGB value whose top
 * byte is the alpha, so 0x1affffff is white at alpha 0x1a (26 of 255, about 10%). Each is an
 * inline variable, so every file that includes the header shares one definition of each colour.
 * Nothing here draws; painting code picks a constant by namespace and name. The text buttons'
 * accents are the exception: they are bare RGB integers, and their users supply the alpha.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

// Every colour the editor and its views paint with, named for what it colours.
// The values are ARGB; many are white or black at a chosen alpha, which is
// what lets the panels and controls sit on the dark, tinted background. The
// accents of the pages' panels and knobs are grouped by page, the colours of
// each view under the view's name.
namespace Palette
{
// Alpha 0, so painting with it changes nothing beneath.
inline const juce::Colour transparent { 0x00000000u };

// The window behind everything: a diagonal gradient over a near-black fill.
namespace Window
{
// Opaque at alpha 0xff, as are the three gradient stops below, so the window's background never
// shows through whichever of them is drawn.
inline const juce::Colour base { 0xff05080fu };
// The stops run from the top-left corner through the middle to the bottom-right, giving the
// diagonal the namespace comment describes.
inline const juce::Colour gradientTopLeft { 0xff080d18u };
inline const juce::Colour gradientMiddle { 0xff080a11u };
inline const juce::Colour gradientBottomRight { 0xff140a1au };
// The alpha 0x14 (20 of 255, about 8%) keeps the rule faint. Its RGB is the same as
// Buttons::tabAccent and About::cardRim.
inline const juce::Colour contentRule { 0x149cb0d2u };  // the line under the header
} // namespace Window

// The rounded strip behind the page tabs.
namespace TabStrip
{
// Black at alpha 0x4c, under the strip.
inline const juce::Colour shadow { 0x4c000000u };
// The strip's alpha rises from 0xd1 at the top through 0xeb to 0xf0 at the bottom, so it grows
// more opaque towards its lower edge.
inline const juce::Colour top { 0xd10e121cu };
inline const juce::Colour middle { 0xeb0a0e16u };
inline const juce::Colour bottom { 0xf0070a11u };
// The outer rim is tinted at alpha 0x1f, while the inner rim is plain white at 0x0f, about half as
// strong.
inline const juce::Colour rim { 0x1f84aeffu };
inline const juce::Colour innerRim { 0x0fffffffu };
} // namespace TabStrip

namespace Header
{
inline const juce::Colour title { 0xf0ffffffu };
inline const juce::Colour status { 0xb8aebcd6u };
// Opaque, unlike the two header texts above, in the same way as the knob accents on the pages.
inline const juce::Colour outputKnob { 0xffdcb26cu };
} // namespace Header

// The titled panels the pages are built of; each panel brings its own accent
// for the rim and the title.
namespace Panel
{
// Only the neutral layers are here: black shadow and shade, white sheen and a nearly opaque body
// at 0xf0. The rim and title accent come from the page namespaces below.
inline const juce::Colour shadow { 0x52000000u };
inline const juce::Colour sheen { 0x0effffffu };
inline const juce::Colour body { 0xf00e121bu };
inline const juce::Colour shade { 0x80000000u };
} // namespace Panel

// Combo boxes, their captions and the formula texts of the family pages.
namespace Controls
{
// The outline is white at 0x1a, the text at 0xcc and the arrow at 0xa8, so the arrow is dimmer
// than the text it sits beside.
inline const juce::Colour comboOutline { 0x1affffffu };
inline const juce::Colour comboText { 0xccffffffu };
inline const juce::Colour comboArrow { 0xa8ffffffu };
// The same value as SynthFxPage::tuningDetails.
inline const juce::Colour caption { 0xadbecae2u };
inline const juce::Colour formulaDescription { 0xbdffffffu };
inline const juce::Colour controlGuide { 0xb2ffffffu };
} // namespace Controls

//==============================================================================
namespace CorePage
{
// The first five are the page's panel accents; the rest, after the blank line, are its knob
// accents.
inline const juce::Colour engine { 0xff52baffu };
inline const juce::Colour timing { 0xff7094ffu };
inline const juce::Colour liveOutput { 0xffb868f4u };
inline const juce::Colour pitchMapping { 0xffca68eeu };
inline const juce::Colour gateVelocityMapping { 0xffff68b0u };

// steps and swing hold exactly the values of engine and timing.
inline const juce::Colour steps { 0xff52baffu };
inline const juce::Colour swing { 0xff7094ffu };
inline const juce::Colour range { 0xff768effu };
inline const juce::Colour offset { 0xff9a70ffu };
inline const juce::Colour curve { 0xffd264ecu };
inline const juce::Colour threshold { 0xffff5eb2u };
inline const juce::Colour gateLength { 0xffff9c5cu };
inline const juce::Colour velocityDepth { 0xff64dcc2u };
} // namespace CorePage

namespace FamilyPages
{
// The family's own accent, and the two it is blended towards for the
// equation and variables panels.
inline const juce::Colour waves { 0xff4ccaffu };
// Opaque family accents, one for each of the five families.
inline const juce::Colour geometry { 0xff709cffu };
inline const juce::Colour sequences { 0xffb870ffu };
inline const juce::Colour chaos { 0xffe060e2u };
inline const juce::Colour bitwise { 0xffff62aeu };
// These two are shared by all five families; each family's own accent above is the other end of
// the blend.
inline const juce::Colour equationBlend { 0xff96b2ffu };
inline const juce::Colour variablesBlend { 0xfff65ec2u };

// There are four knob accents per family, in the same order as that family's variables are added
// in ParameterLayout.cpp. waveFrequency equals the waves accent exactly.
inline const juce::Colour waveFrequency { 0xff4ccaffu };
inline const juce::Colour waveWarp { 0xff7096ffu };
inline const juce::Colour waveDamping { 0xffae70ffu };
inline const juce::Colour waveModulation { 0xffee5ed6u };
inline const juce::Colour geometryAspect { 0xff5ad2f2u };
inline const juce::Colour geometryRotation { 0xff749affu };
inline const juce::Colour geometryOrder { 0xffbc6cfau };
inline const juce::Colour geometryScan { 0xfff660c2u };
inline const juce::Colour sequenceModulus { 0xff4ad0ffu };
inline const juce::Colour sequenceSeed { 0xff709cffu };
inline const juce::Colour sequenceStride { 0xffb870ffu };
inline const juce::Colour sequenceVariant { 0xfff460ceu };
inline const juce::Colour chaosSeedX { 0xff4eccffu };
inline const juce::Colour chaosSeedY { 0xff7096ffu };
inline const juce::Colour chaosEnergy { 0xffcc68f4u };
inline const juce::Colour chaosIterations { 0xffff5eb2u };
inline const juce::Colour bitShiftA { 0xff56d4f8u };
inline const juce::Colour bitShiftB { 0xff789affu };
inline const juce::Colour bitMask { 0xffbe6af6u };
inline const juce::Colour bitStride { 0xfffa60bcu };
} // namespace FamilyPages

namespace OscilloscopePage
{
// engine and timing hold the same values as CorePage::engine and CorePage::timing.
inline const juce::Colour engine { 0xff52baffu };
inline const juce::Colour timing { 0xff7094ffu };
inline const juce::Colour functionScope { 0xff78f68cu };
inline const juce::Colour traceDisplay { 0xff64e084u };
inline const juce::Colour windowTrace { 0xff74ee92u };
// The rule and the note both use engine's RGB, one at alpha 0x29 and the other at 0xcc.
inline const juce::Colour settingsRule { 0x2952baffu };
inline const juce::Colour settingsNote { 0xcc52baffu };

// The knob accents of the scope settings, all opaque.
inline const juce::Colour xyScale { 0xff70ee8eu };
inline const juce::Colour phosphor { 0xff54de78u };
inline const juce::Colour pointSize { 0xff92f69cu };
} // namespace OscilloscopePage

namespace SynthFxPage
{
// Opaque accents for the page's panels.
inline const juce::Colour oscillator1 { 0xff4acaffu };
inline const juce::Colour coordinates { 0xffae7effu };
inline const juce::Colour oscillator2 { 0xfff05ad2u };
inline const juce::Colour delay { 0xff64a4ffu };
inline const juce::Colour reverb { 0xffff6cbcu };
// The waveform name is at alpha 0xf0. The note is white at 0x70, the faintest text on this page.
inline const juce::Colour waveformName { 0xf05cd2ffu };
inline const juce::Colour waveformNote { 0x70ffffffu };
// An opaque accent. tuningRule below reuses its RGB at alpha 0x24.
inline const juce::Colour tuning { 0xff5ed8b0u };
inline const juce::Colour tuningRule { 0x245ed8b0u };      // between the tuning's buttons and its read-out
inline const juce::Colour tuningName { 0xebdae0f0u };      // the scale's description
inline const juce::Colour tuningDetails { 0xadbecae2u };   // degrees and file names
inline const juce::Colour tuningWarning { 0xf2ffa04cu };   // a refused file, a damaged project tuning

// The page's knob accents.
inline const juce::Colour fine { 0xffe664dcu };
inline const juce::Colour oscillatorBalance { 0xff4ec4ffu };
inline const juce::Colour velocity { 0xffff9e5cu };
inline const juce::Colour delayTime { 0xff5eaeffu };
inline const juce::Colour delayFeedback { 0xff887effu };
inline const juce::Colour delayMix { 0xffcd66ecu };
inline const juce::Colour reverbSize { 0xffff74c2u };
inline const juce::Colour reverbDamping { 0xffff9078u };
inline const juce::Colour reverbWidth { 0xff60d8e8u };
inline const juce::Colour reverbMix { 0xffffb25cu };
} // namespace SynthFxPage

namespace EnvelopePage
{
// The two panel accents: one for the amplitude envelope, one for the filter envelope.
inline const juce::Colour amplitude { 0xff68b2ffu };
inline const juce::Colour filterEnvelope { 0xffff827eu };

// The knobs of the amplitude envelope, in attack, decay, sustain and release order.
inline const juce::Colour attack { 0xff4ec4ffu };
inline const juce::Colour decay { 0xff7098ffu };
inline const juce::Colour sustain { 0xffaa70ffu };
inline const juce::Colour release { 0xffe862d2u };
// The filter envelope's knobs, in the same order as the amplitude knobs above.
inline const juce::Colour filterAttack { 0xffffb052u };
inline const juce::Colour filterDecay { 0xffff865cu };
inline const juce::Colour filterSustain { 0xffff608eu };
inline const juce::Colour filterRelease { 0xffdc5ed2u };
} // namespace EnvelopePage

namespace FilterPage
{
// The three panel accents of the filter page.
inline const juce::Colour filterType { 0xff50c6ffu };
inline const juce::Colour response { 0xffae7effu };
inline const juce::Colour filterControls { 0xffda64dau };
// White at 0x6b, dimmer than Controls::caption.
inline const juce::Colour selectorCaption { 0x6bffffffu };

// Knob accents in the order the filter's parameters are added: cutoff, resonance, envelope amount,
// key track, drive.
inline const juce::Colour cutoff { 0xff58ccffu };
inline const juce::Colour resonance { 0xff7094ffu };
inline const juce::Colour envelopeAmount { 0xffb668fau };
inline const juce::Colour keyTrack { 0xffec64ceu };
inline const juce::Colour drive { 0xffff8856u };
} // namespace FilterPage

//==============================================================================
// The knob: a dark body, a track with the accent's arc, and a cap with its
// pointer.
namespace Dial
{
// The knob's caption sits at alpha 0xf5, above its value read-out at 0xb8.
inline const juce::Colour caption { 0xf5ffffffu };
inline const juce::Colour value { 0xb8ffffffu };
// The body's layers are a black shadow, a white sheen, a nearly opaque middle, a black shade and a
// faint white rim. None of the Dial constants is an accent; the arc takes the accent its page
// supplies.
inline const juce::Colour bodyShadow { 0x61000000u };
inline const juce::Colour bodySheen { 0x1affffffu };
inline const juce::Colour bodyMiddle { 0xe610141du };
inline const juce::Colour bodyShade { 0xb2000000u };
inline const juce::Colour bodyRim { 0x12ffffffu };
// Under the track lies a black shadow at 0x94. The track itself is white at only 0x0f, so the
// accent arc stands out against it.
inline const juce::Colour trackShadow { 0x94000000u };
inline const juce::Colour track { 0x0fffffffu };
// The cap's gradient runs from a translucent white top to two nearly opaque dark stops.
inline const juce::Colour capTop { 0x38ffffffu };
inline const juce::Colour capMiddle { 0xf510141du };
inline const juce::Colour capBottom { 0xfa090c12u };
inline const juce::Colour capRim { 0x7a000000u };
// Both pointers are the same white. Disabling drops the alpha from 0xe0 to 0x47, so a disabled
// knob still shows where it points.
inline const juce::Colour pointer { 0xe0ffffffu };
inline const juce::Colour pointerDisabled { 0x47ffffffu };
} // namespace Dial

namespace Equation
{
// The same value as SynthFxPage::tuningName.
inline const juce::Colour equation { 0xebdae0f0u };
inline const juce::Colour values { 0xb88ebeffu };
} // namespace Equation

// The pattern view: a card with the curve, the gate strip, the step notes and
// the export button.
namespace Pattern
{
// Three shades of one layer of a button, one for each of the states named by its fields. The four
// ButtonShades constants below give each layer of the pattern view's button its three.
struct ButtonShades
{
    juce::Colour active, available, unavailable;
};

// The card's gradient runs diagonally, like the window's, with stops at alpha 0xfa and 0xf5.
inline const juce::Colour cardTopLeft { 0xfa090d17u };
inline const juce::Colour cardMiddle { 0xfa0c121du };
inline const juce::Colour cardBottomRight { 0xf5120c19u };
inline const juce::Colour cardRim { 0x1affffffu };
inline const juce::Colour title { 0xebc6d0e6u };
// The grid has three strengths: plain lines at 0x09, the middle column at 0x17 and the zero row at
// 0x1a. The centre column and the zero row read above the rest.
inline const juce::Colour gridLine { 0x09ffffffu };
inline const juce::Colour gridMiddleColumn { 0x17ffffffu };
inline const juce::Colour gridZeroRow { 0x1affffffu };
// The curve glow is a translucent layer at 0x2e. The curve's own colour runs from curveStart to
// curveEnd.
inline const juce::Colour curveGlow { 0x2e4e7effu };
inline const juce::Colour curveStart { 0xff4eccffu };
inline const juce::Colour curveEnd { 0xfff654c4u };
// A closed gate is drawn at a fixed alpha of 0x21.
inline const juce::Colour closedGate { 0x21ff6896u };
inline const juce::Colour openGate { 0xff5cdcbeu };  // its alpha follows the velocity
// The halo is at alpha 0x2b behind an opaque playhead.
inline const juce::Colour playheadHalo { 0x2bffb65cu };
inline const juce::Colour playhead { 0xffffce80u };
inline const juce::Colour notesRule { 0x1affffffu };
inline const juce::Colour notesHeader { 0xb2aebedcu };
// The cell of the step being played is marked by a fill and a rim. A rest gets its own rim.
inline const juce::Colour playingCell { 0x24ffbe66u };
inline const juce::Colour playingCellRim { 0x52ffcd7cu };
inline const juce::Colour playingRestRim { 0x3dff7094u };
inline const juce::Colour playingNote { 0xffffda98u };
// A played note at full alpha stands above other notes at 0xb8. A rest uses the same RGB as
// playingRestRim, at 0x6b.
inline const juce::Colour note { 0xb8ffffffu };
inline const juce::Colour rest { 0x6bff7094u };
// The button's body layers stay the same in every state; only the four ButtonShades layers below
// vary.
inline const juce::Colour buttonShadow { 0x6b000000u };
inline const juce::Colour buttonMiddle { 0xfa0e161eu };
inline const juce::Colour buttonBottom { 0xfa070b12u };
// In the top, rim and icon layers, the active and available shades share one RGB and differ only
// in alpha. The unavailable shade switches to faint white.
inline const ButtonShades buttonTop { juce::Colour (0x405fcde2u), juce::Colour (0x215fcde2u), juce::Colour (0x06ffffffu) };
inline const ButtonShades buttonRim { juce::Colour (0xe65fcde2u), juce::Colour (0x855fcde2u), juce::Colour (0x1affffffu) };
inline const ButtonShades buttonIcon { juce::Colour (0xf25fcde2u), juce::Colour (0xad5fcde2u), juce::Colour (0x33ffffffu) };
// The text is white in all three states, with alpha 0xf5, 0xc7 and 0x47.
inline const ButtonShades buttonText { juce::Colour (0xf5ffffffu), juce::Colour (0xc7ffffffu), juce::Colour (0x47ffffffu) };
} // namespace Pattern

namespace Sine
{
// The panel's three gradient stops are opaque, and its rim is white at 0x1a.
inline const juce::Colour panelTopLeft { 0xff0a0e18u };
inline const juce::Colour panelMiddle { 0xff0c121du };
inline const juce::Colour panelBottomRight { 0xff120b17u };
inline const juce::Colour panelRim { 0x1affffffu };
// Major grid lines at 0x1f, minor ones at 0x0b. The zero line at 0x29 is stronger than both.
inline const juce::Colour gridMajor { 0x1fffffffu };
inline const juce::Colour gridMinor { 0x0bffffffu };
inline const juce::Colour zeroLine { 0x29ffffffu };
inline const juce::Colour levelLine { 0x0dffffffu };
inline const juce::Colour scaleText { 0x57ffffffu };
// oscillator1 equals FamilyPages::waves. Each oscillator's read-out reuses its trace's RGB at
// 0xf0.
inline const juce::Colour oscillator1 { 0xff4ccaffu };
inline const juce::Colour oscillator2 { 0xfff25ad6u };
inline const juce::Colour oscillator1Readout { 0xf04ccaffu };
inline const juce::Colour oscillator2Readout { 0xf0f25ad6u };
// The RGB of oscillator2 at alpha 0x57.
inline const juce::Colour oscillator2Off { 0x57f25ad6u };
inline const juce::Colour caption { 0x66ffffffu };
} // namespace Sine

// The math scope's phosphor screen in its bezel, and its head-up display.
namespace Scope
{
inline const juce::Colour phosphor { 0xff84ff8cu };  // trail and dots, at computed alphas
// The bezel is layered as a black shadow, a four-stop gradient from top-left to bottom-right, a
// rim and a groove.
inline const juce::Colour bezelShadow { 0xc2000000u };
inline const juce::Colour bezelTopLeft { 0xff323a34u };
inline const juce::Colour bezelLight { 0xff181e1au };
inline const juce::Colour bezelDark { 0xff0a0f0bu };
inline const juce::Colour bezelBottomRight { 0xff040805u };
inline const juce::Colour bezelRim { 0x13ffffffu };
inline const juce::Colour bezelGroove { 0x2e5c7660u };
// The screen's gradient is opaque and darkens towards the bottom-right.
inline const juce::Colour screenTopLeft { 0xff07190cu };
inline const juce::Colour screenMiddle { 0xff041008u };
inline const juce::Colour screenBottomRight { 0xff010602u };
// Axis, major and minor grid lines share one RGB, at alpha 0x4c, 0x20 and 0x09.
inline const juce::Colour gridAxis { 0x4c5ab268u };
inline const juce::Colour gridMajor { 0x205ab268u };
inline const juce::Colour gridMinor { 0x095ab268u };
inline const juce::Colour centreMark { 0x5284ff8cu };
// The halo, glow and beam share phosphor's RGB at rising alpha: 0x0b, then 0x24, then 0xfa. The
// core is white at 0xd1. centreMark above also uses phosphor's RGB.
inline const juce::Colour beamHalo { 0x0b84ff8cu };
inline const juce::Colour beamGlow { 0x2484ff8cu };
inline const juce::Colour beam { 0xfa84ff8cu };
inline const juce::Colour beamCore { 0xd1ffffffu };
// Black at alpha 0x0e, so each scan line only slightly darkens the screen.
inline const juce::Colour scanLine { 0x0e000000u };
inline const juce::Colour hudShadow { 0x57000000u };
// The HUD's body, rim and divider are translucent. Its value text at 0xeb reads above its labels
// at 0x9e.
inline const juce::Colour hudBody { 0x21489e58u };
inline const juce::Colour hudRim { 0x3874e884u };
inline const juce::Colour hudDivider { 0x1f74e884u };
inline const juce::Colour hudLabel { 0x9e68cc76u };
inline const juce::Colour hudValue { 0xeb92f89cu };
inline const juce::Colour axisLabel { 0x9470d87cu };
inline const juce::Colour originLabel { 0xad94f29eu };
// The off message is at 0x75, a little stronger than the waiting message at 0x6b.
inline const juce::Colour offMessage { 0x7584f090u };
inline const juce::Colour waitingMessage { 0x6b84f090u };
// The screen's own rim, inner shadow and glint are drawn apart from the bezel's.
inline const juce::Colour screenRim { 0x4c6ad678u };
inline const juce::Colour screenInnerShadow { 0x8f000000u };
inline const juce::Colour screenGlint { 0x09ffffffu };
} // namespace Scope

namespace Envelope
{
inline const juce::Colour accent { 0xffdce2f0u };  // curve, fill and handles, at their alphas
// Black at 0x61 behind the view's body.
inline const juce::Colour shadow { 0x61000000u };
inline const juce::Colour bodyMiddle { 0xf20c0f16u };
inline const juce::Colour bodyBottomRight { 0xf7090c12u };
inline const juce::Colour innerRim { 0x0dffffffu };
inline const juce::Colour grid { 0x09ffffffu };
inline const juce::Colour baseline { 0x1affffffu };
inline const juce::Colour label { 0x6bffffffu };
// Highlighting raises only the alpha: the rim goes from 0xb2 to 0xeb, the letter from 0x85 to
// 0xd1.
inline const juce::Colour handleRim { 0xb2ffffffu };
inline const juce::Colour handleRimHighlighted { 0xebffffffu };
inline const juce::Colour handleLetter { 0x85ffffffu };
inline const juce::Colour handleLetterHighlighted { 0xd1ffffffu };
} // namespace Envelope

namespace Filter
{
// panelMiddle, panelBottomRight and panelRim equal their Sine counterparts. Only the top-left stop
// differs, in its last byte.
inline const juce::Colour panelTopLeft { 0xff0a0e17u };
inline const juce::Colour panelMiddle { 0xff0c121du };
inline const juce::Colour panelBottomRight { 0xff120b17u };
inline const juce::Colour panelRim { 0x1affffffu };
// Edge lines at 0x17 stand above inner lines at 0x0a.
inline const juce::Colour gridEdge { 0x17ffffffu };
inline const juce::Colour gridLine { 0x0affffffu };
inline const juce::Colour levelFloor { 0x1affffffu };
inline const juce::Colour levelLine { 0x09ffffffu };
// The curve's colour runs from curveLow to curveHigh, over a translucent glow.
inline const juce::Colour curveGlow { 0x294ec2ffu };
inline const juce::Colour curveLow { 0xff4cd2ffu };
inline const juce::Colour curveHigh { 0xfff560beu };
// Dragging raises the halo's alpha from 0x29 to 0x47.
inline const juce::Colour markerHalo { 0x29ff8eccu };
inline const juce::Colour markerHaloDragging { 0x47ff8eccu };
inline const juce::Colour marker { 0xffffb8e0u };
inline const juce::Colour markerLine { 0x6bffffffu };
inline const juce::Colour scaleText { 0x57ffffffu };
// The read-out is opaque. The hint is white at 0x61.
inline const juce::Colour readout { 0xffcad4e8u };
inline const juce::Colour hint { 0x61ffffffu };
} // namespace Filter

namespace About
{
// Black at alpha 0xcc over everything behind the card.
inline const juce::Colour veil { 0xcc000000u };
inline const juce::Colour cardTopLeft { 0xff121722u };
inline const juce::Colour cardMiddle { 0xff19101fu };
inline const juce::Colour cardBottomRight { 0xff0a0d14u };
// Uses the RGB of Buttons::tabAccent at alpha 0x47.
inline const juce::Colour cardRim { 0x479cb0d2u };
inline const juce::Colour title { 0xf2ffffffu };
inline const juce::Colour version { 0xc7b8c2dau };
inline const juce::Colour description { 0xadffffffu };
} // namespace About

//==============================================================================
// The text buttons. The accents are kept without alpha; every use brings its
// own.
namespace Buttons
{
// The top byte is zero. juce::Colour (panicAccent) as it stands would therefore be fully
// transparent, and with alpha 0xff it becomes 0xffd44248.
inline constexpr juce::uint32 secondaryAccent = 0xc6cee4;
inline constexpr juce::uint32 panicAccent = 0xd44248;
inline constexpr juce::uint32 tabAccent = 0x9cb0d2;
inline constexpr juce::uint32 lampOn = 0x52e07e;
inline constexpr juce::uint32 lampOff = 0x465c80;
inline constexpr juce::uint32 lampRim = 0xffffff;

// shadow and innerShade hold the same value.
inline const juce::Colour shadow { 0x57000000u };
inline const juce::Colour innerShade { 0x57000000u };
inline const juce::Colour lampWell { 0x7a000000u };

// The On shades use tabAccent's RGB. The Down variants lower the alpha: 0x4c to 0x33 for the ring,
// and 0x42 to 0x2e for the top.
inline const juce::Colour tabRingOn { 0x4c9cb0d2u };
inline const juce::Colour tabRingOnDown { 0x339cb0d2u };
inline const juce::Colour tabInnerRingOn { 0x1f9cb0d2u };
inline const juce::Colour tabTopOn { 0x429cb0d2u };
inline const juce::Colour tabTopOnDown { 0x2e9cb0d2u };
// Highlighting doubles the top's alpha, from 0x0a to 0x14.
inline const juce::Colour tabTop { 0x0affffffu };
inline const juce::Colour tabTopHighlighted { 0x14ffffffu };
inline const juce::Colour tabMiddle { 0xe00e121au };
inline const juce::Colour tabMiddleOn { 0xf50e121au };
inline const juce::Colour tabLower { 0xf50a0e14u };
inline const juce::Colour tabBottom { 0x9e000000u };
inline const juce::Colour tabRim { 0x1fffffffu };
inline const juce::Colour tabRimHighlighted { 0x3dffffffu };
inline const juce::Colour tabRimOn { 0x949cb0d2u };

// The dark middle and the black bottom are shared by the non-tab buttons.
inline const juce::Colour bodyMiddle { 0xeb0d1018u };
inline const juce::Colour bodyBottom { 0x94000000u };
// The plain buttons' top is white at 0x16, dimmed to 0x0e when pressed.
inline const juce::Colour plainTop { 0x16ffffffu };
inline const juce::Colour plainTopDown { 0x0effffffu };
inline const juce::Colour plainRim { 0x2effffffu };
inline const juce::Colour plainRimHighlighted { 0x4cffffffu };

// Each Highlighted text raises only the alpha of its plain partner. For example, tabText goes from
// 0x85 to 0xc7, and panicText from 0xf0 to fully opaque.
inline const juce::Colour tabText { 0x85ffffffu };
inline const juce::Colour tabTextHighlighted { 0xc7ffffffu };
inline const juce::Colour tabTextOn { 0xf5b8c2dau };
inline const juce::Colour panicText { 0xf0ffdadcu };
inline const juce::Colour panicTextHighlighted { 0xffffdadcu };
inline const juce::Colour secondaryText { 0xd1e6eaf4u };
inline const juce::Colour secondaryTextHighlighted { 0xebe6eaf4u };
inline const juce::Colour plainText { 0xc2ffffffu };
inline const juce::Colour plainTextHighlighted { 0xebffffffu };
} // namespace Buttons

// The combo boxes' pop-up menus.
namespace Menu
{
// A three-stop vertical gradient, each stop at alpha 0xfa.
inline const juce::Colour top { 0xfa0d1118u };
inline const juce::Colour middle { 0xfa0c0f16u };
inline const juce::Colour bottom { 0xfa0a0d13u };
inline const juce::Colour rim { 0x1affffffu };
// The highlighted item's three stops are layered over the menu body.
inline const juce::Colour highlightTop { 0x1affffffu };
inline const juce::Colour highlightMiddle { 0x24a45268u };
inline const juce::Colour highlightBottom { 0x14000000u };
// Menu text is opaque.
inline const juce::Colour text { 0xffb2bcd6u };
} // namespace Menu
} // namespace Palette
