// The editor's palette, text formatting, look-and-feel and knob renderer, drawn headlessly into
// images (no display is needed for software rendering).

#include "editor/BrenmoorLnF.h"
#include "editor/Fonts.h"
#include "editor/KnobArt.h"
#include "editor/Palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

/** Reaches the look-and-feel's knob-layer caches. */
struct BrenmoorLnFProbe
{
    // The look-and-feel keeps one image cache per knob layer, keyed by layer size; cachedKnobLayer
    // with skirt true serves the skirt cache and with false the cap cache, as the cache tests
    // below show.
    static std::map<int, juce::Image>& skirts (BrenmoorLnF& lnf) { return lnf.skirtCache; }
    static std::map<int, juce::Image>& caps (BrenmoorLnF& lnf) { return lnf.capCache; }
    static juce::Image layer (BrenmoorLnF& lnf, bool skirt, int size) { return lnf.cachedKnobLayer (skirt, size); }
};

namespace
{
// The same rotary range as the look sheet, 1.2 pi to 2.8 pi, with 2 pi (twelve o'clock) at its
// middle.
constexpr float kRotaryStart = 1.2f * juce::MathConstants<float>::pi;
constexpr float kRotaryEnd = 2.8f * juce::MathConstants<float>::pi;

// std::map keeps its keys sorted, so the list comes out in ascending order and can be compared
// with a literal vector.
std::vector<int> keysOf (const std::map<int, juce::Image>& cache)
{
    std::vector<int> keys;

    for (const auto& entry : cache)
        keys.push_back (entry.first);

    return keys;
}

// An opaque black base makes any drawn ink show as brightness and colour, instead of being diluted
// by transparency.
juce::Image blackImage (int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics (image).fillAll (juce::Colours::black);
    return image;
}

/** Draws a rotary knob of `size` at `value` through the look-and-feel onto black. */
juce::Image drawKnob (BrenmoorLnF& lnf, juce::Slider& slider, int size, double value)
{
    // Sets the slider's value and passes the matching proportion of its range, so the slider's
    // state and the drawn position agree.
    auto image = blackImage (size, size);
    juce::Graphics g (image);
    slider.setValue (value, juce::dontSendNotification);
    lnf.drawRotarySlider (g, 0, 0, size, size, (float) slider.valueToProportionOfLength (value), kRotaryStart,
                          kRotaryEnd, slider);
    return image;
}

/** The pixel at `angle` (0 at twelve o'clock, clockwise) on the value-arc radius of a knob. */
juce::Colour arcPixel (const juce::Image& knob, float angle)
{
    // For a 120-pixel knob the centre is 60 and the sampled radius is 0.885 x 59 = 52.2. Angle 0
    // points straight up because y grows downward, which is why the cosine is subtracted.
    const auto c = (float) knob.getWidth() / 2.0f;
    const auto radius = 0.885f * (c - 1.0f);
    return knob.getPixelAt (juce::roundToInt (c + radius * std::sin (angle)),
                            juce::roundToInt (c - radius * std::cos (angle)));
}

bool looksRed (juce::Colour c) { return c.getRed() > 150 && c.getGreen() < 80 && c.getBlue() < 80; }

// Counts pixels brighter than 0.2 in the area; the tests below use this count to tell whether text
// or ticks were drawn.
int countInkedPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    int n = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.2f)
                ++n;

    return n;
}
} // namespace

//==============================================================================
TEST (EditorPalette, TextAndRuleFamiliesShareOneColourAtTheirAlphas)
{
    // All four text shades are one colour at different alphas: with alpha forced to full, each
    // must equal the same ARGB value.
    const std::pair<juce::Colour, juce::uint8> textFamily[] {
        { Palette::text, 0xff }, { Palette::text2, 0xa8 }, { Palette::text3, 0x61 }, { Palette::text4, 0x38 }
    };

    for (const auto& [colour, alpha] : textFamily)
    {
        EXPECT_EQ (colour.withAlpha ((juce::uint8) 0xff).getARGB(), 0xffe7ebf0u);
        EXPECT_EQ (colour.getAlpha(), alpha);
    }

    // Rules are white at low alpha, with ruleStrong slightly more opaque than rule.
    EXPECT_EQ (Palette::rule.getARGB(), 0x14ffffffu);
    EXPECT_EQ (Palette::ruleStrong.getARGB(), 0x1affffffu);
    EXPECT_EQ (Palette::accent.getARGB(), channelHue (0).getARGB());
    EXPECT_EQ (Palette::bgOuter.getARGB(), 0xff06070au);
    EXPECT_EQ (Palette::rireVfdGlow.getARGB(), 0x40ff5530u);
}

