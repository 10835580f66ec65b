// The reverb remote on its own (with a processor, without an editor): its stack, its bindings, the
// PROG / REG stepping and the BANK menu, its displays, and the two look-and-feels it draws with.

#include "HomeProbes.h"

#include "editor/Fonts.h"
#include "editor/Palette.h"
#include "editor/home/HomeReadouts.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using homepage::GestureCounter;
using homepage::raw;
using homepage::setRaw;

namespace
{
// Each test gets a fresh processor and a panel bound to it, sized 276 x 454, the size the layout
// table below is written for. The processor is declared first, so it is destroyed after the panel
// that refers to it.
class ReverbRemote : public ::testing::Test
{
protected:
    void SetUp() override
    {
        panel = std::make_unique<ReverbPanel> (processor);
        // Setting the size runs the panel's layout, so the bounds read by the tests are already
        // final when a test body starts.
        panel->setSize (276, 454);
    }

    // GestureCounter attaches to this parameter object, so gestures from the buttons and the menu
    // handler can be counted on it.
    juce::AudioProcessorParameter& tailType() const { return *processor.apvts.getParameter ("tailType"); }

    TolvaneProcessor processor;
    std::unique_ptr<ReverbPanel> panel;
};

// Builds the expected display text of a banked choice: the bank, a separator string, then the
// program. Menu items inside a bank submenu drop the bank prefix, so the tests rebuild the full
// name with this before comparing it to getTailChoiceName.
juce::String dot (const char* bank, const char* program)
{
    return juce::String (bank) + juce::String::fromUTF8 (" \xc2\xb7 ") + program;
}
} // namespace

//==============================================================================
TEST_F (ReverbRemote, StacksItsControlsAtTheHomePageSize)
{
    // Each expected rectangle is x, y, width, height in panel coordinates; the name is printed
    // when a row fails.
    struct Case { const char* name; juce::Rectangle<int> actual, expected; };
    // The three buttons show the column arithmetic: 80 wide with 6 between, at x 12, 12 + 86 = 98
    // and 98 + 86 = 184, ending at 264 = 276 - 12. The decay knob is centred, 78 + 60 = 138 = 276
    // / 2. The small knobs sit centred over their 118-wide label columns: 16 + 59 = 75 = 48 + 27,
    // and 142 + 59 = 201 = 174 + 27.
    const Case cases[] = {
        { "title", panel->titleArea.toNearestInt(), { 12, 14, 252, 30 } },
        { "model", panel->modelArea.toNearestInt(), { 12, 44, 252, 14 } },
        { "main display", panel->mainVfdArea.toNearestInt(), { 12, 64, 252, 46 } },
        { "choice display", panel->subVfdArea.toNearestInt(), { 12, 116, 252, 28 } },
        { "PROG", panel->progButton.getBounds(), { 12, 152, 80, 32 } },
        { "BANK", panel->bankButton.getBounds(), { 98, 152, 80, 32 } },
        { "REG", panel->regButton.getBounds(), { 184, 152, 80, 32 } },
        { "decay knob", panel->decayKnob.getBounds(), { 78, 194, 120, 120 } },
        { "RT60", panel->rt60Label.getBounds(), { 12, 314, 252, 18 } },
        { "badge", panel->badgeArea.toNearestInt(), { 16, 338, 244, 16 } },
        { "damping knob", panel->dampingKnob.getBounds(), { 48, 364, 54, 54 } },
        { "DAMPING", panel->dampingLabel.getBounds(), { 16, 418, 118, 14 } },
        { "mix knob", panel->mixKnob.getBounds(), { 174, 364, 54, 54 } },
        { "MIX", panel->mixLabel.getBounds(), { 142, 418, 118, 14 } },
        // The stack leaves these two 4 high; they take their 14 from the bottom margin.
        { "damping read-out", panel->dampingValueLabel.getBounds(), { 16, 432, 118, 14 } },
        { "mix read-out", panel->mixValueLabel.getBounds(), { 142, 432, 118, 14 } },
    };

    // Checks every row rather than stopping at the first mismatch, so one run reports all moved
    // controls.
    for (const auto& c : cases)
        EXPECT_EQ (c.actual, c.expected) << c.name;

    // Every label is at least as high as its font.
    for (auto* label : { &panel->rt60Label, &panel->dampingLabel, &panel->mixLabel, &panel->dampingValueLabel,
                         &panel->mixValueLabel })
        EXPECT_GE ((float) label->getHeight(), label->getFont().getHeight()) << label->getText();
}

