/*
 * Opens the plugin editor through the processor the way a host does, then checks its frame: window
 * size and resize limits, the header and tab-bar layout in design units, and the uniform scale
 * transform on its children. It also covers tab switching, the input/output meter, painted pixels
 * and repeated open/close cycles while audio runs. The EditorFrame fixture owns a processor and
 * the editor it creates, and it hands the editor back through editorBeingDeleted before destroying
 * it, so each test starts from a freshly opened editor. Pixel checks render through
 * createComponentSnapshot and compare samples with colourNear's per-channel tolerance. The last
 * test writes PNG shots of every tab at three widths for checking by eye.
 */
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "editor/EditorShared.h"
#include "editor/PrefsTab.h"
#include "editor/SnapshotsTab.h"
#include "editor/home/HomeTab.h"
#include "editor/mixer/MixerTab.h"

#include <gtest/gtest.h>

#include <memory>

namespace juce
{
// Readable failure messages for layout rectangles.
inline std::ostream& operator<< (std::ostream& os, const Rectangle<int>& r) { return os << r.toString(); }
} // namespace juce

namespace
{
::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    // Each of the four channels, alpha included, may differ by at most tolerance, so with the
    // default 2 a red of 16 accepts anything from 14 to 18.
    const bool near = std::abs (actual.getRed() - expected.getRed()) <= tolerance
                      && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
                      && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance
                      && std::abs (actual.getAlpha() - expected.getAlpha()) <= tolerance;
    if (near)
        return ::testing::AssertionSuccess();
    // On failure both colours are printed in display form, so the message shows how far each one
    // drifted.
    return ::testing::AssertionFailure() << "got " << actual.toDisplayString (true) << ", expected "
                                         << expected.toDisplayString (true);
}

/** An editor opened the way a host opens it, and closed the way a host closes it. */
class EditorFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // createEditorIfNeeded returns the base editor type; the cast gives the tests the concrete
        // editor's members, and from here on the unique_ptr owns the editor.
        editor.reset (dynamic_cast<TolvaneEditor*> (processor.createEditorIfNeeded()));
        // A fatal failure in SetUp skips the test body, so no test runs against a null editor;
        // TearDown still runs, and its null check covers that case.
        ASSERT_NE (editor, nullptr);
    }

    void TearDown() override
    {
        // The processor is told first so it drops its pointer to the editor before the object is
        // destroyed, as a host does; the lifecycle test below checks that getActiveEditor is null
        // after this call.
        if (editor != nullptr)
            processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    // Pages and buttons are listed in the same order (HOME, MIXER, SNAPSHOTS, PREFS), so index i
    // in both arrays and activeTab all refer to one tab.
    std::array<juce::Component*, 4> pages() const
    {
        return { editor->homeTab.get(), editor->mixerTab.get(), editor->snapshotsTab.get(), editor->prefsTab.get() };
    }

    std::array<juce::TextButton*, 4> tabButtons() const
    {
        return { &editor->homeTabButton, &editor->mixerTabButton, &editor->snapshotsTabButton, &editor->prefsTabButton };
    }

    // Counts visible pages and toggled buttons across all four tabs, so a page left showing from
    // an earlier tab fails the count even when the requested page is visible.
    void expectOnlyPageShown (int index) const
    {
        int visiblePages = 0, toggledButtons = 0;
        for (int i = 0; i < 4; ++i)
        {
            visiblePages += pages()[(size_t) i]->isVisible() ? 1 : 0;
            toggledButtons += tabButtons()[(size_t) i]->getToggleState() ? 1 : 0;
        }
        EXPECT_EQ (visiblePages, 1);
        EXPECT_EQ (toggledButtons, 1);
        EXPECT_EQ (editor->activeTab, index);
        EXPECT_TRUE (pages()[(size_t) index]->isVisible());
        EXPECT_TRUE (tabButtons()[(size_t) index]->getToggleState());
    }

    // Snapshot at scale 1, clipped to the editor's bounds, so image pixels map one to one onto
    // window pixels at the current size.
    juce::Image render() const { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }

    // Declared before the editor, so it is destroyed after it; TearDown has already released the
    // editor by then.
    TolvaneProcessor processor;
    std::unique_ptr<TolvaneEditor> editor;
};
} // namespace

