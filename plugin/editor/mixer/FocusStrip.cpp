/*
 * Lays out and drives the mixer's focus strip for one selected microphone: knobs, a fader and five
 * buttons, grouped into input, equaliser, dynamics, saturation and channel wells. The kKnobs table
 * ties each knob index to its caption, parameter suffix, read-out kind and bipolar flag. The
 * knobs, their labels, their attachments and rawValues all share that index. The constructor
 * styles every control and then calls rebindToMic, which drops all attachments and makes new ones
 * for the chosen microphone, refreshes rawValues and resets the meter and equaliser caches. The 41
 * ms timer reads rawValues to refresh the read-outs, advances the meter from the microphone's
 * peaks and flags the equaliser curve when its inputs change. resized recomputes every well and
 * control rectangle.
 */
#include "FocusStrip.h"
#include "KnobCell.h"

#include "MeterBallistics.h"

#include <cmath>

using FocusStrip = TolvaneEditor::FocusStrip;

namespace
{
// Picks how readoutText formats a knob's value.
enum class Readout
{
    decibels,
    ratio,
    milliseconds,
    percent,
    pan
};

struct KnobSpec
{
    const char* caption;
    const char* suffix;
    Readout readout;
    bool bipolar; // arc from 0, and a double-click returns to 0
};

// The row order is the knob index used by knobs, nameLabels, valueLabels, sliderAttachments and
// rawValues. The named indices, such as kBassValue = 1 for the "bass" row, depend on this order.
constexpr KnobSpec kKnobs[FocusStrip::kNumKnobs] = {
    { "GAIN", "gain", Readout::decibels, false },
    { "LOW", "bass", Readout::decibels, true },
    { "HIGH", "treble", Readout::decibels, true },
    { "AIR", "bright", Readout::decibels, true },
    { "THRESH", "thresh", Readout::decibels, false },
    { "RATIO", "ratio", Readout::ratio, false },
    { "MAKEUP", "makeup", Readout::decibels, false },
    { "ATTACK", "attack", Readout::milliseconds, false },
    { "RELEASE", "release", Readout::milliseconds, false },
    { "DRIVE", "satDrive", Readout::percent, false },
    { "MIX", "satMix", Readout::percent, false },
    { "PAN", "pan", Readout::pan, true },
};

constexpr const char* kFaderSuffix = "fader";
// Must stay in the same order as the buttons array in rebindToMic, which pairs them by index.
constexpr const char* kButtonSuffixes[] = { "mono", "hpf", "polarity", "solo", "mute" };

// Where rawValues keeps the fader and the high-pass switch, after the knobs.
constexpr size_t kFaderValue = FocusStrip::kNumKnobs;
// rawValues keeps the high-pass switch one slot after the fader, so that pollEqualiserInputs can
// read it.
constexpr size_t kHpfValue = FocusStrip::kNumKnobs + 1;
// Row indices of LOW, HIGH and AIR in kKnobs, which also index rawValues and the knob arrays.
constexpr size_t kBassValue = 1, kTrebleValue = 2, kBrightValue = 3;

// From 1.2 pi to 2.8 pi is a 1.6 pi (288 degree) sweep, centred on 2 pi (the top), which leaves a
// 72 degree gap at the bottom.
constexpr float kRotaryStart = 3.7699115f; // 1.2 pi
constexpr float kRotaryEnd = 8.7964592f;   // 2.8 pi
// The same bottom-stop threshold as the channel card's fader read-out.
constexpr float kFaderFloorDb = -59.95f;   // at or below: the fader reads as silent

/** Halves away from zero, as the read-outs round. */
juce::String nearestInteger (float value) { return juce::String (std::lround (value)); }

juce::String panText (float value)
{
    // The magnitude is rounded, not the signed value, so -12.5 reads "L13" and 12.4 reads "R12".
    const float magnitude = std::abs (value);
    if (magnitude < 0.5f)
        return "C";
    return (value < 0.0f ? "L" : "R") + nearestInteger (magnitude);
}

/** What a well leaves for its contents below the engraved title. */
juce::Rectangle<int> wellInner (juce::Rectangle<int> well)
{
    // 12 px on each side, 42 px at the top for the title and 10 px at the bottom. A 200 × 150 well
    // leaves 176 × 98, clamped at zero for small wells.
    return { well.getX() + 12, well.getY() + 42, juce::jmax (well.getWidth() - 24, 0),
             juce::jmax (well.getHeight() - 52, 0) };
}
} // namespace

