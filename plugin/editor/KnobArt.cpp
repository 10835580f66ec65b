/*
 * Renders the two image layers of a knob: a skirt disc with a drop shadow and a smaller cap with
 * machining rings, each shaded by angle to look like brushed metal catching light. fillConic
 * paints a disc as pie wedges, each coloured between a dark and a light colour by a shade function
 * of the wedge's angle. skirtShade and capShade each add a base level to three bell-shaped lobes
 * at fixed angles. The render functions return new images sized in pixels, and skirtLayerSize and
 * capLayerSize give those sizes from a radius and pixel scale, with minimums.
 */
#include "KnobArt.h"

#include <cmath>

namespace KnobArt
{
namespace
{
    constexpr float kTwoPi = juce::MathConstants<float>::twoPi;
    constexpr float kPi = juce::MathConstants<float>::pi;

    /** A bright wedge: exp (-(d / width)^2), d the angular distance from `centre` folded to 0..pi. */
    float lobe (float theta, float centre, float width)
    {
        // Folds the distance into 0..pi: theta 6.0 against centre 0.5 gives 5.5, folded to about
        // 0.78.
        auto d = std::fmod (std::abs (theta - centre), kTwoPi);

        if (d > kPi)
            d = kTwoPi - d;

        const auto x = d / width;
        return std::exp (-x * x);
    }

    juce::Path ellipsePath (juce::Rectangle<float> area)
    {
        juce::Path p;
        p.addEllipse (area);
        return p;
    }
} // namespace

float skirtShade (float theta)
{
    // Angles follow JUCE pie segments, clockwise from twelve o'clock in radians. The main
    // highlight peaks near 0.91 up and to the right, with a weaker reflection roughly opposite.
    return 0.05f + 0.86f * lobe (theta, 0.8377581f, 0.46f)    // 48 deg
                 + 0.26f * lobe (theta, 3.7000980f, 0.55f)    // 212 deg
                 + 0.06f * lobe (theta, 2.4434609f, 0.70f);   // 140 deg
}

float capShade (float theta)
{
    // Narrower lobes than the skirt's give the cap a sharper highlight, again with a reflection
    // roughly opposite.
    return 0.10f + 0.62f * lobe (theta, 0.7330383f, 0.26f)    // 42 deg
                 + 0.30f * lobe (theta, 3.8746309f, 0.30f)    // 222 deg
                 + 0.06f * lobe (theta, 2.3038347f, 0.60f);   // 132 deg
}

void fillConic (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour dark, juce::Colour light,
                const std::function<float (float)>& shade, int segments)
{
    jassert (shade != nullptr);

    // Each wedge takes one colour sampled at its mid angle, with the shade clamped to 0..1; zero
    // or negative segments draw nothing.
    for (int i = 0; i < segments; ++i)
    {
        const auto a0 = (float) i * kTwoPi / (float) segments;
        const auto a1 = (float) (i + 1) * kTwoPi / (float) segments + 0.003f; // overlap hides seams
        const auto mid = 0.5f * (a0 + a1);
        const auto brightness = juce::jlimit (0.0f, 1.0f, shade (mid));

        juce::Path segment;
        // An inner proportion of 0 makes a full wedge reaching the centre.
        segment.addPieSegment (area, a0, a1, 0.0f);
        g.setColour (dark.interpolatedWith (light, brightness));
        g.fillPath (segment);
    }
}

juce::Image renderSkirt (int size)
{
    const auto d = (float) size;
    // The image is 1.4 times the disc, leaving 0.2 d on each side for the shadow; size 100 gives a
    // 140-pixel image with the disc at 20.
    const auto side = juce::roundToInt (1.4f * d);
    juce::Image image (juce::Image::ARGB, side, side, true);
    juce::Graphics g (image);

    // The disc sits in the middle, with room around it for its shadow.
    const auto l = (float) side / 2.0f - d / 2.0f;
    const juce::Rectangle<float> disc (l, l, d, d);

    juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) 0xbf),
                      juce::roundToInt (0.1f * d),
                      { 0, juce::roundToInt (0.045f * d) })
        .drawForPath (g, ellipsePath (disc));

    fillConic (g, disc, juce::Colour (0xff0c0d0fu), juce::Colour (0xffdfe1e5u), skirtShade, kConicSegments);

    // Transparent at the centre, reaching alpha 0x0f at 80% of the radius and 0x52 at the rim, so
    // most darkening falls in the outer fifth.
    juce::ColourGradient vignette (juce::Colours::transparentBlack, l + d / 2.0f, l + d / 2.0f,
                                   juce::Colours::black.withAlpha ((juce::uint8) 0x52), l + d, l + d / 2.0f,
                                   true);
    vignette.addColour (0.8, juce::Colours::black.withAlpha ((juce::uint8) 0x0f));
    g.setGradientFill (vignette);
    g.fillEllipse (disc);

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xe6));
    g.drawEllipse (l + 0.5f, l + 0.5f, std::max (d - 1.0f, 0.0f), std::max (d - 1.0f, 0.0f),
                   std::max (d / 90.0f, 1.0f));
    return image;
}

// Radii step by 0.9 from 1 while below half the size: size 6 gives 1, 1.9 and 2.8, and size 2 or
// less gives none.
std::vector<float> capRingRadii (int size)
{
    std::vector<float> radii;
    const auto half = (float) size / 2.0f;

    if (half <= 1.0f)
        return radii;

    for (int k = 0;; ++k)
    {
        const auto r = 1.0f + 0.9f * (float) k;

        if (r >= half)
            break;

        radii.push_back (r);
    }

    return radii;
}

juce::Image renderCap (int size)
{
    const auto d = (float) size;
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);

    fillConic (g, { 0.0f, 0.0f, d, d }, juce::Colour (0xff151618u), juce::Colour (0xffb4b7bcu), capShade,
               kConicSegments);

    // Machining rings: the same seed at every render, so every size shows the same pattern.
    juce::Random random (4038);

    // Rings take random values in order from the centre out, so a given ring looks the same at
    // every size and larger caps only add outer rings.
    for (auto r : capRingRadii (size))
    {
        const auto white = random.nextBool();
        const auto alpha = random.nextFloat() * 0.07f;
        g.setColour ((white ? juce::Colours::white : juce::Colours::black).withAlpha (alpha));
        g.drawEllipse (d / 2.0f - r, d / 2.0f - r, 2.0f * r, 2.0f * r, 0.6f);
    }

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xd9));
    g.drawEllipse (0.5f, 0.5f, std::max (d - 1.0f, 0.0f), std::max (d - 1.0f, 0.0f), std::max (d / 60.0f, 1.0f));

    // A thin highlight ring inset by t, bright toward the top-right corner and faint toward the
    // bottom-left.
    const auto t = std::max (d / 45.0f, 1.5f);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8) 0x8c), d, 0.0f,
                                             juce::Colours::white.withAlpha ((juce::uint8) 0x14), 0.0f, d,
                                             false));
    g.drawEllipse (t, t, std::max (d - 2.0f * t, 0.0f), std::max (d - 2.0f * t, 0.0f), std::max (d / 110.0f, 0.8f));
    return image;
}

int skirtLayerSize (float skirtRadius, float pixelScale)
{
    // Pixel diameter of the skirt, at least 8: radius 20 at scale 2 gives 80.
    return std::max (8, juce::roundToInt (2.0f * skirtRadius * pixelScale));
}

int capLayerSize (float capRadius, float pixelScale)
{
    // Pixel diameter of the cap, at least 6.
    return std::max (6, juce::roundToInt (2.0f * capRadius * pixelScale));
}
} // namespace KnobArt