TEST_F (ReverbRemote, LaysOutAndPaintsAtAnySizeWithoutNegativeSizes)
{
    // With room to spare the read-outs come straight from the stack, inside the panel; with
    // none, nothing is given a negative size and the panel still paints.
    panel->setSize (276, 600);
    // At 600 high the read-outs keep the exact bounds they had at 454, so the extra height does
    // not stretch the stack; they end at 446, inside the panel.
    EXPECT_EQ (panel->dampingValueLabel.getBounds(), juce::Rectangle<int> (16, 432, 118, 14));
    EXPECT_EQ (panel->mixKnob.getBounds(), juce::Rectangle<int> (174, 364, 54, 54));
    // Every child must fit inside the panel's local bounds when there is room to spare.
    for (auto* child : panel->getChildren())
        EXPECT_TRUE (panel->getLocalBounds().contains (child->getBounds())) << child->getBounds();

    // The sizes cover an empty panel, a tiny one, one too short for the stack and one too narrow,
    // each of which squeezes some control to nothing.
    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (30, 40), juce::Point<int> (276, 200),
                       juce::Point<int> (100, 454) })
    {
        panel->setSize (size.x, size.y);
        for (auto* child : panel->getChildren())
        {
            const auto b = child->getBounds();
            EXPECT_GE (b.getWidth(), 0) << size.toString();
            EXPECT_GE (b.getHeight(), 0) << size.toString();
        }
        // The snapshot is at least 1 x 1 even for a 0 x 0 panel, so paint still runs at every
        // size; the test fails if painting throws or asserts.
        panel->createComponentSnapshot (panel->getLocalBounds().withSize (std::max (1, size.x), std::max (1, size.y)));
    }
}

TEST_F (ReverbRemote, ControlsUseTheirLookAndFeelsTextsAndFonts)
{
    for (auto* knob : { &panel->decayKnob, &panel->dampingKnob, &panel->mixKnob })
    {
        // All three knobs share the panel's one knob look-and-feel instance, compared by address.
        EXPECT_EQ (&knob->getLookAndFeel(), &panel->knobLnF);
        EXPECT_EQ (knob->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (knob->getTextBoxPosition(), juce::Slider::NoTextBox);
    }
    // Decay and mix get their own fill colours; only these two are checked.
    EXPECT_EQ (panel->decayKnob.findColour (juce::Slider::rotarySliderFillColourId), juce::Colour (0xffc78a3a));
    EXPECT_EQ (panel->mixKnob.findColour (juce::Slider::rotarySliderFillColourId), juce::Colour (0xffb07a36));

    // The PROG and REG captions carry extra characters beside their names, so they are built from
    // UTF-8 and compared byte for byte.
    EXPECT_EQ (panel->progButton.getButtonText(), juce::String::fromUTF8 ("\xe2\x97\x80 PROG"));
    EXPECT_EQ (panel->bankButton.getButtonText(), "BANK");
    EXPECT_EQ (panel->regButton.getButtonText(), juce::String::fromUTF8 ("REG \xe2\x96\xb6"));
    // All three buttons share the one chiclet look-and-feel instance.
    for (auto* button : { &panel->progButton, &panel->bankButton, &panel->regButton })
        EXPECT_EQ (&button->getLookAndFeel(), &panel->chicletLnF);

    // The engraved captions are bold in the palette's engraving colour, while the value read-outs
    // use a plain font and their own colour.
    struct Case { juce::Label& label; const char* text; float height; bool bold; juce::Colour colour; };
    const Case cases[] = {
        { panel->rt60Label, "RT60", 11.0f, true, Palette::rireEngraveDk },
        { panel->dampingLabel, "DAMPING", 10.5f, true, Palette::rireEngraveDk },
        { panel->mixLabel, "MIX", 10.5f, true, Palette::rireEngraveDk },
        { panel->dampingValueLabel, "35 %", 11.0f, false, juce::Colour (0xff5a523a) },
        { panel->mixValueLabel, "60 %", 11.0f, false, juce::Colour (0xff5a523a) },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.label.getText(), c.text); // the read-outs are filled at construction
        EXPECT_FLOAT_EQ (c.label.getFont().getHeight(), c.height) << c.text;
        EXPECT_EQ (c.label.getFont().isBold(), c.bold) << c.text;
        EXPECT_EQ (c.label.findColour (juce::Label::textColourId), c.colour) << c.text;
        EXPECT_EQ (c.label.getJustificationType(), juce::Justification::centred) << c.text;
    }
}

