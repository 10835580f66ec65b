#pragma once

#include "editor/EditorShared.h"

/** The HOME page: master and tail controls beside the room photograph. */
class TolvaneEditor::HomeTab : public juce::Component
{
public:
    explicit HomeTab (TolvaneProcessor& processor);
    ~HomeTab() override;

private:
    TolvaneProcessor& processorRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HomeTab)
};
