#pragma once

// Test access to the HOME page's and the reverb remote's timers and menu handler, and small
// helpers the HOME page's tests share.

#include "editor/home/HomeTab.h"
#include "editor/home/ReverbPanel.h"

#include <gtest/gtest.h>

#include <ostream>

namespace juce
{
// Readable failure messages for layout rectangles.
inline std::ostream& operator<< (std::ostream& os, const Rectangle<int>& r) { return os << r.toString(); }
} // namespace juce

struct HomePageProbe
{
    static void tick (TolvaneEditor::HomeTab& page) { page.timerCallback(); }
    static bool timerRunning (const TolvaneEditor::HomeTab& page) { return page.isTimerRunning(); }
    static int timerInterval (const TolvaneEditor::HomeTab& page) { return page.getTimerInterval(); }
};

struct ReverbPanelProbe
{
    static void tick (ReverbPanel& panel) { panel.timerCallback(); }
    static bool timerRunning (const ReverbPanel& panel) { return panel.isTimerRunning(); }
    static int timerInterval (const ReverbPanel& panel) { return panel.getTimerInterval(); }
    static std::function<void (int)> bankMenuResultHandler (ReverbPanel& panel) { return panel.bankMenuResultHandler(); }
};

namespace homepage
{
/** Sets a parameter to a raw value the way a host automates it. */
inline void setRaw (TolvaneProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline float raw (TolvaneProcessor& processor, const juce::String& id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}

/** Counts a parameter's change gestures and value changes. */
class GestureCounter : private juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureCounter() override { parameter.removeListener (this); }

    int begins = 0, ends = 0, changes = 0;

private:
    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

    juce::AudioProcessorParameter& parameter;
};

/** Double-clicks a component at its centre, as the framework delivers a second click. */
inline void doubleClick (juce::Component& component)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent event (source, centre, {}, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &component, &component, now, centre, now, 2, false);
    component.mouseDoubleClick (event);
}

/** Writes `image` to shots/<name>.png under the working directory. */
inline void writeShot (const juce::Image& image, const juce::String& name)
{
    const auto dir = juce::File::getCurrentWorkingDirectory().getChildFile ("shots");
    ASSERT_TRUE (dir.createDirectory());
    const auto file = dir.getChildFile (name + ".png");
    file.deleteFile();
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }
    EXPECT_GT (file.getSize(), 10000) << file.getFullPathName();
}
} // namespace homepage
