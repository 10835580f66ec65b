#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tolvane
{

/** One slot's texts and counts: what the editor shows for a microphone. */
struct IRSlotInfo
{
    juce::String name;
    juce::String shortName;
    juce::String fileName;
    int numChannels = 0;
    double sampleRate = 0.0;
};

/** One microphone's raw impulse response with the texts the editor shows for it. Empty (no texts,
    no channels, rate 0) until the first prepareToPlay fills it. */
struct IRSlot : IRSlotInfo
{
    juce::AudioBuffer<float> ir;
};

} // namespace tolvane
