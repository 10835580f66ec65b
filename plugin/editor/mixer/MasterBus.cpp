/*
 * Builds and runs the mixer's master bus panel. The constructor styles the three knobs, the fader
 * and their labels, binds all four controls to processor parameters through slider attachments,
 * and caches the raw parameter pointers before starting the timer. resized() stacks a nameplate
 * and three wells from top to bottom and places the controls inside them. paint() copies the
 * cached static layer, then draws the clip lamp and the meter over it on every repaint. Each timer
 * tick refreshes the read-outs, advances the meter from the processor's output peak and repaints;
 * the destructor stops the timer before releasing the attachments.
 */
#include "MasterBus.h"
#include "KnobCell.h"

#include "MeterBallistics.h"

#include <cmath>

namespace
{
// MeterBallistics counts in ticks, so this interval sets the meter's speed: 0.9 dB a tick is about
// 22 dB/s, and 35 held ticks is about 1.4 s.
constexpr int kTimerIntervalMs = 41;
// The meter scale runs over these 60 dB, passed to meterLayers.draw() on each paint.
constexpr float kMeterBottomDb = -54.0f;
constexpr float kMeterTopDb = 6.0f;
constexpr float kScrewRadius = 4.6f;

const juce::Colour kFaceplateBase { 0xff221d17 };
const juce::Colour kCaptionColour { 0xffb9ab95 };
const juce::Colour kClipRed { 0xffff4d4d };

// The read-out text colour is amber mixed 45 % of the way towards a pale grey-white.
juce::Colour readoutColour() { return Palette::amber.interpolatedWith (juce::Colour (0xfff2f4f7), 0.45f); }

// Halves away from zero, as every integer read-out of the editor rounds.
juce::String nearestInteger (float value) { return juce::String ((long long) std::llround ((double) value)); }

// The two rotary angles are in radians and span about 5.03 radians. The true flag stops dragging
// at both ends instead of wrapping. There is no text box because the value labels beneath each
// knob show the value.
void styleKnob (juce::Slider& knob)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.setRotaryParameters (3.7699115f, 8.7964592f, true);
    knob.setColour (juce::Slider::rotarySliderFillColourId, Palette::amber);
}

void styleCaption (juce::Label& label, const juce::String& text)
{
    label.setFont (Fonts::FontOptions (10.5f).withStyle ("Bold").withKerningFactor (0.14f));
    label.setColour (juce::Label::textColourId, kCaptionColour);
    label.setJustificationType (juce::Justification::centred);
    // Captions let clicks pass through to whatever lies behind them.
    label.setInterceptsMouseClicks (false, false);
    label.setText (text, juce::dontSendNotification);
}

void styleReadout (juce::Label& label)
{
    label.setFont (Fonts::FontOptions (13.0f).withStyle ("Semibold"));
    label.setColour (juce::Label::textColourId, readoutColour());
    label.setJustificationType (juce::Justification::centred);
    label.setInterceptsMouseClicks (false, false);
}

// Insets a well by 10 px at each side, 40 px at the top and 8 px at the bottom, with no negative
// size. For example, a 300 x 200 well gives a 280 x 152 inner area.
juce::Rectangle<int> knobWellInner (juce::Rectangle<int> well)
{
    return { well.getX() + 10, well.getY() + 40, juce::jmax (well.getWidth() - 20, 0),
             juce::jmax (well.getHeight() - 48, 0) };
}

void drawNameplate (juce::Graphics& g, juce::Rectangle<float> plate)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2e2820), 0.0f, plate.getY(), juce::Colour (0xff1b1712),
                                             0.0f, plate.getBottom(), false));
    g.fillRoundedRectangle (plate, 7.0f);

    const float highlightLeft = plate.getX() + 6.0f, highlightRight = plate.getRight() - 6.0f;
    // The top highlight is drawn only when the plate is wider than 12 px.
    if (highlightRight > highlightLeft)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1a));
        g.drawHorizontalLine ((int) plate.getY() + 1, highlightLeft, highlightRight);
    }

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xcc));
    g.drawRoundedRectangle (plate, 7.0f, 1.0f);
}

