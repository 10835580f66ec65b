#pragma once

// Whether two buffers hold the same samples bit for bit: the renders that must not depend on
// timing, threads or the path a response took are compared this way.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstring>

namespace testing_bits
{

inline bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

} // namespace testing_bits
