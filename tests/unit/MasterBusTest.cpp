/*
 * Tests the editor's master-bus strip on a bench that pairs a processor with the bus at 248 × 774.
 * The tests call timerCallback directly as one tick: it copies parameter values into the readout
 * labels and turns processor.outputPeak into meterLevelDb and meterHoldDb, from which clipLampLit
 * decides the lamp. Other tests check that the width, dry/wet and pre-delay knobs and the output
 * fader move their global parameters, how knobs, fader and labels are styled, and that the lamp
 * paints bright or dark.
 */
#include "MixerTesting.h"

#include <cmath>

using namespace mixertesting;
using Bus = TolvaneEditor::MasterBus;

namespace
{
struct BusOnBench
{
    // A fixed size gives clipLampArea and the snapshot known bounds.
    BusOnBench() { bus.setSize (248, 774); }

    TolvaneProcessor processor;
    // Members are built in declaration order, so the processor exists before the bus takes it.
    Bus bus { processor };
};
} // namespace

TEST (MasterBus, ReadOutsFollowTheParametersOnEachTick)
{
    BusOnBench bench;

    struct Case { const char* id; float value; juce::Label& label; juce::String text; };
    // Readouts round halves away from zero: 89.5 → 90, 0.5 → 1, 24.5 → 25.
    const Case cases[] = {
        { "width", 89.5f, bench.bus.widthValueLabel, "90 %" },
        { "width", 0.5f, bench.bus.widthValueLabel, "1 %" }, // halves away from zero
        { "width", 0.4f, bench.bus.widthValueLabel, "0 %" },
        { "drywet", 100.0f, bench.bus.dryWetValueLabel, "100 %" },
        { "drywet", 32.0f, bench.bus.dryWetValueLabel, "32 %" },
        { "predelay", 24.4f, bench.bus.preDelayValueLabel, "24 ms" },
        { "predelay", 24.5f, bench.bus.preDelayValueLabel, "25 ms" },
        { "predelay", 500.0f, bench.bus.preDelayValueLabel, "500 ms" },
        { "output", -24.0f, bench.bus.outputValueLabel, "-24.0 dB" }, // the bottom stop is a level, not silence
        { "output", 0.0f, bench.bus.outputValueLabel, "+0.0 dB" },
        { "output", 12.0f, bench.bus.outputValueLabel, "+12.0 dB" },
    };
    for (const auto& c : cases)
    {
        setParam (bench.processor, c.id, c.value);
        // Labels change only on a tick, so each parameter change is followed by one.
        bench.bus.timerCallback();
        EXPECT_EQ (c.label.getText(), c.text) << c.id << " = " << c.value;
    }
}

TEST (MasterBus, ControlsAreBoundToTheGlobalParameters)
{
    BusOnBench bench;
    struct Case { juce::Slider& slider; const char* id; double value; };
    const Case cases[] = {
        { bench.bus.widthKnob, "width", 40.0 },
        { bench.bus.dryWetKnob, "drywet", 75.0 },
        { bench.bus.preDelayKnob, "predelay", 120.0 },
        { bench.bus.outputFader, "output", -6.0 },
    };
    for (const auto& c : cases)
    {
        // Synchronous notification lets the attachment update the parameter before it is read
        // back.
        c.slider.setValue (c.value, juce::sendNotificationSync);
        EXPECT_NEAR (paramValue (bench.processor, c.id), c.value, 1.0e-4) << c.id;
    }
}

