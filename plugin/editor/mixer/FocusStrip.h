#pragma once

#include "editor/EditorShared.h"

#include <array>
#include <atomic>
#include <memory>

/** The mixer page's middle panel: the whole channel strip of one microphone, laid out like a
    hardware module. Twelve knobs, a fader and five lamp buttons cover every per-microphone
    parameter; `rebindToMic` moves all of them to another microphone.

    The controls, layout and 41 ms timer live in FocusStrip.cpp; the faceplate drawing (nameplate,
    wells, equaliser and saturation screens, gain-reduction ladder, LED meter) in FocusStripPaint.cpp.
    Message thread only. The meters and parameter values are atomics written elsewhere and read here
    without locks. */
class TolvaneEditor::FocusStrip : public juce::Component, private juce::Timer
{
public:
    explicit FocusStrip (TolvaneProcessor& processor);
    ~FocusStrip() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Rewrites the read-outs, advances the meter, notices equaliser changes and repaints. */
    void timerCallback() override;

    /** Moves every control to microphone `mic` (clamped to 0..3). */
    void rebindToMic (int mic);

    static void styleName (juce::Label&);
    static void styleValue (juce::Label&);

    static constexpr int kNumKnobs = 12;
    static constexpr int kDriveKnob = 9, kMixKnob = 10, kPanKnob = 11;

    /** The read-out of knob `knob` (0..11) showing `value`, or of the fader for knob -1. */
    static juce::String readoutText (int knob, float value);

    //==============================================================================
    // What the faceplate shows, built apart from the drawing so that it can be checked.

    /** The nameplate's texts for microphone `mic` with impulse-response slot `slot`. */
    struct NameplateTexts
    {
        juce::String badge, model, detail, format;
    };
    static NameplateTexts nameplateTexts (int mic, const tolvane::IRSlotInfo& slot);

    /** The position word of a slot name: the part between its first and second " / ", upper-cased
        ("Drums / Close / Coles 4038" gives "CLOSE"); empty without a " / ". */
    static juce::String positionWord (const juce::String& slotName);

    static bool signalLampOn (float levelDb) noexcept { return levelDb > -50.0f; }
    static bool peakLampOn (float holdDb) noexcept { return holdDb > -0.5f; }

    /** How many of the eighteen 1 dB segments a gain reduction of `grDb` lights, from the top. */
    static int gainReductionSegmentsLit (float grDb) noexcept;

    /** Whether the saturation stage shapes the sound at these settings (drive and mix in %). */
    static bool saturationActive (float drivePercent, float mixPercent) noexcept;

    /** The saturation screen's status word: "SATURATE" while the stage is active, else "BYPASS". */
    static const char* saturationStatus (float drivePercent, float mixPercent) noexcept;

    /** The saturation stage's static transfer curve over the inner screen area `inner`: 97 points
        for inputs -1..1, the identity line when the stage is inactive. */
    static void buildSaturationCurve (juce::Path& curve, juce::Rectangle<float> inner, float drivePercent,
                                      float mixPercent);

    /** Rebuilds the cached equaliser drawing for `eqScreenArea` and clears `curveDirty`. */
    void rebuildEqCurve();

    //==============================================================================
    TolvaneProcessor& processorRef;
    int micIndex = -1;

    std::array<juce::Slider, kNumKnobs> knobs;
    juce::Slider fader;
    std::array<juce::Label, kNumKnobs> nameLabels;
    std::array<juce::Label, kNumKnobs> valueLabels;
    juce::Label faderValueLabel;

    Hw::LedButton monoButton, hpfButton, phaseButton, soloButton, muteButton;

    // Declared after the controls, so they let go of them first.
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, kNumKnobs + 1> sliderAttachments;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>, 5> buttonAttachments;

    juce::Image faceplate;

    juce::Rectangle<int> nameplateArea, inputWellArea, eqWellArea, dynamicsWellArea, saturationWellArea,
        channelWellArea, eqScreenArea, satScreenArea, grMeterArea, meterArea;

    juce::Path eqCurvePath, eqFillPath;
    juce::Array<juce::Point<float>> eqNodePoints;

    static constexpr float kNoCachedValue = 1.0e9f;
    float cachedBassDb = kNoCachedValue, cachedTrebleDb = kNoCachedValue, cachedBrightDb = kNoCachedValue,
          cachedHpf = kNoCachedValue;
    bool curveDirty = true;

    float meterLevelDb = -100.0f;
    float meterHoldDb = -100.0f;
    int meterHoldTicks = 0;

private:
    /** Reads the shown microphone's "bass", "treble", "bright" and "hpf"; any that differs from
        its cached value (NaN always does) is stored and marks the equaliser drawing dirty. */
    void pollEqualiserInputs();

    void paintFaceplate (juce::Graphics&);
    void paintStaticParts (juce::Graphics&, juce::Colour hue);
    void refreshNameplateTexts();
    void paintNameplate (juce::Graphics&, juce::Colour hue);
    void paintNameplateLamps (juce::Graphics&);
    void paintReadoutScreens (juce::Graphics&);
    void paintEqScreen (juce::Graphics&, juce::Colour hue);
    void paintSaturationScreen (juce::Graphics&, juce::Colour hue);
    void paintGainReductionLadder (juce::Graphics&, int litSegments);
    void paintGainReductionScale (juce::Graphics&);
    juce::Rectangle<float> gainReductionBar() const;

    static float valueOf (const std::atomic<float>* value) noexcept
    {
        return value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f;
    }

    // The shown microphone's raw parameter values, resolved by rebindToMic (null before it):
    // the knobs in table order, then the fader, then the high-pass switch.
    std::array<std::atomic<float>*, kNumKnobs + 2> rawValues {};

    // The faceplate resampled once to the pixel size it was last drawn at, so that a repaint at an
    // unchanged size and scale copies pixels instead of resampling the double-size plate.
    juce::Image faceplateAtScale;

    // What a repaint copies instead of drawing: everything that changes only with the size, the
    // scale, the microphone (its hue) or the nameplate's texts; the equaliser screen, redrawn when
    // its curve is rebuilt; the saturation screen, redrawn when drive or mix move; the lit
    // gain-reduction ladder, shown down to the reduction; and the LED meter.
    PaintLayer staticLayer, eqLayer, satLayer, grLitLayer;
    Hw::LedMeterLayers meterLayers;
    int eqCurveGeneration = 0;
    int nameplateGeneration = 0;

    // Scratch for the saturation curve, drawn fresh every paint without reallocating.
    juce::Path satCurvePath;

    // The nameplate's texts and what they were built from; rebuilt when the slot's texts change.
    NameplateTexts nameplate;
    int nameplateMic = -1;
    juce::String nameplateSlotName;
    int nameplateSlotChannels = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FocusStrip)
};