TEST (EditorPalette, ChannelHueClampsTheMicrophoneIndex)
{
    // Indices clamp to 0..3 even at the int limits: INT_MIN takes hue 0 and INT_MAX takes hue 3.
    const std::pair<int, juce::uint32> cases[] {
        { std::numeric_limits<int>::min(), 0xff5fd4ddu },
        { -1, 0xff5fd4ddu }, { 0, 0xff5fd4ddu }, { 1, 0xff6fe0b0u }, { 2, 0xff8ab4ffu }, { 3, 0xffd7a0ffu },
        { 7, 0xffd7a0ffu }, { std::numeric_limits<int>::max(), 0xffd7a0ffu },
    };

    for (const auto& [mic, argb] : cases)
        EXPECT_EQ (channelHue (mic).getARGB(), argb) << "mic " << mic;
}

TEST (EditorText, FmtDbSignOneDecimalAndUnit)
{
    // Negative zero prints +0.0, while -0.04, which rounds to 0.0, keeps its minus sign. 0.05f is
    // stored slightly above 0.05 and rounds up to +0.1, while 6.25 is exact and goes to the even
    // digit.
    const std::pair<float, const char*> cases[] {
        { 3.0f, "+3.0 dB" },     { 0.0f, "+0.0 dB" },       { -0.0f, "+0.0 dB" },
        { -6.26f, "-6.3 dB" },   { 12.04f, "+12.0 dB" },    { -100.0f, "-100.0 dB" },
        { -0.04f, "-0.0 dB" },   { 0.04f, "+0.0 dB" },      { 6.25f, "+6.2 dB" },  // exact tie: even digit
        { 0.05f, "+0.1 dB" },    { -6.25f, "-6.2 dB" },     { 24.0f, "+24.0 dB" },
    };

    for (const auto& [db, expected] : cases)
        EXPECT_EQ (fmtDB (db), juce::String (expected)) << "db " << db;

    // For NaN only the absence of a leading plus sign is required, whatever text comes back.
    EXPECT_FALSE (fmtDB (std::numeric_limits<float>::quiet_NaN()).startsWith ("+"));
}

TEST (EditorText, CapsLabelStylesACaption)
{
    juce::Label label;
    // capsLabel uppercases the text and sets the embedded semibold face, centred, at the given
    // height and colour.
    capsLabel (label, "Pre-Delay", 14.0f, Palette::text3);

    EXPECT_EQ (label.getText(), juce::String ("PRE-DELAY"));
    EXPECT_EQ (label.getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_EQ (label.findColour (juce::Label::textColourId), Palette::text3);
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 14.0f);
    EXPECT_EQ (label.getFont().getTypefacePtr(), Fonts::typefaceFor ({}, "Semibold"));

    const auto fontBefore = label.getFont();
    // A second call on an already styled label changes neither its text nor its font.
    capsLabel (label, "Pre-Delay", 14.0f, Palette::text3);
    EXPECT_EQ (label.getText(), juce::String ("PRE-DELAY"));
    EXPECT_EQ (label.getFont(), fontBefore);
}

//==============================================================================
TEST (EditorFonts, StylesPickFacesOfIncreasingWeight)
{
    // Measures one string per style at height 20; each heavier style must give wider text, which
    // shows that each style name picks a face of its own.
    const auto width = [] (const juce::String& style)
    {
        const juce::Font font = Fonts::FontOptions (20.0f).withStyle (style);
        return font.getStringWidthFloat ("Brenmoor Live Room");
    };

    EXPECT_LT (width ("Regular"), width ("Semibold"));
    EXPECT_LT (width ("Semibold"), width ("Bold"));
    EXPECT_NE (width ("Bold"), width ("Bold Italic"));

    // "Menlo" is the monospaced face: every glyph has the same advance.
    const juce::Font mono = Fonts::FontOptions ("Menlo", 15.0f, juce::Font::bold);
    // Equal widths for narrow and wide glyphs show a monospaced face; even with the bold flag it
    // resolves to the face registered under Regular.
    EXPECT_FLOAT_EQ (mono.getStringWidthFloat ("iiii"), mono.getStringWidthFloat ("MMMM"));
    EXPECT_EQ (mono.getTypefacePtr(), Fonts::typefaceFor ("Menlo", "Regular"));
}

