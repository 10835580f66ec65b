/*
 * Checks the mixer page of the editor: where its caption, four microphone cards, focus strip and
 * master bus land at the design size and at narrow or tiny sizes, how the caption looks, and how
 * microphone selection works. Selection can come from `selectMic`, from presses on cards or from
 * the host's "irIndex" at construction. The tests check that the page's `selectedMic`, the strip's
 * `micIndex` and the cards' `selected` flags agree. They also check that the strip's controls
 * write only the selected microphone's parameters, and that reselecting the shown microphone does
 * not rebind them.
 */
#include "MixerTesting.h"

#include <algorithm>
#include <array>
#include <vector>

using namespace mixertesting;

namespace
{
class MixerPage : public EditorOpen
{
protected:
    // Opens the editor before each test so `page` refers to a live mixer page.
    void SetUp() override { openEditor(); }

    // Counts the cards whose `selected` flag is set; `expectShows` requires exactly one.
    int selectedCardCount() const
    {
        int count = 0;
        for (auto& card : page->cards)
            count += card->selected ? 1 : 0;
        return count;
    }

    // Checks the page's choice, the strip's binding and the card highlight all name `mic`. `mic`
    // must be 0 to 3, since it indexes `cards` directly.
    void expectShows (int mic) const
    {
        EXPECT_EQ (page->selectedMic, mic);
        EXPECT_EQ (page->focusStrip->micIndex, mic);
        EXPECT_EQ (selectedCardCount(), 1);
        EXPECT_TRUE (page->cards[(size_t) mic]->selected);
    }
};

// Pairs a measured rectangle with its expected one under a name, so a failing row says which part
// moved.
struct LayoutRow
{
    const char* name;
    juce::Rectangle<int> actual, expected;
};
} // namespace

//==============================================================================
TEST_F (MixerPage, PlacesCaptionCardsStripAndBusAtDesignSize)
{
    // Every expected rectangle below assumes this size, so the test stops here if it differs.
    ASSERT_EQ (page->getBounds(), juce::Rectangle<int> (0, 62, 1280, 798));

    // Cards are 182 tall with 6 px gaps: 34, 34 + 188 = 222, 410, 598, ending at 780. The column
    // spans 14 to 266, the strip starts 10 px later at 276 and ends at 1008, and the bus starts 10
    // px later at 1018 and ends at 1266, leaving a 14 px right margin.
    const LayoutRow rows[] = {
        { "caption", page->captionLabel.getBounds(), { 14, 12, 252, 18 } },
        { "card 0", page->cards[0]->getBounds(), { 14, 34, 252, 182 } },
        { "card 1", page->cards[1]->getBounds(), { 14, 222, 252, 182 } },
        { "card 2", page->cards[2]->getBounds(), { 14, 410, 252, 182 } },
        { "card 3", page->cards[3]->getBounds(), { 14, 598, 252, 182 } },
        { "focus strip", page->focusStrip->getBounds(), { 276, 12, 732, 774 } },
        { "master bus", page->masterBus->getBounds(), { 1018, 12, 248, 774 } },
    };
    for (const auto& row : rows)
        EXPECT_EQ (row.actual, row.expected) << row.name;
}

TEST_F (MixerPage, MasterBusLaysOutItsWellsAndControlsAtItsDesignSize)
{
    auto& bus = *page->masterBus;
    // The rows below are in the bus's own coordinates, so its size must match first.
    ASSERT_EQ (bus.getLocalBounds(), juce::Rectangle<int> (0, 0, 248, 774));

    // Wells stack with 12 px gaps: 14 + 60 + 12 = 86, 86 + 168 + 12 = 266, 266 + 142 + 12 = 420,
    // and 420 + 340 = 760 leaves a 14 px bottom margin. Each 100 px caption is centred under its
    // 60 px knob: 24 + 50 = 74 = 44 + 30.
    const LayoutRow rows[] = {
        { "nameplate", bus.nameplateArea, { 14, 14, 220, 60 } },
        { "room blend well", bus.roomBlendWellArea, { 14, 86, 220, 168 } },
        { "stereo well", bus.stereoWellArea, { 14, 266, 220, 142 } },
        { "output well", bus.outputWellArea, { 14, 420, 220, 340 } },
        { "DRY / WET knob", bus.dryWetKnob.getBounds(), { 44, 134, 60, 60 } },
        { "DRY / WET caption", bus.dryWetNameLabel.getBounds(), { 24, 196, 100, 16 } },
        { "DRY / WET read-out", bus.dryWetValueLabel.getBounds(), { 35, 214, 78, 22 } },
        { "PRE-DELAY knob", bus.preDelayKnob.getBounds(), { 144, 134, 60, 60 } },
        { "PRE-DELAY caption", bus.preDelayNameLabel.getBounds(), { 124, 196, 100, 16 } },
        { "PRE-DELAY read-out", bus.preDelayValueLabel.getBounds(), { 135, 214, 78, 22 } },
        { "WIDTH knob", bus.widthKnob.getBounds(), { 99, 306, 50, 50 } },
        { "WIDTH caption", bus.widthNameLabel.getBounds(), { 24, 358, 200, 16 } },
        { "WIDTH read-out", bus.widthValueLabel.getBounds(), { 85, 376, 78, 22 } },
        { "output read-out", bus.outputValueLabel.getBounds(), { 76, 727, 96, 22 } },
        { "meter", bus.meterArea, { 208, 462, 14, 258 } },
        { "fader", bus.outputFader.getBounds(), { 57, 462, 112, 258 } },
    };
    for (const auto& row : rows)
        EXPECT_EQ (row.actual, row.expected) << row.name;
}