// Each knob is tied to its parameter both ways. The decay default of 27.8 is the value that later
// reads as "3.00 s" at construction.
TEST_F (ReverbRemote, KnobsFollowTheTailParametersAndDoubleClickToTheirDefaults)
{
    struct Case { juce::Slider& knob; const char* parameterID; float value, defaultValue; };
    const Case cases[] = { { panel->decayKnob, "decay", 80.0f, 27.8f },
                           { panel->dampingKnob, "tailDamping", 12.5f, 35.0f },
                           { panel->mixKnob, "tailMix", 99.0f, 60.0f } };

    for (const auto& c : cases)
    {
        // The knob is checked straight after the write, with no dispatch loop and no timer tick,
        // so the binding updates the knob synchronously.
        setRaw (processor, c.parameterID, c.value);
        EXPECT_NEAR (c.knob.getValue(), c.value, 1.0e-4) << c.parameterID;

        // A synchronous notification makes the knob's change reach the parameter before the next
        // check.
        c.knob.setValue (40.0, juce::sendNotificationSync);
        EXPECT_NEAR (raw (processor, c.parameterID), 40.0f, 1.0e-4) << c.parameterID;

        // A double-click must return the parameter to its default whatever value it held, here 40.
        homepage::doubleClick (c.knob);
        EXPECT_NEAR (raw (processor, c.parameterID), c.defaultValue, 1.0e-4) << c.parameterID;
    }
}

//==============================================================================
TEST_F (ReverbRemote, ProgAndRegStepWithWrapAroundAsOneGestureEach)
{
    // The tail type runs over 25 choices, 0 to 24. PROG steps down and REG steps up, wrapping at
    // both ends: REG from 24 gives 0, and PROG from 0 gives 24.
    struct Case { int from; juce::TextButton& button; int to; };
    const Case cases[] = { { 24, panel->regButton, 0 },  { 0, panel->progButton, 24 }, { 5, panel->regButton, 6 },
                           { 13, panel->progButton, 12 }, { 1, panel->progButton, 0 }, { 23, panel->regButton, 24 } };

    for (const auto& c : cases)
    {
        setRaw (processor, "tailType", (float) c.from);
        // The counter is made after setRaw, so only the button's own change is counted.
        GestureCounter counter (tailType());

        c.button.triggerClick(); // posted, as a real click's handler runs
        // The click's handler is posted, so the dispatch loop must run before the parameter can
        // change.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

        // The value is truncated to int because the raw value of a choice parameter is a float.
        EXPECT_EQ ((int) raw (processor, "tailType"), c.to) << c.from << " " << c.button.getButtonText();
        // One click must be one whole gesture: exactly one begin, one change and one end.
        EXPECT_EQ (counter.begins, 1) << c.from;
        EXPECT_EQ (counter.ends, 1) << c.from;
        EXPECT_EQ (counter.changes, 1) << c.from;
    }
}

//==============================================================================
TEST (ReverbBankMenu, ListsEveryChoiceByBankWithOnlyTheCurrentOneTicked)
{
    // The bank is the submenu's name, and it is empty for items at the top level.
    struct Item { int id; juce::String text; juce::String bank; bool ticked; };

    // Flattens a menu in one pass. The top level becomes a list of item and submenu names, with
    // "---" for each separator. Every selectable entry, at the top or inside a submenu, goes into
    // a second list in order. It also checks that every entry is enabled.
    const auto itemsOf = [] (const juce::PopupMenu& menu)
    {
        std::vector<Item> items;
        std::vector<juce::String> topLevel;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
            {
                topLevel.push_back ("---");
                continue;
            }
            if (item.subMenu != nullptr)
            {
                topLevel.push_back (item.text);
                EXPECT_TRUE (item.isEnabled) << item.text;
                for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next();)
                {
                    const auto& entry = sub.getItem();
                    EXPECT_TRUE (entry.isEnabled) << entry.text;
                    items.push_back ({ entry.itemID, entry.text, item.text, entry.isTicked });
                }
                continue;
            }
            topLevel.push_back (item.text);
            EXPECT_TRUE (item.isEnabled) << item.text;
            items.push_back ({ item.itemID, item.text, {}, item.isTicked });
        }
        return std::make_pair (topLevel, items);
    };

    // The menu is built for current choice 13, so only that choice should be ticked.
    const auto [topLevel, items] = itemsOf (ReverbPanel::createBankMenu (13));

    const std::vector<juce::String> expectedTop { "Off", "Algorithmic", "---", "Plate", "Hall", "Church", "Ambience",
                                                  "Special" };
    EXPECT_EQ (topLevel, expectedTop);

    // One item per choice, ids 1..25 in order, each in its bank and shown without the prefix.
    ASSERT_EQ (items.size(), 25u);
    // The menu ids are one more than the choices, so that id 0 is left free for a dismissed menu.
    for (int choice = 0; choice < 25; ++choice)
    {
        const auto& item = items[(size_t) choice];
        EXPECT_EQ (item.id, choice + 1);
        const auto name = TolvaneProcessor::getTailChoiceName (choice);
        // Top-level items carry the full name; submenu items are joined back with their bank
        // before comparing.
        EXPECT_EQ (item.bank.isEmpty() ? item.text : dot (item.bank.toRawUTF8(), item.text.toRawUTF8()), name);
        EXPECT_EQ (item.ticked, choice == 13) << name;
    }

    struct Bank { const char* name; int firstId, lastId; };
    // The bank ranges account for every id: Off 1 and Algorithmic 2 at the top, then Plate 11,
    // Hall 4, Church 2, Ambience 1 and Special 5, which makes 25. Each id must sit in exactly the
    // bank whose range holds it.
    for (const auto& bank : { Bank { "Plate", 3, 13 }, Bank { "Hall", 14, 17 }, Bank { "Church", 18, 19 },
                              Bank { "Ambience", 20, 20 }, Bank { "Special", 21, 25 } })
        for (int id = 1; id <= 25; ++id)
            EXPECT_EQ (items[(size_t) id - 1].bank == bank.name, id >= bank.firstId && id <= bank.lastId)
                << bank.name << " " << id;

    // items[2] is id 3, choice 2, the first Plate entry, shown without its bank prefix.
    EXPECT_EQ (items[2].text, "A Plate");
    EXPECT_EQ (items[13].text, "Jazz");
    EXPECT_EQ (items[24].text, juce::String::fromUTF8 ("Tremelo L\xe2\x86\x92R"));

    // "Off" and "Algorithmic" tick like the rest; a choice outside the table ticks nothing.
    for (int current : { 0, 1, -1, 25 })
    {
        // For -1 and 25 no choice matches, so every item must come back unticked.
        const auto ticked = itemsOf (ReverbPanel::createBankMenu (current)).second;
        for (int choice = 0; choice < 25; ++choice)
            EXPECT_EQ (ticked[(size_t) choice].ticked, choice == current) << current << " " << choice;
    }
}

