#pragma once

// The X server the host's windows live on, seen from outside as a person's mouse and keyboard and
// eyes see it: pointer and key events made through the XTest extension (the server delivers them to
// whatever window lies under the pointer or has the focus, as it would real input) and pixels read
// back from the root window, which also shows windows that other connections draw into (a hosted
// plug-in's embedded view, its popup menus).

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace host
{

class XScreen
{
public:
    XScreen();
    ~XScreen();

    /** False without a display or without the XTest extension; `problem` says which. */
    bool isUsable() const { return problem.isEmpty(); }
    juce::String getProblem() const { return problem; }

    /** The root window's size in pixels. */
    juce::Rectangle<int> getBounds() const;

    void moveTo (juce::Point<int> screenPosition);
    void pressButton (bool down);

    /** Types one character of the ASCII printable range (upper case through the shift key). */
    void typeCharacter (char c);
    void pressKey (unsigned long keySym);

    /** The pixels inside `area` (screen coordinates) as an RGB image. */
    juce::Image grab (juce::Rectangle<int> area) const;

    /** The screen rectangles of the top-level windows shown now, in stacking order (bottom first). */
    std::vector<juce::Rectangle<int>> topLevelWindows() const;

private:
    void* display = nullptr;
    juce::String problem;

    JUCE_DECLARE_NON_COPYABLE (XScreen)
};

} // namespace host
