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

PaintLayer::Placement PaintLayer::placement (juce::Graphics& g, const juce::Component& owner, juce::Rectangle<int> area)
{
    const float s = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (area.isEmpty() || ! (s > 0.0f) || ! std::isfinite (s))
        return {};

    // Where the area's corner falls on the device: its position in the top-level component times
    // the scale the top level is drawn at. Only the part below one pixel matters.
    const auto* top = owner.getTopLevelComponent();
    const auto origin = top->getLocalPoint (&owner, area.getPosition().toFloat());
    const float ownScale = top->getLocalArea (&owner, area.toFloat()).getWidth() / (float) area.getWidth();
    return { s, subPixel (origin * (ownScale > 0.0f ? s / ownScale : s)) };
}

juce::Image PaintLayer::render (juce::Rectangle<int> area, const Placement& p, bool opaque, const Renderer& renderer)
{
    const int pw = (int) std::ceil (p.offset.x + (float) area.getWidth() * p.scale - 0.001f);
    const int ph = (int) std::ceil (p.offset.y + (float) area.getHeight() * p.scale - 0.001f);
    juce::Image image (opaque ? juce::Image::RGB : juce::Image::ARGB, juce::jmax (1, pw), juce::jmax (1, ph), true,
                       juce::SoftwareImageType());
    juce::Graphics layer (image);
    layer.addTransform (
        juce::AffineTransform::translation (-area.getPosition().toFloat()).scaled (p.scale).translated (p.offset));
    renderer (layer);
    return image;
}

void PaintLayer::blit (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area, const Placement& p)
{
    // Opaque, whatever colour or gradient the caller left selected.
    juce::Graphics::ScopedSaveState state (g);
    g.setColour (juce::Colours::black);
    g.drawImageTransformed (image, juce::AffineTransform::translation (-p.offset)
                                       .scaled (1.0f / p.scale)
                                       .translated (area.getPosition().toFloat()));
}

void PaintLayer::draw (juce::Graphics& g, const juce::Component& owner, juce::Rectangle<int> area, juce::uint64 key,
                       const Renderer& renderer)
{
    if (area.isEmpty())
        area = owner.getLocalBounds();
    const auto p = placement (g, owner, area);
    if (! p.isValid())
        return;

    const auto found = std::find_if (entries.begin(), entries.end(), [&] (const Entry& e)
                                     { return e.sameGeometry (area, p.scale, p.offset) && e.key == key; });
    if (found != entries.end())
    {
        std::iter_swap (entries.begin(), found);
    }
    else
    {
        // A rendering of the same geometry is out of date and goes first; else the older one.
        auto& slot = entries[0].sameGeometry (area, p.scale, p.offset) ? entries[0] : entries[1];
        slot = { render (area, p, opaque, renderer), area, p.scale, p.offset, key };
        ++renders;
        if (&slot != &entries[0])
            std::swap (entries[0], entries[1]);
    }

    blit (g, entries[0].image, area, p);
}
