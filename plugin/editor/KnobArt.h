#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

/** The costly layers of the editor's rendered metal knob: a shaded conical skirt with its drop
    shadow and a brushed conical cap with machining rings. They are rendered once per pixel size
    and cached by the look-and-feel; everything else of a knob is drawn live.

    Angles follow JUCE: radians, 0 at twelve o'clock, clockwise. */
namespace KnobArt
{
    /** Segments of every conic fill. */
    constexpr int kConicSegments = 240;

    /** Brightness 0..1 of the skirt and of the cap at angle `theta`: a strong bright wedge at upper
        right, a weaker one at lower left and a faint one at lower right. */
    float skirtShade (float theta);
    float capShade (float theta);

    /** Fills the ellipse in `area` with `segments` pie segments, each coloured `dark` blended
        towards `light` by shade (segment centre), clamped to 0..1. `shade` must be callable. */
    void fillConic (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour dark,
                    juce::Colour light, const std::function<float (float)>& shade, int segments);

    /** The skirt disc of diameter `size` centred in a transparent square of roundToInt (1.4 * size)
        pixels, with room for its drop shadow. */
    juce::Image renderSkirt (int size);

    /** The cap disc filling a transparent square of `size` pixels. */
    juce::Image renderCap (int size);

    /** Radii of the cap's machining rings for a cap of `size` pixels: 1.0, 1.9, 2.8, ... below
        size / 2 (none when size / 2 <= 1). */
    std::vector<float> capRingRadii (int size);

    /** Pixel sizes (disc diameters) of the two layers for a skirt or cap of the given radius drawn
        at physical pixel scale `pixelScale`: the skirt at least 8, the cap at least 6 pixels. */
    int skirtLayerSize (float skirtRadius, float pixelScale);
    int capLayerSize (float capRadius, float pixelScale);
} // namespace KnobArt
