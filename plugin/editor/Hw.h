#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "PaintLayer.h"

/** The hardware-look drawing kit of the mixer page: a brushed faceplate rendered once into an
    image, slotted screws, recessed wells, dark glass screens, a segmented LED ladder, a toggle
    button with an LED lamp and the nameplate texts of the four microphones.

    Every routine draws in the caller's units with literal colours only (no palette, no
    look-and-feel) and keeps nothing between calls; LedMeterLayers keeps images of its ladder. */
namespace Hw
{
/** The nameplate texts of one microphone. */
struct MicSpec
{
    const char* model;
    const char* type;
    const char* pattern;
};

/** A brushed-metal plate for a component of w x h units, rendered at twice that size (at least
    1 x 1 pixel). Equal sizes and colours give identical pixels; the caller keeps the image and
    draws it stretched over its bounds. */
juce::Image makeFaceplate (int w, int h, juce::Colour base);

/** A slotted screw head around centre; rotation (radians) turns the slot. */
void drawScrew (juce::Graphics& g, juce::Point<float> centre, float rotation, float radius);

/** A recessed well with an engraved title; returns its content area
    (x + 12, y + 42, max (w - 24, 0), max (h - 52, 0)). */
juce::Rectangle<int> drawWell (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title,
                               juce::Colour accent);

/** A dark glass screen with the given corner radius. */
void drawScreen (juce::Graphics& g, juce::Rectangle<float> r, float radius);

/** A vertical LED ladder showing levelDb with a hold segment at holdDb, on a scale from
    bottomDb to topDb. */
void drawLedMeter (juce::Graphics& g, juce::Rectangle<float> r, float levelDb, float holdDb, float bottomDb,
                   float topDb);

/** drawLedMeter from three cached renderings of the same ladder (every segment dark, every one
    lit, every one held), each shown only over the segments in that state. Repaints cost a few
    image copies instead of a rounded rectangle per segment; the picture is the same. */
class LedMeterLayers
{
public:
    void draw (juce::Graphics& g, const juce::Component& owner, juce::Rectangle<float> r, float levelDb, float holdDb,
               float bottomDb, float topDb);

    void reset() noexcept;

    int renderCount() const noexcept { return dark.renderCount() + lit.renderCount() + held.renderCount(); }

private:
    PaintLayer dark, lit, held;
};

/** The number of segments of an LED ladder whose screen is `height` units tall (10..40). */
int ledSegmentCount (float height);

/** The full (lit) colour of a segment whose centre lies at centreDb. */
juce::Colour ledSegmentColour (float centreDb);

/** The nameplate texts of microphone `mic` (0 close, 1 mid, 2 far, 3 corner); other indices are
    clamped into that range. */
const MicSpec& micSpec (int mic);

/** A toggle button drawn as a hardware push button with an LED lamp left of its text. Each click
    toggles it; its lamp shows lampColour when on. */
class LedButton : public juce::TextButton
{
public:
    LedButton (const juce::String& buttonText, juce::Colour lamp);
    ~LedButton() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Colour lampColour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LedButton)
};
} // namespace Hw
