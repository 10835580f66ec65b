#pragma once

#include "editor/EditorShared.h"

/** The SNAPSHOTS page: the four snapshot slots A to D. */
class TolvaneEditor::SnapshotsTab : public juce::Component
{
public:
    explicit SnapshotsTab (TolvaneProcessor& processor);
    ~SnapshotsTab() override;

private:
    TolvaneProcessor& processorRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnapshotsTab)
};
