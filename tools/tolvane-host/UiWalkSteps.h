#pragma once

// The steps of the `ui-walk` command, page by page, in design units of the 1280 x 860 window.

#include "UiWalk.h"

namespace host::walk
{

/** Everything below the header: the page area. */
constexpr float kPageTop = 62.0f;
const juce::Rectangle<float> kPageArea { 0.0f, kPageTop, 1280.0f, 798.0f };

/** The tab buttons of the header: HOME, MIXER, SNAPSHOTS, PREFS. */
inline juce::Rectangle<float> tabButton (int index) { return { 894.0f + 93.0f * (float) index, 17.0f, 90.0f, 28.0f }; }

void walkHome (Walk&);
void walkMixer (Walk&);
void walkSnapshots (Walk&, const juce::String& bundlePath);

} // namespace host::walk
