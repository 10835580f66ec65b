/*
 * Tests the focus strip editor against a real processor, which the strip reads and writes through
 * its parameter tree. The fixture gives each test a fresh processor and a strip bound to it at the
 * 732x774 design size. Tests call timerCallback, rebindToMic and setSize directly and then inspect
 * the strip's members: layout rectangles, label texts, attachments, colours, meter state and the
 * EQ curve's dirty flag. Parameters are named by microphone index and suffix, and the helpers
 * below move them in plain units so the strip sees the same changes a host would.
 */
#include "PluginProcessor.h"
#include "editor/EditorShared.h"
#include "editor/mixer/FocusStrip.h"

#include <gtest/gtest.h>

namespace juce
{
// Readable failure messages for layout rectangles.
inline std::ostream& operator<< (std::ostream& os, const Rectangle<int>& r) { return os << r.toString(); }
} // namespace juce

namespace
{
using FocusStrip = TolvaneEditor::FocusStrip;

// Reads the stored plain value in the parameter's own units, such as dB or ratio, not the
// normalised 0..1 form, so tests compare against real-world numbers.
float paramValue (TolvaneProcessor& processor, int mic, const char* suffix)
{
    return processor.apvts.getRawParameterValue (TolvaneProcessor::paramID (mic, suffix))->load();
}

void setParam (TolvaneProcessor& processor, int mic, const char* suffix, float value)
{
    // Looks the parameter up by the same mic-and-suffix ID the strip's attachments use, so a
    // change here reaches the control bound to it.
    auto* parameter = processor.apvts.getParameter (TolvaneProcessor::paramID (mic, suffix));
    // The plain value is converted to 0..1 first because setValueNotifyingHost takes the
    // normalised form. Notifying means listeners see the change as they would a host or user edit.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** A strip at its design size on a processor of its own. */
class FocusStripTest : public ::testing::Test
{
protected:
    // The layout test expects exact rectangles at this size, and the EQ test relies on resizing to
    // it again being a no-op.
    FocusStripTest() { strip.setSize (732, 774); }

    // Declared before the strip so it is constructed first and destroyed last. The strip holds it
    // from construction onward.
    TolvaneProcessor processor;
    FocusStrip strip { processor };
};

// Parameter suffixes in knob order: entry i is the parameter that strip.knobs[i] controls, so
// captions and suffixes differ, as with AIR and "bright".
const char* const kKnobSuffixes[] = { "gain",    "bass",   "treble",   "bright", "thresh", "ratio",
                                      "makeup",  "attack", "release", "satDrive", "satMix", "pan" };
} // namespace

//==============================================================================
TEST_F (FocusStripTest, LaysOutTheDesignTableAt732x774)
{
    // Each case carries a name so that a failing EXPECT_EQ says which element moved, with both
    // rectangles printed by the operator<< above.
    struct Case { const char* name; juce::Rectangle<int> actual, expected; };
    const Case cases[] = {
        { "nameplate", strip.nameplateArea, { 16, 14, 700, 60 } },
        { "input well", strip.inputWellArea, { 16, 86, 250, 209 } },
        { "eq well", strip.eqWellArea, { 16, 307, 250, 453 } },
        { "dynamics well", strip.dynamicsWellArea, { 278, 86, 251, 377 } },
        { "saturation well", strip.saturationWellArea, { 278, 475, 251, 285 } },
        { "channel well", strip.channelWellArea, { 541, 86, 175, 674 } },
        { "GAIN knob", strip.knobs[0].getBounds(), { 42, 142, 84, 84 } },
        { "GAIN name", strip.nameLabels[0].getBounds(), { 28, 228, 113, 16 } },
        { "GAIN value", strip.valueLabels[0].getBounds(), { 45, 246, 78, 22 } },
        { "MONO IN", strip.monoButton.getBounds(), { 147, 150, 101, 32 } },
        { "HPF 80", strip.hpfButton.getBounds(), { 147, 190, 101, 32 } },
        { "PHASE", strip.phaseButton.getBounds(), { 147, 230, 101, 32 } },
        { "eq screen", strip.eqScreenArea, { 28, 349, 226, 200 } },
        { "LOW", strip.knobs[1].getBounds(), { 33, 599, 64, 64 } },
        { "HIGH", strip.knobs[2].getBounds(), { 108, 599, 64, 64 } },
        { "AIR", strip.knobs[3].getBounds(), { 184, 599, 64, 64 } },
        { "gr meter", strip.grMeterArea, { 477, 128, 40, 325 } },
        { "THRESH", strip.knobs[4].getBounds(), { 292, 159, 56, 56 } },
        { "RATIO", strip.knobs[5].getBounds(), { 352, 159, 56, 56 } },
        { "MAKEUP", strip.knobs[6].getBounds(), { 412, 158, 57, 57 } },
        { "ATTACK", strip.knobs[7].getBounds(), { 322, 321, 56, 56 } },
        { "RELEASE", strip.knobs[8].getBounds(), { 382, 321, 57, 57 } },
        { "sat screen", strip.satScreenArea, { 290, 517, 227, 98 } },
        { "DRIVE", strip.knobs[9].getBounds(), { 314, 631, 64, 64 } },
        { "MIX", strip.knobs[10].getBounds(), { 428, 631, 64, 64 } },
        { "PAN knob", strip.knobs[11].getBounds(), { 599, 136, 58, 58 } },
        { "PAN name", strip.nameLabels[11].getBounds(), { 553, 196, 151, 16 } },
        { "PAN value", strip.valueLabels[11].getBounds(), { 589, 214, 78, 22 } },
        { "SOLO", strip.soloButton.getBounds(), { 555, 254, 71, 32 } },
        { "MUTE", strip.muteButton.getBounds(), { 630, 254, 72, 32 } },
        { "fader", strip.fader.getBounds(), { 562, 298, 112, 422 } },
        { "meter", strip.meterArea, { 690, 298, 14, 422 } },
        { "fader value", strip.faderValueLabel.getBounds(), { 580, 727, 96, 22 } },
    };

    // EXPECT rather than ASSERT, so one run reports every misplaced element, not just the first.
    for (const auto& c : cases)
        EXPECT_EQ (c.actual, c.expected) << c.name;

    EXPECT_TRUE (strip.faceplate.isValid());
}

// The inner width is the strip width less 16 px on each side, as the right-edge check shows. At
// 732 it is 700, a quarter is 175. At 900 a quarter is 217, capped to 190. At 620 the inner width
// is 588, under 600, so the well is a fixed 150 even though a quarter would be 147.
TEST_F (FocusStripTest, ChannelWellTakesAQuarterUpTo190AndAFixed150BelowAnInnerWidthOf600)
{
    struct Case { int stripWidth, wellWidth; };
    const Case cases[] = {
        { 900, 190 }, // a quarter (217) capped
        { 732, 175 },
        { 700, 167 },
        { 632, 150 }, // inner width 600: a quarter, which happens to be 150
        { 620, 150 }, // inner width 588: fixed (a quarter would be 147)
        { 400, 150 },
    };

    for (const auto& c : cases)
    {
        // Height stays at the design value so only the width rule is exercised.
        strip.setSize (c.stripWidth, 774);
        EXPECT_EQ (strip.channelWellArea.getWidth(), c.wellWidth) << "strip width " << c.stripWidth;
        EXPECT_EQ (strip.channelWellArea.getRight(), c.stripWidth - 16) << "strip width " << c.stripWidth;
    }
}

TEST_F (FocusStripTest, TinySizesLeaveNoNegativeAreas)
{
    // Covers a zero size and sizes far below the design size, where subtracting margins and wells
    // could go negative.
    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (40, 30), juce::Point<int> (200, 120) })
    {
        strip.setSize (size.x, size.y);
        for (auto area : { strip.nameplateArea, strip.inputWellArea, strip.eqWellArea, strip.dynamicsWellArea,
                           strip.saturationWellArea, strip.channelWellArea, strip.eqScreenArea, strip.satScreenArea,
                           strip.grMeterArea, strip.meterArea })
        {
            EXPECT_GE (area.getWidth(), 0) << size.toString();
            EXPECT_GE (area.getHeight(), 0) << size.toString();
        }
        // Rendering a snapshot runs the paint code at each size. The area is kept at least 1 px
        // wide and high so the snapshot itself is never empty.
        strip.createComponentSnapshot (strip.getLocalBounds().withSize (juce::jmax (1, size.x), juce::jmax (1, size.y)));
    }
}