void drawNameplateTexts (juce::Graphics& g, juce::Rectangle<float> plate)
{
    const float textWidth = juce::jmax (plate.getWidth() - 24.0f, 0.0f);
    // The title fills the top 58 % of the plate and sits on its bottom edge; the subtitle starts
    // right below it and leaves 6 px at the bottom. For example, a 56 px plate gives 32.48 px and
    // 17.52 px.
    const float titleHeight = 0.58f * plate.getHeight();

    g.setFont (Fonts::FontOptions (17.0f).withStyle ("Bold").withKerningFactor (0.08f));
    g.setColour (juce::Colour (0xfff3ece2));
    g.drawText ("MASTER BUS", juce::Rectangle<float> (plate.getX() + 12.0f, plate.getY(), textWidth, titleHeight),
                juce::Justification::bottomLeft, true);

    g.setFont (Fonts::FontOptions (10.0f).withStyle ("Bold").withKerningFactor (0.14f));
    g.setColour (Palette::amber.interpolatedWith (juce::Colour (0xffb9bfc7), 0.35f));
    g.drawText (juce::String ("LIVE ROOM A") + juce::String (juce::CharPointer_UTF8 ("  \xc2\xb7  ")) + "SUM",
                juce::Rectangle<float> (plate.getX() + 12.0f, plate.getY() + titleHeight, textWidth,
                                        juce::jmax (plate.getHeight() - titleHeight - 6.0f, 0.0f)),
                juce::Justification::topLeft, true);
}

void drawClipLamp (juce::Graphics& g, juce::Rectangle<float> lamp, bool lit)
{
    // When lit, a translucent halo 4 px wider on each side is drawn under the full red disc; when
    // unlit, the disc is the same red at 22 % brightness.
    if (lit)
    {
        g.setColour (juce::Colour (0x4cff4d4d));
        g.fillEllipse (lamp.expanded (4.0f));
        g.setColour (kClipRed);
    }
    else
    {
        g.setColour (kClipRed.withMultipliedBrightness (0.22f));
    }
    g.fillEllipse (lamp);

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xcc));
    g.drawEllipse (lamp, 0.8f);

    g.setFont (Fonts::FontOptions (9.5f).withStyle ("Bold").withKerningFactor (0.14f));
    g.setColour (juce::Colour (0xff9aa0a8));
    g.drawText ("CLIP", juce::Rectangle<float> (lamp.getX() + 14.0f, lamp.getY() - 4.0f, 40.0f, 16.0f),
                juce::Justification::centredLeft, true);
}

void drawReadoutWindow (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    // Skipped for an empty label, for example one in a cell laid out with no room.
    if (bounds.isEmpty())
        return;

    const auto r = bounds.toFloat();
    Hw::drawScreen (g, r, 4.0f);
    // A faint gloss fades out over the top 45 % of the window and is inset by 1 px so the screen's
    // edge stays visible.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8) 0x0d), 0.0f, r.getY(),
                                             juce::Colours::transparentWhite, 0.0f,
                                             r.getY() + 0.45f * r.getHeight(), false));
    g.fillRoundedRectangle (r.getX() + 1.0f, r.getY() + 1.0f, juce::jmax (r.getWidth() - 2.0f, 0.0f),
                            juce::jmax (r.getHeight() - 2.0f, 0.0f), 4.0f);
}

void drawWidthScaleWords (juce::Graphics& g, juce::Rectangle<int> knob)
{
    if (knob.isEmpty())
        return;

    // The words sit level with the knob box's bottom 14 px, MONO ending 6 px left of the box and
    // WIDE starting 6 px right of it.
    const auto k = knob.toFloat();
    g.setFont (Fonts::FontOptions (9.0f).withStyle ("Bold").withKerningFactor (0.12f));
    g.setColour (juce::Colour (0xff8d939b));
    g.drawText ("MONO", juce::Rectangle<float> (k.getX() - 50.0f, k.getBottom() - 14.0f, 44.0f, 12.0f),
                juce::Justification::centredRight, true);
    g.drawText ("WIDE", juce::Rectangle<float> (k.getRight() + 6.0f, k.getBottom() - 14.0f, 44.0f, 12.0f),
                juce::Justification::centredLeft, true);
}
} // namespace

