#pragma once

#include "editor/EditorShared.h"

#include <array>
#include <memory>

/** The MIXER page: the four microphones as channel cards in a column on the left, the whole strip
    of the selected one in the middle and the master bus on the right. The page draws nothing
    itself; it places its children and keeps which microphone is selected. The selection is not
    saved: "irIndex" is read once when the page is built. */
class TolvaneEditor::MixerTab : public juce::Component
{
public:
    explicit MixerTab (TolvaneProcessor& processor);
    ~MixerTab() override;

    void resized() override;

    /** Selects microphone `mic` (clamped to 0..3): marks its card and moves the focus strip to it,
        unless the strip already shows it. */
    void selectMic (int mic);

    //==============================================================================
    TolvaneProcessor& processorRef;
    juce::Label captionLabel;
    std::array<std::unique_ptr<ChannelCard>, 4> cards;
    std::unique_ptr<FocusStrip> focusStrip;
    std::unique_ptr<MasterBus> masterBus;
    int selectedMic = 1;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerTab)
};
