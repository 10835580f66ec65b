/*
 * Draws the editor's controls and supplies the fader geometry that layout and drawing share.
 * drawLinearSlider sends vertical sliders to the engraved fader, horizontal sliders marked
 * "panStrip" to the pan strip, and all others to LookAndFeel_V4. A rotary knob is painted in seven
 * layers. The parts that do not move (scale dots, track, skirt, cap) are rendered once per
 * geometry, state and pixel placement into knobFaces; the skirt and cap images themselves come
 * from size-keyed caches. The value arc, the turned rim (its paths cached per radius in rims) and
 * the pointer are drawn on every paint. Every cache is emptied whole once it reaches its limit,
 * and none of them is locked.
 */
#include "BrenmoorLnF.h"

#include "Fonts.h"
#include "KnobArt.h"
#include "PaintLayer.h"
#include "Palette.h"

#include <algorithm>
#include <cmath>

namespace
{
    using juce::Colour;

    constexpr float kPi = juce::MathConstants<float>::pi;

    /** The point at `angle` (0 at twelve o'clock, clockwise) and `radius` around (cx, cy). */
    juce::Point<float> onCircle (float cx, float cy, float radius, float angle)
    {
        // Angle 0 points up and angles grow clockwise, which is why x uses sin and y subtracts cos
        // (screen y grows downward); for example, angle pi/2 at radius 10 around (0, 0) gives (10,
        // 0).
        return { cx + radius * std::sin (angle), cy - radius * std::cos (angle) };
    }

    // The square bounds of a circle of the given diameter centred on `centre`, ready for
    // fillEllipse.
    juce::Rectangle<float> circleAround (juce::Point<float> centre, float diameter)
    {
        return { centre.x - diameter / 2.0f, centre.y - diameter / 2.0f, diameter, diameter };
    }

    /** An opaque colour given as RGB at a float alpha. */
    Colour rgbAt (juce::uint32 rgb, float alpha)
    {
        // Any top byte in `rgb` is overwritten with full alpha by the OR, and withAlpha then
        // replaces it with the float alpha in 0..1.
        return Colour (0xff000000u | rgb).withAlpha (alpha);
    }

    bool sliderProperty (const juce::Slider& slider, const juce::Identifier& key)
    {
        // A missing property reads as false, so sliders without it keep the default drawing.
        return (bool) slider.getProperties().getWithDefault (key, false);
    }
} // namespace

const juce::Identifier BrenmoorLnF::panStripProperty { "panStrip" };
const juce::Identifier BrenmoorLnF::bipolarProperty { "bipolar" };

//==============================================================================
namespace FaderArt
{
Proportions proportions (float width)
{
    Proportions p {};
    // Worked example for width 100: scale 24, fader 76, cap jlimit(26, 60, 47.12) = 47.12, groove
    // 10.37, cap height 70.68. For width 60 the clamps take over: scale 18, fader 42, cap 26.04,
    // groove 6.
    p.scaleWidth = juce::jlimit (18.0f, 30.0f, 0.24f * width);
    p.faderWidth = width - p.scaleWidth;
    p.capWidth = juce::jlimit (26.0f, 60.0f, 0.62f * p.faderWidth);
    p.grooveWidth = std::max (0.22f * p.capWidth, 6.0f);
    p.capHeight = 1.5f * p.capWidth;
    return p;
}

std::vector<double> scaleValues (double start, double end)
{
    std::vector<double> values;

    // A range with an infinite or NaN end gets no marks at all, and the drawing then shows no
    // scale.
    if (! std::isfinite (start) || ! std::isfinite (end))
        return values;

    constexpr double eps = 0.000001;
    constexpr int maxMarksPerSide = 1000; // no real fader range comes near; keeps absurd ones finite
    // Worked example for -60..12: the span is 72, so the step is 10. That gives -60..-10, then 0,
    // then 10. Neither range end is added, since -60 is itself a multiple and 12 lies only 2 above
    // 10.
    const double step = (end - start <= 40.0) ? 6.0 : 10.0;

    // Collects negative multiples from -step downward while they stay at or above start, and the
    // eps lets a start such as -60 count as reaching -60.
    for (int k = 1; k <= maxMarksPerSide && -k * step >= start - eps; ++k)
        values.push_back (-k * step);

    // The loop collected the values descending, and reversing them makes the list ascending.
    std::reverse (values.begin(), values.end());

    if (! values.empty())
    {
        // The range start gets its own mark only when it lies more than 0.4 step below the lowest
        // multiple: -65 with step 10 is added, but -62 is not.
        if (values.front() - start > 0.4 * step)
            values.insert (values.begin(), start);
    }
    else if (start < 0.0)
    {
        // No negative multiple fits, for example in -3..6 with step 6, so a negative start stands
        // alone as the lowest mark.
        values.push_back (start);
    }

    // Zero is marked only when the range includes it, at either end or inside.
    if (start <= 0.0 && 0.0 <= end)
        values.push_back (0.0);

    // Starting at 0 lets the end test below also work when no positive multiple fits: an end of 3
    // with step 6 lies 3 > 2.4 above 0 and is added.
    double lastPositive = 0.0;

    for (int k = 1; k <= maxMarksPerSide && k * step <= end + eps; ++k)
    {
        lastPositive = k * step;
        values.push_back (lastPositive);
    }

    if (end - lastPositive > 0.4 * step)
        values.push_back (end);

    return values;
}

juce::String scaleLabel (double value)
{
    // The sign is dropped and the value rounded, so -6.4 is labelled "6" and -6.5 is labelled "7".
    return juce::String ((long long) std::llround (std::abs (value)));
}
} // namespace FaderArt

