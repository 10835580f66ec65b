/*
 * Draws the reverb remote's controls with two stateless look-and-feels, so each drawing depends
 * only on the call's arguments and the colours it reads. RireCreamKnobLnF builds a rotary knob in
 * layers: the track arc, the value arc, a shadowed gradient body with a rim, a rotated pointer bar
 * and a hub. ChicletLnF draws push buttons as rounded blue bodies with a drop shadow, a top
 * highlight and a bottom edge line; the body moves down 1 px while pressed. The two file-local
 * helpers handle alpha and arc stroking for the knob.
 */
#include "ReverbPanelLnF.h"

#include "ReverbPanel.h"
#include "editor/Fonts.h"
#include "editor/Palette.h"

#include <algorithm>

namespace
{
using juce::Colour;

/** An opaque RGB colour at a float alpha. */
Colour rgbAt (juce::uint32 rgb, float alpha)
{
    // Forces full alpha first so any alpha bits in rgb are dropped, then applies the float; rgbAt
    // (c, 0.4f) gives c at 40 % alpha.
    return Colour (0xff000000u | rgb).withAlpha (alpha);
}

// Angles follow JUCE's addCentredArc: radians, clockwise from 12 o'clock. The arc starts its own
// sub-path.
void strokeCentredArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to,
                       const juce::PathStrokeType& stroke)
{
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    g.strokePath (arc, stroke);
}
} // namespace

//==============================================================================
RireCreamKnobLnF::RireCreamKnobLnF()
{
    // These are defaults only: drawRotarySlider reads them through slider.findColour, so a colour
    // set on the slider itself takes precedence.
    setColour (juce::Slider::rotarySliderFillColourId, Colour (0xff3d2818u));
    setColour (juce::Slider::rotarySliderOutlineColourId, Colour (0xffaba286u));
}

RireCreamKnobLnF::~RireCreamKnobLnF() = default;

void RireCreamKnobLnF::drawLabel (juce::Graphics& g, juce::Label& label)
{
    Fonts::drawLabel (g, label);
}

void RireCreamKnobLnF::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                         float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                         juce::Slider& slider)
{
    // A 3 px margin on each side, clamped at zero so a slider smaller than 6 px gives an empty
    // area instead of a negative one.
    const juce::Rectangle<float> area ((float) x + 3.0f, (float) y + 3.0f, (float) std::max (width - 6, 0),
                                       (float) std::max (height - 6, 0));
    // Half the shorter side, so the knob stays round in a box that is not square.
    const float r = std::min (area.getWidth(), area.getHeight()) / 2.0f;
    const auto centre = area.getCentre();
    const bool enabled = slider.isEnabled(); // false when any parent is disabled too
    // k scales the alpha of the face, rim, pointer and hub; the shadow and the track use their own
    // alphas.
    const float k = enabled ? 1.0f : 0.4f;

    // Track, then the value arc; there is no minimum arc length, so a knob at its minimum still
    // strokes a round dot at the start angle.
    const float lw = std::max (0.1f * r, 2.5f);
    // The stroke is centred on ra, so the track's outer edge falls exactly on r. With r = 20: lw =
    // max (2, 2.5) = 2.5 and ra = 18.75.
    const float ra = r - lw / 2.0f;
    const juce::PathStrokeType stroke (lw, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    // Replaces the outline colour's own alpha: 0xa6 when enabled, 0x4c when disabled.
    g.setColour (slider.findColour (juce::Slider::rotarySliderOutlineColourId).withAlpha ((juce::uint8) (enabled ? 0xa6 : 0x4c)));
    strokeCentredArc (g, centre, ra, rotaryStartAngle, rotaryEndAngle, stroke);

    // Linear in the proportion; at 0.5 the angle is midway between the start and end angles.
    const float angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);

    // A disabled knob has no value arc, so only the faded track shows its range.
    if (enabled)
    {
        g.setColour (slider.findColour (juce::Slider::rotarySliderFillColourId));
        strokeCentredArc (g, centre, ra, rotaryStartAngle, angle, stroke);
    }

    // The body sits inside the track, 0.6 line widths clear of it.
    const float inset = 1.6f * lw;
    // Diameter of the body. With r = 20 and lw = 2.5: inset 4 and kd = 32. Clamped so a tiny knob
    // draws nothing rather than a negative ellipse.
    const float kd = std::max (2.0f * r - 2.0f * inset, 0.0f);
    const float kx = centre.x - r + inset;
    const float ky = centre.y - r + inset;

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x35));
    // The shadow sits 0.6 px left and down and is 1.2 px larger. It uses a fixed alpha, so it does
    // not fade when the knob is disabled.
    g.fillEllipse (kx - 0.6f, ky + 0.6f, kd + 1.2f, kd + 1.2f);

    // A radial gradient (last argument true) centred toward the upper left of the face and running
    // to its lower-right corner, with a middle stop at 0.55.
    juce::ColourGradient face (rgbAt (0xf4ecce, k), kx + 0.3f * kd, ky + 0.25f * kd, rgbAt (0xb0a888, k), kx + kd,
                               ky + kd, true);
    face.addColour (0.55, rgbAt (0xd9d0b2, k));
    g.setGradientFill (face);
    g.fillEllipse (kx, ky, kd, kd);

    g.setColour (rgbAt (0x6a6248, k));
    g.drawEllipse (kx, ky, kd, kd, 1.0f);

    juce::Path pointer;
    // The pointer is built pointing straight up from the origin, 0.4 kd long and 2.6 px wide.
    // Rotating by angle before translating to the centre makes it turn about the hub.
    pointer.addRoundedRectangle (-1.3f, -0.4f * kd, 2.6f, 0.4f * kd, 1.3f);
    g.setColour (rgbAt (0x3d2818, k));
    g.fillPath (pointer, juce::AffineTransform::rotation (angle).translated (centre.x, centre.y));

    g.setColour (rgbAt (0x6a6248, 0.7f * k));
    g.fillEllipse (centre.x - 2.0f, centre.y - 2.0f, 4.0f, 4.0f);
}

