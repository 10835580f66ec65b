#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The reverb remote's knobs: a flat cream knob with a brown value arc over a translucent track,
    a pointer bar and a hub. A disabled knob (itself or a parent) draws no value arc and its face,
    rim, pointer and hub at 40 % of their alpha; the shadow under the face stays as it is.

    Reads the slider's rotarySliderFillColourId (value arc) and rotarySliderOutlineColourId
    (track); its own defaults are the remote's brown and the faceplate's engraving. Labels are
    drawn as the editor's look-and-feel draws them. The remote's chiclet buttons have their own
    look-and-feel, ReverbPanel::ChicletLnF. */
class RireCreamKnobLnF : public juce::LookAndFeel_V4
{
public:
    RireCreamKnobLnF();
    ~RireCreamKnobLnF() override;

    void drawLabel (juce::Graphics&, juce::Label&) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RireCreamKnobLnF)
};