TEST_F (ReverbRemote, BankMenuResultSetsTheChoiceAsOneGestureAndADismissalChangesNothing)
{
    // The probe hands out the callback the BANK menu runs with the chosen id, so results can be
    // fed in without opening a menu.
    const auto handler = ReverbPanelProbe::bankMenuResultHandler (*panel);

    struct Case { int result, expectedChoice, gestures; };
    // The cases run in order and depend on each other. Result 14 sets choice 13. The following 0
    // is a dismissal, so 13 must remain and no gesture is made. In the same way, 25 gives 24 and
    // the 0 after it keeps 24.
    const Case cases[] = { { 14, 13, 1 }, { 0, 13, 0 }, { 1, 0, 1 }, { 25, 24, 1 }, { 0, 24, 0 }, { 2, 1, 1 } };

    for (const auto& c : cases)
    {
        GestureCounter counter (tailType());
        // The callback is called directly, so any change it makes is visible at once.
        handler (c.result);
        EXPECT_EQ ((int) raw (processor, "tailType"), c.expectedChoice) << c.result;
        EXPECT_EQ (counter.begins, c.gestures) << c.result;
        EXPECT_EQ (counter.ends, c.gestures) << c.result;
    }
}

// The callback can outlive the panel. Once the panel is gone, it must neither write the parameter
// nor open a gesture.
TEST_F (ReverbRemote, BankMenuResultAfterThePanelIsGoneDoesNothing)
{
    setRaw (processor, "tailType", 5.0f);
    const auto handler = ReverbPanelProbe::bankMenuResultHandler (*panel);
    // Destroys the panel while the copy of its callback is still held.
    panel.reset();

    GestureCounter counter (tailType());
    handler (14);
    EXPECT_EQ ((int) raw (processor, "tailType"), 5);
    // Begins and changes are summed, so a stray gesture or value write would either make the sum
    // non-zero.
    EXPECT_EQ (counter.begins + counter.changes, 0);
}