TEST (EditorFonts, FontOptionsCarriesHeightKerningAndTheEmbeddedFace)
{
    // The builder chain must keep both the height and the kerning while putting the font on the
    // embedded bold face.
    const juce::Font font = Fonts::FontOptions (11.0f).withStyle ("Bold").withKerningFactor (0.16f);

    EXPECT_FLOAT_EQ (font.getHeight(), 11.0f);
    EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.16f);
    EXPECT_EQ (font.getTypefacePtr(), Fonts::typefaceFor ({}, "Bold"));

    // A font JUCE builds on its default sans-serif placeholder moves onto the embedded face.
    const auto moved = Fonts::embedded (juce::Font (15.0f, juce::Font::bold).withExtraKerningFactor (0.1f));
    // embedded keeps the height and kerning and swaps only the typeface, for the embedded bold
    // one.
    EXPECT_EQ (moved.getTypefacePtr(), Fonts::typefaceFor ({}, "Bold"));
    EXPECT_FLOAT_EQ (moved.getHeight(), 15.0f);
    EXPECT_FLOAT_EQ (moved.getExtraKerningFactor(), 0.1f);

    // Names that are not ours are left to JUCE.
    EXPECT_EQ (Fonts::typefaceFor ("Some Other Face", "Bold"), nullptr);
}

TEST (EditorFonts, LookAndFeelServesTheEmbeddedFaces)
{
    BrenmoorLnF lnf;
    const juce::Font sansSemibold (juce::Font::getDefaultSansSerifFontName(), "Semibold", 12.0f);
    const juce::Font menlo ("Menlo", "Bold", 12.0f);

    // The look-and-feel answers typeface requests with the embedded faces, for both the default
    // sans name and the monospaced name, chosen by style.
    EXPECT_EQ (lnf.getTypefaceForFont (sansSemibold), Fonts::typefaceFor ({}, "Semibold"));
    EXPECT_EQ (lnf.getTypefaceForFont (menlo), Fonts::typefaceFor ("Menlo", "Bold"));

    juce::TextButton button ("HOME");
    // Button text uses the regular embedded face at height 16 for a button 28 high.
    EXPECT_EQ (lnf.getTextButtonFont (button, 28).getTypefacePtr(), Fonts::typefaceFor ({}, "Regular"));
    EXPECT_FLOAT_EQ (lnf.getTextButtonFont (button, 28).getHeight(), 16.0f);
}

TEST (EditorFonts, EveryFaceDrawsGlyphs)
{
    // All five embedded faces are drawn in white on black; more than 100 inked pixels in 200 x 40
    // shows that each face has drawable glyphs.
    const Fonts::FontOptions faces[] { Fonts::FontOptions (24.0f), Fonts::FontOptions (24.0f).withStyle ("Semibold"),
                                       Fonts::FontOptions (24.0f).withStyle ("Bold"),
                                       Fonts::FontOptions (24.0f).withStyle ("Bold Italic"),
                                       Fonts::FontOptions ("Menlo", 24.0f, juce::Font::bold) };

    for (const auto& face : faces)
    {
        auto image = blackImage (200, 40);
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (face);
        g.drawText ("HOME 0.5 dB", image.getBounds(), juce::Justification::centred, false);
        EXPECT_GT (countInkedPixels (image, image.getBounds()), 100) << face.getName() << " " << face.getStyle();
    }
}