//==============================================================================
BrenmoorLnF::BrenmoorLnF()
{
    // These are defaults that JUCE's own drawing and the findColour calls below read. The vertical
    // fader reads none of them, and drawComboBox draws its arrow in Palette::text3 whatever the
    // arrow colour is.
    setColour (juce::Slider::rotarySliderFillColourId, Palette::accent);
    setColour (juce::Slider::rotarySliderOutlineColourId, Palette::inset);
    setColour (juce::Slider::thumbColourId, Palette::accent);
    setColour (juce::Label::textColourId, Palette::text2);
    setColour (juce::ComboBox::backgroundColourId, Palette::inset);
    setColour (juce::ComboBox::textColourId, Palette::text);
    setColour (juce::ComboBox::outlineColourId, Palette::ruleStrong);
    setColour (juce::ComboBox::arrowColourId, Palette::text3);
    setColour (juce::TextButton::buttonColourId, Palette::inset);
    setColour (juce::TextButton::buttonOnColourId, Palette::accentDeep);
    setColour (juce::TextButton::textColourOffId, Palette::text2);
    setColour (juce::TextButton::textColourOnId, Palette::accent);
    setColour (juce::PopupMenu::backgroundColourId, Palette::panel);
    setColour (juce::PopupMenu::textColourId, Palette::text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::accentDeep);
    setColour (juce::PopupMenu::highlightedTextColourId, Palette::text);
}

// The caches go in reverse order of declaration (caps, then skirts), releasing their images.
BrenmoorLnF::~BrenmoorLnF() = default;

//==============================================================================
void BrenmoorLnF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool, bool shouldDrawButtonAsDown)
{
    // The page's button colours are deliberately ignored: every button shares one body.
    const juce::Rectangle<float> r (1.0f, 1.0f,
                                    (float) std::max (button.getWidth() - 2, 0),
                                    (float) std::max (button.getHeight() - 2, 0));
    // The rectangle is inset by 1 px so that the outline of up to 1.5 px stays inside the button.
    // The toggled-on state takes priority, and pressing only changes the body of a button that is
    // off.
    const bool on = button.getToggleState();

    g.setColour (on ? Colour (0xff1d4d56u) : (shouldDrawButtonAsDown ? Palette::panel2 : Palette::inset));
    g.fillRoundedRectangle (r, 5.0f);

    if (on)
    {
        g.setColour (Palette::accent);
        g.drawRoundedRectangle (r, 5.0f, 1.5f);
    }
    else
    {
        g.setColour (Palette::ruleStrong);
        g.drawRoundedRectangle (r, 5.0f, 1.0f);
    }
}

void BrenmoorLnF::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                juce::ComboBox& box)
{
    // The 1 px inset keeps the 1 px outline inside the component; the button geometry arguments
    // are not used.
    const juce::Rectangle<float> r (1.0f, 1.0f, (float) std::max (width - 2, 0), (float) std::max (height - 2, 0));

    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (r, 6.0f);
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (r, 6.0f, 1.0f);

    // A chevron 8 px wide and 5 px tall, centred vertically with its tip 11 px from the right
    // edge.
    const auto w = (float) width;
    const auto midY = (float) height / 2.0f;
    juce::Path arrow;
    arrow.startNewSubPath (w - 15.0f, midY - 2.0f);
    arrow.lineTo (w - 11.0f, midY + 3.0f);
    arrow.lineTo (w - 7.0f, midY - 2.0f);
    g.setColour (Palette::text3);
    g.strokePath (arrow, juce::PathStrokeType (1.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void BrenmoorLnF::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // Label drawing is left entirely to Fonts::drawLabel.
    Fonts::drawLabel (g, label);
}

//==============================================================================
void BrenmoorLnF::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                    juce::Slider& slider)
{
    // Every vertical linear slider gets the fader. A horizontal slider gets the pan strip only
    // when its panStrip property is set.
    if (style == juce::Slider::LinearVertical)
        drawVerticalFader (g, x, y, width, height, sliderPos, slider);
    else if (style == juce::Slider::LinearHorizontal && sliderProperty (slider, panStripProperty))
        drawPanStrip (g, x, y, width, height, sliderPos, slider);
    else
        LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos,
                                          style, slider);
}