//==============================================================================
TEST (ReverbDisplays, DecayTimeAndChoiceNameTexts)
{
    // The expected texts fit a straight line from 0.30 s at 0 to 10.00 s at 100, shown to two
    // decimals. For 27.8 that gives 0.3 + 0.278 x 9.7 = 2.997, shown as 3.00; for 27.78 it gives
    // 2.995, shown as 2.99; for 50 it gives 5.15.
    struct DecayCase { float decay; const char* expected; };
    for (const auto& c : { DecayCase { 0.0f, "0.30 s" }, DecayCase { 100.0f, "10.00 s" }, DecayCase { 27.8f, "3.00 s" },
                           DecayCase { 27.78f, "2.99 s" }, DecayCase { 50.0f, "5.15 s" } })
        EXPECT_EQ (HomeReadouts::decaySeconds (c.decay), c.expected) << c.decay;

    // Choice names come from the raw float. Values between integers are truncated, so 13.9 reads
    // as choice 13. Anything outside 0 to 24, including NaN and both infinities, gives the
    // missing-value text.
    struct ChoiceCase { float raw; juce::String expected; };
    const ChoiceCase choices[] = {
        { 0.0f, "Off" },
        { 1.0f, "Algorithmic" },
        { 13.0f, dot ("Hall", "Jazz") },
        { 24.0f, dot ("Special", juce::String::fromUTF8 ("Tremelo L\xe2\x86\x92R").toRawUTF8()) },
        { 13.9f, dot ("Hall", "Jazz") }, // truncated, not rounded
        { -1.0f, HomeReadouts::missing() },
        { -0.5f, HomeReadouts::missing() },
        { 25.0f, HomeReadouts::missing() },
        { 1.0e9f, HomeReadouts::missing() },
        { -1.0e9f, HomeReadouts::missing() },
        { std::numeric_limits<float>::quiet_NaN(), HomeReadouts::missing() },
        { std::numeric_limits<float>::infinity(), HomeReadouts::missing() },
    };
    for (const auto& c : choices)
        EXPECT_EQ (HomeReadouts::tailChoice (c.raw), c.expected) << c.raw;

    // The missing-value text is built from UTF-8 bytes and is shared by every display that has
    // nothing valid to show.
    EXPECT_EQ (HomeReadouts::missing(), juce::String::fromUTF8 ("\xe2\x80\x94"));
}

TEST_F (ReverbRemote, TimerWritesTheDisplaysAndReadouts)
{
    // Filled at construction from the defaults, and unchanged by a tick.
    EXPECT_EQ (panel->mainVfdText, "3.00 s");
    // The choice display reads "Off", the default tail type, before any tick.
    EXPECT_EQ (panel->subVfdText, "Off");

    // Ticks the panel's timer by hand, so the test does not wait for the real timer.
    ReverbPanelProbe::tick (*panel);
    EXPECT_EQ (panel->mainVfdText, "3.00 s");
    EXPECT_EQ (panel->subVfdText, "Off");
    EXPECT_EQ (panel->dampingValueLabel.getText(), "35 %");
    EXPECT_EQ (panel->mixValueLabel.getText(), "60 %");

    // All four parameters change before a single tick, and that one tick must refresh both
    // displays and both read-outs.
    setRaw (processor, "decay", 0.0f);
    setRaw (processor, "tailType", 13.0f);
    setRaw (processor, "tailDamping", 12.5f);
    setRaw (processor, "tailMix", 100.0f);
    ReverbPanelProbe::tick (*panel);
    EXPECT_EQ (panel->mainVfdText, "0.30 s");
    EXPECT_EQ (panel->subVfdText, dot ("Hall", "Jazz"));
    // A damping of 12.5 shows as "13 %", so the percentage read-outs round, unlike the choice
    // display, which truncates.
    EXPECT_EQ (panel->dampingValueLabel.getText(), "13 %");
    EXPECT_EQ (panel->mixValueLabel.getText(), "100 %");

    setRaw (processor, "decay", 100.0f);
    ReverbPanelProbe::tick (*panel);
    EXPECT_EQ (panel->mainVfdText, "10.00 s");
}

TEST_F (ReverbRemote, ARawTailTypeOutsideTheChoicesShowsADashAndStepsBackIntoThem)
{
    // The parameter itself never holds such a value; its raw value is written here directly.
    auto* rawTailType = processor.apvts.getRawParameterValue ("tailType");

    // Out-of-range values step as if clamped into the choices. 30 is treated as above the last
    // choice, so REG wraps to 0. -3 is treated as below the first, so PROG wraps to 24. NaN steps
    // as if from 0, so REG gives 1.
    struct Case { float raw; juce::TextButton& button; int after; };
    const Case cases[] = { { 30.0f, panel->regButton, 0 },
                           { -3.0f, panel->progButton, 24 },
                           { std::numeric_limits<float>::quiet_NaN(), panel->regButton, 1 } };

    for (const auto& c : cases)
    {
        // Stores into the raw value the parameter reads from, which bypasses the parameter's own
        // range.
        rawTailType->store (c.raw);
        ReverbPanelProbe::tick (*panel);
        EXPECT_EQ (panel->subVfdText, HomeReadouts::missing()) << c.raw;

        // onClick runs the handler at once, so unlike triggerClick no dispatch loop is needed.
        c.button.onClick();
        EXPECT_EQ ((int) raw (processor, "tailType"), c.after) << c.raw;
    }
}