//==============================================================================
TEST_F (EditorFrame, OpensAtDesignSizeResizableAtTheDesignAspectRatio)
{
    // 1280 x 860 is the design size; every design-unit coordinate in the tests below is relative
    // to it.
    EXPECT_EQ (editor->getWidth(), 1280);
    EXPECT_EQ (editor->getHeight(), 860);
    EXPECT_TRUE (editor->isResizable());

    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // The limits are 0.75 and 1.5 times the design size: 960 x 645 and 1920 x 1290.
    EXPECT_EQ (constrainer->getMinimumWidth(), 960);
    EXPECT_EQ (constrainer->getMinimumHeight(), 645);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1920);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1290);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1280.0 / 860.0);

    // The whole editor draws through its own look-and-feel, pages and buttons included.
    EXPECT_EQ (&editor->getLookAndFeel(), &editor->lnf);
    // In JUCE a child without its own look-and-feel uses its parent's, so these checks pass
    // whether lnf is set once on the editor or on each child.
    EXPECT_EQ (&editor->mixerTab->getLookAndFeel(), &editor->lnf);
    EXPECT_EQ (&editor->prefsTabButton.getLookAndFeel(), &editor->lnf);
}

TEST_F (EditorFrame, LaysOutTheHeaderTabBarAndPagesInDesignUnits)
{
    struct Case { const char* name; juce::Rectangle<int> actual, expected; };

    // Bounds are design units and stay the same whatever the window size.
    for (int width : { 1280, 960, 1920 })
    {
        // The integer height follows the design aspect: 960 gives 960 * 860 / 1280 = 645 and 1920
        // gives 1290, exactly the constrainer's limits.
        editor->setSize (width, width * 860 / 1280);

        // The expected bounds do not change with width because children are scaled by a transform
        // rather than resized. The tab buttons sit 93 units apart, 3 in from the tab bar's top and
        // left, and the pages start at y 62 and fill the remaining 798 of the 860 height.
        const Case cases[] = {
            { "title", editor->titleLabel.getBounds(), { 56, 8, 220, 24 } },
            { "subtitle", editor->subtitleLabel.getBounds(), { 56, 32, 220, 22 } },
            { "pill area", editor->pillArea, { 280, 14, 330, 34 } },
            { "pill label", editor->pillLabel.getBounds(), { 292, 14, 200, 34 } },
            { "pill detail", editor->pillDetailLabel.getBounds(), { 500, 14, 120, 34 } },
            { "tab bar", editor->tabBarArea, { 891, 14, 375, 34 } },
            { "meter", editor->ioMeter->getBounds(), { 634, 14, 120, 38 } },
            { "HOME", editor->homeTabButton.getBounds(), { 894, 17, 90, 28 } },
            { "MIXER", editor->mixerTabButton.getBounds(), { 987, 17, 90, 28 } },
            { "SNAPSHOTS", editor->snapshotsTabButton.getBounds(), { 1080, 17, 90, 28 } },
            { "PREFS", editor->prefsTabButton.getBounds(), { 1173, 17, 90, 28 } },
            { "home page", editor->homeTab->getBounds(), { 0, 62, 1280, 798 } },
            { "mixer page", editor->mixerTab->getBounds(), { 0, 62, 1280, 798 } },
            { "snapshots page", editor->snapshotsTab->getBounds(), { 0, 62, 1280, 798 } },
            { "prefs page", editor->prefsTab->getBounds(), { 0, 62, 1280, 798 } },
        };

        for (const auto& c : cases)
            EXPECT_EQ (c.actual, c.expected) << c.name << " at width " << width;
    }
}

