// The focus strip's faceplate: the cached equaliser drawing, the saturation screen, the
// gain-reduction ladder and the nameplate, plus review shots of the strip alone after real audio
// and a rough measure of what one full paint costs.

#include "PluginProcessor.h"
#include "editor/EditorShared.h"
#include "editor/mixer/FocusStrip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <time.h>
#include <cmath>
#include <vector>

namespace
{
using FocusStrip = TolvaneEditor::FocusStrip;

// Takes the value in the parameter's own units (dB, percent and so on); convertTo0to1 maps it
// through the parameter's range to the normalised form the host call expects. So a caller passes
// 12 for +12 dB, not a fraction.
void setParam (TolvaneProcessor& processor, int mic, const char* suffix, float value)
{
    auto* parameter = processor.apvts.getParameter (TolvaneProcessor::paramID (mic, suffix));
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

std::vector<juce::Point<float>> pathPoints (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    // Keeps only the end points of sub-path starts and straight lines; curve and close elements
    // are skipped. The point counts checked below therefore assume paths built from lines alone.
    for (juce::Path::Iterator it (path); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            points.emplace_back (it.x1, it.y1);
    return points;
}

/** The strip at its design size on microphone 1, with the equaliser drawing built. */
class FocusStripPaint : public ::testing::Test
{
protected:
    // The coordinates in this fixture, such as the plot's corners and the ladder's bar, hold only
    // at this 732 by 774 design size.
    FocusStripPaint() { strip.setSize (732, 774); }

    /** The timer's tick then the cache rebuild that the next paint does. */
    void tickAndRebuild()
    {
        strip.timerCallback();
        // Rebuilds only when the tick marked the curve, the same guard the next paint would apply.
        // The tests then read exactly what that paint would draw.
        if (strip.curveDirty)
            strip.rebuildEqCurve();
    }

    // The equaliser plot inside eqScreenArea (28, 349, 226, 200): 8 units in from each edge.
    static constexpr float x0 = 36.0f, ww = 210.0f, top = 357.0f, hh = 184.0f, yc = top + hh / 2.0f;

    // Maps gain to height with ±18 dB at the plot's edges, clamped beyond. For example, +12 dB
    // gives 449 - (12 / 18) * 92 ≈ 387.7.
    static float yForDb (float db) { return yc - juce::jlimit (-1.0f, 1.0f, db / 18.0f) * hh / 2.0f; }

    // Members are initialised in declaration order, so the processor exists before the strip that
    // is built from it, and outlives it.
    TolvaneProcessor processor;
    FocusStrip strip { processor };
};

// Counts pixels whose summed red, green and blue distance from the hue is below 60; alpha is
// ignored.
int huePixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour hue)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            count += std::abs (c.getRed() - hue.getRed()) + std::abs (c.getGreen() - hue.getGreen())
                             + std::abs (c.getBlue() - hue.getBlue())
                         < 60
                         ? 1
                         : 0;
        }
    return count;
}
} // namespace

//==============================================================================
TEST_F (FocusStripPaint, EqualiserCurveHas181PointsAndNodesAt200And1000And5000Hz)
{
    tickAndRebuild();

    const auto curve = pathPoints (strip.eqCurvePath);
    ASSERT_EQ (curve.size(), 181u);
    EXPECT_FLOAT_EQ (curve.front().x, x0);
    EXPECT_NEAR (curve.back().x, x0 + ww, 1.0e-3f);

    // The fill runs from the centre line along the curve and back to the centre line.
    const auto fill = pathPoints (strip.eqFillPath);
    // The 181 curve points plus the two centre-line ends that close the fill.
    ASSERT_EQ (fill.size(), 183u);
    EXPECT_EQ (fill.front(), juce::Point<float> (x0, yc));
    EXPECT_EQ (fill.back(), juce::Point<float> (x0 + ww, yc));

    ASSERT_EQ (strip.eqNodePoints.size(), 3);
    // These fractions fit a logarithmic axis of three decades from 20 Hz to 20 kHz: 200 Hz sits at
    // 1/3, and 1000 Hz at log10(1000 / 20) / 3 ≈ 0.566323.
    const float fractions[] = { 1.0f / 3.0f, 0.566323f, 0.799313f };
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR ((strip.eqNodePoints[i].x - x0) / ww, fractions[i], 1.0e-5f) << "node " << i;
}