TEST_F (ReverbRemote, TimerFollowsOnlyThePanelsOwnVisibility)
{
    EXPECT_TRUE (ReverbPanelProbe::timerRunning (*panel)); // from construction, visible or not
    // The timer's period in milliseconds, checked exactly.
    EXPECT_EQ (ReverbPanelProbe::timerInterval (*panel), 41);

    panel->setVisible (true);
    EXPECT_TRUE (ReverbPanelProbe::timerRunning (*panel));
    panel->setVisible (false);
    // Hiding the panel itself stops the timer, and showing it again restarts it.
    EXPECT_FALSE (ReverbPanelProbe::timerRunning (*panel));
    panel->setVisible (true);
    EXPECT_TRUE (ReverbPanelProbe::timerRunning (*panel));

    // Hiding the page it sits on leaves the panel itself visible and running.
    juce::Component page;
    // Once the panel is a child of the page, hiding the page must not stop the panel's timer.
    page.addAndMakeVisible (*panel);
    page.setVisible (false);
    EXPECT_TRUE (ReverbPanelProbe::timerRunning (*panel));
    // Removes the panel from the local page, so it no longer has that page as a parent when the
    // page goes out of scope.
    page.removeChildComponent (panel.get());
}

TEST_F (ReverbRemote, PaintsCreamFaceplateOrangeDisplaysAndBrownBadge)
{
    ReverbPanelProbe::tick (*panel);
    // The snapshot is clipped to the panel and drawn at scale 1, so image pixels line up with
    // panel coordinates.
    const auto image = panel->createComponentSnapshot (panel->getLocalBounds(), true, 1.0f);

    // Compares only red, green and blue, each within the tolerance; alpha is ignored.
    const auto near = [] (juce::Colour a, juce::Colour b, int tolerance)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
               && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    };

    // x 6 lies left of the 12-pixel stack margin, on the bare faceplate.
    EXPECT_TRUE (near (image.getPixelAt (6, 227), Palette::rireCream, 4)); // between the 0.1 and 0.85 stops
    // (30, 346) lies inside the badge area, x 16 to 260 and y 338 to 354.
    EXPECT_TRUE (near (image.getPixelAt (30, 346), Palette::rireBrn, 3));  // badge, left of its text
    // (14, 87) is two pixels inside the left edge of the main display (x 12, y 64 to 110), on its
    // frame.
    EXPECT_TRUE (near (image.getPixelAt (14, 87), Palette::rireVfdFrame, 3)); // display bezel

    // The decay time is drawn in the display's orange.
    int orange = 0;
    // The scan stays inside the main display. The wide tolerance of 40 lets anti-aliased edges of
    // the digits count toward the total.
    for (int y = 70; y < 104; ++y)
        for (int x = 20; x < 256; ++x)
            orange += near (image.getPixelAt (x, y), Palette::rireVfdText, 40) ? 1 : 0;
    EXPECT_GT (orange, 40);
}

//==============================================================================
namespace
{
// The rotary span is 1.6 pi, so a proportion v is drawn at 1.2 pi + 1.6 pi v; mid-range 0.5 gives
// 2 pi, which is twelve o'clock.
constexpr float kRotaryStart = 1.2f * juce::MathConstants<float>::pi;
constexpr float kRotaryEnd = 2.8f * juce::MathConstants<float>::pi;

/** A cream knob `size` square at proportion `value` of its range, on a transparent image. */
juce::Image renderCreamKnob (RireCreamKnobLnF& lnf, juce::Slider& slider, int size, float value)
{
    // The image is cleared to transparent, so any pixel the look-and-feel does not touch has alpha
    // 0.
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    // The value is passed as a proportion of the range, as drawRotarySlider expects.
    lnf.drawRotarySlider (g, 0, 0, size, size, value, kRotaryStart, kRotaryEnd, slider);
    return image;
}

/** The pixel on the arc's centre line at `angle` (0 at twelve o'clock) of a knob `size` square. */
juce::Colour arcPixel (const juce::Image& image, float angle)
{
    // For a 100-pixel knob, c is 50, r is 47, the line width is max(4.7, 2.5) = 4.7 and the
    // centre-line radius ra is 44.65. At twelve o'clock this samples (50, about 5). The sine goes
    // to x and the cosine is subtracted from y because image y grows downward; the 0.5 shift turns
    // a position into a pixel index.
    const float c = (float) image.getWidth() / 2.0f;
    const float r = c - 3.0f, lw = std::max (0.1f * r, 2.5f), ra = r - lw / 2.0f;
    return image.getPixelAt (juce::roundToInt (c + ra * std::sin (angle) - 0.5f),
                             juce::roundToInt (c - ra * std::cos (angle) - 0.5f));
}
} // namespace