TEST_F (EditorFrame, HeaderShowsItsTextsInTheirFontsAndColours)
{
    // The label is held by reference, so each case reads the live label's text, font and colour.
    struct Case { juce::Label& label; juce::String text; float height; juce::Colour colour; };
    const Case cases[] = {
        { editor->titleLabel, "Brenmoor Live", 15.0f, Palette::text },
        { editor->subtitleLabel, "LIVE ROOM CONVOLUTION", 9.5f, Palette::text3 },
        { editor->pillLabel, juce::CharPointer_UTF8 ("Brenmoor \xe2\x80\x94 Live Room A"), 12.5f, Palette::text },
        { editor->pillDetailLabel, juce::CharPointer_UTF8 ("4 mics \xc2\xb7 true-stereo"), 10.5f, Palette::text3 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.label.getText(), c.text);
        EXPECT_FLOAT_EQ (c.label.getFont().getHeight(), c.height) << c.text;
        EXPECT_EQ (c.label.findColour (juce::Label::textColourId), c.colour) << c.text;
        EXPECT_EQ (c.label.getJustificationType(), juce::Justification::centredLeft) << c.text;
    }

    // Both the button text and the component name are checked; the name is what the scaling test
    // prints when a transform check fails.
    const char* const names[] = { "HOME", "MIXER", "SNAPSHOTS", "PREFS" };
    for (size_t i = 0; i < 4; ++i)
    {
        auto* button = tabButtons()[i];
        EXPECT_EQ (button->getButtonText(), names[i]);
        EXPECT_EQ (button->getName(), names[i]);
        EXPECT_EQ (button->findColour (juce::TextButton::textColourOffId), Palette::text3);
        EXPECT_EQ (button->findColour (juce::TextButton::textColourOnId), juce::Colour (0xffaef0f6));
        // The buttons neither toggle on click nor join a radio group, so clicks leave their toggle
        // state alone and it follows the editor's tab switching.
        EXPECT_FALSE (button->getClickingTogglesState());
        EXPECT_EQ (button->getRadioGroupId(), 0);
    }
}

//==============================================================================
TEST_F (EditorFrame, SetActiveTabClampsAndShowsExactlyOnePage)
{
    // A freshly opened editor shows HOME, tab 0.
    expectOnlyPageShown (0);

    struct Case { int requested, shown; };
    // Requests outside 0..3 clamp to the nearer end: -5 and -1 show 0, while 4 and 9 show 3. The
    // order jumps back and forth, so each step must hide the page shown before it.
    const Case cases[] = { { 2, 2 }, { -5, 0 }, { 1, 1 }, { 9, 3 }, { 0, 0 }, { 3, 3 }, { -1, 0 }, { 4, 3 } };

    for (const auto& c : cases)
    {
        // Tags any failure inside expectOnlyPageShown with the requested index.
        SCOPED_TRACE (c.requested);
        editor->setActiveTab (c.requested);
        expectOnlyPageShown (c.shown);
    }
}

TEST_F (EditorFrame, TabButtonsSwitchPagesWithoutTogglingThemselves)
{
    // triggerClick posts the click as a message, so the dispatch loop must run briefly before the
    // page change can be seen.
    editor->mixerTabButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    expectOnlyPageShown (1);

    // Clicking the shown page's button again changes nothing.
    editor->mixerTabButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    expectOnlyPageShown (1);

    editor->prefsTabButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    expectOnlyPageShown (3);

    editor->homeTabButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    expectOnlyPageShown (0);
}