TEST_F (FocusStripPaint, EqualiserCurveFollowsTheShelvesAndTheHighPass)
{
    struct Case
    {
        const char* name;
        float bass, treble, bright, hpf;
        float leftDb, rightDb; // expected ends of the curve (pinned at +-18)
        float toleranceDb;
    };
    // The high-pass case expects the left end pinned at the -18 dB floor, while the right end
    // stays at 0 dB.
    const Case cases[] = {
        { "flat", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.001f },
        { "LOW +12", 12.0f, 0.0f, 0.0f, 0.0f, 12.0f, 0.0f, 0.3f },
        { "HIGH and AIR +12 pin the top", 0.0f, 12.0f, 12.0f, 0.0f, 0.0f, 18.0f, 0.3f },
        { "HPF drops the low end", 0.0f, 0.0f, 0.0f, 1.0f, -18.0f, 0.0f, 0.3f },
    };

    for (const auto& c : cases)
    {
        setParam (processor, 1, "bass", c.bass);
        setParam (processor, 1, "treble", c.treble);
        setParam (processor, 1, "bright", c.bright);
        setParam (processor, 1, "hpf", c.hpf);
        tickAndRebuild();

        const auto curve = pathPoints (strip.eqCurvePath);
        ASSERT_EQ (curve.size(), 181u);
        // Converts the tolerance from dB to pixels: 36 dB span hh = 184 px, so 0.3 dB allows about
        // 1.53 px.
        const float tolerance = c.toleranceDb * hh / 36.0f;
        EXPECT_NEAR (curve.front().y, yForDb (c.leftDb), tolerance) << c.name;
        EXPECT_NEAR (curve.back().y, yForDb (c.rightDb), tolerance) << c.name;

        // Shows the clamp holds everywhere, not only at the ends. A point outside the plot would
        // be drawn off the screen.
        for (const auto& p : curve)
            ASSERT_TRUE (p.y >= top && p.y <= top + hh) << c.name << " leaves the screen at " << p.toString();
    }

    // Flat: every point and every node on the centre line.
    setParam (processor, 1, "bass", 0.0f);
    // The loop's last case left the high-pass on, so every control is reset before the flat check.
    setParam (processor, 1, "treble", 0.0f);
    setParam (processor, 1, "bright", 0.0f);
    setParam (processor, 1, "hpf", 0.0f);
    tickAndRebuild();
    for (const auto& p : pathPoints (strip.eqCurvePath))
        ASSERT_NEAR (p.y, yc, 0.01f) << p.toString();
    for (const auto& node : strip.eqNodePoints)
        EXPECT_NEAR (node.y, yc, 0.01f);
}

TEST_F (FocusStripPaint, PaintDrawsTheCachedCurveAndRebuildsItOnlyWhenMarked)
{
    const auto render = [this] { return strip.createComponentSnapshot (strip.getLocalBounds(), true, 1.0f); };
    // The tick marks the curve; the render then rebuilds it and clears the mark.
    strip.timerCallback();
    render();
    EXPECT_FALSE (strip.curveDirty);
    const auto flatBounds = strip.eqCurvePath.getBounds();

    // A changed value reaches the drawing only through the timer.
    setParam (processor, 1, "bass", 12.0f);
    // Without a tick the parameter change is not seen, and the bounds stay those of the flat
    // curve.
    render();
    EXPECT_EQ (strip.eqCurvePath.getBounds(), flatBounds);

    strip.timerCallback();
    render();
    EXPECT_FALSE (strip.curveDirty);
    // A +12 dB bass shelf lifts the left end to about 387.7, roughly 61 px above the centre line
    // at 449. That clears the 50 px margin.
    EXPECT_LT (strip.eqCurvePath.getBounds().getY(), flatBounds.getY() - 50.0f);

    // After a rebinding the first paint shows the new microphone's curve, even before a tick.
    strip.rebindToMic (2);
    render();
    EXPECT_FALSE (strip.curveDirty);
    // Microphone 2 is still flat, so its curve has the same bounds as microphone 1's flat curve.
    EXPECT_EQ (strip.eqCurvePath.getBounds(), flatBounds);
}