//==============================================================================
FocusStrip::FocusStrip (TolvaneProcessor& processor)
    : processorRef (processor),
      monoButton ("MONO IN", Palette::accent),
      hpfButton ("HPF 80", Palette::accent),
      phaseButton (juce::CharPointer_UTF8 ("\xc3\x98 PHASE"), Palette::accent),
      soloButton ("SOLO", juce::Colour (0xfff2cf4bu)),
      muteButton ("MUTE", juce::Colour (0xffff4d4du))
{
    for (auto& knob : knobs)
    {
        addAndMakeVisible (knob);
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        // The last argument stops dragging at the sweep's ends instead of wrapping past them.
        knob.setRotaryParameters (kRotaryStart, kRotaryEnd, true);
    }

    // Only rows flagged bipolar get the property, which the look-and-feel can read.
    for (size_t i = 0; i < knobs.size(); ++i)
        if (kKnobs[i].bipolar)
            knobs[i].getProperties().set (BrenmoorLnF::bipolarProperty, true);

    addAndMakeVisible (fader);
    fader.setSliderStyle (juce::Slider::LinearVertical);
    fader.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // A press on the track does not jump the fader to the pointer; only a drag moves it.
    fader.setSliderSnapsToMousePosition (false);

    for (auto& label : nameLabels)
    {
        addAndMakeVisible (label);
        styleName (label);
    }

    for (auto& label : valueLabels)
    {
        addAndMakeVisible (label);
        styleValue (label);
    }
    addAndMakeVisible (faderValueLabel);
    styleValue (faderValueLabel);

    for (size_t i = 0; i < nameLabels.size(); ++i)
        nameLabels[i].setText (kKnobs[i].caption, juce::dontSendNotification);

    for (auto* button : { &monoButton, &hpfButton, &phaseButton, &soloButton, &muteButton })
        addAndMakeVisible (button);

    // Both calls run on the message thread inside the constructor, so the first timer tick can
    // only come after rebindToMic has set rawValues.
    startTimer (41);
    // Opens on microphone index 1.
    rebindToMic (1);
}

FocusStrip::~FocusStrip() = default;

void FocusStrip::styleName (juce::Label& label)
{
    label.setFont (Fonts::FontOptions (10.5f).withStyle ("Bold").withKerningFactor (0.14f));
    label.setColour (juce::Label::textColourId, juce::Colour (0xffa9afb7u));
    label.setJustificationType (juce::Justification::centred);
    // The labels let presses pass through to the controls underneath them.
    label.setInterceptsMouseClicks (false, false);
}

void FocusStrip::styleValue (juce::Label& label)
{
    label.setFont (Fonts::FontOptions (13.0f).withStyle ("Semibold"));
    label.setJustificationType (juce::Justification::centred);
    label.setInterceptsMouseClicks (false, false);
}