//==============================================================================
TEST_F (EditorFrame, ScalesEveryPlacedChildUniformlyWithTheWindowWidth)
{
    struct Case { int width, height; float scale; };
    // The scale is width over 1280: 960 gives 0.75 and 1600 gives 1.25, with heights on the design
    // aspect (1600 * 860 / 1280 = 1075).
    const Case cases[] = { { 960, 645, 0.75f }, { 1920, 1290, 1.5f }, { 1280, 860, 1.0f }, { 1600, 1075, 1.25f } };

    for (const auto& c : cases)
    {
        editor->setSize (c.width, c.height);
        // Transforms are compared with ==, which is exact, so every placed child must carry
        // exactly scale(s) with no translation.
        const auto expected = juce::AffineTransform::scale (c.scale);

        juce::Component* const placed[] = { &editor->titleLabel, &editor->subtitleLabel, &editor->pillLabel,
                                            &editor->pillDetailLabel, editor->ioMeter.get(), &editor->homeTabButton,
                                            &editor->mixerTabButton, &editor->snapshotsTabButton,
                                            &editor->prefsTabButton, editor->homeTab.get(), editor->mixerTab.get(),
                                            editor->snapshotsTab.get(), editor->prefsTab.get() };
        for (auto* child : placed)
            EXPECT_TRUE (child->getTransform() == expected) << child->getName() << " at width " << c.width;

        // A page fills the window below the header; mouse positions reach it in design units.
        const auto pageInWindow =
            editor->getLocalArea (editor->mixerTab.get(), editor->mixerTab->getLocalBounds().toFloat());
        EXPECT_NEAR (pageInWindow.getX(), 0.0f, 1.0e-3f);
        // The page's origin lands at (0, 62 * s) in the window, and its size is the design 1280 x
        // 798 times s; at 0.75 that is y 46.5 and 960 x 598.5.
        EXPECT_NEAR (pageInWindow.getY(), 62.0f * c.scale, 1.0e-3f);
        EXPECT_NEAR (pageInWindow.getWidth(), 1280.0f * c.scale, 1.0e-3f);
        EXPECT_NEAR (pageInWindow.getHeight(), 798.0f * c.scale, 1.0e-3f);
        // In the other direction, window point (640s, 462s) reaches the page as (640, 400),
        // because 462 minus the 62-unit header offset is 400.
        EXPECT_EQ (editor->mixerTab->getLocalPoint (editor.get(), juce::Point<float> (c.scale * 640.0f, c.scale * 462.0f)),
                   juce::Point<float> (640.0f, 400.0f));
    }
}

TEST_F (EditorFrame, ConstrainerKeepsTheWindowInsideItsLimitsAndAspectRatio)
{
    struct Case { juce::Rectangle<int> requested; int width, height; float scale; };
    // setBoundsConstrained clamps to the limits and keeps the aspect: 3000 x 3000 ends at 1920 x
    // 1290, 100 x 100 at 960 x 645, and 1600 x 860 keeps its width and gets height 1600 * 860 /
    // 1280 = 1075.
    const Case cases[] = {
        { { 0, 0, 3000, 3000 }, 1920, 1290, 1.5f },
        { { 0, 0, 100, 100 }, 960, 645, 0.75f },
        { { 0, 0, 1600, 860 }, 1600, 1075, 1.25f },
        { { 0, 0, 1280, 860 }, 1280, 860, 1.0f },
    };

    for (const auto& c : cases)
    {
        editor->setBoundsConstrained (c.requested);
        EXPECT_EQ (editor->getWidth(), c.width) << c.requested;
        EXPECT_EQ (editor->getHeight(), c.height) << c.requested;
        // The title's transform shows that the children were rescaled for the constrained size,
        // not the requested one.
        EXPECT_TRUE (editor->titleLabel.getTransform() == juce::AffineTransform::scale (c.scale)) << c.requested;
    }
}