// The attachments switch double-click-to-default on for every slider they bind.
TEST (MasterBus, OnlyTheFaderReturnsToUnityOnDoubleClick)
{
    BusOnBench bench;
    for (auto* knob : { &bench.bus.widthKnob, &bench.bus.dryWetKnob, &bench.bus.preDelayKnob })
    {
        EXPECT_FALSE (knob->isDoubleClickReturnEnabled());
        EXPECT_EQ (knob->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (knob->findColour (juce::Slider::rotarySliderFillColourId), Palette::amber);
        const auto rotary = knob->getRotaryParameters();
        EXPECT_NEAR (rotary.startAngleRadians, 1.2f * juce::MathConstants<float>::pi, 1.0e-6f);
        EXPECT_NEAR (rotary.endAngleRadians, 2.8f * juce::MathConstants<float>::pi, 1.0e-6f);
        EXPECT_TRUE (rotary.stopAtEnd);
    }
    EXPECT_TRUE (bench.bus.outputFader.isDoubleClickReturnEnabled());
    // The fader returns to 0 dB.
    EXPECT_DOUBLE_EQ (bench.bus.outputFader.getDoubleClickReturnValue(), 0.0);
    EXPECT_EQ (bench.bus.outputFader.getSliderStyle(), juce::Slider::LinearVertical);
}

TEST (MasterBus, CaptionsAndReadOutsAreStyledAndIgnoreTheMouse)
{
    BusOnBench bench;
    auto& bus = bench.bus;
    struct Case { juce::Label& label; juce::String text; float height; juce::Colour colour; };
    // The readout colour is amber mixed 45 % toward a near-white.
    const auto readout = Palette::amber.interpolatedWith (juce::Colour (0xfff2f4f7), 0.45f);
    const Case cases[] = {
        { bus.widthNameLabel, "WIDTH", 10.5f, juce::Colour (0xffb9ab95) },
        { bus.dryWetNameLabel, "DRY / WET", 10.5f, juce::Colour (0xffb9ab95) },
        { bus.preDelayNameLabel, "PRE-DELAY", 10.5f, juce::Colour (0xffb9ab95) },
        { bus.outputValueLabel, bus.outputValueLabel.getText(), 13.0f, readout },
        { bus.widthValueLabel, bus.widthValueLabel.getText(), 13.0f, readout },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.label.getText(), c.text);
        EXPECT_FLOAT_EQ (c.label.getFont().getHeight(), c.height) << c.text;
        EXPECT_EQ (c.label.findColour (juce::Label::textColourId), c.colour) << c.text;
        EXPECT_EQ (c.label.getJustificationType(), juce::Justification::centred) << c.text;
        // Both flags start true so that the query has to clear them.
        bool clicks = true, childClicks = true;
        c.label.getInterceptsMouseClicks (clicks, childClicks);
        EXPECT_FALSE (clicks || childClicks) << c.text;
    }
}

//==============================================================================
TEST (MasterBus, ClipLampFollowsTheHeldPeak)
{
    struct Case { float peakDb; int silentTicks; bool lit; };
    const Case cases[] = {
        { 0.0f, 0, true }, { 0.0f, 35, true }, { 0.0f, 36, false }, // held through the hold time, then out
        { -0.2f, 0, false }, { -0.2f, 20, false },
        { 3.0f, 36, true }, // +3 dB falls to +1.8 at the end of the hold: still over
    };
    for (const auto& c : cases)
    {
        // A fresh bench for each case keeps held peaks from carrying over.
        BusOnBench bench;
        bench.processor.outputPeak.store (std::pow (10.0f, c.peakDb / 20.0f));
        bench.bus.timerCallback();
        // One loud tick, then silence for the given number of ticks.
        bench.processor.outputPeak.store (0.0f);
        for (int i = 0; i < c.silentTicks; ++i)
            bench.bus.timerCallback();

        EXPECT_EQ (Bus::clipLampLit (bench.bus.meterHoldDb), c.lit)
            << c.peakDb << " dB, then " << c.silentTicks << " silent ticks (hold " << bench.bus.meterHoldDb << ")";
    }
}

TEST (MasterBus, MeterTracksTheOutputPeakInDecibels)
{
    BusOnBench bench;
    bench.processor.outputPeak.store (0.5f);
    bench.bus.timerCallback();
    // 20 · log10(0.5) ≈ −6.0206 dB; the hold takes the same value on the first tick.
    EXPECT_NEAR (bench.bus.meterLevelDb, -6.0206f, 1.0e-3f);
    EXPECT_NEAR (bench.bus.meterHoldDb, -6.0206f, 1.0e-3f);

    bench.processor.outputPeak.store (0.0f);
    bench.bus.timerCallback();
    // After one silent tick the level has fallen by 0.9 dB instead of dropping to silence.
    EXPECT_NEAR (bench.bus.meterLevelDb, -6.9206f, 1.0e-3f);
}

TEST (MasterBus, ClipLampDrawsLitAndDark)
{
    BusOnBench bench;
    const auto lamp = bench.bus.clipLampArea();
    // The lamp is an 8 × 8 square at (170, 40) within the 248-wide bus.
    EXPECT_EQ (lamp, juce::Rectangle<float> (170.0f, 40.0f, 8.0f, 8.0f));

    const auto centre = [&]
    {
        // Renders the whole bus and samples the pixel at the lamp's centre.
        const auto image = bench.bus.createComponentSnapshot (bench.bus.getLocalBounds(), true, 1.0f);
        return image.getPixelAt ((int) lamp.getCentreX(), (int) lamp.getCentreY());
    };

    const auto dark = centre();
    // A full-scale peak, 0 dB, lights the lamp, as the clip-lamp cases show.
    bench.processor.outputPeak.store (1.0f);
    bench.bus.timerCallback();
    const auto lit = centre();

    // A lit lamp must be strongly red; a dark one must hold little red.
    EXPECT_GT (lit.getRed(), 0xf0) << lit.toDisplayString (true);
    EXPECT_LT (dark.getRed(), 0x50) << dark.toDisplayString (true);
}