void BrenmoorLnF::drawVerticalFader (juce::Graphics& g, int xi, int yi, int wi, int hi, float pos,
                                     juce::Slider& slider)
{
    const auto x = (float) xi, y = (float) yi, w = (float) wi, h = (float) hi;
    const bool enabled = slider.isEnabled();
    // K scales every alpha, so a disabled fader fades to 45 % apart from its edge shading.
    const float K = enabled ? 1.0f : 0.45f;

    const auto fp = FaderArt::proportions (w);
    const float A = fp.scaleWidth, B = fp.faderWidth, C = fp.capWidth, D = fp.grooveWidth, E = fp.capHeight;
    // The groove is centred in the fader area at the left, and the scale labels fill the column of
    // width A to its right.
    const float cx = x + B / 2.0f;
    const float grooveLeft = cx - D / 2.0f, grooveRight = cx + D / 2.0f;
    // m is the gap between the ticks and the groove, and T is the tick thickness: at width 60, w /
    // 60 = 1, so the 1.5 floor applies.
    const float m = std::max (0.45f * D, 3.0f);
    const float T = std::max (w / 60.0f, 1.5f);

    const auto tickColour = rgbAt (0xb4b8bd, 0.4f * K);
    const auto labelColour = rgbAt (0xb4b8bd, 0.66f * K);
    // 0.4 * 1.7 gives the zero mark 0.68 alpha, against 0.4 for the other ticks.
    const auto zeroColour = tickColour.withMultipliedAlpha (1.7f);

    // Engraved scale.
    const auto values = FaderArt::scaleValues (slider.getMinimum(), slider.getMaximum());
    // The values are mapped through the slider itself, so the marks follow any skew the slider
    // applies.
    const auto position = [&slider] (double v) { return (float) slider.getPositionOfValue (v); };
    // L and R are the tick lengths from the outer edges of the fader area up to m short of the
    // groove on each side.
    const float L = grooveLeft - m - x - 2.0f;
    const float R = x + B - 2.0f - (grooveRight + m);

    if (values.size() >= 2)
    {
        // Minor ticks are 42 % of the shorter side and sit at the quarter points between
        // neighbouring marks; for example, -60 and -50 give -57.5, -55 and -52.5. They are skipped
        // when the fader is too narrow for ml to be positive.
        const float ml = 0.42f * std::min (L, R);
        g.setColour (tickColour);

        for (size_t i = 0; i + 1 < values.size() && ml > 0.0f; ++i)
        {
            for (int quarter = 1; quarter <= 3; ++quarter)
            {
                const auto p = position (values[i] + (values[i + 1] - values[i]) * quarter / 4.0);
                g.fillRoundedRectangle (x + 2.0f, p - T / 2.0f, ml, T, T / 2.0f);
                g.fillRoundedRectangle (x + B - 2.0f - ml, p - T / 2.0f, ml, T, T / 2.0f);
            }
        }
    }

    // The label size follows the scale column: A = 24 gives 11.04, clamped to 9..12.5.
    g.setFont (Fonts::FontOptions (juce::jlimit (9.0f, 12.5f, 0.46f * A)));

    for (auto v : values)
    {
        const auto p = position (v);
        const bool zero = std::abs (v) < 0.000001;
        g.setColour (zero ? zeroColour : tickColour);

        // Each side's tick is drawn only when there is room between the edge margin and the groove
        // gap.
        if (grooveLeft - m > x + 2.0f)
        {
            // Only the left tick of 0 is heavier; the right one keeps the normal thickness.
            const float th = zero ? 2.2f * T : T;
            g.fillRoundedRectangle (x + 2.0f, p - th / 2.0f, L, th, th / 2.0f);
        }

        if (x + B - 2.0f > grooveRight + m)
            g.fillRoundedRectangle (grooveRight + m, p - T / 2.0f, R, T, T / 2.0f);

        g.setColour (labelColour);
        // A label box 16 px tall, centred on the mark and starting 1 px right of the fader area.
        g.drawText (FaderArt::scaleLabel (v), juce::Rectangle<float> (x + B + 1.0f, p - 8.0f, A, 16.0f),
                    juce::Justification::centredLeft, false);
    }

    // Groove.
    const juce::Rectangle<float> groove (grooveLeft, y + 2.0f, D, h - 4.0f);

    // The groove runs the full height less 2 px at each end, and nothing is drawn when no height
    // is left.
    if (groove.getHeight() > 0.0f)
    {
        // The horizontal gradient runs dark at the left to lighter at the right, with two stops in
        // between.
        juce::ColourGradient grooveFill (rgbAt (0x07080a, K), grooveLeft, 0.0f, rgbAt (0x5d6268, K), grooveRight, 0.0f,
                                         false);
        grooveFill.addColour (0.45, rgbAt (0x23272c, K));
        grooveFill.addColour (0.85, rgbAt (0x484d53, K));
        g.setGradientFill (grooveFill);
        g.fillRoundedRectangle (groove, D / 2.0f);

        g.setColour (juce::Colours::black.withAlpha (0.8f * K));
        g.drawRoundedRectangle (groove, D / 2.0f, 1.0f);

        // The 1 px highlight near the right edge is shortened by D/2 at each end, so it stays
        // clear of the groove's rounded ends.
        const auto highlightHeight = h - 4.0f - D;

        if (highlightHeight > 0.0f)
        {
            g.setColour (rgbAt (0xd0d4da, 0.32f * K));
            g.fillRect (juce::Rectangle<float> (grooveRight - 0.24f * D, y + 2.0f + D / 2.0f, 1.0f, highlightHeight));
        }
    }

    // Cap.
    const float capX = cx - C / 2.0f, capY = pos - E / 2.0f;
    // The cap is centred on the slider position. getSliderThumbRadius leaves enough margin for it
    // at both ends of the travel.
    const juce::Rectangle<float> cap (capX, capY, C, E);
    const float corner = std::max (0.06f * C, 2.0f);

    // Shadow blur and offset scale with cap width: C = 47 gives blur 10 and offset (6, 5).
    juce::DropShadow (juce::Colours::black.withAlpha (0.7f * K), juce::roundToInt (0.22f * C),
                      { juce::roundToInt (0.13f * C), juce::roundToInt (0.1f * C) })
        .drawForRectangle (g, cap.toNearestInt());

    juce::Path capPath;
    capPath.addRoundedRectangle (cap, corner);

    {
        // Clipping to the rounded cap lets the plain rectangles below take its rounded corners.
        // The saved state restores the clip before the outline and the hover tint are drawn.
        juce::Graphics::ScopedSaveState clipped (g);
        g.reduceClipRegion (capPath);

        // The layers paint in order, each covering the last: base, top gradient over 17 % of E,
        // hairlines, bands, bottom gradient over the last 16 %, centre line, then side shading.
        g.setColour (rgbAt (0x303236, K));
        g.fillRect (cap);

        g.setGradientFill (juce::ColourGradient (rgbAt (0x8c8f94, K), 0.0f, capY,
                                                 rgbAt (0x4a4c50, K), 0.0f, capY + 0.17f * E, false));
        g.fillRect (juce::Rectangle<float> (capX, capY, C, 0.17f * E));

        // Each hairline is 1 px tall and centred on its fraction of the cap height (hence the
        // -0.5).
        const std::pair<float, juce::uint32> hairlines[] { { 0.17f, 0x9a9da2 },  { 0.218f, 0x3a3c40 },
                                                           { 0.315f, 0x45474b }, { 0.458f, 0x111214 },
                                                           { 0.78f, 0x4a4c50 },  { 0.835f, 0x3a3c40 } };

        for (const auto& [f, rgb] : hairlines)
        {
            g.setColour (rgbAt (rgb, K));
            g.fillRect (juce::Rectangle<float> (capX, capY + f * E - 0.5f, C, 1.0f));
        }

        struct Band
        {
            float from, to;
            juce::uint32 rgb;
        };

        // Each band spans from..to as fractions of the cap height E, starting at capY.
        const Band bands[] { { 0.18f, 0.215f, 0x121315 }, { 0.225f, 0.31f, 0x1b1c1e }, { 0.32f, 0.37f, 0x2b2d30 },
                             { 0.378f, 0.455f, 0x25272a }, { 0.535f, 0.6f, 0x25272a },  { 0.62f, 0.68f, 0x5d6064 },
                             { 0.69f, 0.775f, 0x7d8085 },  { 0.79f, 0.83f, 0x66696d } };

        for (const auto& band : bands)
        {
            g.setColour (rgbAt (band.rgb, K));
            g.fillRect (juce::Rectangle<float> (capX, capY + band.from * E, C, (band.to - band.from) * E));
        }

        g.setGradientFill (juce::ColourGradient (rgbAt (0x35373a, K), 0.0f, capY + 0.84f * E,
                                                 rgbAt (0x1f2023, K), 0.0f, capY + E, false));
        g.fillRect (juce::Rectangle<float> (capX, capY + 0.84f * E, C, 0.16f * E));

        // The centre line's thickness is 3.4 % of the cap height but never below 2 px: E = 70.68
        // gives 2.4.
        const float hl = std::max (0.034f * E, 2.0f);
        g.setColour (rgbAt (0xeaeaea, K));
        g.fillRect (juce::Rectangle<float> (capX, capY + E / 2.0f - hl / 2.0f, C, hl));

        // Edge shading keeps its own alpha, enabled or not.
        g.setGradientFill (juce::ColourGradient (Colour (0x48000000u), capX, 0.0f,
                                                 Colour (0x00000000u), capX + 0.18f * C, 0.0f, false));
        // The gradient fades to transparent at 18 % of the width, so each fill of the whole cap
        // shades only one side.
        g.fillRect (cap);
        g.setGradientFill (juce::ColourGradient (Colour (0x00000000u), capX + 0.82f * C, 0.0f,
                                                 Colour (0x58000000u), capX + C, 0.0f, false));
        g.fillRect (cap);
    }

    g.setColour (rgbAt (0x0e0f11, K));
    // The outline is inset 0.5 px so that its 1 px stroke stays within the cap, and the max guards
    // against a cap under 1 px.
    g.drawRoundedRectangle (capX + 0.5f, capY + 0.5f, std::max (C - 1.0f, 0.0f), std::max (E - 1.0f, 0.0f),
                            corner, 1.0f);

    // The hover tint shows only on an enabled fader, and pressing doubles its alpha (0x1a against
    // 0x0d).
    if (enabled && (slider.isMouseButtonDown() || slider.isMouseOver()))
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (slider.isMouseButtonDown() ? 0x1a : 0x0d)));
        g.fillPath (capPath);
    }
}