//==============================================================================
TEST (EditorFader, ScaleMarksFollowTheRange)
{
    struct Case
    {
        double start, end;
        std::vector<double> marks;
    };

    // Marks fall on round multiples inside the range, plus both ends. An end is dropped when it
    // lies within 0.4 of a step of the nearest mark: -63 is 3 below -60, under 0.4 x 10 = 4, so it
    // goes, while -65 is 5 below and stays. The ±12 and -24..12 ranges step by 6, and the wider
    // ones by 10.
    const Case cases[] {
        { -60.0, 6.0, { -60, -50, -40, -30, -20, -10, 0, 6 } },
        { -24.0, 12.0, { -24, -18, -12, -6, 0, 6, 12 } },
        { -63.0, 6.0, { -60, -50, -40, -30, -20, -10, 0, 6 } },        // -63 lies within 0.4 step
        { -65.0, 6.0, { -65, -60, -50, -40, -30, -20, -10, 0, 6 } },   // -65 lies further below
        { 0.1, 2.0, {} },
        { -3.0, 3.0, { -3, 0, 3 } },                                   // no multiple: the ends themselves
        { -100.0, 0.0, { -100, -90, -80, -70, -60, -50, -40, -30, -20, -10, 0 } },
        { -12.0, 12.0, { -12, -6, 0, 6, 12 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (FaderArt::scaleValues (c.start, c.end), c.marks) << c.start << " .. " << c.end;

    // A NaN start gives an empty list.
    EXPECT_TRUE (FaderArt::scaleValues (std::numeric_limits<double>::quiet_NaN(), 6.0).empty());
}

TEST (EditorFader, ScaleLabelsCarryNoSign)
{
    // Labels show the magnitude rounded to a whole number, so -65.4 reads 65.
    const std::pair<double, const char*> cases[] { { -60.0, "60" }, { 6.0, "6" }, { 0.0, "0" },
                                                   { -12.0, "12" }, { 12.0, "12" }, { -65.4, "65" } };

    for (const auto& [value, text] : cases)
        EXPECT_EQ (FaderArt::scaleLabel (value), juce::String (text));
}

TEST (EditorFader, ProportionsClampAtBothEnds)
{
    struct Case
    {
        float width, scale, capWidth, capHeight, groove;
    };

    // The expected values fit this pattern: a scale column of 18 up to width 75 and 30 from 130
    // (24 at 100); a cap width of 0.62 times the fader width, clamped to 26..60; a cap height of
    // 1.5 times the cap width; and a groove of 0.22 times the cap width, at least 6. At 74 that
    // gives fader 56, cap 34.72 x 52.08 and groove 7.6384.
    const Case cases[] {
        { 40.0f, 18.0f, 26.0f, 39.0f, 6.0f },           // narrow: scale column 18, cap 26 x 39
        { 59.0f, 18.0f, 26.0f, 39.0f, 6.0f },
        { 74.0f, 18.0f, 34.72f, 52.08f, 7.6384f },      // below 75 the scale column stays 18
        { 100.0f, 24.0f, 47.12f, 70.68f, 10.3664f },
        { 130.0f, 30.0f, 60.0f, 90.0f, 13.2f },         // wide: scale column 30, cap 60 x 90
        { 400.0f, 30.0f, 60.0f, 90.0f, 13.2f },
    };

    for (const auto& c : cases)
    {
        const auto p = FaderArt::proportions (c.width);
        EXPECT_FLOAT_EQ (p.scaleWidth, c.scale) << c.width;
        EXPECT_FLOAT_EQ (p.faderWidth, c.width - c.scale) << c.width;
        EXPECT_NEAR (p.capWidth, c.capWidth, 1e-4) << c.width;
        EXPECT_NEAR (p.capHeight, c.capHeight, 1e-4) << c.width;
        EXPECT_NEAR (p.grooveWidth, c.groove, 1e-4) << c.width;
    }
}

TEST (EditorLookAndFeel, ThumbRadiusKeepsTheThumbInside)
{
    struct Case
    {
        juce::Slider::SliderStyle style;
        int width, height, radius;
    };

    // The linear-horizontal and rotary cases give half the smaller side, capped at 12: height 15
    // gives 7, height 40 gives 12, and a 16-wide knob gives 8.
    const Case cases[] {
        { juce::Slider::LinearVertical, 60, 300, 22 },     // narrow fader: cap half height 20 + 2
        { juce::Slider::LinearVertical, 30, 300, 22 },
        { juce::Slider::LinearVertical, 80, 300, 31 },     // e = 37.696: ceil (28.272) + 2
        { juce::Slider::LinearVertical, 200, 300, 47 },    // cap stops at 60 wide, 90 high
        { juce::Slider::LinearHorizontal, 200, 20, 10 },
        { juce::Slider::LinearHorizontal, 200, 40, 12 },
        { juce::Slider::TwoValueHorizontal, 200, 15, 7 },
        { juce::Slider::RotaryHorizontalVerticalDrag, 16, 80, 8 },
        { juce::Slider::RotaryHorizontalVerticalDrag, 80, 80, 12 },
    };

    BrenmoorLnF lnf;

    for (const auto& c : cases)
    {
        juce::Slider slider (c.style, juce::Slider::NoTextBox);
        slider.setSize (c.width, c.height);
        EXPECT_EQ (lnf.getSliderThumbRadius (slider), c.radius) << c.width << " x " << c.height;
    }
}

//==============================================================================
TEST (EditorKnob, LayerSizesHaveMinimumsAndFollowThePixelScale)
{
    BrenmoorLnF lnf;
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);

    {
        auto image = blackImage (10, 10);
        juce::Graphics g (image);
        lnf.drawRotarySlider (g, 0, 0, 10, 10, 0.5f, kRotaryStart, kRotaryEnd, slider);
    }

    // A 10-pixel knob is below the layer minimums, so its layers are stored under the smallest
    // sizes, 8 for the skirt and 6 for the cap.
    EXPECT_EQ (keysOf (BrenmoorLnFProbe::skirts (lnf)), std::vector<int> { 8 });
    EXPECT_EQ (keysOf (BrenmoorLnFProbe::caps (lnf)), std::vector<int> { 6 });

    {
        // R = 39, skirt radius 29.64, cap radius 15.4128; at pixel scale 2: 119 and 62 pixels.
        auto image = blackImage (160, 160);
        juce::Graphics g (image);
        // Drawing through a 2x transform makes the layers render at pixel size, so the same knob
        // adds new cache keys instead of reusing smaller images.
        g.addTransform (juce::AffineTransform::scale (2.0f));
        lnf.drawRotarySlider (g, 0, 0, 80, 80, 0.5f, kRotaryStart, kRotaryEnd, slider);
    }

    EXPECT_EQ (keysOf (BrenmoorLnFProbe::skirts (lnf)), (std::vector<int> { 8, 119 }));
    EXPECT_EQ (keysOf (BrenmoorLnFProbe::caps (lnf)), (std::vector<int> { 6, 62 }));

    // For the 10-pixel knob R is 4: the skirt radius is 0.76 x 4 = 3.04 and the cap radius is 0.52
    // of that, and both fall back to the minimum sizes.
    EXPECT_EQ (KnobArt::skirtLayerSize (0.76f * 4.0f, 1.0f), 8);
    EXPECT_EQ (KnobArt::capLayerSize (0.52f * 0.76f * 4.0f, 1.0f), 6);
}

TEST (EditorKnob, FullCacheIsEmptiedByItsNextRequest)
{
    BrenmoorLnF lnf;

    // Fills the cap cache with 48 sizes, 10 to 57.
    for (int size = 10; size < 10 + 48; ++size)
        BrenmoorLnFProbe::layer (lnf, false, size);

    ASSERT_EQ (BrenmoorLnFProbe::caps (lnf).size(), 48u);

    // Below the bound a held size comes from the cache.
    const auto held = BrenmoorLnFProbe::layer (lnf, false, 10);
    // Image equality compares the shared pixel data, so equality here means the cached image
    // itself was returned.
    EXPECT_EQ (held, BrenmoorLnFProbe::caps (lnf).at (10));
    EXPECT_EQ (BrenmoorLnFProbe::caps (lnf).size(), 48u);

    // A 49th size is still accepted; the cache is emptied only by the request that finds 49
    // entries already stored.
    BrenmoorLnFProbe::layer (lnf, false, 200);
    ASSERT_EQ (BrenmoorLnFProbe::caps (lnf).size(), 49u);

    // At 49 entries even a held size empties the cache and is rendered anew.
    const auto fresh = BrenmoorLnFProbe::layer (lnf, false, 10);
    EXPECT_EQ (keysOf (BrenmoorLnFProbe::caps (lnf)), std::vector<int> { 10 });
    // The two differ because a newly rendered image has pixel data of its own, not the cached
    // image's.
    EXPECT_NE (fresh, held);

    // The two caches are independent.
    EXPECT_TRUE (BrenmoorLnFProbe::skirts (lnf).empty());
}

TEST (EditorKnob, LayersHaveTheirImageSizesAndRings)
{
    // Skirt images are 1.4 times the layer size, truncated (8 gives 11 and 100 gives 140), leaving
    // room for the shadow; cap images match the layer size.
    EXPECT_EQ (KnobArt::renderSkirt (8).getBounds(), juce::Rectangle<int> (0, 0, 11, 11));
    EXPECT_EQ (KnobArt::renderSkirt (100).getBounds(), juce::Rectangle<int> (0, 0, 140, 140));
    EXPECT_EQ (KnobArt::renderCap (6).getBounds(), juce::Rectangle<int> (0, 0, 6, 6));

    // Cap rings start at radius 1.0 and step by 0.9: size 6 gives three rings and size 2 gives
    // none, while size 100 gives 55, the last at 1.0 + 54 x 0.9.
    const auto rings = KnobArt::capRingRadii (6);
    ASSERT_EQ (rings.size(), 3u);
    EXPECT_FLOAT_EQ (rings[0], 1.0f);
    EXPECT_FLOAT_EQ (rings[1], 1.9f);
    EXPECT_FLOAT_EQ (rings[2], 2.8f);
    EXPECT_TRUE (KnobArt::capRingRadii (2).empty());
    EXPECT_EQ (KnobArt::capRingRadii (100).size(), 55u); // 1.0 .. 49.6

    // The disc (over its own shadow) is nearly opaque; the corners stay transparent. The conic
    // segments' anti-aliased seams leave the disc slightly translucent, as drawn.
    const auto skirt = KnobArt::renderSkirt (100);
    // (90, 70) lies inside the disc of the 140-pixel image, and (0, 0) is a corner outside it.
    EXPECT_GT (skirt.getPixelAt (90, 70).getAlpha(), 220);
    EXPECT_EQ (skirt.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_GT (skirt.getPixelAt (70, 124).getAlpha(), 0); // shadow below the disc

    // Rendering is deterministic.
    const auto a = KnobArt::renderCap (40), b = KnobArt::renderCap (40);
    // Colour comparison is exact, so two renders of the same size must match pixel for pixel.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ (a.getPixelAt (x, y), b.getPixelAt (x, y));
}

TEST (EditorKnob, ShadingPeaksAtUpperRight)
{
    const auto deg = [] (float d) { return juce::degreesToRadians (d); };

    // Cap shading peaks near 42 degrees at about 0.72, and skirt shading peaks near 48 degrees at
    // about 0.91; at 222 degrees the cap still shades brighter than at 300 degrees.
    EXPECT_NEAR (KnobArt::capShade (deg (42.0f)), 0.10f + 0.62f, 0.01f);
    EXPECT_NEAR (KnobArt::skirtShade (deg (48.0f)), 0.05f + 0.86f, 0.02f);
    EXPECT_GT (KnobArt::capShade (deg (222.0f)), KnobArt::capShade (deg (300.0f)));
    // Angles wrap: -318 degrees is 42 degrees.
    EXPECT_NEAR (KnobArt::capShade (deg (-318.0f)), KnobArt::capShade (deg (42.0f)), 1e-4f);
}

TEST (EditorKnob, ValueArcRulesPlainBipolarAndDisabled)
{
    BrenmoorLnF lnf;
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::red);
    slider.setRange (-12.0, 12.0);
    constexpr float twelve = juce::MathConstants<float>::twoPi; // 12 o'clock inside 1.2pi .. 2.8pi
    // A step is 36 degrees. With the ±12 range, +6 sits at proportion 0.75, which is angle 1.2 pi
    // + 0.75 x 1.6 pi = 2.4 pi, so 2 pi + step = 2.2 pi lies on the arc and 2 pi - step = 1.8 pi
    // lies before twelve o'clock.
    constexpr float step = 0.2f * juce::MathConstants<float>::pi;

    // Plain knob: the arc runs from the start angle.
    {
        const auto knob = drawKnob (lnf, slider, 120, 6.0);
        EXPECT_TRUE (looksRed (arcPixel (knob, kRotaryStart + 0.1f)));
        EXPECT_TRUE (looksRed (arcPixel (knob, twelve + step)));
        // The end minus 0.1 lies beyond the value's 2.4 pi, so no arc is drawn there.
        EXPECT_FALSE (looksRed (arcPixel (knob, kRotaryEnd - 0.1f)));
    }

    // From here the same slider is drawn as bipolar; its range stays ±12 until the range case
    // below.
    slider.getProperties().set (BrenmoorLnF::bipolarProperty, true);

    // Bipolar at 0: no arc at all.
    {
        const auto knob = drawKnob (lnf, slider, 120, 0.0);
        EXPECT_FALSE (looksRed (arcPixel (knob, twelve - step)));
        EXPECT_FALSE (looksRed (arcPixel (knob, twelve + step)));
        EXPECT_FALSE (looksRed (arcPixel (knob, kRotaryStart + 0.1f)));
    }

    // Bipolar at +6: from twelve o'clock clockwise to the value.
    {
        const auto knob = drawKnob (lnf, slider, 120, 6.0);
        EXPECT_TRUE (looksRed (arcPixel (knob, twelve + step)));
        EXPECT_FALSE (looksRed (arcPixel (knob, twelve - step)));
        EXPECT_FALSE (looksRed (arcPixel (knob, kRotaryStart + 0.1f)));
    }

    // A bipolar knob whose range does not straddle 0 draws from the start.
    {
        // 0 is an end of 0..100 rather than inside it, so the arc starts at the start angle
        // instead of twelve o'clock.
        slider.setRange (0.0, 100.0);
        const auto knob = drawKnob (lnf, slider, 120, 50.0);
        EXPECT_TRUE (looksRed (arcPixel (knob, kRotaryStart + 0.1f)));
    }

    // Inside a disabled parent: no value arc, pointer in the faint text colour.
    {
        juce::Component parent;
        parent.addAndMakeVisible (slider);
        // Disabling the parent disables the slider too, because JUCE's isEnabled checks every
        // parent; otherwise a value of 100 would give a full arc.
        parent.setEnabled (false);
        const auto knob = drawKnob (lnf, slider, 120, 100.0);
        EXPECT_FALSE (looksRed (arcPixel (knob, kRotaryStart + 0.1f)));
        EXPECT_FALSE (looksRed (arcPixel (knob, twelve)));
        parent.removeChildComponent (&slider);
    }
}

//==============================================================================
namespace
{
/** A component drawn through the look-and-feel, snapshot on black. */
juce::Image snapshotOnBlack (juce::Component& c)
{
    // The image is sized to the component, and paintEntireComponent draws the component and its
    // children at the graphics origin, so pixels map to component coordinates.
    auto image = blackImage (c.getWidth(), c.getHeight());
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}
} // namespace

TEST (EditorLookAndFeel, ToggledButtonKeepsItsOwnBodyColour)
{
    BrenmoorLnF lnf;
    juce::TextButton button;
    button.setLookAndFeel (&lnf);
    // Red and blue body colours are set so the checks can show that neither is used: toggled shows
    // a fixed body colour and untoggled shows the inset colour.
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colours::red);
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::blue);
    button.setSize (90, 28);

    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (snapshotOnBlack (button).getPixelAt (45, 14).getARGB(), 0xff1d4d56u);

    button.setToggleState (false, juce::dontSendNotification);
    EXPECT_EQ (snapshotOnBlack (button).getPixelAt (45, 14).getARGB(), Palette::inset.getARGB());

    button.setLookAndFeel (nullptr);
}

