#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <initializer_list>

/** A component's unchanging drawing, rendered once into an image at the pixel size it is shown
    at and copied on every later paint.

    The image is rendered at the context's physical pixel scale and with the component's sub-pixel
    offset on the device, so that copying it back is a plain blit that lands on the same pixels the
    direct drawing would have touched. It is rendered again when the component's size, the pixel
    scale, that offset or the caller's key (everything else the drawing depends on) changes.

    The renderings of the last two sizes and scales are kept, so that a component drawn both in
    its window and into a picture at another scale (or a window moved between two screens) does
    not render its layer again on every paint. Message thread only. */
class PaintLayer
{
public:
    using Renderer = std::function<void (juce::Graphics&)>;

    /** An opaque layer keeps no alpha channel: its render must cover the whole area, and copying
        it back is a plain copy rather than a blend. */
    explicit PaintLayer (bool opaqueLayer = false) noexcept : opaque (opaqueLayer) {}

    /** Draws the layer over `area` of `owner` (in owner's units; its whole bounds when empty),
        first rendering it with `render` when it is missing or out of date. `render` draws in
        owner's units, as its paint would; what falls outside `area` is cut off. */
    void draw (juce::Graphics& g, const juce::Component& owner, juce::Rectangle<int> area, juce::uint64 key,
               const Renderer& render);

    void draw (juce::Graphics& g, const juce::Component& owner, juce::uint64 key, const Renderer& render)
    {
        draw (g, owner, {}, key, render);
    }

    /** Drops the images; the next draw renders again. */
    void reset() noexcept { entries = {}; }

    /** How many times the layer has been rendered (for tests). */
    int renderCount() const noexcept { return renders; }

    /** The rendering the last draw copied (invalid before the first). */
    const juce::Image& getImage() const noexcept { return entries[0].image; }

    /** Where a layer over `area` of `owner` lands on the device drawn into by g: the pixel scale
        and the sub-pixel offset of the area's corner (invalid when g has no usable scale). */
    struct Placement
    {
        float scale = 0.0f;
        juce::Point<float> offset;
        bool isValid() const noexcept { return scale > 0.0f; }
        bool operator== (const Placement& o) const noexcept { return scale == o.scale && offset == o.offset; }
        bool operator!= (const Placement& o) const noexcept { return ! operator== (o); }
    };
    static Placement placement (juce::Graphics& g, const juce::Component& owner, juce::Rectangle<int> area);

    /** A rendering of `area` (in owner's units) for placement p, and its copy back into g. */
    static juce::Image render (juce::Rectangle<int> area, const Placement& p, bool opaque, const Renderer& render);
    static void blit (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area, const Placement& p);

    /** A key from the values a drawing depends on (their exact bits). */
    static juce::uint64 keyOf (std::initializer_list<double> values) noexcept;

    /** The part of a device-pixel offset below one pixel (0..1), for positions that may be negative. */
    static juce::Point<float> subPixel (juce::Point<float> devicePosition) noexcept;

private:
    struct Entry
    {
        juce::Image image;
        juce::Rectangle<int> bounds;
        float scale = 0.0f;
        juce::Point<float> phase;
        juce::uint64 key = 0;

        bool sameGeometry (juce::Rectangle<int> b, float s, juce::Point<float> p) const noexcept
        {
            return image.isValid() && bounds == b && scale == s && phase == p;
        }
    };

    bool opaque = false;

    // The most recently drawn first.
    std::array<Entry, 2> entries;
    int renders = 0;
};
