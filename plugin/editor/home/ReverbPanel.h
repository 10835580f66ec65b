#pragma once

#include "ReverbPanelLnF.h"
#include "PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The tail-reverb remote at the top left of the HOME page: a cream hardware faceplate with the
    "decay" knob, two orange displays (decay time, tail program), the PROG / BANK / REG buttons that
    choose "tailType", and small knobs for "tailDamping" and "tailMix".

    "tailType" has no knob: PROG and REG step through the choices with wrap-around, BANK opens a
    menu of every choice grouped by bank; each change is one change gesture. The 41 ms timer
    rewrites the displays and the two percent read-outs; it runs whenever the panel itself is
    visible, so it keeps going while another page hides the HOME page. Message thread only. */
class ReverbPanel : public juce::Component, private juce::Timer
{
public:
    /** Blue chiclet push buttons with white 12 pt bold captions; the press is the only state
        drawn (no hover, no toggle). */
    class ChicletLnF : public juce::LookAndFeel_V4
    {
    public:
        ChicletLnF();
        ~ChicletLnF() override;

        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
        juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChicletLnF)
    };

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    explicit ReverbPanel (TolvaneProcessor&);
    ~ReverbPanel() override;

    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The BANK menu for tail choice `currentChoice`: "Off" (id 1) and "Algorithmic" (id 2), a
        separator, then one sub-menu per bank (Plate, Hall, Church, Ambience, Special) whose items
        show the program name without its bank prefix. Item id = choice + 1; only the current
        choice is ticked. */
    static juce::PopupMenu createBankMenu (int currentChoice);

    // The look-and-feels come first: they must outlive the controls that draw with them.
    ChicletLnF chicletLnF;
    RireCreamKnobLnF knobLnF;

    TolvaneProcessor& processorRef;

    juce::Slider decayKnob;
    juce::Slider dampingKnob;
    juce::Slider mixKnob;

    juce::TextButton progButton;
    juce::TextButton bankButton;
    juce::TextButton regButton;

    juce::Label rt60Label;
    juce::Label dampingLabel;
    juce::Label mixLabel;
    juce::Label dampingValueLabel;
    juce::Label mixValueLabel;

    std::unique_ptr<SliderAttachment> decayAttachment;
    std::unique_ptr<SliderAttachment> dampingAttachment;
    std::unique_ptr<SliderAttachment> mixAttachment;

    juce::Rectangle<float> titleArea;
    juce::Rectangle<float> modelArea;
    juce::Rectangle<float> mainVfdArea;
    juce::Rectangle<float> subVfdArea;
    juce::Rectangle<float> badgeArea;

    juce::String mainVfdText { "0.30 s" };
    juce::String subVfdText { "Off" };

private:
    friend struct ReverbPanelProbe; // unit tests drive the timer and the menu's result directly

    void timerCallback() override;

    /** Moves "tailType" by `delta` choices, wrapping around. */
    void stepTailChoice (int delta);

    /** Opens the bank menu beside the BANK button. */
    void showBankMenu();

    /** What the bank menu does with its result: a choice sets "tailType"; a dismissed menu (0) or
        a panel that is gone by the time the menu closes changes nothing. */
    std::function<void (int)> bankMenuResultHandler();

    /** Sets "tailType" to `choice` as one change gesture; nothing without the parameter. */
    void setTailChoice (int choice);

    float rawValue (const juce::String& parameterID) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReverbPanel)
};