//==============================================================================
TEST (FocusStripReadout, WritesEachKindOfValue)
{
    // Index -1 asks readoutText for the fader's format instead of a knob's.
    constexpr int fader = -1;
    // Built from UTF-8 bytes so its non-ASCII characters survive any source encoding. It is the
    // fader's floor reading.
    const auto minusInfinity = juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92\xe2\x88\x9e dB"));

    struct Case { int knob; float value; juce::String expected; };
    // Traced formats: gains get one decimal and an explicit sign (-6.26 reads -6.3 dB), ratios one
    // decimal with ":1", times and percentages round to whole numbers (0.5 to 1 ms, 2.5 to 3 %).
    // Pan shows C while the value rounds to 0 (0.49 is C, -0.5 is L1). The fader shows its floor
    // text for -59.95, which would read -60.0 at one decimal, but shows -59.9 dB as a number.
    const Case cases[] = {
        { 0, 3.0f, "+3.0 dB" },       { 1, -6.26f, "-6.3 dB" },    { 4, -60.0f, "-60.0 dB" },
        { 5, 4.0f, "4.0:1" },         { 5, 20.0f, "20.0:1" },       { 5, 2.5f, "2.5:1" },
        { 7, 0.5f, "1 ms" },          { 8, 999.5f, "1000 ms" },     { 9, 2.5f, "3 %" },
        { 10, 89.4f, "89 %" },        { 11, -0.4f, "C" },           { 11, 0.49f, "C" },
        { 11, -0.5f, "L1" },          { 11, -12.4f, "L12" },        { 11, 100.0f, "R100" },
        { 11, 0.5f, "R1" },           { fader, -59.95f, minusInfinity }, { fader, -60.0f, minusInfinity },
        { fader, -59.9f, "-59.9 dB" }, { fader, 6.0f, "+6.0 dB" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (FocusStrip::readoutText (c.knob, c.value), c.expected) << "knob " << c.knob << " at " << c.value;
}

TEST_F (FocusStripTest, TimerShowsTheShownMicrophonesValues)
{
    setParam (processor, 1, "ratio", 4.0f);
    setParam (processor, 2, "ratio", 20.0f);
    setParam (processor, 1, "pan", -0.5f);
    setParam (processor, 1, "fader", -60.0f);

    // Called directly instead of waiting for the timer, so labels are refreshed exactly once here.
    strip.timerCallback();
    EXPECT_EQ (strip.valueLabels[5].getText(), "4.0:1");
    EXPECT_EQ (strip.valueLabels[11].getText(), "L1");
    EXPECT_EQ (strip.faderValueLabel.getText(), juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92\xe2\x88\x9e dB")));
    // Gain was never set, so it shows microphone 1's default of 0 with its sign.
    EXPECT_EQ (strip.valueLabels[0].getText(), "+0.0 dB");

    // Rebinding alone is not checked here. The labels are read only after the next tick, which
    // pulls microphone 2's values: the ratio set above plus default pan and fader.
    strip.rebindToMic (2);
    strip.timerCallback();
    EXPECT_EQ (strip.valueLabels[5].getText(), "20.0:1");
    EXPECT_EQ (strip.valueLabels[11].getText(), "C");
    EXPECT_EQ (strip.faderValueLabel.getText(), "+0.0 dB");
}

//==============================================================================
TEST_F (FocusStripTest, RebindingLeavesEighteenAttachmentsAllOnTheShownMicrophone)
{
    // The strip starts on microphone 1. Going to 2 and back checks that rebinding replaces
    // attachments rather than adding or dropping them.
    EXPECT_EQ (strip.micIndex, 1);
    strip.rebindToMic (2);
    strip.rebindToMic (1);
    ASSERT_EQ (strip.micIndex, 1);

    int attachments = 0;
    for (auto& a : strip.sliderAttachments)
        attachments += a != nullptr ? 1 : 0;
    for (auto& a : strip.buttonAttachments)
        attachments += a != nullptr ? 1 : 0;
    // 18 is 12 knobs, the fader and 5 switches, the same controls moved below.
    EXPECT_EQ (attachments, 18);

    // Each control, moved, changes its own parameter of microphone 1 and nothing of the others.
    struct Control { const char* suffix; std::function<void()> move; };
    std::vector<Control> controls;
    for (size_t i = 0; i < strip.knobs.size(); ++i)
    {
        auto& knob = strip.knobs[i];
        // Each knob goes to 37% of its own range. Synchronous notification lets the attachment
        // write the parameter before the check runs.
        controls.push_back ({ kKnobSuffixes[i], [&knob]
                              { knob.setValue (knob.getMinimum() + 0.37 * (knob.getMaximum() - knob.getMinimum()),
                                               juce::sendNotificationSync); } });
    }
    controls.push_back ({ "fader", [this] { strip.fader.setValue (-21.3, juce::sendNotificationSync); } });
    const std::pair<const char*, juce::Button*> buttons[] = { { "mono", &strip.monoButton },
                                                              { "hpf", &strip.hpfButton },
                                                              { "polarity", &strip.phaseButton },
                                                              { "solo", &strip.soloButton },
                                                              { "mute", &strip.muteButton } };
    // The binding is copied into an init-capture because C++17 lambdas cannot capture structured
    // bindings.
    for (auto [suffix, button] : buttons)
        controls.push_back ({ suffix, [button = button]
                              { button->setToggleState (! button->getToggleState(), juce::sendNotificationSync); } });

    for (const auto& control : controls)
    {
        // All four microphones' values of this suffix are recorded first, so the check can tell
        // which one the move changed.
        float before[4];
        for (int mic = 0; mic < 4; ++mic)
            before[mic] = paramValue (processor, mic, control.suffix);

        control.move();

        // Only the shown microphone may change. The other three must keep exactly their earlier
        // values.
        EXPECT_NE (paramValue (processor, 1, control.suffix), before[1]) << control.suffix;
        for (int mic : { 0, 2, 3 })
            EXPECT_EQ (paramValue (processor, mic, control.suffix), before[mic]) << control.suffix << " of mic " << mic;
    }
}

TEST_F (FocusStripTest, RebindingClampsTheMicrophoneAndFollowsItsParameters)
{
    setParam (processor, 0, "pan", -40.0f);
    setParam (processor, 3, "pan", 70.0f);

    struct Case { int requested, shown; float pan; };
    // Requests below 0 clamp to microphone 0 and above 3 to microphone 3. The pan knob must show
    // that microphone's value at once, with no timer tick, so rebinding itself pushes parameter
    // values into the controls.
    for (const auto& c : { Case { -3, 0, -40.0f }, Case { 9, 3, 70.0f }, Case { 2, 2, 0.0f } })
    {
        strip.rebindToMic (c.requested);
        EXPECT_EQ (strip.micIndex, c.shown);
        EXPECT_FLOAT_EQ ((float) strip.knobs[11].getValue(), c.pan) << "mic " << c.requested;

        // The per-microphone hue colours the knob fill, the mono and phase lamps, and the value
        // text, mixed 55% toward a near-white. Solo and mute keep fixed lamp colours whatever
        // microphone is shown.
        const auto hue = TolvaneEditor::channelHue (c.shown);
        EXPECT_EQ (strip.knobs[0].findColour (juce::Slider::rotarySliderFillColourId), hue);
        EXPECT_EQ (strip.valueLabels[3].findColour (juce::Label::textColourId),
                   hue.interpolatedWith (juce::Colour (0xfff2f4f7), 0.55f));
        EXPECT_EQ (strip.monoButton.lampColour, hue);
        EXPECT_EQ (strip.phaseButton.lampColour, hue);
        EXPECT_EQ (strip.soloButton.lampColour, juce::Colour (0xfff2cf4b));
        EXPECT_EQ (strip.muteButton.lampColour, juce::Colour (0xffff4d4d));
    }

    // The mono switch of microphone 3 is on by default, that of microphone 2 off.
    strip.rebindToMic (3);
    // Microphones differ in their default mono state, so this shows the button takes the new
    // microphone's state on rebinding.
    EXPECT_TRUE (strip.monoButton.getToggleState());
    strip.rebindToMic (2);
    EXPECT_FALSE (strip.monoButton.getToggleState());
}

TEST_F (FocusStripTest, DoubleClickReturnsOnlyTheCentredControlsAndTheFaderToZeroAfterEveryBinding)
{
    // Only LOW, HIGH, AIR and PAN return to 0 on double-click, the same knobs marked bipolar in
    // the setup test.
    const bool returnsToZero[] = { false, true, true, true, false, false, false, false, false, false, false, true };

    // The sequence revisits microphones and ends back on 1, so the setting must survive every
    // rebinding, not just the first binding.
    for (int mic : { 1, 2, 0, 3, 1 })
    {
        // The first pass is already on microphone 1, so rebinding is skipped there.
        if (mic != strip.micIndex)
            strip.rebindToMic (mic);

        for (size_t i = 0; i < strip.knobs.size(); ++i)
        {
            EXPECT_EQ (strip.knobs[i].isDoubleClickReturnEnabled(), returnsToZero[i]) << kKnobSuffixes[i] << " mic " << mic;
            if (returnsToZero[i])
            {
                EXPECT_EQ (strip.knobs[i].getDoubleClickReturnValue(), 0.0) << kKnobSuffixes[i];
            }
        }
        EXPECT_TRUE (strip.fader.isDoubleClickReturnEnabled());
        EXPECT_EQ (strip.fader.getDoubleClickReturnValue(), 0.0);
    }
}

TEST_F (FocusStripTest, KnobsAndCaptionsAreSetUpAsTheHardwareModule)
{
    const char* const captions[] = { "GAIN", "LOW",     "HIGH",  "AIR",   "THRESH", "RATIO",
                                     "MAKEUP", "ATTACK", "RELEASE", "DRIVE", "MIX",  "PAN" };
    for (size_t i = 0; i < strip.knobs.size(); ++i)
    {
        const auto& knob = strip.knobs[i];
        EXPECT_EQ (strip.nameLabels[i].getText(), captions[i]);
        EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
        // The arc runs from 1.2 pi to 2.8 pi, a sweep of 1.6 pi (288 degrees) centred on 2 pi, and
        // stops at its ends rather than wrapping.
        EXPECT_FLOAT_EQ (knob.getRotaryParameters().startAngleRadians, 1.2f * juce::MathConstants<float>::pi);
        EXPECT_FLOAT_EQ (knob.getRotaryParameters().endAngleRadians, 2.8f * juce::MathConstants<float>::pi);
        EXPECT_TRUE (knob.getRotaryParameters().stopAtEnd);
        const bool bipolar = i == 1 || i == 2 || i == 3 || i == 11;
        // The look-and-feel reads this component property to draw the knob as bipolar. Only the
        // four centred knobs carry it set.
        EXPECT_EQ ((bool) knob.getProperties()[BrenmoorLnF::bipolarProperty], bipolar) << captions[i];
    }

    EXPECT_EQ (strip.fader.getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (strip.fader.getTextBoxPosition(), juce::Slider::NoTextBox);
    // Clicking the fader track does not jump the fader to the mouse.
    EXPECT_FALSE (strip.fader.getSliderSnapsToMousePosition());

    EXPECT_EQ (strip.phaseButton.getButtonText(), juce::String (juce::CharPointer_UTF8 ("\xc3\x98 PHASE")));
    EXPECT_TRUE (strip.hpfButton.getClickingTogglesState());
    bool clicks = true, childClicks = true;
    // Value labels must not take mouse clicks themselves.
    strip.valueLabels[0].getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
}

//==============================================================================
TEST_F (FocusStripTest, MeterFollowsTheLouderSideOfTheShownMicrophoneAndRestartsOnRebinding)
{
    // Microphone 2 is louder, but only the shown microphone 1 may reach the meter.
    processor.mics[2].peakL = 1.0f; // another microphone: not shown
    processor.mics[1].peakL = 0.1f;
    processor.mics[1].peakR = 0.5f;

    strip.timerCallback();
    // The louder side is R at 0.5, and 20 log10(0.5) = -6.0206 dB, so level and hold both jump
    // straight to it.
    EXPECT_NEAR (strip.meterLevelDb, -6.0206f, 1.0e-3f);
    EXPECT_NEAR (strip.meterHoldDb, -6.0206f, 1.0e-3f);

    processor.mics[1].peakL = processor.mics[1].peakR = 0.0f;
    strip.timerCallback();
    // With silent peaks the level does not drop to the floor but falls by 0.9 dB in one tick,
    // while the hold stays put.
    EXPECT_NEAR (strip.meterLevelDb, -6.9206f, 1.0e-3f); // falls 0.9 dB a tick
    EXPECT_NEAR (strip.meterHoldDb, -6.0206f, 1.0e-3f);

    strip.rebindToMic (2);
    // Rebinding resets both readings to the -100 dB floor so the old microphone's level is not
    // carried over.
    EXPECT_EQ (strip.meterLevelDb, -100.0f);
    EXPECT_EQ (strip.meterHoldDb, -100.0f);
    strip.timerCallback();
    // Microphone 2's peak of 1.0 reads 0 dB on the first tick after rebinding.
    EXPECT_EQ (strip.meterLevelDb, 0.0f);
}

TEST_F (FocusStripTest, EqualiserDrawingIsMarkedDirtyOnlyByItsInputsTheMicrophoneOrTheSize)
{
    // Brings the strip to a clean state: a tick picks up current values, and rebuilding the curve
    // clears the flag.
    const auto settle = [this]
    {
        strip.timerCallback();
        strip.rebuildEqCurve();
        ASSERT_FALSE (strip.curveDirty);
    };
    settle();

    strip.timerCallback();
    EXPECT_FALSE (strip.curveDirty) << "nothing changed";

    for (const char* suffix : { "gain", "ratio", "satDrive", "pan", "fader" })
    {
        // Non-EQ parameters are pushed to a new value, yet the curve must stay clean.
        setParam (processor, 1, suffix, 1.0f);
        strip.timerCallback();
        EXPECT_FALSE (strip.curveDirty) << suffix << " does not shape the curve";
    }

    // The bass of a microphone that is not shown must not dirty the curve.
    setParam (processor, 2, "bass", 6.0f);
    strip.timerCallback();
    EXPECT_FALSE (strip.curveDirty) << "another microphone's bass";

    for (const char* suffix : { "bass", "treble", "bright" })
    {
        // Each EQ band dirties the curve on the next tick, and settle clears it before the next
        // band.
        setParam (processor, 1, suffix, 3.0f);
        strip.timerCallback();
        EXPECT_TRUE (strip.curveDirty) << suffix;
        settle();
    }

    // The high-pass switch also shapes the curve, though it is not a knob.
    setParam (processor, 1, "hpf", 1.0f);
    strip.timerCallback();
    EXPECT_TRUE (strip.curveDirty) << "hpf";
    settle();

    // Rebinding marks the curve dirty at once, without waiting for a tick.
    strip.rebindToMic (2);
    EXPECT_TRUE (strip.curveDirty) << "rebinding";
    settle();

    // Same as the fixture's size, so no relayout of the curve is needed.
    strip.setSize (732, 774);
    EXPECT_FALSE (strip.curveDirty) << "the same size";
    strip.setSize (700, 774);
    EXPECT_TRUE (strip.curveDirty) << "a new size";
}