//==============================================================================
TEST_F (EditorFrame, MeterStartsAtSixtyAndSeventyPercentThenFollowsThePeaks)
{
    // Before any timer tick the meter holds its starting levels.
    EXPECT_FLOAT_EQ (editor->ioMeter->inLevel, 0.6f);
    EXPECT_FLOAT_EQ (editor->ioMeter->outLevel, 0.7f);

    struct Case { float inputPeak, outputPeak, inLevel, outLevel; };
    // The expected levels are the processor's peaks times 1.4, clamped to 1: an input of 2.0 gives
    // 2.8 and shows 1.0, while 0.714 gives 0.9996 and stays just below full.
    const Case cases[] = {
        { 0.25f, 0.8f, 0.25f * 1.4f, 1.0f }, // 0.8 x 1.4 = 1.12 fills the bar
        { 0.0f, 0.5f, 0.0f, 0.5f * 1.4f },
        { 2.0f, 0.714f, 1.0f, 0.714f * 1.4f },
    };

    for (const auto& c : cases)
    {
        processor.inputPeak.store (c.inputPeak);
        processor.outputPeak.store (c.outputPeak);
        // Calling timerCallback directly moves the stored peaks into the meter at once, without
        // waiting for the timer to fire.
        editor->refresher.timerCallback();
        EXPECT_FLOAT_EQ (editor->ioMeter->inLevel, c.inLevel) << c.inputPeak;
        EXPECT_FLOAT_EQ (editor->ioMeter->outLevel, c.outLevel) << c.outputPeak;
    }
}

TEST_F (EditorFrame, RefresherAndMeterRunFromConstruction)
{
    EXPECT_TRUE (editor->refresher.isTimerRunning());
    // 41 ms between refreshes is about 24 refreshes a second.
    EXPECT_EQ (editor->refresher.getTimerInterval(), 41);
    EXPECT_EQ (&editor->refresher.owner, editor.get());
}

TEST (MasterIOMeter, BarsSpanTheirFilledPartAndEndRed)
{
    // The meter is built on its own, outside any editor, at 120 x 38, the same size the layout
    // test gives it in the header.
    TolvaneEditor::MasterIOMeter meter;
    meter.setSize (120, 38);
    meter.inLevel = 0.1f;
    meter.outLevel = 1.0f;
    // The input fill is 0.1 x 120 = 12 pixels, columns 0 to 11, so x 11 is its last filled column
    // and x 60 lies past it; rows 18 and 26 cross the input and output bars.
    const auto image = meter.createComponentSnapshot (meter.getLocalBounds(), true, 1.0f);

    // Input bar (0, 16, 120, 5) filled to x = 12, output bar (0, 24, 120, 5) filled completely.
    const auto isRed = [] (juce::Colour c) { return c.getRed() > 0xe0 && c.getGreen() < 0x90 && c.getBlue() < 0x80; };
    const auto isTeal = [] (juce::Colour c) { return c.getBlue() > c.getRed() + 0x40 && c.getGreen() > c.getRed() + 0x40; };

    EXPECT_TRUE (isRed (image.getPixelAt (117, 26)));  // the full bar ends red
    EXPECT_TRUE (isRed (image.getPixelAt (11, 18)));   // so does the short one: its gradient is compressed
    EXPECT_TRUE (isTeal (image.getPixelAt (11, 26)));  // where the full bar is still teal
    EXPECT_TRUE (isTeal (image.getPixelAt (1, 18)));
    EXPECT_TRUE (colourNear (image.getPixelAt (60, 18), Palette::inset, 3)); // past the input fill: trough
    EXPECT_EQ (image.getPixelAt (60, 22).getAlpha(), 0);                      // the gap between the bars
}

TEST (MasterIOMeter, EmptyBarShowsOnlyTroughAndOutline)
{
    TolvaneEditor::MasterIOMeter meter;
    meter.setSize (120, 38);
    meter.inLevel = 0.0f;
    meter.outLevel = 0.0f;
    const auto image = meter.createComponentSnapshot (meter.getLocalBounds(), true, 1.0f);

    // With both levels at 0, the input row shows the trough colour from near the left edge to near
    // the right.
    for (int x : { 2, 30, 90, 117 })
        EXPECT_TRUE (colourNear (image.getPixelAt (x, 18), Palette::inset, 3)) << x;
}

