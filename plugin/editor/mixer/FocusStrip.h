#pragma once

#include "editor/EditorShared.h"

/** The mixer page's middle panel: the whole channel strip of one microphone. */
class TolvaneEditor::FocusStrip : public juce::Component
{
public:
    explicit FocusStrip (TolvaneProcessor& processor);
    ~FocusStrip() override;

    /** Moves every control to microphone `mic` (clamped to 0..3). */
    void rebindToMic (int mic);

    TolvaneProcessor& processorRef;
    int micIndex = -1;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FocusStrip)
};