TEST_F (MixerPage, NarrowPageGivesTheColumnAllItHasAndTheOthersNothing)
{
    // At width 200 the column keeps its 14 px margins, so it is 200 - 28 = 172 wide.
    page->setSize (200, 798);

    EXPECT_EQ (page->captionLabel.getBounds(), juce::Rectangle<int> (14, 12, 172, 18));
    EXPECT_EQ (page->cards[3]->getBounds(), juce::Rectangle<int> (14, 598, 172, 182));
    EXPECT_EQ (page->focusStrip->getWidth(), 0);
    EXPECT_EQ (page->masterBus->getWidth(), 0);
}

TEST_F (MixerPage, TinyPagesLayOutAndPaintWithoutNegativeAreas)
{
    // Includes a zero size and sizes smaller than the page's own margins.
    for (const auto size : { juce::Point<int> (0, 0), juce::Point<int> (30, 20), juce::Point<int> (300, 60),
                             juce::Point<int> (1280, 120) })
    {
        SCOPED_TRACE (size.toString());
        page->setSize (size.x, size.y);

        int previousBottom = 0;
        for (auto& card : page->cards)
        {
            EXPECT_GE (card->getY(), previousBottom);
            // Cards never reach below the page, or below y 34 when the page is shorter than that.
            EXPECT_LE (card->getBottom(), juce::jmax (size.y, 34));
            previousBottom = card->getBottom();
        }
        for (const auto& area : { page->masterBus->nameplateArea, page->masterBus->roomBlendWellArea,
                                  page->masterBus->stereoWellArea, page->masterBus->outputWellArea,
                                  page->masterBus->meterArea })
            EXPECT_TRUE (area.getWidth() >= 0 && area.getHeight() >= 0) << area;

        // Widens a zero size to 1 so the snapshot area is never empty; this runs the paint code at
        // each size.
        page->createComponentSnapshot (page->getLocalBounds().withSize (juce::jmax (1, size.x), juce::jmax (1, size.y)));
    }
}

TEST_F (MixerPage, CaptionNamesTheColumnLeftAligned)
{
    // The caption text is spelled as UTF-8 bytes, so the comparison does not depend on the source
    // file's encoding.
    EXPECT_EQ (page->captionLabel.getText(), juce::String (juce::CharPointer_UTF8 ("CHANNELS  \xc2\xb7  4 MICS")));
    EXPECT_FLOAT_EQ (page->captionLabel.getFont().getHeight(), 14.0f);
    EXPECT_EQ (page->captionLabel.findColour (juce::Label::textColourId), Palette::text3);
    EXPECT_EQ (page->captionLabel.getJustificationType(), juce::Justification::centredLeft);
}

//==============================================================================
TEST_F (MixerPage, SelectMicClampsAndMarksExactlyOneCard)
{
    expectShows (1); // "irIndex" at its default

    struct Case { int requested, shown; };
    // Requests outside 0 to 3 clamp to the nearest end: -3 and -1 give 0, while 4 and 9 give 3.
    const Case cases[] = { { -3, 0 }, { 9, 3 }, { 2, 2 }, { 0, 0 }, { 3, 3 }, { 1, 1 }, { 4, 3 }, { -1, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.requested);
        page->selectMic (c.requested);
        expectShows (c.shown);
    }

    // The selection is the page's own: the host's parameter is never written.
    EXPECT_EQ ((int) paramValue (processor, "irIndex"), 1);
}

