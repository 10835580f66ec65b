#include "PaintLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

juce::Point<float> PaintLayer::subPixel (juce::Point<float> p) noexcept
{
    const auto fraction = [] (float v)
    {
        const float f = v - std::floor (v);
        // An offset a rounding error away from a whole pixel counts as whole.
        return (f < 0.001f || f > 0.999f) ? 0.0f : f;
    };
    return { fraction (p.x), fraction (p.y) };
}

juce::uint64 PaintLayer::keyOf (std::initializer_list<double> values) noexcept
{
    juce::uint64 key = 1469598103934665603ull; // FNV-1a over the values' bytes
    for (double v : values)
    {
        juce::uint64 bits = 0;
        std::memcpy (&bits, &v, sizeof (bits));
        for (int i = 0; i < 8; ++i, bits >>= 8)
            key = (key ^ (bits & 0xffu)) * 1099511628211ull;
    }
    return key;
}

void PaintLayer::draw (juce::Graphics& g, const juce::Component& owner, juce::Rectangle<int> area, juce::uint64 key,
                       const Renderer& render)
{
    if (area.isEmpty())
        area = owner.getLocalBounds();
    if (area.isEmpty())
        return;

    const float s = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (! (s > 0.0f) || ! std::isfinite (s))
        return;

    // Where the area's corner falls on the device: its position in the top-level component times
    // the scale the top level is drawn at. Only the part below one pixel matters.
    const auto* top = owner.getTopLevelComponent();
    const auto corner = area.getPosition().toFloat();
    const auto origin = top->getLocalPoint (&owner, corner);
    const float ownScale = top->getLocalArea (&owner, area.toFloat()).getWidth() / (float) area.getWidth();
    const auto offset = subPixel (origin * (ownScale > 0.0f ? s / ownScale : s));

    const auto found = std::find_if (entries.begin(), entries.end(), [&] (const Entry& e)
                                     { return e.sameGeometry (area, s, offset) && e.key == key; });
    if (found != entries.end())
    {
        std::iter_swap (entries.begin(), found);
    }
    else
    {
        // A rendering of the same geometry is out of date and goes first; else the older one.
        auto& slot = entries[0].sameGeometry (area, s, offset) ? entries[0] : entries[1];
        const int pw = (int) std::ceil (offset.x + (float) area.getWidth() * s - 0.001f);
        const int ph = (int) std::ceil (offset.y + (float) area.getHeight() * s - 0.001f);
        slot = {};
        slot.image = juce::Image (opaque ? juce::Image::RGB : juce::Image::ARGB, juce::jmax (1, pw), juce::jmax (1, ph), true,
                                  juce::SoftwareImageType());
        {
            juce::Graphics layer (slot.image);
            layer.addTransform (juce::AffineTransform::translation (-corner).scaled (s).translated (offset));
            render (layer);
        }
        slot.bounds = area;
        slot.scale = s;
        slot.phase = offset;
        slot.key = key;
        ++renders;
        if (&slot != &entries[0])
            std::swap (entries[0], entries[1]);
    }

    // Opaque, whatever colour or gradient the caller left selected.
    juce::Graphics::ScopedSaveState state (g);
    g.setColour (juce::Colours::black);
    g.drawImageTransformed (entries[0].image,
                            juce::AffineTransform::translation (-offset).scaled (1.0f / s).translated (corner));
}