//==============================================================================
TolvaneEditor::MasterBus::MasterBus (TolvaneProcessor& processor) : processorRef (processor)
{
    for (auto* knob : { &widthKnob, &dryWetKnob, &preDelayKnob })
    {
        addAndMakeVisible (*knob);
        styleKnob (*knob);
    }

    addAndMakeVisible (outputFader);
    outputFader.setSliderStyle (juce::Slider::LinearVertical);
    outputFader.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    outputFader.setSliderSnapsToMousePosition (false);

    const std::pair<juce::Label*, const char*> captions[] = {
        { &widthNameLabel, "WIDTH" }, { &dryWetNameLabel, "DRY / WET" }, { &preDelayNameLabel, "PRE-DELAY" }
    };
    for (const auto& [label, text] : captions)
    {
        addAndMakeVisible (*label);
        styleCaption (*label, text);
    }

    for (auto* label : { &widthValueLabel, &dryWetValueLabel, &preDelayValueLabel, &outputValueLabel })
    {
        addAndMakeVisible (*label);
        styleReadout (*label);
    }

    auto& state = processorRef.apvts;
    const std::pair<const char*, juce::Slider*> bindings[] = {
        { "width", &widthKnob }, { "drywet", &dryWetKnob }, { "predelay", &preDelayKnob }, { "output", &outputFader }
    };
    // The loop runs over the array's 4 slots, so bindings must list the same count in the same
    // order. The attachments are made before the double-click settings below, because making them
    // switches double-click-to-default on for every bound slider.
    for (size_t i = 0; i < sliderAttachments.size(); ++i)
        sliderAttachments[i] = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            state, bindings[i].first, *bindings[i].second);

    // The attachments switch double-click-to-default on for every slider they bind: the knobs take
    // none, a double-click on the fader returns it to unity.
    for (auto* knob : { &widthKnob, &dryWetKnob, &preDelayKnob })
        knob->setDoubleClickReturnValue (false, 0.0);
    outputFader.setDoubleClickReturnValue (true, 0.0);

    // timerCallback() dereferences these pointers without checks, so each ID must name a parameter
    // of the state.
    widthValue = state.getRawParameterValue ("width");
    dryWetValue = state.getRawParameterValue ("drywet");
    preDelayValue = state.getRawParameterValue ("predelay");
    outputValue = state.getRawParameterValue ("output");

    // The timer starts last, once every pointer the callback reads is set.
    startTimer (kTimerIntervalMs);
}

TolvaneEditor::MasterBus::~MasterBus()
{
    // The timer stops first, so no tick can run during teardown. The attachments are then reset in
    // reverse order of creation, while the sliders they bind still exist.
    stopTimer();
    faceplate = {};
    for (auto it = sliderAttachments.rbegin(); it != sliderAttachments.rend(); ++it)
        it->reset();
}

//==============================================================================
juce::String TolvaneEditor::MasterBus::percentText (float value) { return nearestInteger (value) + " %"; }

// llround sends halves away from zero: 12.5 reads "13 ms" and -2.5 reads "-3 ms".
juce::String TolvaneEditor::MasterBus::millisecondsText (float value) { return nearestInteger (value) + " ms"; }

juce::String TolvaneEditor::MasterBus::outputText (float db) { return fmtDB (db); }

juce::Rectangle<float> TolvaneEditor::MasterBus::plateArea() const
{
    const auto area = nameplateArea.toFloat();
    // Insets 14 px at each side and 2 px at the top and bottom, never below zero: a 372 x 60
    // nameplate area gives a 344 x 56 plate.
    return { area.getX() + 14.0f, area.getY() + 2.0f, juce::jmax (area.getWidth() - 28.0f, 0.0f),
             juce::jmax (area.getHeight() - 4.0f, 0.0f) };
}

juce::Rectangle<float> TolvaneEditor::MasterBus::clipLampArea() const
{
    const auto plate = plateArea();
    // The 8 x 8 lamp is centred vertically, with its left edge 50 px in from the plate's right,
    // leaving room for the CLIP caption drawn to its right.
    return { plate.getRight() - 50.0f, plate.getCentreY() - 4.0f, 8.0f, 8.0f };
}

//==============================================================================
void TolvaneEditor::MasterBus::resized()
{
    // The faceplate image is rebuilt at every size change; until then it is invalid and
    // paintStaticParts() skips it.
    faceplate = Hw::makeFaceplate (getWidth(), getHeight(), kFaceplateBase);

    // Rectangle's removeFrom... take at most what is left, as the layout wants.
    auto r = getLocalBounds().reduced (14);
    nameplateArea = r.removeFromTop (60);
    r.removeFromTop (12);
    const int bodyHeight = r.getHeight();

    // Both wells are fractions of the body height, and the output well takes the rest, gaps
    // included. For example, 400 x 800 gives a 700 px body: room blend 175, stereo 147, output 700
    // - 175 - 12 - 147 - 12 = 354.
    roomBlendWellArea = r.removeFromTop (juce::roundToInt ((float) bodyHeight * 0.25f));
    r.removeFromTop (12);
    stereoWellArea = r.removeFromTop (juce::roundToInt ((float) bodyHeight * 0.21f));
    r.removeFromTop (12);
    outputWellArea = r;

    auto roomBlend = knobWellInner (roomBlendWellArea);
    // The room blend well is split in half, dry/wet on the left and pre-delay on the right, each
    // knob at most 60 px; the width knob may reach 62.
    placeKnobCell (roomBlend.removeFromLeft (roomBlend.getWidth() / 2), 60, dryWetKnob, dryWetNameLabel,
                   dryWetValueLabel);
    placeKnobCell (roomBlend, 60, preDelayKnob, preDelayNameLabel, preDelayValueLabel);
    placeKnobCell (knobWellInner (stereoWellArea), 62, widthKnob, widthNameLabel, widthValueLabel);

    auto inner = juce::Rectangle<int> (outputWellArea.getX() + 12, outputWellArea.getY() + 42,
                                       juce::jmax (outputWellArea.getWidth() - 24, 0),
                                       juce::jmax (outputWellArea.getHeight() - 52, 0));
    // The bottom 24 px strip holds the 22 px read-out, centred and at most 96 px wide. For
    // example, a 372 x 354 output well gives a 348 x 302 inner area, leaving 278 px above the
    // strip.
    const auto strip = inner.removeFromBottom (24);
    const int readoutWidth = juce::jmin (inner.getWidth(), 96);
    outputValueLabel.setBounds (inner.getX() + (inner.getWidth() - readoutWidth) / 2,
                                strip.getY() + (strip.getHeight() - 22) / 2, readoutWidth, 22);
    inner.removeFromBottom (6);
    meterArea = inner.removeFromRight (14);
    inner.removeFromRight (8);
    // After the 6 px gap, the 14 px meter and the 8 px gap, a 278 px inner area leaves 272 px of
    // height and 326 px of width. The fader, at most 112 px, is centred there at an offset of 107
    // px and matches the meter's height.
    const int faderWidth = juce::jmin (inner.getWidth(), 112);
    outputFader.setBounds (inner.getX() + (inner.getWidth() - faderWidth) / 2, inner.getY(), faderWidth,
                           meterArea.getHeight());
}

