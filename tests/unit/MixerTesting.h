#pragma once

// Shared by the mixer page's tests: an editor opened and closed as a host does it, parameter
// setting in real units, presses delivered to a component, and readable rectangles on failure.

#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "editor/EditorShared.h"
#include "editor/mixer/ChannelCard.h"
#include "editor/mixer/FocusStrip.h"
#include "editor/mixer/MasterBus.h"
#include "editor/mixer/MixerTab.h"

#include <gtest/gtest.h>

#include <memory>

namespace juce
{
inline std::ostream& operator<< (std::ostream& os, const Rectangle<int>& r) { return os << r.toString(); }
inline std::ostream& operator<< (std::ostream& os, const Rectangle<float>& r) { return os << r.toString(); }
inline std::ostream& operator<< (std::ostream& os, const String& s) { return os << s.toStdString(); }
} // namespace juce

namespace mixertesting
{
/** Sets a parameter in its own units, notifying the host as a control would. */
inline void setParam (TolvaneProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline float paramValue (TolvaneProcessor& processor, const juce::String& id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}

/** A primary-button press at `position` (in `target`'s coordinates), handed to its mouseDown. */
inline void pressAt (juce::Component& target, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), position,
                                  juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f,
                                  0.0f, &target, &target, now, position, now, 1, false);
    target.mouseDown (event);
}

/** The number of pixels that differ between two equal-sized images inside `area`. */
inline int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += a.getPixelAt (x, y) == b.getPixelAt (x, y) ? 0 : 1;
    return count;
}

/** An editor opened the way a host opens it, and closed the way a host closes it. */
class EditorOpen : public ::testing::Test
{
protected:
    void openEditor()
    {
        editor.reset (dynamic_cast<TolvaneEditor*> (processor.createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        page = editor->mixerTab.get();
        ASSERT_NE (page, nullptr);
    }

    void TearDown() override
    {
        if (editor != nullptr)
            processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    TolvaneProcessor processor;
    std::unique_ptr<TolvaneEditor> editor;
    TolvaneEditor::MixerTab* page = nullptr;
};
} // namespace mixertesting