TEST (CreamKnob, DisabledKnobDrawsNoValueArcAndItsFaceAtFortyPercent)
{
    RireCreamKnobLnF lnf;
    juce::Slider slider;
    slider.setLookAndFeel (&lnf); // the track colour comes from the look-and-feel
    slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xffc78a3a));

    juce::Component parent;
    // The slider has a parent so that the second pass can disable it through that parent alone.
    parent.addAndMakeVisible (slider);

    constexpr int size = 100;
    // 2 pi is where a proportion of 0.5 is drawn.
    const float top = 2.0f * juce::MathConstants<float>::pi; // twelve o'clock, mid-range
    // A point of the face clear of the pointer (which points to twelve o'clock) and the hub.
    const juce::Point<int> facePoint (50 - 16, 50 + 8);

    // Enabled at mid-range: the value arc up to twelve o'clock, the track (alpha 0xa6) beyond.
    const auto enabledKnob = renderCreamKnob (lnf, slider, size, 0.5f);
    // Pixel (50, 1) lies above the arc's outer edge at y 3, so it must stay empty.
    EXPECT_EQ (enabledKnob.getPixelAt (size / 2, 1).getAlpha(), 0); // nothing outside the arc
    // 0.3 radians before twelve o'clock lies within the value arc, which is drawn in the slider's
    // fill colour at full alpha.
    EXPECT_EQ (arcPixel (enabledKnob, top - 0.3f), juce::Colour (0xffc78a3a));
    const auto trackBeyond = arcPixel (enabledKnob, top + 0.3f);
    EXPECT_EQ (trackBeyond.getAlpha(), 0xa6);
    EXPECT_NEAR (trackBeyond.getRed(), 0xab, 2);
    EXPECT_NEAR (trackBeyond.getBlue(), 0x86, 2);
    EXPECT_EQ (enabledKnob.getPixelAt (facePoint.x, facePoint.y).getAlpha(), 255);

    // Disabled itself, or through its parent.
    for (bool viaParent : { false, true })
    {
        // The first pass disables the slider while its parent stays enabled. The second enables
        // the slider but disables the parent. In both passes isEnabled must report false.
        slider.setEnabled (viaParent);
        parent.setEnabled (! viaParent);
        ASSERT_FALSE (slider.isEnabled());

        // At a proportion of 1.0 an enabled knob would draw the value arc over the whole span, so
        // any arc colour seen at twelve o'clock would come from the value arc.
        const auto disabledKnob = renderCreamKnob (lnf, slider, size, 1.0f);

        // The track alone, at alpha 0x4c, where the value arc was.
        const auto track = arcPixel (disabledKnob, top);
        EXPECT_NEAR (track.getAlpha(), 0x4c, 3) << viaParent;
        EXPECT_NEAR (track.getRed(), 0xab, 4) << viaParent;
        EXPECT_NEAR (track.getBlue(), 0x86, 4) << viaParent;

        // The face at alpha 0.4 over the unchanged shadow (0x35): 1 - (1 - 0.4)(1 - 0x35/255).
        const float expectedAlpha = 255.0f * (1.0f - 0.6f * (1.0f - 0x35 / 255.0f));
        EXPECT_NEAR (disabledKnob.getPixelAt (facePoint.x, facePoint.y).getAlpha(), expectedAlpha, 4) << viaParent;
    }

    // Re-enables the parent and detaches the look-and-feel before the local objects are torn down.
    parent.setEnabled (true);
    slider.setLookAndFeel (nullptr);
}

//==============================================================================
namespace
{
/** A chiclet body drawn for a button `width` x 32 on a transparent image 40 high (room below). */
juce::Image renderChiclet (ReverbPanel::ChicletLnF& lnf, juce::TextButton& button, bool down, bool highlighted = false)
{
    // The image is 8 pixels taller than the 32-pixel button, so a shadow drawn below the body can
    // be sampled.
    juce::Image image (juce::Image::ARGB, button.getWidth(), 40, true);
    juce::Graphics g (image);
    lnf.drawButtonBackground (g, button, juce::Colours::red, highlighted, down);
    return image;
}
} // namespace