TEST_F (FocusStripPaint, HighPassTagShowsInTheScreensTopLeftCorner)
{
    const auto hue = TolvaneEditor::channelHue (1);
    // Just inside the plot's top-left corner at (36, 357).
    const auto tagArea = juce::Rectangle<int> (38, 358, 60, 11);

    for (float hpf : { 0.0f, 1.0f })
    {
        setParam (processor, 1, "hpf", hpf);
        // The tick carries the new high-pass value to the strip before the snapshot paints it.
        strip.timerCallback();
        const auto image = strip.createComponentSnapshot (strip.getLocalBounds(), true, 1.0f);
        if (hpf > 0.5f)
        {
            EXPECT_GT (huePixels (image, tagArea, hue), 20);
        }
        else
        {
            EXPECT_EQ (huePixels (image, tagArea, hue), 0);
        }
    }
}

//==============================================================================
TEST (FocusStripSaturation, ActiveExactlyWhenTheEngineSaturates)
{
    struct Case { float drive, mix; bool active; };
    // The cases sit on either side of the thresholds: a drive of 0.01 stays bypassed while 0.02
    // saturates, and a mix of 0.01 stays bypassed while 0.5 saturates.
    const Case cases[] = {
        { 50.0f, 100.0f, true },  { 0.0f, 100.0f, false },   { 50.0f, 0.5f, true }, { 50.0f, 1.0f, true },
        { 50.0f, 0.01f, false },  { 0.01f, 100.0f, false }, { 0.02f, 100.0f, true }, { 50.0f, 0.0f, false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (FocusStrip::saturationActive (c.drive, c.mix), c.active) << c.drive << " / " << c.mix;
        // The strip's decision must match the engine's own test, so the screen never shows
        // saturation the audio lacks, or hides saturation it has.
        EXPECT_EQ (FocusStrip::saturationActive (c.drive, c.mix),
                   TolvaneProcessor::MicChannel::saturationEngaged (c.drive, c.mix));
        EXPECT_STREQ (FocusStrip::saturationStatus (c.drive, c.mix), c.active ? "SATURATE" : "BYPASS");
    }
}

TEST (FocusStripSaturation, CurveBendsWhenActiveAndIsTheDiagonalOtherwise)
{
    const juce::Rectangle<float> inner (10.0f, 20.0f, 200.0f, 100.0f);
    const auto largestBend = [&] (float drive, float mix)
    {
        juce::Path curve;
        FocusStrip::buildSaturationCurve (curve, inner, drive, mix);
        const auto points = pathPoints (curve);
        // The saturation curve is built from 97 line points.
        EXPECT_EQ (points.size(), 97u);
        float bend = 0.0f;
        for (const auto& p : points)
        {
            // Maps each point back to the unit square, with x and y in [-1, 1]. An unbent transfer
            // curve then lies on y = x.
            const float x = (p.x - inner.getX()) / inner.getWidth() * 2.0f - 1.0f;
            const float y = (inner.getCentreY() - p.y) / (inner.getHeight() / 2.0f);
            // The curve never leaves the screen's inner rectangle vertically.
            EXPECT_LE (std::abs (y), 1.0f);
            bend = std::max (bend, std::abs (y - x));
        }
        return bend;
    };

    EXPECT_GT (largestBend (50.0f, 100.0f), 0.3f);
    EXPECT_LT (largestBend (0.0f, 100.0f), 1.0e-6f);
    // A 0.5% mix still bends the curve, but by less than 0.01, so the drawing scales with the mix.
    const float barelyMixed = largestBend (50.0f, 0.5f);
    EXPECT_GT (barelyMixed, 0.0f);
    EXPECT_LT (barelyMixed, 0.01f);
}

//==============================================================================
TEST (FocusStripLadder, LightsOneSegmentPerDecibelFromHalfADecibel)
{
    struct Case { float grDb; int lit; };
    // The expected rule rounds half up and clamps to 0..18 segments: 0.49 lights none, 6.5 lights
    // 7, and 20 lights 18. Negative reduction and NaN light none.
    const Case cases[] = { { -3.0f, 0 },  { 0.0f, 0 },   { 0.49f, 0 }, { 0.5f, 1 },           { 6.49f, 6 },
                           { 6.5f, 7 },   { 17.5f, 18 }, { 20.0f, 18 }, { std::nanf (""), 0 } };

    for (const auto& c : cases)
        EXPECT_EQ (FocusStrip::gainReductionSegmentsLit (c.grDb), c.lit) << c.grDb;
}

TEST_F (FocusStripPaint, LadderShowsTheShownMicrophonesReductionGrowingDownwards)
{
    // The bar is (503, 128, 14, 309); segment j's centre lies 131 + (j + 0.5) * 303 / 18 down.
    const auto segmentCentre = [] (int j) { return juce::Point<int> (510, juce::roundToInt (131.0f + (j + 0.5f) * 303.0f / 18.0f)); };
    const auto render = [this] { return strip.createComponentSnapshot (strip.getLocalBounds(), true, 1.0f); };

    // Index 1 is the microphone the fixture shows, so index 0's larger reduction must not appear
    // on the ladder.
    processor.mics[0].gainReductionDb = 18.0f; // another microphone: not shown
    // 6.5 dB lights segments 0 to 6, which makes segment 7 the first dark one. Segment 0's centre
    // is 131 + 0.5 * 303 / 18 ≈ 139.
    processor.mics[1].gainReductionDb = 6.5f;
    const auto image = render();

    // Lit segments in full colour, give or take the glass sheen over the top of the bar.
    const auto near = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) <= 8 && std::abs (a.getGreen() - b.getGreen()) <= 8
               && std::abs (a.getBlue() - b.getBlue()) <= 8;
    };
    const auto first = image.getPixelAt (segmentCentre (0).x, segmentCentre (0).y);
    const auto sixth = image.getPixelAt (segmentCentre (6).x, segmentCentre (6).y);
    // The first and seventh lit segments are each checked against their own expected colour.
    EXPECT_TRUE (near (first, juce::Colour (0xfff2cf4b))) << first.toDisplayString (true);
    EXPECT_TRUE (near (sixth, juce::Colour (0xffff9a3c))) << sixth.toDisplayString (true);
    const auto dim = image.getPixelAt (segmentCentre (7).x, segmentCentre (7).y);
    EXPECT_LT (dim.getBrightness(), 0.3f) << dim.toDisplayString (true);
}