TEST (EditorLookAndFeel, LabelDrawsFittedTextOverItsBackground)
{
    BrenmoorLnF lnf;
    juce::Label label ({}, "MIXER");
    label.setLookAndFeel (&lnf);
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setColour (juce::Label::backgroundColourId, juce::Colour (0xff203040u));
    label.setJustificationType (juce::Justification::centred);
    label.setSize (120, 30);

    const auto shown = snapshotOnBlack (label);
    EXPECT_GT (countInkedPixels (shown, shown.getBounds()), 50);
    // (2, 2) lies outside the centred text, so it shows the background colour exactly.
    EXPECT_EQ (shown.getPixelAt (2, 2).getARGB(), 0xff203040u);

    label.setLookAndFeel (nullptr);
}

TEST (EditorLookAndFeel, LabelBeingEditedDrawsOnlyItsBackground)
{
#if JUCE_DEBUG
    // Opening a label's editor grabs the keyboard focus, which JUCE asserts against for a
    // component that is not on screen; there is no screen here.
    GTEST_SKIP() << "needs a release build (JUCE asserts on focus off screen)";
#endif
    BrenmoorLnF lnf;
    juce::Label label ({}, "MIXER");
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setColour (juce::Label::backgroundColourId, juce::Colour (0xff203040u));
    label.setSize (120, 30);
    label.setEditable (true);
    // Opening the editor puts the label into its editing state, which is the state in which
    // drawLabel is checked.
    label.showEditor();
    ASSERT_TRUE (label.isBeingEdited());

    auto image = blackImage (120, 30);
    {
        juce::Graphics g (image);
        lnf.drawLabel (g, label);
    }

    // Every pixel must equal the background, so no text may be painted while the editor is open.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getARGB(), 0xff203040u);

    // Closes the editor and discards its contents.
    label.hideEditor (true);
}