void TolvaneEditor::MasterBus::paint (juce::Graphics& g)
{
    // The lamp and the meter change on every tick, so they are drawn over the cached layer rather
    // than into it.
    staticLayer.draw (g, *this, 0, [this] (juce::Graphics& layer) { paintStaticParts (layer); });
    drawClipLamp (g, clipLampArea(), clipLampLit (meterHoldDb));
    meterLayers.draw (g, *this, meterArea.toFloat(), meterLevelDb, meterHoldDb, kMeterBottomDb, kMeterTopDb);
}

void TolvaneEditor::MasterBus::paintStaticParts (juce::Graphics& g)
{
    const auto W = (float) getWidth(), H = (float) getHeight();

    if (faceplate.isValid())
        g.drawImage (faceplate, getLocalBounds().toFloat());

    g.setGradientFill (juce::ColourGradient (Palette::amber.withAlpha ((juce::uint8) 0xe6), 12.0f, 0.0f,
                                             Palette::amber.withAlpha ((juce::uint8) 0), W - 12.0f, 0.0f, false));
    g.fillRect (juce::Rectangle<float> (14.0f, 1.0f, W - 28.0f, 2.0f));

    Hw::drawScrew (g, { 11.0f, 11.0f }, 0.35f, kScrewRadius);
    Hw::drawScrew (g, { W - 11.0f, 11.0f }, 1.2f, kScrewRadius);
    Hw::drawScrew (g, { 11.0f, H - 11.0f }, 2.1f, kScrewRadius);
    Hw::drawScrew (g, { W - 11.0f, H - 11.0f }, 0.8f, kScrewRadius);

    const auto plate = plateArea();
    drawNameplate (g, plate);
    drawNameplateTexts (g, plate);

    Hw::drawWell (g, roomBlendWellArea, "Room Blend", Palette::amber);
    Hw::drawWell (g, stereoWellArea, "Stereo", Palette::amber);
    Hw::drawWell (g, outputWellArea, "Output", Palette::amber);

    // The read-out windows follow the labels' current bounds, so this layer depends on the layout
    // made in resized().
    for (auto* label : { &widthValueLabel, &dryWetValueLabel, &preDelayValueLabel, &outputValueLabel })
        drawReadoutWindow (g, label->getBounds());

    drawWidthScaleWords (g, widthKnob.getBounds());
}

void TolvaneEditor::MasterBus::timerCallback()
{
    widthValueLabel.setText (percentText (widthValue->load()), juce::dontSendNotification);
    dryWetValueLabel.setText (percentText (dryWetValue->load()), juce::dontSendNotification);
    preDelayValueLabel.setText (millisecondsText (preDelayValue->load()), juce::dontSendNotification);
    outputValueLabel.setText (outputText (outputValue->load()), juce::dontSendNotification);

    // The peak is converted to dB before the tick: 1.0 reads 0 dB, which lights the lamp. The hold
    // keeps it lit for 35 more ticks, then the first 1.2 dB fall takes it below -0.1 dB and the
    // lamp goes dark.
    MeterBallistics::tick (MeterBallistics::peakToDb (processorRef.outputPeak.load()), meterLevelDb, meterHoldDb,
                           meterHoldTicks);
    repaint();
}