TEST (MasterIOMeter, ShorterThanEightUnitsDrawsNothing)
{
    TolvaneEditor::MasterIOMeter meter;
    // Height 7 is one unit short of eight, so every pixel of the snapshot must stay transparent.
    meter.setSize (120, 7);
    const auto image = meter.createComponentSnapshot (meter.getLocalBounds(), true, 1.0f);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
}

//==============================================================================
TEST_F (EditorFrame, PaintsBackgroundPillAndTabPlateAtEveryScale)
{
    // The shown page covers most of the background; the background is what is tested here.
    editor->homeTab->setVisible (false);

    for (float scale : { 1.0f, 0.75f, 1.5f })
    {
        // roundToInt keeps the window on the design aspect: 0.75 gives 960 x 645 and 1.5 gives
        // 1920 x 1290.
        editor->setSize (juce::roundToInt (1280.0f * scale), juce::roundToInt (860.0f * scale));
        const auto image = render();
        // Maps a design-unit point to its pixel at the current scale by multiplying and
        // truncating, so one set of sample points serves all three sizes.
        const auto at = [&] (float x, float y) { return image.getPixelAt ((int) (x * scale), (int) (y * scale)); };
        SCOPED_TRACE (scale);

        EXPECT_TRUE (colourNear (at (0.5f, 858.0f), Palette::bgOuter, 2));       // outer edge of the background
        EXPECT_TRUE (colourNear (at (640.0f, 258.0f), juce::Colour (0xff14181f), 2)); // its glowing centre
        EXPECT_TRUE (colourNear (at (560.0f, 44.0f), Palette::panel, 2));        // inside the pill
        // (985.5, 30) lies in the 3-unit gap between the HOME button, which ends at 984, and
        // MIXER, which starts at 987.
        EXPECT_TRUE (colourNear (at (985.5f, 30.0f), juce::Colour (0xff0e1217), 3)); // plate between two tabs

        // The active tab (HOME) is drawn on; the others off.
        EXPECT_NE (at (940.0f, 20.0f), at (1030.0f, 20.0f));
    }
}

TEST_F (EditorFrame, HeaderIsNotBlankAndShowsTheLogo)
{
    const auto image = render();
    // Row 58 at x 100 is taken as the header's plain background, below the title and subtitle and
    // left of the pill.
    const auto background = image.getPixelAt (100, 58);

    int differing = 0;
    // Samples every second pixel over rows 2 to 58: 29 rows of 640 samples, 18560 in all, of which
    // more than 2000 must differ from that background.
    for (int y = 2; y < 60; y += 2)
        for (int x = 0; x < 1280; x += 2)
            differing += image.getPixelAt (x, y) == background ? 0 : 1;
    EXPECT_GT (differing, 2000);

    // The embedded logo parses and is drawn into its square (12, 15, 32, 32).
    ASSERT_NE (editor->logo, nullptr);
    // The reference colour comes from just below the logo square, whose bottom edge is at y 47.
    const auto plainBackground = image.getPixelAt (28, 55);
    int logoPixels = 0;
    for (int y = 15; y < 47; ++y)
        for (int x = 12; x < 44; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            const int difference = std::abs (c.getRed() - plainBackground.getRed())
                                   + std::abs (c.getGreen() - plainBackground.getGreen())
                                   + std::abs (c.getBlue() - plainBackground.getBlue());
            // A pixel counts as logo when its summed RGB distance from the reference exceeds 24;
            // more than 50 of the square's 1024 pixels must pass.
            logoPixels += difference > 24 ? 1 : 0;
        }
    EXPECT_GT (logoPixels, 50);
}

