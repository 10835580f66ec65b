#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tolvane
{

/** The sidechain's channel count: the processor's second input bus in its current layout, 0 when
    the host has disabled it or the processor has no such bus. The duck follows the sidechain
    exactly when this is above 0; the engine and the editor both ask here, so what the editor
    reports is what the engine does. */
inline int sidechainChannelCount (const juce::AudioProcessor& processor)
{
    const auto* bus = processor.getBusCount (true) >= 2 ? processor.getBus (true, 1) : nullptr;
    return bus != nullptr ? bus->getNumberOfChannels() : 0;
}

/** Whether the duck follows the sidechain rather than the dry input. */
inline bool ducksFromSidechain (const juce::AudioProcessor& processor) { return sidechainChannelCount (processor) > 0; }

} // namespace tolvane
