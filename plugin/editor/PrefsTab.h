#pragma once

#include "editor/EditorShared.h"

/** The PREFS page: engine and impulse-response library information. */
class TolvanePrefsTab : public juce::Component
{
public:
    explicit TolvanePrefsTab (TolvaneProcessor& processor);
    ~TolvanePrefsTab() override;

private:
    TolvaneProcessor& processorRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TolvanePrefsTab)
};
