// Renders the photograph of the drum live room shown on the HOME page.

#pragma once

#include <juce_graphics/juce_graphics.h>

namespace gen::pictures
{
struct RenderQuality
{
    int samplesPerAxis; // anti-aliasing: samplesPerAxis^2 stratified samples per pixel
    int threads;        // rows are split between this many threads; the result does not depend on it
};

inline constexpr RenderQuality kFinalQuality { 3, 4 };

/** Ray-traces the wooden live room with its drum kit and microphones, then finishes the
    picture like a photograph (bloom, warm grade, vignette, film grain). Deterministic: the
    same size and quality always give the same pixels. */
juce::Image renderRoomPhoto (int width, int height, RenderQuality quality);
} // namespace gen::pictures
