#include "ReloadableConvolution.h"

namespace tolvane
{

ReloadableConvolution::ReloadableConvolution (const NonUniform& headSize)
    : juce::dsp::Convolution (headSize)
{
}

void ReloadableConvolution::loadImpulseResponse (juce::AudioBuffer<float>&& buffer, double bufferSampleRate,
                                                 Stereo isStereo, Trim requiresTrimming,
                                                 Normalise requiresNormalisation)
{
    // Claim the mailbox. It is only ever busy for the moment the audio thread needs to move a
    // buffer out of it, so waiting here is short and never happens on the audio thread.
    for (;;)
    {
        int seen = state.load (std::memory_order_acquire);

        if ((seen == empty || seen == full)
            && state.compare_exchange_weak (seen, writing, std::memory_order_acquire, std::memory_order_relaxed))
            break;

        juce::Thread::yield();
    }

    parkedBuffer = std::move (buffer);
    parkedSampleRate = bufferSampleRate;
    parkedStereo = isStereo;
    parkedTrim = requiresTrimming;
    parkedNormalise = requiresNormalisation;
    loadsRequested.fetch_add (1, std::memory_order_relaxed);

    state.store (full, std::memory_order_release);
}

void ReloadableConvolution::prepare (const juce::dsp::ProcessSpec& spec)
{
    collectParkedImpulseResponse();
    juce::dsp::Convolution::prepare (spec);
}

void ReloadableConvolution::collectParkedImpulseResponse() noexcept
{
    int expected = full;
    if (! state.compare_exchange_strong (expected, reading, std::memory_order_acquire, std::memory_order_relaxed))
        return; // nothing parked, or the message thread is writing: try again next block

    // Moving the buffer into JUCE's command neither allocates nor frees.
    juce::dsp::Convolution::loadImpulseResponse (std::move (parkedBuffer), parkedSampleRate, parkedStereo,
                                                 parkedTrim, parkedNormalise);
    state.store (empty, std::memory_order_release);
}

} // namespace tolvane
