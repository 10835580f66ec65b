#pragma once

#include "ReverbPanel.h"
#include "editor/EditorShared.h"

#include <array>
#include <memory>

/** The HOME page: the reverb remote at the top left, the room photograph in a card in the middle,
    OUTPUT, DRY/WET, WIDTH and "EQ On" in a card at the top right, and a band of nine knobs with
    "Reverse" and "Freeze" along the bottom. Every control is bound to its parameter; a 41 ms timer
    rewrites the value read-outs under the knobs, also while another page is shown.

    Laid out once at its design size (1280 x 798); the editor scales it as a whole. Draws with the
    editor's look-and-feel. Message thread only. */
class TolvaneEditor::HomeTab : public juce::Component, private juce::Timer
{
public:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    explicit HomeTab (TolvaneProcessor& processor);
    ~HomeTab() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The picture in `data` as an opaque ARGB image (transparent parts on black), or a null image
        when it cannot be decoded. */
    static juce::Image loadPhoto (const void* data, size_t size);

    TolvaneProcessor& processorRef;
    juce::Image photo;

    juce::Rectangle<int> cardAArea, cardBArea, photoArea, bandArea;

    std::unique_ptr<ReverbPanel> reverbPanel;

    juce::Slider outputSlider, drywetSlider, widthSlider, brightnessSlider, sizeSlider, bassSlider, trebleSlider,
        predelaySlider, attackSlider, driveSlider, modSlider, duckSlider;

    juce::Label outputCaption, drywetCaption, widthCaption;
    juce::Label outputValue, drywetValue, widthValue;
    juce::Label brightnessCaption, sizeCaption, bassCaption, trebleCaption, predelayCaption, attackCaption,
        driveCaption, modCaption, duckCaption;
    juce::Label brightnessValue, sizeValue, bassValue, trebleValue, predelayValue, attackValue, driveValue,
        modValue, duckValue;

    juce::TextButton reverseButton { "Reverse" };
    juce::TextButton freezeButton { "Freeze" };
    juce::TextButton eqOnButton { "EQ On" };

    // Declared last so that they go first, before the controls they bind.
    std::unique_ptr<SliderAttachment> outputAttachment, drywetAttachment, widthAttachment, brightnessAttachment,
        sizeAttachment, bassAttachment, trebleAttachment, predelayAttachment, attackAttachment, driveAttachment,
        modAttachment, duckAttachment;
    std::unique_ptr<ButtonAttachment> reverseAttachment, freezeAttachment, eqOnAttachment;

private:
    friend struct HomePageProbe; // unit tests drive the timer directly

    enum class Readout
    {
        decibels,
        percent,
        milliseconds
    };

    /** One knob with its caption, read-out, parameter and attachment. */
    struct Knob
    {
        juce::Slider& slider;
        juce::Label& caption;
        juce::Label& value;
        const char* parameterID;
        const char* captionText;
        Readout readout;
        std::unique_ptr<SliderAttachment>& attachment;
    };

    /** The three knobs of the top-right card, then the nine of the band, in the band's order. */
    std::array<Knob, 12> knobs();

    void timerCallback() override;

    void bindKnob (const Knob&);
    void layOutCardB();
    void layOutBand();
    void paintPhoto (juce::Graphics&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HomeTab)
};