//==============================================================================
ReverbPanel::ChicletLnF::ChicletLnF()
{
    // drawButtonBackground ignores the backgroundColour argument, which JUCE derives from these
    // button colours. The text is white whether the button is on or off.
    setColour (juce::TextButton::buttonColourId, Palette::rireBlue);
    setColour (juce::TextButton::buttonOnColourId, Palette::rireBlueDark);
    setColour (juce::TextButton::textColourOffId, Colour (0xffffffffu));
    setColour (juce::TextButton::textColourOnId, Colour (0xffffffffu));
}

ReverbPanel::ChicletLnF::~ChicletLnF() = default;

void ReverbPanel::ChicletLnF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const Colour&, bool,
                                                    bool shouldDrawButtonAsDown)
{
    // Only the press changes the drawing: a chiclet shows neither hover nor toggle state.
    const float w = (float) std::max (button.getWidth() - 2, 0);
    // A 1 px margin on each side, clamped at zero for buttons under 2 px.
    const float h = (float) std::max (button.getHeight() - 2, 0);
    const bool down = shouldDrawButtonAsDown;
    // The highlight and the bottom edge need a body wider than 6 px, because each line is inset 4
    // px on the left and 2 px on the right.
    const bool wideEnoughForEdges = w - 2.0f > 4.0f;

    // Pressed, the body sinks 1 px onto where its shadow was.
    const juce::Rectangle<float> body (1.0f, down ? 2.0f : 1.0f, w, h);

    if (! down)
    {
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x30));
        // The shadow is 1 px lower and 1 px larger than the resting body, so it shows below and
        // beside it.
        g.fillRoundedRectangle (0.5f, 2.0f, w + 1.0f, h + 1.0f, 5.0f);
    }

    if (! body.isEmpty()) // a gradient between two equal points has no direction
    {
        juce::ColourGradient fill = down ? juce::ColourGradient (Palette::rireBlueDark, 0.0f, body.getY(),
                                                                 Palette::rireBlue.darker (0.3f), 0.0f,
                                                                 body.getBottom(), false)
                                         : juce::ColourGradient (Palette::rireBlueHi, 0.0f, body.getY(),
                                                                 Palette::rireBlue, 0.0f, body.getBottom(), false);
        // A middle stop at 18 % of the height: a brighter band at rest, a darker one when pressed.
        fill.addColour (0.18, down ? Palette::rireBlue.darker (0.15f) : Palette::rireBlue.brighter (0.1f));
        g.setGradientFill (fill);
        g.fillRoundedRectangle (body, 4.0f);
    }

    if (! down && wideEnoughForEdges)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x90));
        g.fillRect (4.0f, 2.0f, w - 6.0f, 1.0f);
    }

    if (wideEnoughForEdges)
    {
        // Truncated to a whole pixel so the 1 px line falls on one row. The pressed body's bottom
        // is h + 2 instead of h + 1, so the line moves with it.
        const auto bottom = (float) (int) body.getBottom();
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x55));
        g.fillRect (4.0f, bottom - 1.0f, w - 6.0f, 1.0f);
    }

    g.setColour (Palette::rireBlueDark);
    g.drawRoundedRectangle (body, 4.0f, 1.0f);
}

juce::Font ReverbPanel::ChicletLnF::getTextButtonFont (juce::TextButton&, int)
{
    // 12 pt bold at every button height; the height argument is ignored.
    return Fonts::FontOptions (12.0f).withStyle ("Bold");
}