//==============================================================================
TEST (FocusStripNameplate, TextsOfThePreparedSlots)
{
    TolvaneProcessor processor;
    // Preparing fills the impulse-response slots; without it the slot info is empty, as the later
    // case shows.
    processor.prepareToPlay (48000.0, 256);
    // The separator is two spaces, a middle dot in UTF-8, and two spaces.
    const juce::String dot (juce::CharPointer_UTF8 ("  \xc2\xb7  "));

    const auto close = FocusStrip::nameplateTexts (0, processor.getIRSlotInfo (0));
    EXPECT_EQ (close.badge, "1");
    EXPECT_EQ (close.model, "COLES 4038");
    EXPECT_EQ (close.detail, "RIBBON" + dot + "FIGURE-8" + dot + "CLOSE");
    EXPECT_EQ (close.format, "MONO IR" + dot + "24 / 48K");

    const auto mid = FocusStrip::nameplateTexts (1, processor.getIRSlotInfo (1));
    EXPECT_EQ (mid.badge, "2");
    EXPECT_EQ (mid.format, "STEREO IR" + dot + "24 / 48K");

    // Before the host prepares, the slots are empty: no position, and no mono format.
    const auto unprepared = FocusStrip::nameplateTexts (0, {});
    EXPECT_EQ (unprepared.detail, "RIBBON" + dot + "FIGURE-8" + dot);
    EXPECT_EQ (unprepared.format, "STEREO IR" + dot + "24 / 48K");

    // Pairs with the prepareToPlay above.
    processor.releaseResources();
}