// A rebind recreates the strip's attachments, which move every control back to its parameter's
// value; a control moved behind the attachments' back therefore tells whether a rebind happened.
TEST_F (MixerPage, SelectingTheShownMicrophoneRebindsNothing)
{
    std::vector<juce::Slider*> sliders;
    for (auto* child : page->focusStrip->getChildren())
        if (auto* slider = dynamic_cast<juce::Slider*> (child))
            sliders.push_back (slider);
    // Assumes the only slider children are the knobs and the fader.
    ASSERT_EQ (sliders.size(), (size_t) TolvaneEditor::FocusStrip::kNumKnobs + 1); // the knobs and the fader

    // A bound slider snaps to its parameter's step, so remember where each one actually landed.
    const auto offValue = [] (const juce::Slider* s) { return s->getMinimum() + 0.37 * (s->getMaximum() - s->getMinimum()); };
    std::vector<double> displaced;
    const auto displaceAll = [&]
    {
        for (auto* slider : sliders)
        {
            slider->setValue (offValue (slider), juce::dontSendNotification);
            displaced.push_back (slider->getValue());
        }
    };
    const auto countDisplaced = [&]
    {
        int count = 0;
        // Counts sliders still sitting where `displaceAll` left them.
        for (size_t i = 0; i < sliders.size(); ++i)
            count += std::abs (sliders[i]->getValue() - displaced[i]) < 1.0e-9 ? 1 : 0;
        return count;
    };

    displaceAll();
    page->selectMic (1);
    pressAt (*page->cards[1], { 20.0f, 120.0f }); // the selected card clicked again
    // Every slider is still displaced, so neither the call nor the press rebound the strip.
    EXPECT_EQ (countDisplaced(), (int) sliders.size());
    expectShows (1);

    // Away and back: now the controls follow their parameters again.
    page->selectMic (2);
    page->selectMic (1);
    // None is displaced: the rebind moved each slider back to its parameter's value.
    EXPECT_EQ (countDisplaced(), 0);
    expectShows (1);
}

// Clicking cards moves the strip's controls to the clicked microphone and to no other.
TEST_F (MixerPage, ClickedCardsLeaveTheStripBoundToTheLastOneOnly)
{
    // Card 1 is pressed last, so it alone should be shown.
    for (int card : { 2, 0, 1 })
        pressAt (*page->cards[(size_t) card], { 30.0f, 120.0f });
    expectShows (1);

    std::array<float, 4> faders {};
    for (int mic = 0; mic < 4; ++mic)
        faders[(size_t) mic] = paramValue (processor, TolvaneProcessor::paramID (mic, "fader"));

    // A synchronous notification makes the attachment write the parameter before the checks read
    // it.
    page->focusStrip->fader.setValue (-12.0, juce::sendNotificationSync);
    for (int mic = 0; mic < 4; ++mic)
        EXPECT_FLOAT_EQ (paramValue (processor, TolvaneProcessor::paramID (mic, "fader")),
                         mic == 1 ? -12.0f : faders[(size_t) mic])
            << "mic " << mic;
}

// Builds its own processor, so "irIndex" is set before the page is constructed.
TEST (MixerPageFocus, StartsOnTheMicrophoneTheHostChose)
{
    for (int choice : { 0, 1, 2, 3 })
    {
        SCOPED_TRACE (choice);
        TolvaneProcessor processor;
        setParam (processor, "irIndex", (float) choice);

        // Constructs the page on its own, without an editor around it.
        TolvaneEditor::MixerTab page (processor);
        EXPECT_EQ (page.selectedMic, choice);
        EXPECT_EQ (page.focusStrip->micIndex, choice);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ (page.cards[(size_t) k]->selected, k == choice) << "card " << k;

        // The strip's controls are bound to that microphone from the start.
        page.focusStrip->fader.setValue (-20.0, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (paramValue (processor, TolvaneProcessor::paramID (choice, "fader")), -20.0f);
    }
}

TEST_F (MixerPage, APressOnACardSelectsItUnlessItHitsSoloOrMute)
{
    auto& card = *page->cards[2];
    // Asserted first so the case points mean what they say: S covers x 186 to 211 and M covers 216
    // to 241, both over y 12 to 37.
    ASSERT_EQ (card.soloButton.getBounds(), juce::Rectangle<int> (186, 12, 26, 26));
    ASSERT_EQ (card.muteButton.getBounds(), juce::Rectangle<int> (216, 12, 26, 26));

    struct Case { const char* where; juce::Point<float> at; bool selects; };
    // Corner cases probe the buttons' edges: (186, 12) and (241, 37) are their first and last
    // pixels, x 185 and y 38 lie just outside, and x 213 lies in the gap from 212 to 215.
    const Case cases[] = {
        { "S, centre", { 199.0f, 25.0f }, false },
        { "S, top-left corner", { 186.0f, 12.0f }, false },
        { "M, centre", { 229.0f, 25.0f }, false },
        { "M, bottom-right corner", { 241.0f, 37.0f }, false },
        { "badge", { 20.0f, 20.0f }, true },
        { "gap between S and M", { 213.0f, 25.0f }, true },
        { "just left of S", { 185.0f, 20.0f }, true },
        { "below M", { 229.0f, 38.0f }, true },
        { "tone sketch", { 120.0f, 160.0f }, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        // Resets to microphone 1 each time, so a press that selects shows 2 and one that doesn't
        // leaves 1.
        page->selectMic (1);
        pressAt (card, c.at);
        expectShows (c.selects ? 2 : 1);
    }
}
