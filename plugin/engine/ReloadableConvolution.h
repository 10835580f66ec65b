#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <cstdint>

namespace tolvane
{

/** The background loader that every convolution of one plug-in instance shares: one thread builds
    the new engines of all of them, in the order their responses were handed over (JUCE's own
    default is a thread per convolution, each waking every 10 ms).

    finishQueuedWork() lets a thread that may wait, a preparation or an offline render, have every
    engine built now instead of whenever the thread gets to it. */
class ConvolutionLoader
{
public:
    ConvolutionLoader();

    juce::dsp::ConvolutionMessageQueue& getQueue() noexcept { return queue; }

    /** Builds, on the calling thread, every engine whose response is still queued, after waiting
        for the one the loader thread may be building: afterwards the next process() of every
        convolution on this loader finds its newest engine ready. Allocates; never call it from
        the real-time audio thread. */
    void finishQueuedWork();

    /** A ticket for a response that is being handed to the queue now. */
    std::uint64_t issueTicket() noexcept { return ticketsIssued.fetch_add (1, std::memory_order_acq_rel) + 1; }

    /** Whether the response handed over with `ticket` may still be waiting to be built. */
    bool mayStillBeBuilding (std::uint64_t ticket) const noexcept
    {
        return ticket > ticketsFinished.load (std::memory_order_acquire);
    }

private:
    juce::dsp::ConvolutionMessageQueue queue;

    // Never processed. JUCE's convolution runs everything queued on its loader before it prepares
    // itself, so preparing this one is how the queue is worked off at once.
    juce::dsp::Convolution drain;

    std::atomic<std::uint64_t> ticketsIssued { 0 }, ticketsFinished { 0 };
};

/** A juce::dsp::Convolution that accepts a new impulse response from the message thread while the
    audio thread keeps processing, and that never plays JUCE's placeholder.

    JUCE's own loadImpulseResponse must not run at the same time as process(): both push onto the
    loader's single-producer command queue. So loadImpulseResponse here only parks the finished
    buffer in a one-place mailbox; the next process() on the audio thread (or the next prepare())
    hands it on to JUCE, whose loader thread builds the new engine, which process() then
    cross-fades to as usual. Collecting is wait-free and neither allocates nor frees memory on the
    audio thread (the buffer is moved, never copied). A buffer that is replaced before it was
    collected is freed on the thread that replaces it.

    JUCE starts every convolution on a unit impulse, which passes its input through unchanged. A
    convolution that has never been given a response is given silence before it first prepares,
    so until its response arrives it contributes nothing. */
class ReloadableConvolution : public juce::dsp::Convolution
{
public:
    ReloadableConvolution (const NonUniform& headSize, ConvolutionLoader& loader);

    /** Message thread: parks `buffer` until the next process() or prepare(). Replaces a parked buffer
        that has not been collected yet, so only the newest impulse response is ever built. */
    void loadImpulseResponse (juce::AudioBuffer<float>&& buffer, double bufferSampleRate,
                              Stereo isStereo, Trim requiresTrimming, Normalise requiresNormalisation);

    /** Parks silence, as loadImpulseResponse does with a response. */
    void loadSilence();

    /** While the audio is stopped: on return the newest response handed over (a parked one
        included) is the one that runs, built for `spec`, with an empty history and no cross-fade.
        Each response is built once, on this thread; when neither the rate, block size and channel
        count nor the response have changed since the last call, nothing is built at all and the history is only cleared. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Audio thread: collects a parked impulse response, then convolves. */
    template <typename ProcessContext>
    void process (const ProcessContext& context) noexcept
    {
        collectParkedImpulseResponse();
        juce::dsp::Convolution::process (context);
    }

    /** For an audio thread that may wait (an offline render), between blocks: hands a parked
        response over and has the loader build whatever of this convolution's is still waiting, so
        that the next process() starts the cross-fade to the newest response. Allocates. */
    void finishLoading();

    /** True while an impulse response waits to be collected. */
    bool hasParkedImpulseResponse() const noexcept { return state.load (std::memory_order_acquire) == full; }

    /** True while a response handed to JUCE may not have been built yet. */
    bool isLoading() const noexcept { return loader.mayStillBeBuilding (lastTicket.load (std::memory_order_acquire)); }

    /** How many impulse responses were handed to this convolution since construction (each
        loadImpulseResponse call counts, collected or not; silence does not). */
    int getNumLoadsRequested() const noexcept { return loadsRequested.load (std::memory_order_relaxed); }

private:
    void park (juce::AudioBuffer<float>&& buffer, double bufferSampleRate, Stereo isStereo, Trim requiresTrimming,
               Normalise requiresNormalisation);
    bool collectParkedImpulseResponse() noexcept;
    void handOver (juce::AudioBuffer<float>&& buffer, double bufferSampleRate, Stereo isStereo,
                   Trim requiresTrimming, Normalise requiresNormalisation) noexcept;
    void handOverSilence();
    void installNewestEngine();

    enum State : int { empty, writing, full, reading };

    ConvolutionLoader& loader;
    std::atomic<int> state { empty };
    juce::AudioBuffer<float> parkedBuffer;
    double parkedSampleRate = 0.0;
    Stereo parkedStereo = Stereo::yes;
    Trim parkedTrim = Trim::no;
    Normalise parkedNormalise = Normalise::yes;
    std::atomic<int> loadsRequested { 0 };

    std::atomic<std::uint64_t> lastTicket { 0 }; // of the newest response handed to JUCE
    std::atomic<bool> everHandedOver { false };  // JUCE's unit impulse has been replaced
    bool prepared = false;
    juce::dsp::ProcessSpec preparedSpec {};
    std::uint64_t installedTicket = 0; // the newest ticket known to run (set by prepare only)
};

} // namespace tolvane