TEST (EditorLookAndFeel, PanStripAtCentreDrawsNoValueBar)
{
    BrenmoorLnF lnf;
    juce::Slider pan (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    pan.getProperties().set (BrenmoorLnF::panStripProperty, true);
    pan.setLookAndFeel (&lnf);
    pan.setColour (juce::Slider::thumbColourId, juce::Colours::red);
    pan.setRange (-100.0, 100.0);
    pan.setSize (200, 24);

    const auto cy = 12;
    // Pixel positions of -50 and 0 on the strip: at a value of -100 the quarter point lies under
    // the bar, and at 0 the centre lies under the thumb.
    const auto quarter = juce::roundToInt (pan.getPositionOfValue (-50.0));
    const auto centre = juce::roundToInt (pan.getPositionOfValue (0.0));

    pan.setValue (0.0);
    auto image = snapshotOnBlack (pan);
    EXPECT_FALSE (looksRed (image.getPixelAt (quarter, cy)));         // no bar
    EXPECT_TRUE (looksRed (image.getPixelAt (centre + 3, cy + 2)));   // the thumb at the centre
    EXPECT_GT (image.getPixelAt (centre, cy - 6).getBrightness(), 0.1f); // centre mark above the thumb

    pan.setValue (-100.0);
    image = snapshotOnBlack (pan);
    // An alpha of 0x73 on full red over black gives a red of about 115, well inside 30..140.
    EXPECT_GT (image.getPixelAt (quarter, cy).getRed(), 30);            // the bar at alpha 0x73
    EXPECT_LT (image.getPixelAt (quarter, cy).getRed(), 140);

    pan.setLookAndFeel (nullptr);
}

TEST (EditorLookAndFeel, FaderTicksLabelsAndDisabledAlpha)
{
    BrenmoorLnF lnf;
    juce::Component parent;
    juce::Slider fader (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    fader.setLookAndFeel (&lnf);
    fader.setRange (-60.0, 6.0);
    fader.setValue (-20.0);
    parent.setSize (100, 400);
    parent.addAndMakeVisible (fader);
    fader.setBounds (0, 0, 100, 400);

    // Width 100: scale column 24 at x 76, ticks start at x 2.
    const auto rowOf = [&fader] (double v) { return juce::roundToInt (fader.getPositionOfValue (v)); };
    // Takes the brightest green of the three rows around a value's row at x 6, so a tick rounded
    // one pixel away is still found.
    const auto leftTick = [&] (const juce::Image& img, double v)
    {
        int best = 0;
        for (int dy = -1; dy <= 1; ++dy)
            best = std::max (best, (int) img.getPixelAt (6, rowOf (v) + dy).getGreen());
        return best;
    };

    auto image = snapshotOnBlack (fader);
    EXPECT_GT (leftTick (image, 0.0), leftTick (image, -40.0));  // the zero mark is brighter
    EXPECT_GT (leftTick (image, -40.0), 20);
    // The area from x 77, 22 wide and 16 rows high around -40, covers the scale column right of
    // the fader, where the label is engraved.
    EXPECT_GT (countInkedPixels (image, { 77, rowOf (-40.0) - 8, 22, 16 }), 3); // "40" engraved

    // Transparent background: the groove's alpha shows the enabled factor.
    const auto grooveX = juce::roundToInt (fader.getWidth() * 0.0f + (100.0f - 24.0f) / 2.0f);
    const auto grooveAlpha = [&] ()
    {
        // Unlike snapshotOnBlack this image is transparent, so the pixel's alpha is the alpha the
        // fader drew with.
        juce::Image img (juce::Image::ARGB, 100, 400, true);
        juce::Graphics g (img);
        fader.paintEntireComponent (g, false);
        return (int) img.getPixelAt (grooveX, rowOf (-55.0)).getAlpha();
    };

    EXPECT_EQ (grooveAlpha(), 255);
    parent.setEnabled (false);
    // A disabled parent disables the fader; 0.45 x 255 is about 115.
    EXPECT_NEAR (grooveAlpha(), 115, 3); // 0.45 of 255

    parent.removeChildComponent (&fader);
    fader.setLookAndFeel (nullptr);
}

TEST (EditorLookAndFeel, ComboBoxAndDegenerateSizesDrawWithoutFault)
{
    BrenmoorLnF lnf;
    juce::ComboBox box;
    box.setLookAndFeel (&lnf);
    box.addItem ("Hall", 1);
    box.setSelectedId (1);
    box.setSize (160, 26);
    const auto image = snapshotOnBlack (box);
    // Row 3 at the middle of the 160-wide box must show the inset body colour exactly.
    EXPECT_EQ (image.getPixelAt (80, 3).getARGB(), Palette::inset.getARGB());

    // Knobs and faders squeezed to nothing draw without fault.
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    juce::Slider fader (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    juce::Slider pan (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    pan.getProperties().set (BrenmoorLnF::panStripProperty, true);

    // Each slider kind in turn; the pan carries the pan-strip property, so its strip drawing is
    // the one exercised.
    for (auto* s : { &knob, &fader, &pan })
    {
        s->setLookAndFeel (&lnf);

        // Zero, one-pixel and one-sided sizes. Nothing is asserted, so the test passes as long as
        // painting returns.
        for (const auto size : { juce::Point<int> (0, 0), juce::Point<int> (1, 1), juce::Point<int> (3, 200),
                                 juce::Point<int> (200, 3) })
        {
            s->setSize (size.x, size.y);
            // A 4 x 4 target is enough, because anything drawn outside it is clipped.
            auto img = blackImage (4, 4);
            juce::Graphics g (img);
            s->paintEntireComponent (g, false);
        }

        s->setLookAndFeel (nullptr);
    }

    box.setLookAndFeel (nullptr);
}
