#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>

namespace tolvane
{

/** A juce::dsp::Convolution that accepts a new impulse response from the message thread while the
    audio thread keeps processing.

    JUCE's own loadImpulseResponse must not run at the same time as process(): both push onto the
    convolution's single-producer command queue. So loadImpulseResponse here only parks the finished
    buffer in a one-place mailbox; the next process() on the audio thread (or the next prepare())
    hands it on to JUCE, which builds the new engine on its loader thread and cross-fades to it as
    usual. Collecting is wait-free and neither allocates nor frees memory on the audio thread (the
    buffer is moved, never copied). A buffer that is replaced before it was collected is freed on the
    thread that replaces it.

    Everything else is the plain juce::dsp::Convolution. */
class ReloadableConvolution : public juce::dsp::Convolution
{
public:
    explicit ReloadableConvolution (const NonUniform& headSize);

    /** Message thread: parks `buffer` until the next process() or prepare(). Replaces a parked buffer
        that has not been collected yet, so only the newest impulse response is ever built. */
    void loadImpulseResponse (juce::AudioBuffer<float>&& buffer, double bufferSampleRate,
                              Stereo isStereo, Trim requiresTrimming, Normalise requiresNormalisation);

    /** Hands a parked impulse response to JUCE first, so that it is the one active after preparing. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Audio thread: collects a parked impulse response, then convolves. */
    template <typename ProcessContext>
    void process (const ProcessContext& context) noexcept
    {
        collectParkedImpulseResponse();
        juce::dsp::Convolution::process (context);
    }

    /** True while an impulse response waits to be collected. */
    bool hasParkedImpulseResponse() const noexcept { return state.load (std::memory_order_acquire) == full; }

    /** How many impulse responses were handed to this convolution since construction (each
        loadImpulseResponse call counts, collected or not). */
    int getNumLoadsRequested() const noexcept { return loadsRequested.load (std::memory_order_relaxed); }

private:
    void collectParkedImpulseResponse() noexcept;

    enum State : int { empty, writing, full, reading };

    std::atomic<int> state { empty };
    juce::AudioBuffer<float> parkedBuffer;
    double parkedSampleRate = 0.0;
    Stereo parkedStereo = Stereo::yes;
    Trim parkedTrim = Trim::no;
    Normalise parkedNormalise = Normalise::yes;
    std::atomic<int> loadsRequested { 0 };
};

} // namespace tolvane
