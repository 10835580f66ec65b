#pragma once

#include "editor/EditorShared.h"

/** The MIXER page: the four channel cards, the focus strip and the master bus. */
class TolvaneEditor::MixerTab : public juce::Component
{
public:
    explicit MixerTab (TolvaneProcessor& processor);
    ~MixerTab() override;

private:
    TolvaneProcessor& processorRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerTab)
};
