/*
 * Tests the mixer's channel card in two layers. The first calls its static helpers: pan and fader
 * read-outs, the position word, tag layout, level-bar width, dimming and the tone sketch. The
 * second builds a card on a prepared processor and checks its layout, its binding to the
 * microphone's parameters, its selection callback and the pixels of rendered snapshots.
 * CardOnBench owns the processor and the card, and tears them down in a fixed order.
 */
#include "MixerTesting.h"

#include <cmath>
#include <vector>

using namespace mixertesting;
using Card = TolvaneEditor::ChannelCard;

namespace
{
/** A card of microphone `mic` at its design size, on a prepared processor (so the slot texts
    exist), counting the selections it asks for. */
struct CardOnBench
{
    explicit CardOnBench (int mic = 2)
    {
        processor.prepareToPlay (48000.0, 512);
        // The callback records every index the card asks to select, so a test can compare the
        // whole sequence, not just the last call.
        card = std::make_unique<Card> (processor, mic, [this] (int m) { selections.push_back (m); });
        // Every pixel coordinate and rectangle in the tests below is measured at this 252 by 182
        // size.
        card->setSize (252, 182);
    }

    ~CardOnBench()
    {
        // The card is built on this processor, so it is destroyed before the processor's resources
        // are released.
        card.reset();
        processor.releaseResources();
    }

    // The snapshot is taken at scale 1.0 so that image pixels map one to one onto card
    // coordinates.
    juce::Image render() const { return card->createComponentSnapshot (card->getLocalBounds(), true, 1.0f); }

    TolvaneProcessor processor;
    std::unique_ptr<Card> card;
    std::vector<int> selections;
};

// Reddish means red above 0xc0 with both green and blue below 0x90.
bool isReddish (juce::Colour c) { return c.getRed() > 0xc0 && c.getGreen() < 0x90 && c.getBlue() < 0x90; }
// Tealish means green and blue each exceed red by more than 0x30, whatever the absolute
// brightness.
bool isTealish (juce::Colour c) { return c.getGreen() > c.getRed() + 0x30 && c.getBlue() > c.getRed() + 0x30; }
} // namespace

