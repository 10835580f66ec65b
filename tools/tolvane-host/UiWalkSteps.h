#pragma once

// The steps of the `ui-walk` command, page by page, in design units of the 1280 x 860 window.

#include "UiWalk.h"

namespace host::walk
{

/** How long the walk waits for an outcome before it calls it missing: a busy machine delays the
    plug-in's handling of the input, never the outcome itself. */
constexpr int kPatienceMs = 3000;

/** Everything below the header: the page area. */
constexpr float kPageTop = 62.0f;
const juce::Rectangle<float> kPageArea { 0.0f, kPageTop, 1280.0f, 798.0f };

/** The tab buttons of the header: HOME, MIXER, SNAPSHOTS, PREFS. */
inline juce::Rectangle<float> tabButton (int index) { return { 894.0f + 93.0f * (float) index, 17.0f, 90.0f, 28.0f }; }

/** Clicks tab `index` unless it is shown and waits until its page has been drawn. */
void showTab (Walk&, int index);

/** Clicks the switch at `at` and expects the parameter `id` to flip, nothing else to change, and
    the host to hear of it as one change gesture; `what` begins each failure line. */
void clickSwitch (Walk&, juce::Point<float> at, const juce::String& id, const juce::String& what);

void walkHome (Walk&);
void walkMixer (Walk&);
void walkSnapshots (Walk&, const juce::String& bundlePath);

} // namespace host::walk
