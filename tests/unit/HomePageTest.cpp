// The HOME page inside an editor opened the way a host opens it: layout, bindings, read-outs,
// double-click, the room photograph, and review shots.

#include "HomeProbes.h"

#include "PluginEditor.h"
#include "editor/home/HomeReadouts.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <memory>

using homepage::raw;
using homepage::setRaw;

namespace
{
// Tests the HOME page of an editor that the processor creates the way a host would. It checks the
// fixed design-unit layout, hit-testing at three window sizes, two-way parameter bindings, knob
// and label styling, HomeReadouts formatting, timer-driven read-outs, double-click reset and
// drawing of the room photograph. SetUp builds the editor and TearDown hands it back through
// editorBeingDeleted. Tests reach the page and its reverb panel through page() and panel() and
// move parameters with setRaw and raw. They fire both timer callbacks directly through the probes,
// except where the message loop itself is under test.
class HomePage : public ::testing::Test
{
protected:
    // Every test needs a live editor with its HOME tab, so a failed cast or a missing tab stops
    // the test here rather than crashing it on a null dereference later.
    void SetUp() override
    {
        // The fixture's unique_ptr owns the editor from here on, so TearDown has to both notify
        // the processor and delete it.
        editor.reset (dynamic_cast<TolvaneEditor*> (processor.createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        ASSERT_NE (editor->homeTab, nullptr);
    }

    // Runs even when SetUp failed its assertions, so the editor may be null here.
    void TearDown() override
    {
        // The processor is told that its editor is going away before the object is deleted, so it
        // keeps no pointer to a destroyed editor.
        if (editor != nullptr)
            processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    TolvaneEditor::HomeTab& page() const { return *editor->homeTab; }
    ReverbPanel& panel() const { return *editor->homeTab->reverbPanel; }

    // Runs both timer callbacks synchronously, so the read-outs and the panel's displays catch up
    // with parameter changes without pumping the message loop.
    void tickBoth() const
    {
        HomePageProbe::tick (page());
        ReverbPanelProbe::tick (panel());
    }

    // Renders at scale 1 in the page's own coordinates, which are the 1280 x 798 design units at
    // any window size, so pixel positions in the photo tests are design coordinates.
    juce::Image renderPage() const
    {
        return page().createComponentSnapshot (page().getLocalBounds(), true, 1.0f);
    }

    // Holds references into the live page, so a row is valid only while the editor from SetUp
    // exists.
    struct KnobRow
    {
        const char* parameterID;
        juce::Slider& slider;
        juce::Label& caption;
        juce::Label& value;
    };

    // Pairs each of the twelve parameter IDs with its knob, caption and read-out, so the binding,
    // styling and double-click tests walk the same list.
    std::vector<KnobRow> knobRows() const
    {
        auto& p = page();
        return { { "output", p.outputSlider, p.outputCaption, p.outputValue },
                 { "drywet", p.drywetSlider, p.drywetCaption, p.drywetValue },
                 { "width", p.widthSlider, p.widthCaption, p.widthValue },
                 { "brightness", p.brightnessSlider, p.brightnessCaption, p.brightnessValue },
                 { "size", p.sizeSlider, p.sizeCaption, p.sizeValue },
                 { "bass", p.bassSlider, p.bassCaption, p.bassValue },
                 { "treble", p.trebleSlider, p.trebleCaption, p.trebleValue },
                 { "predelay", p.predelaySlider, p.predelayCaption, p.predelayValue },
                 { "attack", p.attackSlider, p.attackCaption, p.attackValue },
                 { "drive", p.driveSlider, p.driveCaption, p.driveValue },
                 { "mod", p.modSlider, p.modCaption, p.modValue },
                 { "duck", p.duckSlider, p.duckCaption, p.duckValue } };
    }

    // Declared before editor, so the editor is destroyed first even if TearDown never ran.
    TolvaneProcessor processor;
    std::unique_ptr<TolvaneEditor> editor;
};

::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance)
{
    // Every channel, alpha included, must lie within the tolerance, which absorbs antialiasing and
    // image-scaling error.
    const bool near = std::abs (actual.getRed() - expected.getRed()) <= tolerance
                      && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
                      && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance
                      && std::abs (actual.getAlpha() - expected.getAlpha()) <= tolerance;
    if (near)
        return ::testing::AssertionSuccess();
    // Prints both colours so a failing pixel check shows how far off it was.
    return ::testing::AssertionFailure() << "got " << actual.toDisplayString (true) << ", expected "
                                         << expected.toDisplayString (true);
}
} // namespace

//==============================================================================
TEST_F (HomePage, LaysOutEveryChildOnItsRectangleAtEveryWindowSize)
{
    auto& p = page();
    // Each case holds the child by reference, so the table checks the live components' bounds and
    // not copies of them.
    struct Case { const char* name; const juce::Component& child; juce::Rectangle<int> expected; };
    const Case cases[] = {
        { "reverb panel", *p.reverbPanel, { 18, 12, 276, 454 } },
        { "OUTPUT knob", p.outputSlider, { 1005, 31, 70, 70 } },
        { "DRY/WET knob", p.drywetSlider, { 1089, 31, 70, 70 } },
        { "WIDTH knob", p.widthSlider, { 1173, 31, 70, 70 } },
        { "OUTPUT caption", p.outputCaption, { 1002, 106, 76, 14 } },
        { "DRY/WET caption", p.drywetCaption, { 1086, 106, 76, 14 } },
        { "WIDTH caption", p.widthCaption, { 1170, 106, 76, 14 } },
        { "OUTPUT value", p.outputValue, { 1002, 120, 76, 14 } },
        { "DRY/WET value", p.drywetValue, { 1086, 120, 76, 14 } },
        { "WIDTH value", p.widthValue, { 1170, 120, 76, 14 } },
        { "EQ On", p.eqOnButton, { 1018, 164, 212, 24 } },
        { "BRIGHTNESS knob", p.brightnessSlider, { 97, 503, 58, 58 } },
        { "SIZE knob", p.sizeSlider, { 302, 503, 58, 58 } },
        { "BASS knob", p.bassSlider, { 507, 503, 58, 58 } },
        { "TREBLE knob", p.trebleSlider, { 712, 503, 58, 58 } },
        { "PRE-DELAY knob", p.predelaySlider, { 917, 503, 58, 58 } },
        { "ATTACK knob", p.attackSlider, { 1123, 503, 58, 58 } },
        { "BRIGHTNESS caption", p.brightnessCaption, { 28, 564, 197, 24 } },
        { "BRIGHTNESS value", p.brightnessValue, { 28, 588, 197, 24 } },
        { "SIZE caption", p.sizeCaption, { 233, 564, 197, 24 } },
        { "SIZE value", p.sizeValue, { 233, 588, 197, 24 } },
        { "BASS caption", p.bassCaption, { 438, 564, 197, 24 } },
        { "BASS value", p.bassValue, { 438, 588, 197, 24 } },
        { "TREBLE caption", p.trebleCaption, { 643, 564, 197, 24 } },
        { "TREBLE value", p.trebleValue, { 643, 588, 197, 24 } },
        { "PRE-DELAY caption", p.predelayCaption, { 848, 564, 197, 24 } },
        { "PRE-DELAY value", p.predelayValue, { 848, 588, 197, 24 } },
        { "ATTACK caption", p.attackCaption, { 1053, 564, 199, 24 } },
        { "ATTACK value", p.attackValue, { 1053, 588, 199, 24 } },
        { "DRIVE knob", p.driveSlider, { 118, 663, 58, 58 } },
        { "MODULATION knob", p.modSlider, { 364, 663, 58, 58 } },
        { "DUCK knob", p.duckSlider, { 610, 663, 58, 58 } },
        { "DRIVE caption", p.driveCaption, { 28, 724, 238, 24 } },
        { "DRIVE value", p.driveValue, { 28, 748, 238, 24 } },
        { "MODULATION caption", p.modCaption, { 274, 724, 238, 24 } },
        { "MODULATION value", p.modValue, { 274, 748, 238, 24 } },
        { "DUCK caption", p.duckCaption, { 520, 724, 238, 24 } },
        { "DUCK value", p.duckValue, { 520, 748, 238, 24 } },
        { "Reverse", p.reverseButton, { 772, 697, 231, 42 } },
        { "Freeze", p.freezeButton, { 1015, 697, 231, 42 } },
    };

    // Those are all the page's children: nothing else sits on it.
    EXPECT_EQ (p.getNumChildComponents(), (int) std::size (cases));

    // The page is laid out once in design units; the window size only changes its transform.
    for (int width : { 1280, 960, 1920 })
    {
        // Keeps the 1280 x 860 aspect: 960 gives a 645-pixel-high window and 1920 gives 1290.
        editor->setSize (width, width * 860 / 1280);
        // The page's bounds stay in design units (62 + 798 = 860) whatever the window width, so
        // the scaling must come from a transform above the page.
        EXPECT_EQ (p.getBounds(), juce::Rectangle<int> (0, 62, 1280, 798));

        for (const auto& c : cases)
            EXPECT_EQ (c.child.getBounds(), c.expected) << c.name << " at width " << width;

        // These painted regions are stored fields rather than children; the photo area sits 14
        // units inside card A on every side (306 + 14 = 320, 12 + 14 = 26).
        EXPECT_EQ (p.bandArea, juce::Rectangle<int> (0, 478, 1280, 320));
        EXPECT_EQ (p.cardBArea, juce::Rectangle<int> (986, 12, 276, 454));
        EXPECT_EQ (p.cardAArea, juce::Rectangle<int> (306, 12, 668, 454));
        EXPECT_EQ (p.photoArea, juce::Rectangle<int> (320, 26, 640, 430));
    }
}

// Checks that the controls are reachable with the mouse: each one must be visible and enabled all
// the way up to the editor, and must be what hit-testing returns at points inside it.
TEST_F (HomePage, EveryControlIsAVisibleChildThatTheMouseReachesOnItsRectangle)
{
    auto& p = page();
    auto& rp = panel();
    juce::Component* const controls[] = { &p.outputSlider, &p.drywetSlider, &p.widthSlider, &p.brightnessSlider,
                                          &p.sizeSlider, &p.bassSlider, &p.trebleSlider, &p.predelaySlider,
                                          &p.attackSlider, &p.driveSlider, &p.modSlider, &p.duckSlider,
                                          &p.reverseButton, &p.freezeButton, &p.eqOnButton, &rp.decayKnob,
                                          &rp.dampingKnob, &rp.mixKnob, &rp.progButton, &rp.bankButton,
                                          &rp.regButton };

    // At every window size a point near each corner and at the centre of a control, in window
    // pixels, lands on that control and on nothing laid over it.
    editor->setVisible (true); // as a host shows it
    for (int width : { 1280, 960, 1920 })
    {
        // Each width gives the editor a different transform, so the same design rectangles map to
        // different window pixels.
        editor->setSize (width, width * 860 / 1280);

        for (auto* control : controls)
        {
            // A hidden or disabled ancestor would block clicks even if the control itself were
            // fine, so every component up to the editor is checked.
            for (auto* c = control; c != editor.get(); c = c->getParentComponent())
                ASSERT_TRUE (c->isVisible() && c->isEnabled()) << c->getBounds();
            // Keeps the middle half of the control: a 70 x 70 knob is reduced by 17 on each side
            // to a 36 x 36 box, away from antialiased edges and any rounding from the scale.
            const auto inner = control->getLocalBounds().reduced (control->getWidth() / 4, control->getHeight() / 4);
            for (auto point : { inner.getCentre(), inner.getTopLeft(), inner.getBottomRight() })
            {
                // Converts through the whole chain of parent transforms, so the point is in the
                // editor's pixels at this width.
                const auto inWindow = editor->getLocalPoint (control, point);
                // Hit-testing must return the control itself, so a sibling overlapping it or a
                // child that takes the mouse would fail here.
                EXPECT_EQ (editor->getComponentAt (inWindow), control)
                    << "at " << inWindow.toString() << ", width " << width << ", control at "
                    << control->getBounds() << " in " << control->getParentComponent()->getName();
            }
        }
    }
}

TEST_F (HomePage, EveryControlFollowsItsParameterAndMovesIt)
{
    for (const auto& row : knobRows())
    {
        // A knob row whose ID names no parameter stops the test rather than dereferencing null on
        // the next line.
        auto* parameter = processor.apvts.getParameter (row.parameterID);
        ASSERT_NE (parameter, nullptr) << row.parameterID;
        const auto range = parameter->getNormalisableRange();

        // Parameter to knob: three quarters of the range.
        const float fromHost = range.convertFrom0to1 (0.75f);
        setRaw (processor, row.parameterID, fromHost);
        // Read straight after setRaw with no tick, so the attachment must push the host value into
        // the slider at once.
        EXPECT_NEAR (row.slider.getValue(), fromHost, 1.0e-4) << row.parameterID;
        // The knob must span exactly the parameter's range in real units, not a 0 to 1 proxy.
        EXPECT_EQ (row.slider.getMinimum(), range.start) << row.parameterID;
        EXPECT_EQ (row.slider.getMaximum(), range.end) << row.parameterID;

        // Knob to parameter.
        const float fromKnob = range.snapToLegalValue (range.convertFrom0to1 (0.25f));
        // A synchronous notification makes the attachment write the parameter before the next line
        // reads it.
        row.slider.setValue (fromKnob, juce::sendNotificationSync);
        EXPECT_NEAR (raw (processor, row.parameterID), fromKnob, 1.0e-4) << row.parameterID;
    }

    struct ButtonRow { const char* parameterID; juce::TextButton& button; };
    const ButtonRow buttons[] = { { "reverse", page().reverseButton },
                                  { "freeze", page().freezeButton },
                                  { "eqOn", page().eqOnButton } };

    for (const auto& row : buttons)
    {
        EXPECT_TRUE (row.button.getClickingTogglesState()) << row.parameterID;
        // Toggling on, off, on checks both directions of each transition, not only the first
        // press.
        for (bool on : { true, false, true })
        {
            setRaw (processor, row.parameterID, on ? 1.0f : 0.0f);
            EXPECT_EQ (row.button.getToggleState(), on) << row.parameterID;

            // Sets the opposite of the current state, so the parameter must flip to match.
            row.button.setToggleState (! on, juce::sendNotificationSync);
            EXPECT_EQ (raw (processor, row.parameterID), on ? 0.0f : 1.0f) << row.parameterID;
        }
    }
}

TEST_F (HomePage, KnobsAreRotaryWithoutTextBoxesAndTheToneKnobsAreBipolar)
{
    for (const auto& row : knobRows())
    {
        // With no text box the knob shows only its dial; the numbers come from the separate
        // read-out labels.
        EXPECT_EQ (row.slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag) << row.parameterID;
        EXPECT_EQ (row.slider.getTextBoxPosition(), juce::Slider::NoTextBox) << row.parameterID;
        const auto rotary = row.slider.getRotaryParameters();
        EXPECT_FLOAT_EQ (rotary.startAngleRadians, 3.7699115f) << row.parameterID;
        EXPECT_FLOAT_EQ (rotary.endAngleRadians, 8.7964592f) << row.parameterID;
        // stopAtEnd keeps a drag from wrapping around from the maximum to the minimum.
        EXPECT_TRUE (rotary.stopAtEnd) << row.parameterID;

        const juce::String id (row.parameterID);
        // Only the three tone knobs are bipolar; every other knob must not carry the property at
        // all, which getWithDefault reports as false.
        const bool tone = id == "brightness" || id == "bass" || id == "treble";
        EXPECT_EQ ((bool) row.slider.getProperties().getWithDefault (BrenmoorLnF::bipolarProperty, false), tone) << id;
    }

    // Captions in capitals, 14 high, in the caption colour; read-outs 16 high, plain, text2.
    for (const auto& row : knobRows())
    {
        // Compares with the upper-cased text, so any lower-case letter in a caption fails.
        EXPECT_EQ (row.caption.getText(), row.caption.getText().toUpperCase());
        EXPECT_FLOAT_EQ (row.caption.getFont().getHeight(), 14.0f) << row.parameterID;
        EXPECT_EQ (row.caption.findColour (juce::Label::textColourId), Palette::text3) << row.parameterID;
        EXPECT_FLOAT_EQ (row.value.getFont().getHeight(), 16.0f) << row.parameterID;
        EXPECT_FALSE (row.value.getFont().isBold()) << row.parameterID;
        EXPECT_EQ (row.value.findColour (juce::Label::textColourId), Palette::text2) << row.parameterID;
        EXPECT_EQ (row.value.getJustificationType(), juce::Justification::centred) << row.parameterID;
    }

    // The page and the remote's labels draw with the editor's look-and-feel.
    EXPECT_EQ (&page().getLookAndFeel(), &editor->lnf);
    // The panel's RT60 label stands for the remote's labels and must resolve to the same
    // look-and-feel instance, not a copy.
    EXPECT_EQ (&panel().rt60Label.getLookAndFeel(), &editor->lnf);

    EXPECT_EQ (page().modCaption.getText(), "MODULATION");
    EXPECT_EQ (page().predelayCaption.getText(), "PRE-DELAY");
    EXPECT_EQ (page().drywetCaption.getText(), "DRY/WET");
    // The toggle buttons show their on state in the accent colour.
    EXPECT_EQ (page().freezeButton.findColour (juce::TextButton::textColourOnId), Palette::accent);
    EXPECT_EQ (page().reverseButton.findColour (juce::TextButton::textColourOnId), Palette::accent);
}

//==============================================================================
TEST (HomeReadouts, WholeNumbersRoundHalvesAwayFromZero)
{
    struct Case { float value; const char* unit; const char* expected; };
    const Case cases[] = {
        { 32.5f, " %", "33 %" },   { 32.49f, " %", "32 %" }, { 0.0f, " ms", "0 ms" },  { 0.5f, " ms", "1 ms" },
        { 499.5f, " ms", "500 ms" }, { 100.0f, " %", "100 %" }, { -0.5f, " %", "-1 %" }, { 35.0f, " %", "35 %" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (HomeReadouts::wholeNumber (c.value, c.unit), c.expected) << c.value;

    // NaN and infinity have no whole-number text, so both must give the shared missing()
    // placeholder.
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        EXPECT_EQ (HomeReadouts::wholeNumber (bad, " %"), HomeReadouts::missing());
}

// Pairs each parameter with its label, and each label is checked after a direct tick.
TEST_F (HomePage, ReadoutsShowEachParameterInItsUnit)
{
    auto& p = page();
    struct Case { const char* parameterID; float value; juce::Label& label; const char* expected; };
    const Case cases[] = {
        { "drywet", 32.5f, p.drywetValue, "33 %" },   { "drywet", 32.4f, p.drywetValue, "32 %" },
        { "predelay", 0.0f, p.predelayValue, "0 ms" }, { "predelay", 500.0f, p.predelayValue, "500 ms" },
        { "output", -24.0f, p.outputValue, "-24.0 dB" }, { "output", 12.0f, p.outputValue, "+12.0 dB" },
        { "brightness", -3.2f, p.brightnessValue, "-3.2 dB" }, { "bass", 0.0f, p.bassValue, "+0.0 dB" },
        { "treble", 1.0f, p.trebleValue, "+1.0 dB" }, { "width", 90.0f, p.widthValue, "90 %" },
        { "size", 50.5f, p.sizeValue, "51 %" },        { "attack", 200.0f, p.attackValue, "200 ms" },
        { "drive", 0.0f, p.driveValue, "0 %" },        { "mod", 12.0f, p.modValue, "12 %" },
        { "duck", 99.9f, p.duckValue, "100 %" },
    };

    for (const auto& c : cases)
    {
        setRaw (processor, c.parameterID, c.value);
        // Only the page's timer callback is run, so these read-outs are refreshed by the page and
        // not by the reverb panel.
        HomePageProbe::tick (p);
        EXPECT_EQ (c.label.getText(), c.expected) << c.parameterID << " = " << c.value;
    }
}

// Checks the real timers, not the probes: after another tab is shown, both timers must keep
// running and the page's read-outs must still change.
TEST_F (HomePage, ReadoutsKeepUpdatingWhileAnotherTabIsShown)
{
    // Switching to tab 2 hides the HOME page; the read-outs must not depend on the page being
    // visible.
    editor->setActiveTab (2);
    ASSERT_FALSE (page().isVisible());
    EXPECT_TRUE (HomePageProbe::timerRunning (page()));
    // The page's timer period in milliseconds.
    EXPECT_EQ (HomePageProbe::timerInterval (page()), 41);
    EXPECT_TRUE (ReverbPanelProbe::timerRunning (panel()));

    setRaw (processor, "drywet", 77.0f);
    setRaw (processor, "decay", 100.0f);
    setRaw (processor, "tailMix", 12.0f);

    // The real timers, not a direct call: pump the message loop until both have ticked.
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;
    // Pumps the loop in 20 ms slices and leaves as soon as all three texts match; the 10-second
    // deadline turns a stopped timer into a plain failure instead of a hang.
    while ((page().drywetValue.getText() != "77 %" || panel().mainVfdText != "10.00 s"
            || panel().mixValueLabel.getText() != "12 %")
           && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    // Checked again after the loop, because the loop also ends when the deadline passes.
    EXPECT_EQ (page().drywetValue.getText(), "77 %");
    EXPECT_EQ (panel().mainVfdText, "10.00 s");
    EXPECT_EQ (panel().mixValueLabel.getText(), "12 %");
}

//==============================================================================
TEST_F (HomePage, DoubleClickReturnsOnlyTheToneKnobsToZeroDecibels)
{
    // Runs over all twelve knobs: the tone knobs must reset and the others must stay where they
    // were put.
    for (const auto& row : knobRows())
    {
        const juce::String id (row.parameterID);
        const bool tone = id == "brightness" || id == "bass" || id == "treble";
        auto* parameter = processor.apvts.getParameter (id);
        // 0.8 of the range and snapped, so the knob is moved well away from 0 dB and from its
        // default before the double-click.
        const float moved = parameter->getNormalisableRange().snapToLegalValue (
            parameter->getNormalisableRange().convertFrom0to1 (0.8f));

        setRaw (processor, id, moved);
        // Calls mouseDoubleClick directly with a two-click event at the knob's centre, without the
        // desktop's mouse handling.
        homepage::doubleClick (row.slider);

        // TREBLE's default is +1 dB: a double-click still returns it to 0 dB.
        EXPECT_NEAR (raw (processor, id), tone ? 0.0f : moved, 1.0e-4) << id;
        // Double-click return is turned on for the tone knobs only, so the other knobs have no
        // reset target.
        EXPECT_EQ (row.slider.isDoubleClickReturnEnabled(), tone) << id;
    }
}

//==============================================================================
TEST_F (HomePage, PhotographCoversItsAreaCentredAndClippedToTheCard)
{
    // A stand-in of the real picture's size: its outer 150 columns (magenta) fall outside the
    // area when it is scaled to cover it; the rest is green left of the centre, blue right of it.
    juce::Image picture (juce::Image::ARGB, 1800, 973, true);
    {
        // Draws into the picture inside its own scope, so the Graphics context is gone before the
        // picture is handed to the page.
        juce::Graphics g (picture);
        g.fillAll (juce::Colours::magenta);
        g.setColour (juce::Colours::lime);
        // The picture's middle 1500 columns split at column 900, so the boundary sits on the
        // picture's centre line.
        g.fillRect (150, 0, 750, 973);
        g.setColour (juce::Colours::blue);
        g.fillRect (900, 0, 750, 973);
    }
    // Replaces the decoded photograph with this picture, so the pixel checks below see its known
    // layout.
    page().photo = picture;
    const auto image = renderPage();

    // The vertical middle of the 430-unit-high photo area that starts at y 26.
    const int midY = 26 + 215;
    // Covering the 640 x 430 area takes scale max(640/1800, 430/973), about 0.442; the picture
    // becomes about 796 units wide, so roughly 78 units are cut from each side, more than the 150
    // outer columns (about 66 units) that are magenta.
    EXPECT_TRUE (colourNear (image.getPixelAt (321, midY), juce::Colours::lime, 8));  // left edge of the area
    EXPECT_TRUE (colourNear (image.getPixelAt (637, midY), juce::Colours::lime, 8));  // just left of centre
    // The area's centre is at x 640, so x 637 and x 642 lie on either side of the split at picture
    // column 900.
    EXPECT_TRUE (colourNear (image.getPixelAt (642, midY), juce::Colours::blue, 8));  // just right of centre
    EXPECT_TRUE (colourNear (image.getPixelAt (958, midY), juce::Colours::blue, 8));  // right edge
    EXPECT_TRUE (colourNear (image.getPixelAt (400, 27), juce::Colours::lime, 8));    // fills top to bottom
    EXPECT_TRUE (colourNear (image.getPixelAt (900, 454), juce::Colours::blue, 8));

    // Scans the whole width of the area with a loose tolerance of 60, so even a partly blended
    // magenta column fails.
    for (int x = 320; x < 960; ++x)
        ASSERT_FALSE (colourNear (image.getPixelAt (x, midY), juce::Colours::magenta, 60)) << x;

    // Outside the area, and in its rounded corners, the card shows.
    for (auto point : { juce::Point<int> (316, midY), juce::Point<int> (964, midY), juce::Point<int> (320, 26),
                        juce::Point<int> (959, 455) })
    {
        const auto c = image.getPixelAt (point.x, point.y);
        // Lime has full green and blue has full blue, so low green and blue show that neither
        // photo colour reached these pixels.
        EXPECT_LT (c.getGreen(), 40) << point.toString();
        EXPECT_LT (c.getBlue(), 50) << point.toString();
    }
}

TEST_F (HomePage, EmbeddedPhotographDecodesAndAnUndecodableOneLeavesThePageWorking)
{
    // The page decodes the embedded photograph when it is built, so it must already be valid and
    // at full size here.
    ASSERT_TRUE (page().photo.isValid());
    EXPECT_EQ (page().photo.getWidth(), 1800);
    EXPECT_EQ (page().photo.getHeight(), 973);
    EXPECT_TRUE (page().photo.isARGB());

    const char garbage[] = "not a picture at all";
    // Bytes that no image format reads give an invalid image instead of throwing.
    EXPECT_FALSE (TolvaneEditor::HomeTab::loadPhoto (garbage, sizeof (garbage)).isValid());
    // A null pointer with size zero also gives an invalid image.
    EXPECT_FALSE (TolvaneEditor::HomeTab::loadPhoto (nullptr, 0).isValid());

    // Without a picture the page still paints its cards and band, and its controls still work.
    page().photo = TolvaneEditor::HomeTab::loadPhoto (garbage, sizeof (garbage));
    const auto image = renderPage();
    // The centre of the photo area, which with no picture shows the card behind it.
    const auto cardInside = image.getPixelAt (640, 241);
    EXPECT_TRUE (colourNear (cardInside, juce::Colour (0xff171b22).interpolatedWith (juce::Colour (0xff11151b), 0.5f), 3));
    // x 5 is left of the first band caption at x 28 and y 560 is inside the band starting at y
    // 478, so this pixel is the band's own fill.
    EXPECT_TRUE (colourNear (image.getPixelAt (5, 560), juce::Colour (0xff0e1217), 1));

    // Checks that the controls still work with an invalid photograph.
    setRaw (processor, "drywet", 50.0f);
    HomePageProbe::tick (page());
    EXPECT_EQ (page().drywetValue.getText(), "50 %");
}

//==============================================================================
// Review shots of the HOME page, written to shots/home-<width>.png (and one with a tail program
// chosen) under the working directory, so the page can be checked by eye.
TEST_F (HomePage, RendersTheHomePageToPng)
{
    for (int width : { 960, 1280, 1920 })
    {
        // The snapshot below is in window pixels, so each shot is the real size at that width.
        editor->setSize (width, width * 860 / 1280);
        // Refreshes the read-outs and the panel's displays before rendering, so the shot shows
        // current values rather than the texts set at construction.
        tickBoth();
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        ASSERT_EQ (image.getWidth(), width);
        // Fails the test if the shots directory or the file cannot be written, or if the PNG is
        // suspiciously small.
        homepage::writeShot (image, "home-" + juce::String (width));
    }

    // A hall program, a longer decay and moved knobs: the longest texts the read-outs show.
    setRaw (processor, "tailType", 13.0f);
    setRaw (processor, "decay", 63.3f);
    setRaw (processor, "tailDamping", 100.0f);
    setRaw (processor, "output", -23.9f);
    setRaw (processor, "predelay", 480.0f);
    setRaw (processor, "brightness", -12.0f);
    setRaw (processor, "freeze", 1.0f);
    editor->setSize (1280, 860);
    tickBoth();
    // The sub-display text for this program is checked before writing the shot, so an image with a
    // wrong label fails the test.
    EXPECT_EQ (panel().subVfdText, juce::String::fromUTF8 ("Hall \xc2\xb7 Jazz"));
    homepage::writeShot (editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f),
                         "home-1280-hall-jazz");
}

// A host may paint the editor it just opened before any timer has ticked: the read-outs and both
// displays must already show the session's values, not blanks or the displays' initial texts.
TEST (HomePageOpening, ShowsTheCurrentValuesBeforeTheFirstTick)
{
    // Built without the fixture, so the parameters can be set before the editor exists.
    TolvaneProcessor processor;
    setRaw (processor, "drywet", 77.0f);
    setRaw (processor, "decay", 100.0f);
    setRaw (processor, "tailType", 15.0f);
    setRaw (processor, "tailDamping", 12.0f);

    // Declared after the processor, so the editor is destroyed first when the test ends.
    std::unique_ptr<TolvaneEditor> editor (dynamic_cast<TolvaneEditor*> (processor.createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    const auto& page = *editor->homeTab;
    const auto& panel = *page.reverbPanel;

    // Checked before any timer tick or message-loop pass, so the constructors must fill these
    // texts from the current parameter values.
    EXPECT_EQ (page.drywetValue.getText(), "77 %");
    // Output was never set, so this is its default value formatted.
    EXPECT_EQ (page.outputValue.getText(), "+0.0 dB");
    EXPECT_EQ (panel.mainVfdText, "10.00 s");
    // Compares with the processor's own name for choice 15, so this check does not depend on the
    // wording of the names.
    EXPECT_EQ (panel.subVfdText, processor.getTailChoiceName (15));
    EXPECT_EQ (panel.dampingValueLabel.getText(), "12 %");

    // Tells the processor before the unique_ptr deletes the editor at the end of the scope.
    processor.editorBeingDeleted (editor.get());
}