//==============================================================================
void FocusStrip::rebindToMic (int mic)
{
    // An out-of-range mic is clamped to the nearest of 0..3.
    micIndex = juce::jlimit (0, 3, mic);
    const int k = micIndex;
    const auto hue = TolvaneEditor::channelHue (k);

    for (auto& knob : knobs)
        knob.setColour (juce::Slider::rotarySliderFillColourId, hue);

    // The read-out colour is the hue moved 55 % of the way toward the light grey.
    const auto readoutColour = hue.interpolatedWith (juce::Colour (0xfff2f4f7u), 0.55f);
    for (auto& label : valueLabels)
        label.setColour (juce::Label::textColourId, readoutColour);
    faderValueLabel.setColour (juce::Label::textColourId, readoutColour);

    for (auto* button : { &monoButton, &hpfButton, &phaseButton })
    {
        // Only the three input switches take the microphone's hue; solo and mute keep the colours
        // given in the constructor.
        button->lampColour = hue;
        button->repaint();
    }

    // Every old attachment is destroyed before any new one is made, so no control is bound to two
    // parameters at the same moment.
    for (auto& attachment : sliderAttachments)
        attachment.reset();
    for (auto& attachment : buttonAttachments)
        attachment.reset();

    auto& state = processorRef.apvts;
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        const auto id = TolvaneProcessor::paramID (k, kKnobs[i].suffix);
        sliderAttachments[i] = std::make_unique<SliderAttachment> (state, id, knobs[i]);
        // rawValues[i] always belongs to the same parameter as knobs[i].
        rawValues[i] = state.getRawParameterValue (id);
    }

    const auto faderID = TolvaneProcessor::paramID (k, kFaderSuffix);
    // The fader takes slot kFaderValue in both sliderAttachments and rawValues, right after the
    // knobs.
    sliderAttachments[kFaderValue] = std::make_unique<SliderAttachment> (state, faderID, fader);
    rawValues[kFaderValue] = state.getRawParameterValue (faderID);

    juce::Button* const buttons[] = { &monoButton, &hpfButton, &phaseButton, &soloButton, &muteButton };
    for (size_t i = 0; i < buttonAttachments.size(); ++i)
        buttonAttachments[i] = std::make_unique<ButtonAttachment> (
            state, TolvaneProcessor::paramID (k, kButtonSuffixes[i]), *buttons[i]);
    // The high-pass value is also bound to hpfButton; this pointer feeds only the curve cache.
    rawValues[kHpfValue] = state.getRawParameterValue (TolvaneProcessor::paramID (k, "hpf"));

    // The framework's slider attachment turns double-click-to-default on for every slider it binds;
    // only the centred controls and the fader return to 0 on a double-click.
    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i].setDoubleClickReturnValue (kKnobs[i].bipolar, 0.0);
    // The fader always returns to 0 on a double-click, whatever the parameter's default.
    fader.setDoubleClickReturnValue (true, 0.0);

    // Resetting the meter to the floor keeps the previous microphone's level and hold from showing
    // on this one.
    meterLevelDb = meterHoldDb = MeterBallistics::kFloorDb;
    // The sentinel ensures the first poll sees a change for every input, and curveDirty forces a
    // rebuild in any case.
    cachedBassDb = cachedTrebleDb = cachedBrightDb = cachedHpf = kNoCachedValue;
    curveDirty = true;
    repaint();
}

//==============================================================================
juce::String FocusStrip::readoutText (int knob, float value)
{
    // Any index outside the knobs formats the fader; the timer passes -1. At or below the floor it
    // shows the bottom-stop text, otherwise the dB read-out.
    if (! juce::isPositiveAndBelow (knob, kNumKnobs))
        return value <= kFaderFloorDb ? juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92\xe2\x88\x9e dB"))
                                      : fmtDB (value);

    switch (kKnobs[knob].readout)
    {
        case Readout::decibels: return fmtDB (value);
        // One decimal place: 4 gives "4.0:1".
        case Readout::ratio: return juce::String ((double) value, 1) + ":1";
        // Rounded half away from zero: 12.5 gives "13 ms".
        case Readout::milliseconds: return nearestInteger (value) + " ms";
        case Readout::percent: return nearestInteger (value) + " %";
        case Readout::pan: return panText (value);
    }
    // Reached only for a value outside the enum; it gives an empty string.
    return {};
}

void FocusStrip::timerCallback()
{
    const int k = juce::jlimit (0, 3, micIndex);

    // The labels are updated quietly every tick, whether or not the value has changed.
    for (size_t i = 0; i < knobs.size(); ++i)
        valueLabels[i].setText (readoutText ((int) i, valueOf (rawValues[i])), juce::dontSendNotification);
    faderValueLabel.setText (readoutText (-1, valueOf (rawValues[kFaderValue])), juce::dontSendNotification);

    const auto& channel = processorRef.mics[(size_t) k];
    // Relaxed loads of the louder side; the meter needs no ordering with other data.
    const float peak = std::max (channel.peakL.load (std::memory_order_relaxed),
                                 channel.peakR.load (std::memory_order_relaxed));
    // Updates the level, the held level and the hold counter in place, once per tick.
    MeterBallistics::tick (MeterBallistics::peakToDb (peak), meterLevelDb, meterHoldDb, meterHoldTicks);

    pollEqualiserInputs();
    repaint();
}

