#pragma once

#include "editor/EditorShared.h"

#include <array>
#include <memory>

/** The mixer page's right-hand panel: an amber hardware module with the global WIDTH, DRY / WET and
    PRE-DELAY knobs, the output fader, a clip lamp and an LED meter of the plug-in's final output.
    It is bound to the same global parameters as the home page, so both pages stay in step through
    their attachments. */
class TolvaneEditor::MasterBus : public juce::Component, private juce::Timer
{
public:
    explicit MasterBus (TolvaneProcessor& processor);
    ~MasterBus() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The read-outs: knob values as the nearest integer (halves away from zero) with their unit,
        the output level as a dB read-out that never reads "-inf" (the fader stops at -24 dB). */
    static juce::String percentText (float value);
    static juce::String millisecondsText (float value);
    static juce::String outputText (float db);

    /** Whether the clip lamp is lit for a meter hold of holdDb: the lamp follows the hold, so it
        stays lit through the hold time after an overload. */
    static bool clipLampLit (float holdDb) noexcept { return holdDb > -0.1f; }

    /** The clip lamp's 8 x 8 circle, right of the nameplate's texts. */
    juce::Rectangle<float> clipLampArea() const;

    /** The nameplate inside `nameplateArea`. */
    juce::Rectangle<float> plateArea() const;

    /** One 41 ms tick: read-outs from the parameters, the meter from the output peak, repaint. */
    void timerCallback() override;

    //==============================================================================
    TolvaneProcessor& processorRef;

    juce::Slider widthKnob, dryWetKnob, preDelayKnob;
    juce::Slider outputFader;

    juce::Label widthNameLabel, dryWetNameLabel, preDelayNameLabel;
    juce::Label widthValueLabel, dryWetValueLabel, preDelayValueLabel, outputValueLabel;

    // Declared after the controls, so they are destroyed before them.
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, 4> sliderAttachments;

    juce::Image faceplate;

    juce::Rectangle<int> nameplateArea, roomBlendWellArea, stereoWellArea, outputWellArea, meterArea;

    float meterLevelDb = -100.0f;
    float meterHoldDb = -100.0f;
    int meterHoldTicks = 0;

private:
    std::atomic<float>* widthValue = nullptr;
    std::atomic<float>* dryWetValue = nullptr;
    std::atomic<float>* preDelayValue = nullptr;
    std::atomic<float>* outputValue = nullptr;

    void paintStaticParts (juce::Graphics& g);

    // Everything but the clip lamp and the meter changes only with the size and the scale: drawn
    // once into an image, then copied.
    PaintLayer staticLayer;
    Hw::LedMeterLayers meterLayers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterBus)
};