void BrenmoorLnF::drawPanStrip (juce::Graphics& g, int, int y, int, int height, float sliderPos,
                                juce::Slider& slider)
{
    const auto thumb = slider.findColour (juce::Slider::thumbColourId);
    // The strip is laid out from the slider's own positions of its minimum, maximum and 0, so the
    // x and width arguments are unused.
    const auto p0 = (float) slider.getPositionOfValue (slider.getMinimum());
    const auto p1 = (float) slider.getPositionOfValue (slider.getMaximum());
    const auto pc = (float) slider.getPositionOfValue (0.0);
    const auto cy = (float) y + (float) height / 2.0f;

    // The track extends 5 px beyond each end of the travel, so the thumb at an extreme still sits
    // on it.
    const juce::Rectangle<float> track (p0 - 5.0f, cy - 4.0f, std::max (p1 - p0 + 10.0f, 0.0f), 8.0f);
    g.setColour (Palette::inset);
    g.fillRoundedRectangle (track, 4.0f);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xb2));
    g.drawRoundedRectangle (track, 4.0f, 1.0f);

    // At the centre value the bar has no width and nothing is drawn.
    const auto barWidth = std::abs (sliderPos - pc);

    // The bar runs between the centre and the thumb in either direction, and min picks its left
    // edge.
    if (barWidth > 0.0f)
    {
        g.setColour (thumb.withAlpha ((juce::uint8) 0x73));
        g.fillRoundedRectangle (std::min (sliderPos, pc), cy - 2.0f, barWidth, 4.0f, 2.0f);
    }

    g.setColour (Palette::text3);
    g.fillRect (juce::Rectangle<float> (pc - 0.5f, cy - 7.0f, 1.0f, 14.0f));

    // The thumb grows by 1 px of radius while hovered or dragged. Its shadow is the same disc
    // moved 1 px down, and a small white spot up and to the left tops it.
    const float rt = slider.isMouseOverOrDragging() ? 6.5f : 5.5f;
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
    g.fillEllipse (sliderPos - rt, cy - rt + 1.0f, 2.0f * rt, 2.0f * rt);
    g.setColour (thumb);
    g.fillEllipse (sliderPos - rt, cy - rt, 2.0f * rt, 2.0f * rt);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x73));
    g.fillEllipse (sliderPos - 0.45f * rt, cy - 0.6f * rt, 0.7f * rt, 0.7f * rt);
}

