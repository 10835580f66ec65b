#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <vector>

/** The look-and-feel of the whole editor (`TolvaneEditor::BrenmoorLnF` is an alias of this class).

    Restyles text buttons (dark rounded body, accent outline when toggled on), labels (plain fitted
    text), combo boxes, linear sliders (a hardware channel fader with an engraved dB scale for
    vertical sliders, a centre-based pan strip for horizontal sliders with the property "panStrip")
    and rotary sliders (the rendered metal knob; property "bipolar" starts the value arc at 0).
    Everything else is LookAndFeel_V4 with the editor's colours.

    Text is drawn on the embedded faces of Fonts.h: getTypefaceForFont serves them whenever this
    look-and-feel is consulted for a typeface, and the fonts JUCE builds itself (label default,
    text button, combo box, pop-up menu) are moved onto them here.

    It honours a knob's fill colour, a pan strip's thumb colour, label colours and text-button text
    colours; it ignores text-button background colours, the rotary outline colour and every colour
    of a vertical fader. Message thread only; the knob-layer caches are not locked. */
class BrenmoorLnF : public juce::LookAndFeel_V4
{
public:
    BrenmoorLnF();
    ~BrenmoorLnF() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX,
                       int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider&) override;

    int getSliderThumbRadius (juce::Slider&) override;

    // Embedded fonts (see Fonts.h).
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Font getPopupMenuFont() override;

    /** Component-property keys a page sets on its sliders (boolean, absent = false). */
    static const juce::Identifier panStripProperty;   // "panStrip"
    static const juce::Identifier bipolarProperty;    // "bipolar"

    /** A cache holding this many pixel sizes is emptied by its next request. */
    static constexpr size_t kMaxCachedKnobSizes = 49;

    /** The same for the knob faces and rims (each geometry, state and scale is one entry). */
    static constexpr size_t kMaxCachedKnobFaces = 64;

private:
    friend struct BrenmoorLnFProbe; // unit tests inspect the knob-layer caches

    void drawVerticalFader (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                            juce::Slider&);
    void drawPanStrip (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                       juce::Slider&);

    /** The skirt (skirt = true) or cap layer of `size` pixels, from the cache or freshly rendered. */
    juce::Image cachedKnobLayer (bool skirt, int size);

    std::map<int, juce::Image> skirtCache;
    std::map<int, juce::Image> capCache;

    /** What a knob of one geometry shows that never moves, rendered at the device's pixel grid:
        the scale dots and the track under its value arc, the skirt over it and the cap over the
        rim. Knobs of the same size, state and sub-pixel position share them. */
    struct KnobFace
    {
        juce::Image under, skirt, cap;
    };
    std::map<std::vector<float>, KnobFace> knobFaces;

    /** The fluted rim at angle 0 around the origin, and its two strokes as outlines, for one skirt
        radius: a repaint turns and moves them instead of building and stroking the rim again. */
    struct Rim
    {
        juce::Path shape, shadow, edge;
    };
    const Rim& rimFor (float skirtRadius);
    std::map<float, Rim> rims;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrenmoorLnF)
};

/** Geometry and scale of the hardware channel fader, shared by its drawing and the slider layout. */
namespace FaderArt
{
    struct Proportions
    {
        float scaleWidth;   // A: the engraved scale column at the right
        float faderWidth;   // B: the fader area at the left
        float capWidth;     // C
        float grooveWidth;  // D
        float capHeight;    // E
    };

    /** The proportions of a fader `width` wide. */
    Proportions proportions (float width);

    /** The dB values marked on a fader over start..end, ascending: multiples of 6 dB for ranges up
        to 40 dB, else of 10 dB, with the range ends added where they lie far enough from the last
        multiple. */
    std::vector<double> scaleValues (double start, double end);

    /** The engraved text of a mark: the nearest integer of |value|, without sign. */
    juce::String scaleLabel (double value);
} // namespace FaderArt