TEST (Chiclet, PressedBodySinksOnePixelWithoutShadowOrHighlight)
{
    ReverbPanel::ChicletLnF lnf;
    juce::TextButton button;
    button.setSize (80, 32);

    // The same button is drawn up and then down, so the only difference is the pressed flag.
    const auto up = renderChiclet (lnf, button, false);
    const auto down = renderChiclet (lnf, button, true);
    constexpr int x = 40;

    // The body's alpha profile, row by row, is the same one row lower.
    for (int y = 0; y <= 30; ++y)
        EXPECT_NEAR (down.getPixelAt (x, y + 1).getAlpha(), up.getPixelAt (x, y).getAlpha(), 2) << y;
    // When the body sinks one row, its top row is left empty.
    EXPECT_EQ (down.getPixelAt (x, 0).getAlpha(), 0);

    // Up: the drop shadow shows under the body; down: nothing under the sunk outline.
    EXPECT_NEAR (up.getPixelAt (x, 32).getAlpha(), 0x30, 3);
    // The up shadow is black, with only its alpha set.
    EXPECT_TRUE (up.getPixelAt (x, 32).getRed() == 0 && up.getPixelAt (x, 32).getBlue() == 0);
    EXPECT_EQ (down.getPixelAt (x, 33).getAlpha(), 0);

    // Up has a white highlight line at y 2 and is lighter there than the body below it.
    EXPECT_GT (up.getPixelAt (x, 2).getBrightness(), up.getPixelAt (x, 4).getBrightness() + 0.05f);
    // When pressed, the highlight row moves down with the body to y 3 and is no lighter than the
    // body beneath it.
    EXPECT_LT (down.getPixelAt (x, 3).getBrightness(), down.getPixelAt (x, 5).getBrightness() + 0.05f);

    // Pressed is darker, and the bottom edge line moves down with the body (row 29 up, 30 down).
    EXPECT_LT (down.getPixelAt (x, 16).getBrightness(), up.getPixelAt (x, 16).getBrightness());
    // The bottom edge line sits darker than the body two rows above it: on row 29 when up and row
    // 30 when down.
    EXPECT_LT (up.getPixelAt (x, 29).getBrightness(), up.getPixelAt (x, 27).getBrightness());
    EXPECT_LT (down.getPixelAt (x, 30).getBrightness(), down.getPixelAt (x, 28).getBrightness());
}

TEST (Chiclet, ToggleStateAndHoverDoNotShowAndTheCaptionStaysWhite)
{
    ReverbPanel::ChicletLnF lnf;
    juce::TextButton button ("BANK");
    button.setSize (80, 32);
    // The button draws through the chiclet look-and-feel, so snapshots include both the caption
    // and the body.
    button.setLookAndFeel (&lnf);

    // The snapshots are taken before and after setting the toggle state, with no other change in
    // between.
    const auto plain = button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f);
    button.setToggleState (true, juce::dontSendNotification);
    const auto toggled = button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f);

    int differing = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 80; ++x)
            differing += plain.getPixelAt (x, y) == toggled.getPixelAt (x, y) ? 0 : 1;
    EXPECT_EQ (differing, 0);

    const auto notHovered = renderChiclet (lnf, button, false, false);
    const auto hovered = renderChiclet (lnf, button, false, true);
    // Samples every third row down the middle column, including the shadow rows below the body.
    for (int y = 0; y < 40; y += 3)
        EXPECT_EQ (notHovered.getPixelAt (40, y), hovered.getPixelAt (40, y)) << y;

    // Both caption colours are white, so the toggle state cannot change the text colour either.
    EXPECT_EQ (button.findColour (juce::TextButton::textColourOffId), juce::Colours::white);
    EXPECT_EQ (button.findColour (juce::TextButton::textColourOnId), juce::Colours::white);

    // The caption is drawn in white.
    int white = 0;
    // Counts near-white pixels in the middle of the button, where the caption is drawn.
    for (int y = 8; y < 24; ++y)
        for (int x = 20; x < 60; ++x)
            white += toggled.getPixelAt (x, y).getBrightness() > 0.95f ? 1 : 0;
    EXPECT_GT (white, 20);

    button.setLookAndFeel (nullptr);
}

TEST (Chiclet, CaptionFontIsTwelvePointBoldWhateverTheButtonHeight)
{
    ReverbPanel::ChicletLnF lnf;
    juce::TextButton button;
    // The bold typeface may be unavailable, and then the typeface identity check below is skipped.
    const auto bold = Fonts::typefaceFor ("", "Bold");

    for (int height : { 4, 32, 200 })
    {
        // The height argument is passed only to show that it is ignored; every height from 4 to
        // 200 must give the same 12-point bold font.
        const auto font = lnf.getTextButtonFont (button, height);
        EXPECT_FLOAT_EQ (font.getHeight(), 12.0f) << height;
        EXPECT_TRUE (font.isBold()) << height;
        if (bold != nullptr)
        {
            EXPECT_EQ (font.getTypefacePtr(), bold) << height;
        }
    }
}
