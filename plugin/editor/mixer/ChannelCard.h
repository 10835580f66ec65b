#pragma once

#include "editor/EditorShared.h"

#include <functional>
#include <memory>

/** One microphone's compact card in the mixer page's left column: number badge, short name and
    position word, switch tags, fader level, level bar, a sketch of the tone controls and the pan
    position, with the solo and mute buttons and a pan strip. Clicking the card body selects the
    microphone; a muted microphone's card is dimmed, the selected one tinted in its hue. It repaints
    itself every 41 ms so that it follows the engine and the host. */
class TolvaneEditor::ChannelCard : public juce::Component, private juce::Timer
{
public:
    /** mic is clamped to 0..3; onSelect is called with it when the card body is pressed. */
    ChannelCard (TolvaneProcessor& processor, int mic, std::function<void (int)> onSelect);
    ~ChannelCard() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    //==============================================================================
    /** The pan read-out: "PAN  C" near the centre, else the side and the nearest integer, "PAN  L25". */
    static juce::String panText (float pan);

    /** The fader read-out: "−∞ dB" at the fader's bottom stop, the dB read-out above it. */
    static juce::String faderText (float db);

    /** Where the switch tags go in their row: each switch that is on takes the next place, one that
        is off leaves no gap; a tag that is not shown has an empty rectangle. */
    struct TagAreas
    {
        juce::Rectangle<int> mono, hpf, polarity;
    };
    static TagAreas tagAreas (bool mono, bool hpf, bool polarity);

    /** The filled width of a level bar barWidth wide for the strip's two peaks (linear, full from
        a peak of 0.625). */
    static float levelFillWidth (float peakL, float peakR, float barWidth);

    /** A colour at half alpha on a muted card and fully opaque otherwise (its own alpha replaced). */
    static juce::Colour dimmed (juce::Colour colour, bool muted);

    /** The level bar and the tone sketch's box, from the card's size. */
    juce::Rectangle<float> levelBarArea() const;
    juce::Rectangle<float> toneBoxArea() const;

    /** The tone sketch: 41 points across box.width, centred on the box's middle line, from the
        shelf settings in dB. Not clipped to the box. */
    static juce::Path toneCurve (juce::Rectangle<float> box, float bassDb, float trebleDb, float brightDb);

    //==============================================================================
    TolvaneProcessor& processorRef;
    const int micIndex;
    const juce::Colour hue;
    std::function<void (int)> onSelect;

    bool selected = false;

    juce::TextButton soloButton { "S" };
    juce::TextButton muteButton { "M" };
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> soloAttachment, muteAttachment;

    juce::Slider panSlider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> panAttachment;

private:
    void timerCallback() override;

    void paintStaticParts (juce::Graphics& g, bool muted) const;
    void paintBackground (juce::Graphics& g) const;
    void paintIdentity (juce::Graphics& g, bool muted) const;
    void paintTags (juce::Graphics& g) const;
    void paintCaptions (juce::Graphics& g, bool muted) const;
    void paintLevelBar (juce::Graphics& g) const;
    void paintToneSketch (juce::Graphics& g, bool muted) const;

    /** The raw values read for painting, looked up once for this microphone. */
    struct Values
    {
        std::atomic<float>* mute = nullptr;
        std::atomic<float>* hpf = nullptr;
        std::atomic<float>* polarity = nullptr;
        std::atomic<float>* mono = nullptr;
        std::atomic<float>* pan = nullptr;
        std::atomic<float>* fader = nullptr;
        std::atomic<float>* bass = nullptr;
        std::atomic<float>* treble = nullptr;
        std::atomic<float>* bright = nullptr;
    } values;

    // The body, badge, names, captions and the empty bar and tone box change only with the
    // selection, the mute and the slot's name: drawn once into an image, then copied.
    PaintLayer staticLayer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelCard)
};