//==============================================================================
TEST (ChannelCardTexts, PanFaderAndPositionReadOuts)
{
    struct Case { juce::String actual, expected; };
    // Pan values under half a unit read as C, and -0.5 already reads L1. The fader shows minus
    // infinity at -59.95 and below, but -59.9 as a number, and non-negative levels get a plus
    // sign.
    const Case cases[] = {
        { Card::panText (-0.4f), "PAN  C" },
        { Card::panText (0.0f), "PAN  C" },
        { Card::panText (0.49f), "PAN  C" },
        { Card::panText (-0.5f), "PAN  L1" },
        { Card::panText (0.5f), "PAN  R1" },
        { Card::panText (-25.4f), "PAN  L25" },
        { Card::panText (2.5f), "PAN  R3" }, // halves away from zero
        { Card::panText (100.0f), "PAN  R100" },
        { Card::panText (-100.0f), "PAN  L100" },
        { Card::faderText (-60.0f), juce::CharPointer_UTF8 ("\xe2\x88\x92\xe2\x88\x9e dB") },
        { Card::faderText (-59.95f), juce::CharPointer_UTF8 ("\xe2\x88\x92\xe2\x88\x9e dB") },
        { Card::faderText (-59.9f), "-59.9 dB" },
        { Card::faderText (0.0f), "+0.0 dB" },
        { Card::faderText (6.0f), "+6.0 dB" },
        { TolvaneEditor::FocusStrip::positionWord ("Drums / Close / Coles 4038"), "CLOSE" },
        { TolvaneEditor::FocusStrip::positionWord ("Drums / Corner / Altec 633"), "CORNER" },
        { TolvaneEditor::FocusStrip::positionWord ("Drums / far"), "FAR" },
        { TolvaneEditor::FocusStrip::positionWord ("Room / Mid / A / B"), "MID" },
        { TolvaneEditor::FocusStrip::positionWord ("No separator"), "" },
        { TolvaneEditor::FocusStrip::positionWord (""), "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.actual, c.expected);
}

TEST (ChannelCardTexts, TagsTakeTheirPlacesLeftToRightWithoutGaps)
{
    struct Case { bool mono, hpf, polarity; juce::Rectangle<int> monoArea, hpfArea, polarityArea; };
    // With mono and hpf present, mono starts at x 11 and is 34 wide, hpf starts at 45 and is 24
    // wide, and polarity runs from 69 to 123, 54 wide. An absent tag gets an empty rectangle.
    const Case cases[] = {
        { false, false, true, {}, {}, { 11, 103, 112, 14 } },
        { true, true, true, { 11, 103, 34, 14 }, { 45, 103, 24, 14 }, { 69, 103, 54, 14 } },
        { false, true, true, {}, { 11, 103, 24, 14 }, { 35, 103, 88, 14 } },
        { true, false, true, { 11, 103, 34, 14 }, {}, { 45, 103, 78, 14 } },
        { true, true, false, { 11, 103, 34, 14 }, { 45, 103, 24, 14 }, {} },
        { false, false, false, {}, {}, {} },
    };
    for (const auto& c : cases)
    {
        const auto areas = Card::tagAreas (c.mono, c.hpf, c.polarity);
        SCOPED_TRACE (testing::Message() << c.mono << c.hpf << c.polarity);
        EXPECT_EQ (areas.mono, c.monoArea);
        EXPECT_EQ (areas.hpf, c.hpfArea);
        EXPECT_EQ (areas.polarity, c.polarityArea);
    }
}

TEST (ChannelCardTexts, LevelBarFillFollowsTheLouderPeakLinearly)
{
    struct Case { float peakL, peakR, width; };
    // A peak of 0.3125 fills 113 of 226, half the bar, so 0.625 fills it all and 1.0 is clamped to
    // 226. For 0.1 and 0.2, the louder 0.2 gives 0.2 / 0.625 = 0.32 of the width. Negative peaks
    // give no fill.
    const Case cases[] = {
        { 0.3125f, 0.0f, 113.0f }, { 0.0f, 0.3125f, 113.0f }, { 0.625f, 0.1f, 226.0f }, { 1.0f, 1.0f, 226.0f },
        { 0.0f, 0.0f, 0.0f },      { -0.5f, 0.0f, 0.0f },     { 0.1f, 0.2f, 0.32f * 226.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (Card::levelFillWidth (c.peakL, c.peakR, 226.0f), c.width, 1.0e-3f) << c.peakL << ", " << c.peakR;
}

TEST (ChannelCardTexts, DimmingReplacesTheAlpha)
{
    EXPECT_EQ (Card::dimmed (Palette::text3, false).getAlpha(), 255);
    EXPECT_EQ (Card::dimmed (Palette::text3, true).getAlpha(), 128);
    // Restoring alpha 0x61 gives back text3, so dimming changes only the alpha and leaves the
    // colour untouched.
    EXPECT_EQ (Card::dimmed (Palette::text3, true).withAlpha ((juce::uint8) 0x61), Palette::text3);
}

TEST (ChannelCardTexts, ToneSketchIsFlatAtZeroAndLeavesItsBoxWhenPushed)
{
    const juce::Rectangle<float> box (13.0f, 153.0f, 226.0f, 18.0f);

    const auto flat = Card::toneCurve (box, 0.0f, 0.0f, 0.0f).getBounds();
    EXPECT_FLOAT_EQ (flat.getX(), 13.0f);
    EXPECT_FLOAT_EQ (flat.getRight(), 239.0f);
    // The flat line lies at the box's vertical centre: 153 + 18 / 2 = 162.
    EXPECT_FLOAT_EQ (flat.getY(), 162.0f);
    EXPECT_FLOAT_EQ (flat.getHeight(), 0.0f);

    // Bass lifts the left end (by 0.7 x 12 x low (0) = 7.92 units), treble the right end; y grows
    // downwards.
    const auto ends = [&] (float bass, float treble)
    {
        const auto curve = Card::toneCurve (box, bass, treble, 0.0f);
        return std::make_pair (curve.getPointAlongPath (0.0f).y, curve.getCurrentPosition().y);
    };
    const auto [bassLeft, bassRight] = ends (12.0f, 0.0f);
    EXPECT_NEAR (bassLeft, 162.0f - 7.92f, 0.01f);
    EXPECT_NEAR (bassRight, 162.0f, 0.05f);
    const auto [trebleLeft, trebleRight] = ends (0.0f, 12.0f);
    EXPECT_NEAR (trebleLeft, 162.0f, 0.05f);
    EXPECT_LT (trebleRight, 162.0f - 7.5f);

    // With bass at 12 and the third argument at -12, the curve rises above the top edge of the
    // box.
    const auto pushed = Card::toneCurve (box, 12.0f, 0.0f, -12.0f).getBounds();
    EXPECT_LT (pushed.getY(), box.getY());
}

//==============================================================================
TEST (ChannelCard, LaysOutItsButtonsAndPanStripAndBindsTheClampedMicrophone)
{
    struct Case { int requested, bound; };
    // Requested indices are clamped into range: 7 binds microphone 3 and -2 binds microphone 0.
    for (const auto& c : { Case { 2, 2 }, Case { 7, 3 }, Case { -2, 0 } })
    {
        SCOPED_TRACE (c.requested);
        CardOnBench bench (c.requested);
        auto& card = *bench.card;
        EXPECT_EQ (card.micIndex, c.bound);
        EXPECT_EQ (card.hue, TolvaneEditor::channelHue (c.bound));

        EXPECT_EQ (card.soloButton.getBounds(), juce::Rectangle<int> (186, 12, 26, 26));
        EXPECT_EQ (card.muteButton.getBounds(), juce::Rectangle<int> (216, 12, 26, 26));
        EXPECT_EQ (card.panSlider.getBounds(), juce::Rectangle<int> (104, 57, 136, 26));

        // Synchronous notification means the attachment has written the parameter by the time the
        // next line reads it.
        card.panSlider.setValue (40.0, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (paramValue (bench.processor, TolvaneProcessor::paramID (c.bound, "pan")), 40.0f);

        const bool soloWas = paramValue (bench.processor, TolvaneProcessor::paramID (c.bound, "solo")) > 0.5f;
        card.soloButton.setToggleState (! soloWas, juce::sendNotificationSync);
        EXPECT_NE (paramValue (bench.processor, TolvaneProcessor::paramID (c.bound, "solo")) > 0.5f, soloWas);
        card.muteButton.setToggleState (true, juce::sendNotificationSync);
        EXPECT_GT (paramValue (bench.processor, TolvaneProcessor::paramID (c.bound, "mute")), 0.5f);

        bench.selections.clear();
        // The point (30, 120) lies on the card's body, clear of the buttons and the pan strip, so
        // the press counts as a selection.
        pressAt (card, { 30.0f, 120.0f });
        EXPECT_EQ (bench.selections, std::vector<int> { c.bound });
    }
}

TEST (ChannelCard, PanStripIsCentredByDoubleClickAndDrawnInTheHue)
{
    CardOnBench bench (3);
    auto& pan = bench.card->panSlider;
    EXPECT_TRUE (pan.isDoubleClickReturnEnabled());
    EXPECT_DOUBLE_EQ (pan.getDoubleClickReturnValue(), 0.0);
    EXPECT_TRUE ((bool) pan.getProperties()[BrenmoorLnF::panStripProperty]);
    EXPECT_EQ (pan.findColour (juce::Slider::thumbColourId), TolvaneEditor::channelHue (3));
    EXPECT_EQ (pan.getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ (pan.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_TRUE (bench.card->soloButton.getClickingTogglesState());
    EXPECT_TRUE (bench.card->muteButton.getClickingTogglesState());
}

TEST (ChannelCard, WithoutACallbackAPressDoesNothing)
{
    TolvaneProcessor processor;
    // This card has no callback and a default-sized processor that was never prepared. The test
    // passes as long as the press neither crashes nor throws.
    Card card (processor, 1, nullptr);
    card.setSize (252, 182);
    pressAt (card, { 30.0f, 120.0f });
    SUCCEED();
}

//==============================================================================
TEST (ChannelCardDrawing, AHalfPeakFillsHalfTheBarWithTheWholeColourRange)
{
    CardOnBench bench (1);
    ASSERT_EQ (bench.card->levelBarArea(), juce::Rectangle<float> (13.0f, 89.0f, 226.0f, 8.0f));

    // A louder peak of 0.3125 fills half the bar, from x 13 to about 126. So pixel 16 sits at its
    // start, 123 at its end and 140 in the unfilled trough.
    bench.processor.mics[1].peakL.store (0.3125f);
    bench.processor.mics[1].peakR.store (0.1f);
    const auto half = bench.render();
    EXPECT_TRUE (isTealish (half.getPixelAt (16, 93))) << half.getPixelAt (16, 93).toDisplayString (true);
    EXPECT_TRUE (isReddish (half.getPixelAt (123, 93))) << half.getPixelAt (123, 93).toDisplayString (true);
    const auto trough = half.getPixelAt (140, 93);
    EXPECT_LT (trough.getBrightness(), 0.1f) << trough.toDisplayString (true);

    // Silence: the trough alone, no fill anywhere.
    bench.processor.mics[1].peakL.store (0.0f);
    bench.processor.mics[1].peakR.store (0.0f);
    const auto silent = bench.render();
    // At zero peak every sampled column, from the bar's left edge to its right, must equal the
    // trough pixel.
    for (int x : { 14, 16, 60, 123, 200, 237 })
        EXPECT_EQ (silent.getPixelAt (x, 93), trough) << x;
}

TEST (ChannelCardDrawing, AMutedCardDimsEverythingButItsTags)
{
    CardOnBench bench (0);
    // The tags are switched on and bass is raised so that the tag area and the tone sketch both
    // have something drawn to compare.
    for (const char* s : { "mono", "hpf", "polarity" })
        setParam (bench.processor, TolvaneProcessor::paramID (0, s), 1.0f);
    setParam (bench.processor, TolvaneProcessor::paramID (0, "bass"), 8.0f);

    setParam (bench.processor, TolvaneProcessor::paramID (0, "mute"), 0.0f);
    const auto open = bench.render();
    setParam (bench.processor, TolvaneProcessor::paramID (0, "mute"), 1.0f);
    const auto muted = bench.render();

    struct Region { const char* name; juce::Rectangle<int> area; bool dims; };
    const Region regions[] = {
        { "badge", { 13, 13, 32, 28 }, true },
        { "short name", { 53, 11, 120, 18 }, true },
        { "position word", { 53, 29, 60, 14 }, true },
        { "LEVEL caption", { 13, 47, 60, 11 }, true },
        { "fader read-out", { 13, 59, 90, 22 }, true },
        { "tone sketch", { 13, 140, 226, 40 }, true },
        { "tags", { 11, 103, 112, 14 }, false },
    };
    for (const auto& r : regions)
    {
        // More than 10 changed pixels counts as dimmed. The tag area must not change at all.
        const int changed = differingPixels (open, muted, r.area);
        if (r.dims)
            EXPECT_GT (changed, 10) << r.name;
        else
            EXPECT_EQ (changed, 0) << r.name;
    }

    // The tags really are drawn there, in the microphone's hue.
    int tagPixels = 0;
    // Pixels with green above 0x80 are counted as tag colour inside the same 112 by 14 area as the
    // tags region above.
    for (int y = 103; y < 117; ++y)
        for (int x = 11; x < 123; ++x)
            tagPixels += muted.getPixelAt (x, y).getGreen() > 0x80 ? 1 : 0;
    EXPECT_GT (tagPixels, 30);
}

TEST (ChannelCardDrawing, SelectedCardIsTintedAndOutlinedInTheHue)
{
    CardOnBench bench (2);
    const auto plain = bench.render();
    // The field is set directly, and the next snapshot repaints with it.
    bench.card->selected = true;
    const auto chosen = bench.render();

    EXPECT_NE (plain.getPixelAt (120, 130), chosen.getPixelAt (120, 130)); // background tint
    const auto edge = chosen.getPixelAt (120, 1);
    // Row 1 lies on the outline, which must gain more than 0x40 of blue over the unselected card.
    EXPECT_GT (edge.getBlue(), plain.getPixelAt (120, 1).getBlue() + 0x40) << edge.toDisplayString (true);
}