TEST (FocusStripNameplate, PositionIsTheSlotNamesSecondPart)
{
    struct Case { const char* name; const char* position; };
    // Only a spaced " / " counts as a separator, and parts after the second are ignored. An empty
    // or blank second part yields an empty position.
    const Case cases[] = {
        { "Drums / Close / Coles 4038", "CLOSE" },
        { "Drums / Room", "ROOM" },
        { "Drums/Close/Coles", "" },
        { "No separators", "" },
        { "", "" },
        { "A /  / C", "" },
        { "a / b / c / d", "B" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (FocusStrip::positionWord (c.name), c.position) << c.name;
}

TEST (FocusStripNameplate, LampsLightAboveTheirThresholds)
{
    // Each lamp needs a level strictly above its threshold; a level equal to the threshold leaves
    // the lamp dark.
    EXPECT_TRUE (FocusStrip::signalLampOn (-49.9f));
    EXPECT_FALSE (FocusStrip::signalLampOn (-50.0f));
    EXPECT_TRUE (FocusStrip::peakLampOn (-0.4f));
    EXPECT_FALSE (FocusStrip::peakLampOn (-0.5f));
}

//==============================================================================
namespace
{
/** Decaying bursts in both channels, loud enough to drive the compressors and saturation. */
void playBursts (TolvaneProcessor& processor, double seconds)
{
    constexpr int kBlock = 512;
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    juce::Random noise (11);
    // 24000 samples is one burst every 0.5 s at 48 kHz.
    const int period = 24000;
    // The index runs across blocks, so the bursts and the sine's phase continue unbroken from one
    // block to the next.
    long long index = 0;

    // 3 s gives 3 * 48000 / 512 = 281.25, truncated to 281 whole blocks.
    const auto blocks = (int) (seconds * 48000.0 / kBlock);
    for (int block = 0; block < blocks; ++block)
    {
        for (int i = 0; i < kBlock; ++i, ++index)
        {
            const double t = (double) (index % period) / 48000.0;
            // A 60 Hz sine that decays with a 0.15 s time constant, plus a short burst of noise
            // decaying over 0.03 s. The noise is seeded, so every run feeds the same audio.
            const float s = (float) (0.9 * std::sin (2.0 * juce::MathConstants<double>::pi * 60.0 * t) * std::exp (-t / 0.15)
                                     + 0.2 * (2.0 * noise.nextFloat() - 1.0) * std::exp (-t / 0.03));
            buffer.setSample (0, i, s);
            // The right channel is a scaled copy of the left, so both channels carry signal.
            buffer.setSample (1, i, 0.8f * s);
        }
        processor.processBlock (buffer, midi);
    }
}

/** CPU time of this thread: a fair measure while other work shares the machine. */
double threadMs()
{
    timespec t {};
    // A POSIX clock that counts only this thread's CPU time, returned here in milliseconds.
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1.0e3 + (double) t.tv_nsec * 1.0e-6;
}

// Takes a copy so the caller's order is kept, and needs at least one entry. With 40 timings the
// median is the 21st after sorting.
double medianMs (std::vector<double> times)
{
    std::sort (times.begin(), times.end());
    return times[times.size() / 2];
}
} // namespace

// Review shots: shots/focus-strip-mic<k>.png (design size) and focus-strip-mic<k>@1.5x.png,
// after audio went through a prepared processor so that the meter, lamps and ladder show signal.
// Also prints what one paint costs at both scales.
TEST (FocusStripShots, RendersEachMicrophoneAfterAudioAndTimesThePaint)
{
    TolvaneProcessor processor;
    // The block size matches playBursts' 512-sample blocks.
    processor.prepareToPlay (48000.0, 512);
    for (int mic = 0; mic < 4; ++mic)
        setParam (processor, mic, "mute", 0.0f);
    setParam (processor, 0, "bass", 6.0f);
    setParam (processor, 0, "pan", -35.0f);
    // A low threshold and a steep ratio make microphone 1 compress the bursts; the check below
    // needs more than 3 dB of reduction.
    setParam (processor, 1, "thresh", -48.0f);
    setParam (processor, 1, "ratio", 6.0f);
    setParam (processor, 1, "hpf", 1.0f);
    setParam (processor, 1, "treble", 4.0f);
    setParam (processor, 2, "satDrive", 55.0f);
    setParam (processor, 2, "satMix", 70.0f);
    setParam (processor, 2, "bright", 9.0f);
    setParam (processor, 2, "treble", 9.0f);
    // With the fader at -60, microphone 3 is the one that skips the meter check.
    setParam (processor, 3, "fader", -60.0f);
    setParam (processor, 3, "bass", -8.0f);
    playBursts (processor, 3.0);
    EXPECT_GT (processor.mics[1].gainReductionDb.load(), 3.0f);

    BrenmoorLnF lnf;
    FocusStrip strip (processor);
    // Cleared again before the strip and the look-and-feel go out of scope.
    strip.setLookAndFeel (&lnf);
    strip.setSize (732, 774);

    const auto dir = juce::File::getCurrentWorkingDirectory().getChildFile ("shots");
    ASSERT_TRUE (dir.createDirectory());

    for (int mic = 0; mic < 4; ++mic)
    {
        strip.rebindToMic (mic);
        // Three ticks let the meter and lamps pick up the newly bound microphone's levels before
        // it is drawn.
        for (int tick = 0; tick < 3; ++tick)
            strip.timerCallback();
        if (mic != 3) // microphone 3's fader is all the way down
        {
            EXPECT_GT (strip.meterLevelDb, -54.0f) << "mic " << mic;
        }

        for (float scale : { 1.0f, 1.5f })
        {
            const auto image = strip.createComponentSnapshot (strip.getLocalBounds(), true, scale);
            const auto file = dir.getChildFile ("focus-strip-mic" + juce::String (mic)
                                                + (scale > 1.0f ? "@1.5x.png" : ".png"));
            // A JUCE FileOutputStream appends to an existing file, so the old shot is removed
            // first to be replaced rather than extended.
            file.deleteFile();
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
        }
    }

    // Rough cost of one repaint (thread CPU time): the strip's own paint, and the strip with its
    // children, into a kept image as a window at that scale would draw it.
    for (float scale : { 1.0f, 1.5f })
    {
        // A canvas of the scaled size, cleared to transparent, reused for all 40 timings.
        juce::Image canvas (juce::Image::ARGB, juce::roundToInt (732 * scale), juce::roundToInt (774 * scale), true);
        std::vector<double> own, whole;
        for (int i = 0; i < 40; ++i)
        {
            // Each paint follows a tick, as it would in a running window.
            strip.timerCallback();
            juce::Graphics g (canvas);
            // Scaling the context lets the design-size paint fill the larger canvas.
            g.addTransform (juce::AffineTransform::scale (scale));

            auto start = threadMs();
            strip.paint (g);
            own.push_back (threadMs() - start);

            start = threadMs();
            // Adds the children's paint on top of the strip's own, measured separately from the
            // own-paint time above.
            strip.paintEntireComponent (g, false);
            whole.push_back (threadMs() - start);
        }
        std::printf ("focus strip at %.1fx: paint %.2f ms (min %.2f, max %.2f), with children %.2f ms (min %.2f, max %.2f)\n",
                     scale, medianMs (own), *std::min_element (own.begin(), own.end()),
                     *std::max_element (own.begin(), own.end()), medianMs (whole),
                     *std::min_element (whole.begin(), whole.end()), *std::max_element (whole.begin(), whole.end()));
    }

    strip.setLookAndFeel (nullptr);
    // Pairs with the prepareToPlay at the start of the test.
    processor.releaseResources();
}
