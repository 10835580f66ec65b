/*
 * Tests the Hw drawing kit by rendering into off-screen ARGB images and reading pixels back. It
 * checks the faceplate's size, determinism and corner clipping, the LED meter's segment count,
 * colour bands and lit, held and glow states, the well's content rectangle and marks, the
 * microphone nameplate table and the LedButton's lamp. The helpers in the anonymous namespace
 * supply tolerant colour comparisons and dimmed(), the colour an unlit segment must have. The
 * meter pixel tests share one fixed 20 x 66 geometry, so segment rows are computed rather than
 * searched for. A final test writes a review sheet as PNG files.
 */
#include "editor/Hw.h"

#include <gtest/gtest.h>

namespace
{
// Per-channel tolerance, alpha included, absorbs antialiasing and gradient rounding.
bool sameColour (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    if (sameColour (actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual.toDisplayString (true) << ", expected "
                                         << expected.toDisplayString (true);
}

// Exact per-pixel equality, with images of different sizes counted as different.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// The colour of an unlit segment, derived from its band's lit colour.
juce::Colour dimmed (juce::Colour c) { return c.withMultipliedBrightness (0.16f).withMultipliedSaturation (0.7f); }

const juce::Colour kRed { 0xffff4d4d }, kOrange { 0xffff9a3c }, kYellow { 0xfff2cf4b }, kGreen { 0xff3fd27e };
} // namespace

//==============================================================================
TEST (HwFaceplate, RendersAtTwiceTheSizeWithAtLeastOnePixel)
{
    struct Case { int w, h, expectedW, expectedH; };
    // The image is twice the requested size and at least one pixel on each side: 0 and -5 both
    // give 1, and a height of 30 gives 60.
    const Case cases[] = { { 0, 0, 1, 1 }, { 0, 30, 1, 60 }, { -5, 7, 1, 14 }, { 120, 80, 240, 160 }, { 326, 560, 652, 1120 } };

    for (const auto& c : cases)
    {
        const auto image = Hw::makeFaceplate (c.w, c.h, juce::Colour (0xff1d2026));
        EXPECT_EQ (image.getWidth(), c.expectedW) << c.w << " x " << c.h;
        EXPECT_EQ (image.getHeight(), c.expectedH) << c.w << " x " << c.h;
        EXPECT_EQ (image.getFormat(), juce::Image::ARGB);
    }
}

TEST (HwFaceplate, IsDeterministicAndClippedToItsRoundedCorners)
{
    const auto a = Hw::makeFaceplate (150, 90, juce::Colour (0xff1d2026));
    const auto b = Hw::makeFaceplate (150, 90, juce::Colour (0xff1d2026));
    // Differs only in base colour, so the plate's pixels must depend on that colour.
    const auto other = Hw::makeFaceplate (150, 90, juce::Colour (0xff221d17));

    // Two identical calls must give identical pixels, so the plate must not use random or
    // time-dependent texture.
    EXPECT_TRUE (samePixels (a, b));
    EXPECT_FALSE (samePixels (a, other));

    // Outside the 24-pixel corner radius nothing is drawn; the middle of the plate is solid metal.
    EXPECT_EQ (a.getPixelAt (0, 0).getAlpha(), 0);
    // The bottom-right pixel of the 300 x 180 image made for a 150 x 90 plate.
    EXPECT_EQ (a.getPixelAt (299, 179).getAlpha(), 0);
    EXPECT_EQ (a.getPixelAt (150, 90).getAlpha(), 255);

    // The base runs from brighter at the top to darker at the bottom.
    EXPECT_GT (a.getPixelAt (150, 8).getBrightness(), a.getPixelAt (150, 170).getBrightness());
}

//==============================================================================
TEST (HwLedMeter, SegmentCountFollowsTheHeightWithinTenToForty)
{
    struct Case { float height; int segments; };
    // Stays 10 up to at least 66 units high and first steps to 11 by 72, reaches 40 exactly at 246
    // and is capped at 40 above that; 0 is held at the floor of 10.
    const Case cases[] = { { 0.0f, 10 }, { 40.0f, 10 }, { 66.0f, 10 }, { 72.0f, 11 }, { 127.0f, 20 },
                           { 245.0f, 39 }, { 246.0f, 40 }, { 600.0f, 40 } };

    for (const auto& c : cases)
        EXPECT_EQ (Hw::ledSegmentCount (c.height), c.segments) << "height " << c.height;
}

TEST (HwLedMeter, ColourBandsFollowTheSegmentCentres)
{
    // Ten segments over -54..+6 dB: centres -51, -45, ..., -3, +3.
    const juce::Colour expected[] = { kGreen, kGreen, kGreen, kGreen, kGreen, kGreen, kYellow, kYellow, kOrange, kRed };
    // Segment i is centred at -54 + (i + 0.5) * 6, so i = 0 gives -51 and i = 9 gives +3.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (Hw::ledSegmentColour (-54.0f + ((float) i + 0.5f) * 6.0f), expected[i]) << "segment " << i;

    // Each band starts exactly at its threshold: 0 dB is already red, -6 orange and -18 yellow.
    EXPECT_EQ (Hw::ledSegmentColour (0.0f), kRed);
    EXPECT_EQ (Hw::ledSegmentColour (-6.0f), kOrange);
    EXPECT_EQ (Hw::ledSegmentColour (-18.0f), kYellow);
    // Just below -18 falls back to green.
    EXPECT_EQ (Hw::ledSegmentColour (-18.01f), kGreen);
}

// A 20 x 66 meter has ten segments of 6 units; segment i is centred on row 60 - 6 i.
class HwLedMeterPixels : public ::testing::Test
{
protected:
    // Draws a fresh transparent image every call, so each state is rendered in isolation.
    juce::Image draw (float levelDb, float holdDb)
    {
        juce::Image image (juce::Image::ARGB, 20, 66, true);
        juce::Graphics g (image);
        // -54 dB is the scale's bottom and 6 dB is each segment's span in decibels: ten segments
        // cover -54..+6.
        Hw::drawLedMeter (g, { 0.0f, 0.0f, 20.0f, 66.0f }, levelDb, holdDb, -54.0f, 6.0f);
        return image;
    }

    // Segment 0 is at the bottom (row 60) and segment 9 near the top (row 6).
    static int segmentRow (int i) { return 60 - 6 * i; }
    // Column 2 lies just outside a segment (which starts at x = 3): only a lit segment's glow reaches it.
    static juce::Colour glowPixel (const juce::Image& image, int i) { return image.getPixelAt (2, segmentRow (i)); }
};

TEST_F (HwLedMeterPixels, LightsSegmentsAtOrBelowTheLevel)
{
    // A level equal to a segment's centre lights that segment.
    const auto image = draw (-51.0f, -100.0f); // exactly the centre of segment 0

    EXPECT_TRUE (colourNear (image.getPixelAt (10, segmentRow (0)), kGreen));
    // Segments above the level keep their band colour, dimmed.
    EXPECT_TRUE (colourNear (image.getPixelAt (10, segmentRow (1)), dimmed (kGreen)));
    EXPECT_TRUE (colourNear (image.getPixelAt (10, segmentRow (4)), dimmed (kGreen)));

    // At +6 dB, the top of the scale, every segment is lit.
    const auto full = draw (6.0f, -100.0f);
    EXPECT_TRUE (colourNear (full.getPixelAt (10, segmentRow (3)), kGreen));
    EXPECT_TRUE (colourNear (full.getPixelAt (10, segmentRow (4)), kGreen));
}

TEST_F (HwLedMeterPixels, HoldSegmentShowsFullColourWithoutGlow)
{
    const auto silent = draw (-100.0f, -100.0f);
    // The hold sits inside segment 3 while the level lights nothing, so only the hold can colour
    // that segment.
    const auto held = draw (-100.0f, -32.0f); // inside segment 3 (centre -33, span -36..-30)
    const auto lit = draw (-33.0f, -100.0f);

    EXPECT_TRUE (colourNear (held.getPixelAt (10, segmentRow (3)), kGreen));
    // The held segment's neighbours stay dim, so the hold marks exactly one segment.
    EXPECT_TRUE (colourNear (held.getPixelAt (10, segmentRow (2)), dimmed (kGreen)));
    EXPECT_TRUE (colourNear (held.getPixelAt (10, segmentRow (4)), dimmed (kGreen)));

    // The glow belongs to lit segments only.
    EXPECT_EQ (glowPixel (held, 3), glowPixel (silent, 3));
    // A lit segment does change that column, so the check above is not passing only because the
    // glow column is never drawn on.
    EXPECT_NE (glowPixel (lit, 3), glowPixel (silent, 3));
}

TEST_F (HwLedMeterPixels, HoldAtTheBottomOfTheScaleLightsNothing)
{
    // A hold exactly at the scale's bottom lights nothing, so segment 0 stays dim as well.
    const auto image = draw (-100.0f, -54.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (colourNear (image.getPixelAt (10, segmentRow (i)), dimmed (kGreen))) << "segment " << i;
}

//==============================================================================
TEST (HwWell, ReturnsTheContentAreaNeverNegative)
{
    struct Case { juce::Rectangle<int> area, content; };
    const Case cases[] = {
        { { 10, 20, 200, 120 }, { 22, 62, 176, 68 } },
        { { 0, 0, 24, 52 }, { 12, 42, 0, 0 } },
        { { 5, 5, 10, 10 }, { 17, 47, 0, 0 } },
        { { 0, 0, 0, 0 }, { 12, 42, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        juce::Image image (juce::Image::ARGB, 240, 160, true);
        juce::Graphics g (image);
        EXPECT_EQ (Hw::drawWell (g, c.area, "Compressor", juce::Colour (0xff5fd4dd)), c.content)
            << c.area.toString();
    }
}

TEST (HwWell, DrawsBodyAccentMarkAndEngravedTitle)
{
    juce::Image image (juce::Image::ARGB, 200, 100, true);
    juce::Graphics g (image);
    const juce::Colour accent (0xffd7a0ff);
    Hw::drawWell (g, { 0, 0, 200, 100 }, "eq", accent);

    // Compared exactly, so the accent mark must be painted opaque and unblended.
    EXPECT_EQ (image.getPixelAt (15, 16), accent);                  // the accent mark (14, 12, 3, 10)
    EXPECT_EQ (image.getPixelAt (100, 80).getAlpha(), 255);         // the opaque body
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);              // outside the rounded corner

    bool titleDrawn = false;                                         // light text somewhere in its box
    // Searches a box for any light pixel, so the test does not depend on the exact font metrics.
    for (int y = 9; y < 30 && ! titleDrawn; ++y)
        for (int x = 24; x < 60 && ! titleDrawn; ++x)
            titleDrawn = image.getPixelAt (x, y).getBrightness() > 0.5f;
    EXPECT_TRUE (titleDrawn);
}

//==============================================================================
TEST (HwMicSpec, HoldsTheNameplateOfEachMicrophone)
{
    struct Row { const char* model; const char* type; const char* pattern; };
    const Row rows[] = {
        { "COLES 4038", "RIBBON", "FIGURE-8" },
        { "NEUMANN SM2", "STEREO TUBE CONDENSER", "XY PAIR" },
        { "SONY C-37A", "TUBE CONDENSER", "ORTF PAIR" },
        { "ALTEC 633", "DYNAMIC", "OMNI" },
    };

    // Index 0 to 3 follows the row order above.
    for (int mic = 0; mic < 4; ++mic)
    {
        const auto& spec = Hw::micSpec (mic);
        EXPECT_STREQ (spec.model, rows[mic].model);
        EXPECT_STREQ (spec.type, rows[mic].type);
        EXPECT_STREQ (spec.pattern, rows[mic].pattern);
    }

    // An index out of range must not read past the table.
    EXPECT_STREQ (Hw::micSpec (-1).model, "COLES 4038");
    EXPECT_STREQ (Hw::micSpec (9).model, "ALTEC 633");
}

//==============================================================================
TEST (HwLedButton, TogglesOnClickAndLightsItsLamp)
{
    const juce::Colour lamp (0xff6fe0b0);
    Hw::LedButton button ("Comp", lamp);
    button.setBounds (0, 0, 100, 30);

    EXPECT_TRUE (button.getClickingTogglesState());
    EXPECT_EQ (button.getButtonText(), "Comp");
    // lampColour is a public field, so the lamp can be recoloured after the button is built.
    EXPECT_EQ (button.lampColour, lamp);

    // Body 23 high: lamp of 6.9 units at (13.5, 11.55), centred on (16.95, 15). Pixel (17, 16) lies
    // inside it, clear of the highlight dot up and left of the centre.
    const auto lampPixel = [&button]
    {
        juce::Image image (juce::Image::ARGB, 100, 30, true);
        juce::Graphics g (image);
        // Paints directly with highlight and down both false, so only the toggle state and
        // lampColour change the result.
        button.paintButton (g, false, false);
        return image.getPixelAt (17, 16);
    };

    // Off, the lamp shows its own colour darkened and desaturated, not a fixed grey.
    EXPECT_TRUE (colourNear (lampPixel(), lamp.withMultipliedBrightness (0.22f).withMultipliedSaturation (0.6f), 3));

    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (colourNear (lampPixel(), lamp, 3));

    button.lampColour = juce::Colour (0xff8ab4ff);
    // The new colour shows on the next paint, with nothing else needed to refresh the button.
    EXPECT_TRUE (colourNear (lampPixel(), juce::Colour (0xff8ab4ff), 3));
}

//==============================================================================
// Review sheet: two faceplates with screws, wells and screens, LED meters at several heights and
// levels and LED buttons on and off, written to shots/hw-sheet.png (and a 2x copy) under the
// working directory so the kit's look can be checked by eye.
TEST (HwSheet, RendersTheKitToPng)
{
    const auto dir = juce::File::getCurrentWorkingDirectory().getChildFile ("shots");
    ASSERT_TRUE (dir.createDirectory());

    // Draws the same layout at two scales, with the transform doubling every coordinate for the 2x
    // copy.
    for (const int scale : { 1, 2 })
    {
        juce::Image sheet (juce::Image::ARGB, 820 * scale, 420 * scale, true);
        {
            juce::Graphics g (sheet);
            // Everything below is drawn in scale-1 units, so the sheet's coordinates hold for both
            // files.
            g.addTransform (juce::AffineTransform::scale ((float) scale));
            g.fillAll (juce::Colour (0xff06070a));

            // The faceplate image is twice its size and is drawn into a rectangle of its nominal
            // size, so it is downsampled at scale 1 and drawn at full resolution at scale 2.
            g.drawImage (Hw::makeFaceplate (380, 200, juce::Colour (0xff1d2026)), { 10.0f, 10.0f, 380.0f, 200.0f });
            for (const auto& [x, y, turn] : { std::tuple (22.0f, 22.0f, 0.4f), std::tuple (378.0f, 22.0f, 1.3f),
                                              std::tuple (22.0f, 198.0f, 2.1f), std::tuple (378.0f, 198.0f, 2.9f) })
                Hw::drawScrew (g, { x, y }, turn, 4.6f);
            Hw::drawWell (g, { 30, 36, 200, 160 }, "Compressor", juce::Colour (0xff6fe0b0));
            // A well only 36 units wide, which exercises the clamped content area.
            Hw::drawWell (g, { 240, 36, 36, 160 }, "Narrow", juce::Colour (0xff8ab4ff));
            Hw::drawScreen (g, { 290.0f, 50.0f, 86.0f, 60.0f }, 4.0f);

            g.drawImage (Hw::makeFaceplate (280, 200, juce::Colour (0xff221d17)), { 530.0f, 10.0f, 280.0f, 200.0f });
            Hw::drawWell (g, { 550, 36, 240, 150 }, "Master bus", juce::Colour (0xfff4a341));

            // Each meter is (x, height, level, hold): the heights give different segment counts,
            // and the levels range from a clip above 0 dB to silence with no hold.
            const std::tuple<float, float, float, float> meters[] = { { 410.0f, 246.0f, -10.0f, -3.0f },
                                                                      { 440.0f, 126.0f, -20.0f, -8.0f },
                                                                      { 470.0f, 66.0f, 1.0f, -100.0f },
                                                                      { 500.0f, 40.0f, -100.0f, -100.0f } };
            for (const auto& [x, height, level, hold] : meters)
                Hw::drawLedMeter (g, { x, 10.0f, 22.0f, height }, level, hold, -54.0f, 6.0f);

            const std::tuple<const char*, juce::uint32, bool, int> buttons[] = {
                { "Comp", 0xff5fd4dd, true, 34 }, { "Sat", 0xfff4a341, false, 34 },
                { "HPF", 0xff6fe0b0, true, 22 }, { "Phase", 0xffd7a0ff, false, 48 } };
            float bx = 20.0f;
            for (const auto& [text, lamp, on, height] : buttons)
            {
                Hw::LedButton button (text, juce::Colour (lamp));
                button.setBounds (0, 0, 110, height);
                button.setToggleState (on, juce::dontSendNotification);
                // Restores the transform after each button, so the translations do not build up.
                juce::Graphics::ScopedSaveState state (g);
                g.addTransform (juce::AffineTransform::translation (bx, 300.0f));
                button.paintButton (g, false, false);
                // Moves each button 124 units right, which leaves a 14-unit gap after its 110-unit
                // width.
                bx += 124.0f;
            }
        }

        // Writes the 2x copy under a separate name, so the scale-1 file is not overwritten.
        const auto file = dir.getChildFile (scale == 1 ? "hw-sheet.png" : "hw-sheet@2x.png");
        file.deleteFile();
        {
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet, out));
        }
        // A size floor that catches a blank or truncated PNG.
        EXPECT_GT (file.getSize(), 10000);
    }
}