void FocusStrip::pollEqualiserInputs()
{
    // A value marks the curve dirty only when it differs exactly from its cached copy, so an idle
    // strip never rebuilds the curve.
    const auto update = [this] (float& cached, float value)
    {
        if (! (value == cached)) // NaN never equals, so it counts as a change
        {
            cached = value;
            curveDirty = true;
        }
    };

    update (cachedBassDb, valueOf (rawValues[kBassValue]));
    update (cachedTrebleDb, valueOf (rawValues[kTrebleValue]));
    update (cachedBrightDb, valueOf (rawValues[kBrightValue]));
    update (cachedHpf, valueOf (rawValues[kHpfValue]));
}

//==============================================================================
void FocusStrip::resized()
{
    const int w = getWidth(), h = getHeight();
    // The faceplate is remade for each new size, and the cached scaled copy is cleared.
    faceplate = Hw::makeFaceplate (w, h, juce::Colour (0xff1d2026u));
    faceplateAtScale = {};

    // 16 px side margins and 14 px top and bottom, then a 60 px nameplate and a 12 px gap.
    auto r = getLocalBounds().reduced (16, 14);
    nameplateArea = r.removeFromTop (60);
    r.removeFromTop (12);

    // In a body at least 600 px wide, the channel well takes a quarter of the width, capped at
    // 190: 720 gives 180 and 900 gives 190. A narrower body gets a fixed 150.
    channelWellArea = r.removeFromRight (r.getWidth() >= 600 ? juce::jmin (r.getWidth() / 4, 190) : 150);
    r.removeFromRight (12);

    // Two equal columns with a 12 px gap between them: 400 px gives 194 + 12 + 194.
    auto left = r.removeFromLeft (juce::jmax ((r.getWidth() - 12) / 2, 0)); // never negative on a tiny strip
    r.removeFromLeft (12);
    auto right = r;
    const int bodyHeight = left.getHeight();

    // The columns split at different heights. With a 400 px body, input gets 124 and the equaliser
    // 264; dynamics gets 224 and saturation 164, each with a 12 px gap.
    inputWellArea = left.removeFromTop (juce::roundToInt ((float) bodyHeight * 0.31f));
    left.removeFromTop (12);
    eqWellArea = left;

    dynamicsWellArea = right.removeFromTop (juce::roundToInt ((float) bodyHeight * 0.56f));
    right.removeFromTop (12);
    saturationWellArea = right;

    // Input: GAIN on the left, the three lamp buttons stacked and centred on the right.
    {
        auto inner = wellInner (inputWellArea);
        // GAIN takes the left half; the switches go in the right half, less 6 px on each side.
        const int half = inner.getWidth() / 2;
        placeKnobCell (inner.withWidth (half), 84, knobs[0], nameLabels[0], valueLabels[0]);

        const int x = inner.getX() + half + 6;
        const int width = juce::jmax (inner.getWidth() - half - 12, 0);
        // Each button is a third of the height left after two 8 px gaps, capped at 32 px. With an
        // inner height of 130: bh = 32 and top = y + (130 − 16 − 96) / 2 = y + 9.
        const int bh = juce::jmin ((inner.getHeight() - 16) / 3, 32);
        const int top = inner.getY() + (inner.getHeight() - 16 - 3 * bh) / 2;
        monoButton.setBounds (x, top, width, bh);
        hpfButton.setBounds (x, top + bh + 8, width, bh);
        phaseButton.setBounds (x, top + 2 * bh + 16, width, bh);
    }

    // Equaliser: the response screen over LOW, HIGH and AIR.
    {
        auto inner = wellInner (eqWellArea);
        // The response screen takes the upper half. Below an 8 px gap, LOW and HIGH take a third
        // each and AIR takes the rest, so any rounding leftover goes to AIR.
        eqScreenArea = inner.removeFromTop (juce::roundToInt ((float) inner.getHeight() * 0.5f));
        inner.removeFromTop (8);
        const int third = inner.getWidth() / 3;
        for (size_t i : { kBassValue, kTrebleValue })
            placeKnobCell (inner.removeFromLeft (third), 64, knobs[i], nameLabels[i], valueLabels[i]);
        placeKnobCell (inner, 64, knobs[kBrightValue], nameLabels[kBrightValue], valueLabels[kBrightValue]);
    }

    // Dynamics: the gain-reduction ladder on the right, THRESH RATIO MAKEUP over ATTACK RELEASE.
    {
        auto inner = wellInner (dynamicsWellArea);
        // A 40 px ladder on the right with a 6 px gap.
        grMeterArea = inner.removeFromRight (40);
        inner.removeFromRight (6);
        // The width is taken before the split so that both rows are sized from the same value.
        const int d = inner.getWidth();

        auto top = inner.removeFromTop (inner.getHeight() / 2);
        placeKnobCell (top.removeFromLeft (d / 3), 64, knobs[4], nameLabels[4], valueLabels[4]);
        placeKnobCell (top.removeFromLeft (d / 3), 64, knobs[5], nameLabels[5], valueLabels[5]);
        placeKnobCell (top, 64, knobs[6], nameLabels[6], valueLabels[6]);

        // The lower row is inset by a sixth on each side, so its two cells match the upper row's
        // thirds. With d = 300: inset 50 and two cells of 100.
        const int inset = d / 6;
        auto bottom = inner.withX (inner.getX() + inset).withWidth (juce::jmax (d - 2 * inset, 0));
        placeKnobCell (bottom.removeFromLeft (bottom.getWidth() / 2), 64, knobs[7], nameLabels[7], valueLabels[7]);
        placeKnobCell (bottom, 64, knobs[8], nameLabels[8], valueLabels[8]);
    }

    // Saturation: the transfer-curve screen over DRIVE and MIX.
    {
        auto inner = wellInner (saturationWellArea);
        // The transfer-curve screen takes 42 % of the height; DRIVE and MIX share the rest below a
        // 6 px gap.
        satScreenArea = inner.removeFromTop (juce::roundToInt ((float) inner.getHeight() * 0.42f));
        inner.removeFromTop (6);
        placeKnobCell (inner.removeFromLeft (inner.getWidth() / 2), 64, knobs[kDriveKnob], nameLabels[kDriveKnob],
                   valueLabels[kDriveKnob]);
        placeKnobCell (inner, 64, knobs[kMixKnob], nameLabels[kMixKnob], valueLabels[kMixKnob]);
    }

    // Channel: PAN, SOLO and MUTE, then the fader with its meter and read-out.
    {
        auto inner = wellInner (channelWellArea);
        const int innerX = inner.getX(), innerWidth = inner.getWidth();

        // The pan cell gets a quarter of the inner height, capped at 118.
        placeKnobCell (inner.removeFromTop (juce::jmin (inner.getHeight() / 4, 118)), 58, knobs[kPanKnob],
                   nameLabels[kPanKnob], valueLabels[kPanKnob]);
        inner.removeFromTop (8);

        const auto row = inner.removeFromTop (32);
        // Solo and mute split the width with 2 px margins; mute's width, innerWidth − innerWidth /
        // 2, takes any odd pixel.
        soloButton.setBounds (innerX + 2, row.getY(), juce::jmax (innerWidth / 2 - 4, 0), row.getHeight());
        muteButton.setBounds (innerX + innerWidth / 2 + 2, row.getY(), juce::jmax (innerWidth - 4 - innerWidth / 2, 0),
                              row.getHeight());
        inner.removeFromTop (12);

        // The bottom 24 px hold the fader read-out: 22 px tall, at most 96 px wide, centred.
        const auto strip = inner.removeFromBottom (24);
        const int fw = juce::jmin (innerWidth, 96);
        faderValueLabel.setBounds (innerX + (innerWidth - fw) / 2, strip.getY() + (strip.getHeight() - 22) / 2, fw,
                                   22);
        inner.removeFromBottom (6);

        // A 14 px meter on the right. The fader is centred in the rest, at most 112 px wide, and
        // spans the meter's height.
        meterArea = inner.removeFromRight (14);
        inner.removeFromRight (6);
        const int faderWidth = juce::jmin (inner.getWidth(), 112);
        fader.setBounds (inner.getX() + (inner.getWidth() - faderWidth) / 2, meterArea.getY(), faderWidth,
                         meterArea.getHeight());
    }

    // The screens have moved, so the curve must be rebuilt before the next paint.
    curveDirty = true;
}