int BrenmoorLnF::getSliderThumbRadius (juce::Slider& slider)
{
    const auto style = slider.getSliderStyle();

    // Horizontal styles keep half the height, capped at 12 px.
    if (style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearBar
        || style == juce::Slider::TwoValueHorizontal || style == juce::Slider::ThreeValueHorizontal)
        return std::min ((int) ((float) slider.getHeight() * 0.5f), 12);

    if (style == juce::Slider::LinearVertical)
    {
        // Half the fader cap's height plus 2, so the cap stays inside the component.
        const auto width = (float) slider.getWidth();
        // This repeats the cap width formula of FaderArt::proportions, so the two must change
        // together. Below 26 the clamp gives cap height 39, half 19.5, which ceils to 20; width
        // 100 gives 35.34, which ceils to 36, so the radius is 38.
        const auto e = (width - juce::jlimit (18.0f, 30.0f, 0.24f * width)) * 0.62f;
        const auto halfCap = e < 26.0f ? 20 : (int) std::ceil (std::min (e, 60.0f) * 1.5f * 0.5f);
        return halfCap + 2;
    }

    // Every other style uses half the width, capped at 12 px.
    return std::min ((int) ((float) slider.getWidth() * 0.5f), 12);
}

//==============================================================================
void BrenmoorLnF::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const float cx = (float) x + (float) width / 2.0f;
    const float cy = (float) y + (float) height / 2.0f;
    // Worked example for 80x80: R 39, W 2.145, skirt 29.64, rim 23.71, cap 15.41, arc radius 34.5.
    const float R = (float) std::min (width, height) / 2.0f - 1.0f;

    if (R <= 0.0f)
        return; // nothing of a knob fits

    const bool enabled = slider.isEnabled();
    const float K = enabled ? 1.0f : 0.4f;
    const float W = std::max (0.055f * R, 2.0f);
    const float Rs = 0.76f * R;  // skirt
    const float Rb = 0.8f * Rs;  // fluted rim
    const float Rc = 0.52f * Rs; // cap
    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId);
    const float start = rotaryStartAngle;
    const float range = rotaryEndAngle - rotaryStartAngle;
    const float arcRadius = 0.885f * R;
    const juce::PathStrokeType arcStroke (W, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    // 1, 2: scale dots (larger at both ends and the middle) and the track; 4: the skirt with its
    // shadow (the disc is the inner 1/1.4 of its layer); 6: the cap. They only change with the
    // knob's geometry.
    const auto drawUnder = [=] (juce::Graphics& lg)
    {
        // Eleven dots split the rotary range into tenths, and i = 0, 5 and 10 give the larger ones
        // at both ends and the middle.
        lg.setColour (rgbAt (0xb4b8bd, 0.38f * K));

        for (int i = 0; i <= 10; ++i)
        {
            const auto centre = onCircle (cx, cy, 0.985f * R, start + (float) i * range / 10.0f);
            const auto radius = (i % 5 == 0) ? std::max (0.04f * R, 0.9f) : std::max (0.028f * R, 0.9f);
            lg.fillEllipse (circleAround (centre, 2.0f * radius));
        }

        juce::Path track;
        track.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, start, rotaryEndAngle, true);
        lg.setColour (juce::Colours::white.withAlpha (0.055f * K));
        lg.strokePath (track, arcStroke);
    };
    // The layer size depends on the context's physical pixel scale, so the cached image matches
    // device pixels. The skirt image covers 2.8 Rs to make room for its shadow.
    const auto drawSkirt = [=] (juce::Graphics& lg)
    {
        const float s = lg.getInternalContext().getPhysicalPixelScaleFactor();
        lg.setOpacity (K);
        lg.drawImage (cachedKnobLayer (true, KnobArt::skirtLayerSize (Rs, s)),
                      { cx - 1.4f * Rs, cy - 1.4f * Rs, 2.8f * Rs, 2.8f * Rs });
    };
    const auto drawCap = [=] (juce::Graphics& lg)
    {
        const float s = lg.getInternalContext().getPhysicalPixelScaleFactor();
        lg.setOpacity (K);
        lg.drawImage (cachedKnobLayer (false, KnobArt::capLayerSize (Rc, s)), { cx - Rc, cy - Rc, 2.0f * Rc, 2.0f * Rc });
    };

    const auto area = slider.getLocalBounds();
    // The cap layer only needs the cap's pixel box grown by 1 px and clipped to the slider, not
    // the whole knob area.
    const auto capArea = juce::Rectangle<float> (cx - Rc, cy - Rc, 2.0f * Rc, 2.0f * Rc)
                             .getSmallestIntegerContainer()
                             .expanded (1)
                             .getIntersection (area);
    const auto place = PaintLayer::placement (g, slider, area);
    const auto capPlace = PaintLayer::placement (g, slider, capArea);
    const KnobFace* face = nullptr;

    // Without valid placements the static layers are drawn directly on every paint and are not
    // cached.
    if (place.isValid() && capPlace.isValid())
    {
        // The key holds everything that changes the static layers: bounds, knob rectangle, angles,
        // the enabled alpha, scale and sub-pixel offsets. The floats must match exactly, so any
        // change yields a new entry. The fill colour and hover state are not in the key because no
        // static layer uses them.
        const std::vector<float> key { (float) area.getWidth(), (float) area.getHeight(), (float) x, (float) y,
                                       (float) width, (float) height, start, rotaryEndAngle, K,
                                       place.scale, place.offset.x, place.offset.y, capPlace.offset.x,
                                       capPlace.offset.y };
        auto found = knobFaces.find (key);
        if (found == knobFaces.end())
        {
            // A full cache is dropped whole, not trimmed.
            if (knobFaces.size() >= kMaxCachedKnobFaces)
                knobFaces.clear();
            found = knobFaces.emplace (key, KnobFace { PaintLayer::render (area, place, false, drawUnder),
                                                       PaintLayer::render (area, place, false, drawSkirt),
                                                       PaintLayer::render (capArea, capPlace, false, drawCap) })
                        .first;
        }
        // The pointer stays valid for the rest of this call, because a map insert moves no nodes
        // and nothing clears knobFaces before the blits below.
        face = &found->second;
        PaintLayer::blit (g, face->under, area, place);
    }
    else
    {
        drawUnder (g);
    }

    // 3. Value arc, from the start or, for a bipolar knob straddling 0, from the angle of 0.
    const float to = start + sliderPos * range;
    // sliderPos is a proportion in 0..1, so `to` is the value's angle.
    float from = start;

    // For a bipolar knob straddling 0, the arc starts at the angle of 0: a -1..1 range with no
    // skew starts it midway.
    if (sliderProperty (slider, bipolarProperty) && slider.getMinimum() < 0.0 && slider.getMaximum() > 0.0)
        from = start + (float) slider.valueToProportionOfLength (0.0) * range;

    // Disabled knobs and arcs shorter than 0.01 rad draw no arc. min and max let the arc run in
    // either direction from its start, and a stroke 2.2 times wider at low alpha glows under the
    // main one.
    if (enabled && std::abs (to - from) > 0.01f)
    {
        juce::Path arc;
        arc.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, std::min (from, to), std::max (from, to), true);
        g.setColour (fill.withAlpha ((juce::uint8) 0x4c));
        g.strokePath (arc, juce::PathStrokeType (2.2f * W, juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));
        g.setColour (fill);
        g.strokePath (arc, arcStroke);
    }

    if (face != nullptr)
        PaintLayer::blit (g, face->skirt, area, place);
    else
        drawSkirt (g);

    // 5. Fluted rim: seven flutes, the pointer midway between two, turning with the value.
    const auto& rim = rimFor (Rs);
    // The rim was built at angle 0 around the origin, so rotating it by the value angle and then
    // moving it to the centre turns it with the value.
    const auto turn = juce::AffineTransform::rotation (to).translated (cx, cy);

    g.setColour (juce::Colours::black.withAlpha (0.55f * K));
    // The shadow is the same outline moved down by 3 % of the skirt radius.
    g.fillPath (rim.shadow, turn.translated (0.0f, 0.03f * Rs));

    g.setColour (rgbAt (0x0a0a0b, K));
    g.fillPath (rim.shape, turn);

    // Hovering, pressing or dragging brightens the rim edge's gradient from 0.75 to 0.95 alpha.
    const bool hot = slider.isMouseButtonDown() || slider.isMouseOverOrDragging();
    g.setGradientFill (juce::ColourGradient (rgbAt (0xc9ccd1, (hot ? 0.95f : 0.75f) * K), cx + Rs, cy - Rs,
                                             rgbAt (0x3a3c40, 0.6f * K), cx - Rs, cy + Rs, false));
    g.fillPath (rim.edge, turn);

    if (face != nullptr)
        PaintLayer::blit (g, face->cap, capArea, capPlace);
    else
        drawCap (g);

    // 7. Pointer dot with its glow and highlight.
    const float pr = std::max (0.088f * Rs, 1.8f);
    // The pointer sits 52 % of the way from the cap edge to the rim's innermost radius 0.83 Rb: Rs
    // 29.64 gives 15.41 + 0.52 * 4.27 = 17.63.
    const float rhoP = Rc + 0.52f * (0.83f * Rb - Rc);
    const auto P = onCircle (cx, cy, rhoP, to);
    // A disabled knob's pointer switches to Palette::text4 instead of fading with K.
    const auto pointer = enabled ? fill : Palette::text4;

    g.setColour (pointer.withAlpha ((juce::uint8) 0x59));
    // A glow 1.7 times the dot's radius, the dot itself, then a highlight moved up and to the
    // left.
    g.fillEllipse (circleAround (P, 3.4f * pr));
    g.setColour (pointer);
    g.fillEllipse (circleAround (P, 2.0f * pr));
    g.setColour (juce::Colours::white.withAlpha (0.45f * K));
    g.fillEllipse (circleAround (P + juce::Point<float> (-0.3f * pr, -0.3f * pr), 0.8f * pr));
}

