#pragma once

// The pieces of the `ui-walk` command (UiWalk.cpp): what the host sees of the plug-in's parameters
// and the window it drives with real input.

#include "HostSession.h"
#include "XScreen.h"

#include <functional>
#include <vector>

namespace host
{
namespace walk
{

/** The host's side of the parameters: values, and the change gestures the plug-in reports. */
class ParameterWatch : private juce::AudioProcessorParameter::Listener
{
public:
    explicit ParameterWatch (juce::AudioPluginInstance&);
    ~ParameterWatch() override;

    struct Gestures
    {
        int begins = 0, ends = 0;
    };
    Gestures gesturesOf (const juce::String& id) const;

    std::vector<float> values() const;
    /** The display names of the parameters whose value differs from `before`. */
    juce::StringArray changedSince (const std::vector<float>& before) const;
    juce::String nameOf (const juce::String& id) const;

    /** The value as the host shows it in plain units ("-3.5 dB" gives -3.5). */
    float plain (const juce::String& id) const;
    juce::String text (const juce::String& id) const;
    float normalised (const juce::String& id) const;

private:
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int index, bool starting) override;

    juce::AudioPluginInstance& plugin;
    std::vector<std::atomic<int>> gestureBegins, gestureEnds;
};

/** The share of pixels in `area` whose colour differs by more than `tolerance` in some channel. */
float differingFraction (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area, int tolerance = 24);

/** The editor in the host's window, driven through the X server at design-unit positions. */
class Walk
{
public:
    static constexpr float kDesignWidth = 1280.0f, kDesignHeight = 860.0f;

    Walk (juce::AudioPluginInstance&, XScreen&, Checker&, float scale, const juce::File& shotsDir);
    ~Walk();

    /** Opens the editor at the walk's scale and waits until the plug-in has drawn it. */
    bool open();
    void close();

    void pump (int ms) const;
    /** Runs the message loop until `condition` holds, at most `timeoutMs`; whether it held. */
    bool waitFor (const std::function<bool()>& condition, int timeoutMs) const;

    juce::Point<int> toScreen (juce::Point<float> design) const;
    /** A design rectangle in the pixels of the window's picture. */
    juce::Rectangle<int> toPixels (juce::Rectangle<float> design) const;

    void moveTo (juce::Point<float> design);
    void click (juce::Point<float> design);
    void doubleClick (juce::Point<float> design);
    void drag (juce::Point<float> from, juce::Point<float> to, int steps = 12);
    void type (const juce::String& text);

    /** Popup menus live in top-level windows of their own. The screen rectangle of one that is shown
        now and was not among `before` (the one nearest to `near` when there are several); empty when
        none appears within `timeoutMs`. */
    juce::Rectangle<int> waitForNewWindow (const std::vector<juce::Rectangle<int>>& before, juce::Point<int> near,
                                           int timeoutMs);
    /** Moves the pointer down the popup menu at `menu` (screen) from `fromY` and returns the screen
        rectangle of the `n`-th item (from 1) that lights up under it; separators never light.
        Empty when the menu has fewer items. */
    juce::Rectangle<int> hoverMenuItem (juce::Rectangle<int> menu, int fromY, int n);
    /** Clicks at a screen position (for what lies outside the editor, such as a popup menu). */
    void clickScreen (juce::Point<int> position);

    /** The window's picture now, also saved as the next numbered PNG named after `name`. */
    juce::Image shot (const juce::String& name);
    juce::Image grabEditor() const;

    juce::AudioPluginInstance& plugin;
    XScreen& screen;
    Checker& check;
    ParameterWatch watch;
    int shownTab = 0; // the editor opens on HOME

private:
    bool drawn() const;

    float requestedScale, scale = 1.0f;
    juce::File shotsDir;
    int shotCount = 0;
    std::unique_ptr<EditorWindow> window;
    juce::ThreadPool writers { 2 };
};

} // namespace walk
} // namespace host