TEST_F (EditorFrame, MissingLogoShowsTheGradientSquare)
{
    // With the logo image gone, the test expects a gradient square in its place.
    editor->logo.reset();
    const auto image = render();

    // Radial gradient centred at (22, 25) reaching (44, 47): sample (28.5, 31.5).
    juce::ColourGradient expected (juce::Colour (0xff6ce0ea), 22.0f, 25.0f, juce::Colour (0xff0a262b), 44.0f, 47.0f, true);
    expected.addColour (0.5, juce::Colour (0xff1f6b73));
    // Pixel (28, 31) has its centre at (28.5, 31.5), 6.5 units from the gradient centre on each
    // axis, and the gradient edge is 22 units away on each axis, so the position is 6.5 / 22,
    // about 0.295.
    const double distance = std::hypot (6.5, 6.5) / std::hypot (22.0, 22.0);
    EXPECT_TRUE (colourNear (image.getPixelAt (28, 31), expected.getColourAtPosition (distance), 4));
}

//==============================================================================
TEST (EditorLifecycle, OpensAndClosesRepeatedlyWhileTheProcessorRuns)
{
    TolvaneProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    // A hundred open, process and close cycles, each with a 0.5 sample on channel 0, so the
    // processor sees a nonzero peak while an editor is attached.
    for (int i = 0; i < 100; ++i)
    {
        auto* editor = processor.createEditorIfNeeded();
        ASSERT_NE (dynamic_cast<TolvaneEditor*> (editor), nullptr);
        EXPECT_EQ (processor.getActiveEditor(), editor);

        buffer.clear();
        buffer.setSample (0, 0, 0.5f);
        processor.processBlock (buffer, midi);
        // Rendering on every tenth cycle (ten times in all) runs the paint code with live editors
        // without making the loop slow.
        if (i % 10 == 0)
            editor->createComponentSnapshot (editor->getLocalBounds());

        // The same order a host follows: tell the processor first, then delete, after which no
        // editor may remain active.
        processor.editorBeingDeleted (editor);
        delete editor;
        EXPECT_EQ (processor.getActiveEditor(), nullptr);
    }

    processor.releaseResources();
}

TEST (EditorPalette, ChannelHueForwardsWithClamping)
{
    // Out-of-range indices clamp: -1 gives the hue of index 0 and 7 the hue of index 3, the same
    // values the free channelHue returns in the palette test.
    EXPECT_EQ (TolvaneEditor::channelHue (-1), juce::Colour (0xff5fd4dd));
    EXPECT_EQ (TolvaneEditor::channelHue (2), juce::Colour (0xff8ab4ff));
    EXPECT_EQ (TolvaneEditor::channelHue (7), juce::Colour (0xffd7a0ff));
}

//==============================================================================
// Review shots: the editor at its design size and both limits, each tab in turn, written to
// shots/editor-<width>-<tab>.png under the working directory so the frame can be checked by eye.
TEST_F (EditorFrame, RendersEveryTabAtDesignSizeAndLimitsToPng)
{
    // createDirectory also succeeds when the directory already exists, so repeated runs reuse it.
    const auto dir = juce::File::getCurrentWorkingDirectory().getChildFile ("shots");
    ASSERT_TRUE (dir.createDirectory());
    const char* const tabNames[] = { "home", "mixer", "snapshots", "prefs" };

    for (int width : { 1280, 960, 1920 })
    {
        // The editor is resized once per width and all four tabs are rendered at that size, twelve
        // images in all.
        editor->setSize (width, width * 860 / 1280);

        for (int tab = 0; tab < 4; ++tab)
        {
            editor->setActiveTab (tab);
            const auto image = render();
            ASSERT_EQ (image.getWidth(), width);

            const auto file = dir.getChildFile ("editor-" + juce::String (width) + "-" + tabNames[tab] + ".png");
            // The old file is deleted first because FileOutputStream appends to an existing file.
            file.deleteFile();
            {
                // The inner scope closes the stream before getSize reads the file's length.
                juce::FileOutputStream out (file);
                ASSERT_TRUE (out.openedOk());
                ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
            }
            // More than 10000 bytes is taken as a sign that the PNG holds a drawn frame rather
            // than an empty one.
            EXPECT_GT (file.getSize(), 10000) << file.getFullPathName();
        }
    }
}