const BrenmoorLnF::Rim& BrenmoorLnF::rimFor (float Rs)
{
    // Rims are keyed by the exact float radius, so each distinct skirt size builds its own.
    if (auto found = rims.find (Rs); found != rims.end())
        return found->second;

    if (rims.size() >= kMaxCachedKnobFaces)
        rims.clear();

    const float Rb = 0.8f * Rs;
    Rim rim;

    // There are 281 points, and the last (t = 2 pi) repeats the first before the path closes. The
    // flute term peaks at 1 where cos 7t = 1, so there are seven dips to 0.83 Rb, and the radius
    // stays at Rb over most of the turn between them.
    for (int i = 0; i <= 280; ++i)
    {
        const float t = (float) i * juce::MathConstants<float>::twoPi / 280.0f;
        const float rho = Rb * (1.0f - 0.17f * std::pow (0.5f + 0.5f * std::cos (7.0f * t), 3.5f));
        // The pi/7 offset puts the dips at pi/7 + 2 pi k/7, so angle 0, where the pointer sits,
        // falls midway between two of them.
        const auto point = onCircle (0.0f, 0.0f, rho, kPi / 7.0f + t);

        if (i == 0)
            rim.shape.startNewSubPath (point);
        else
            rim.shape.lineTo (point);
    }

    rim.shape.closeSubPath();

    // Both strokes are turned into fill outlines once, so a repaint only transforms and fills
    // paths. The shadow stroke is the wider of the two.
    juce::PathStrokeType (std::max (0.06f * Rs, 1.5f), juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (rim.shadow, rim.shape);
    juce::PathStrokeType (std::max (0.028f * Rs, 0.9f), juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (rim.edge, rim.shape);

    // The returned reference stays valid only until a later call clears the map, so callers must
    // not keep it across calls.
    return rims.emplace (Rs, std::move (rim)).first->second;
}

juce::Image BrenmoorLnF::cachedKnobLayer (bool skirt, int size)
{
    // Skirt and cap images are cached separately, keyed by pixel size.
    auto& cache = skirt ? skirtCache : capCache;

    // A full cache is dropped whole, even when it holds the requested size.
    if (cache.size() >= kMaxCachedKnobSizes)
        cache.clear();
    else if (auto found = cache.find (size); found != cache.end())
        return found->second;

    // The freshly rendered image becomes the cache's first entry again after a clear. juce::Image
    // copies share pixel data, so both the cache and the caller hold the same pixels.
    auto layer = skirt ? KnobArt::renderSkirt (size) : KnobArt::renderCap (size);
    cache[size] = layer;
    return layer;
}

//==============================================================================
juce::Typeface::Ptr BrenmoorLnF::getTypefaceForFont (const juce::Font& font)
{
    // Faces that Fonts does not supply fall back to JUCE's default lookup.
    if (auto face = Fonts::typefaceFor (font))
        return face;

    return LookAndFeel_V4::getTypefaceForFont (font);
}

juce::Font BrenmoorLnF::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    // Keeps the size and style that LookAndFeel_V4 picks, and moves only the typeface onto the
    // embedded fonts.
    return Fonts::embedded (LookAndFeel_V4::getTextButtonFont (button, buttonHeight));
}

juce::Font BrenmoorLnF::getComboBoxFont (juce::ComboBox& box)
{
    return Fonts::embedded (LookAndFeel_V4::getComboBoxFont (box));
}

juce::Font BrenmoorLnF::getPopupMenuFont()
{
    return Fonts::embedded (LookAndFeel_V4::getPopupMenuFont());
}
