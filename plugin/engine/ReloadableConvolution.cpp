#include "ReloadableConvolution.h"

namespace tolvane
{

namespace
{
// The drain convolution is never processed: the smallest engine will do, and its rate and block size
// never change, so every drain builds the same tiny engine.
const juce::dsp::ProcessSpec kDrainSpec { 48000.0, 64, 1 };

bool sameSpec (const juce::dsp::ProcessSpec& a, const juce::dsp::ProcessSpec& b) noexcept
{
    return a.sampleRate == b.sampleRate && a.maximumBlockSize == b.maximumBlockSize && a.numChannels == b.numChannels;
}

juce::AudioBuffer<float> silence()
{
    juce::AudioBuffer<float> buffer (2, 1);
    buffer.clear();
    return buffer;
}
} // namespace

//==============================================================================
ConvolutionLoader::ConvolutionLoader()
    : drain (juce::dsp::Convolution::Latency { 0 }, queue)
{
}

void ConvolutionLoader::finishQueuedWork()
{
    // A ticket is issued after its response went onto the queue, so everything up to here is there.
    const auto upTo = ticketsIssued.load (std::memory_order_acquire);

    drain.prepare (kDrainSpec);

    auto finished = ticketsFinished.load (std::memory_order_acquire);
    while (finished < upTo
           && ! ticketsFinished.compare_exchange_weak (finished, upTo, std::memory_order_acq_rel, std::memory_order_acquire))
    {
    }
}

//==============================================================================
ReloadableConvolution::ReloadableConvolution (const NonUniform& headSize, ConvolutionLoader& sharedLoader)
    : juce::dsp::Convolution (headSize, sharedLoader.getQueue()), loader (sharedLoader)
{
}

void ReloadableConvolution::loadImpulseResponse (juce::AudioBuffer<float>&& buffer, double bufferSampleRate,
                                                 Stereo isStereo, Trim requiresTrimming,
                                                 Normalise requiresNormalisation)
{
    park (std::move (buffer), bufferSampleRate, isStereo, requiresTrimming, requiresNormalisation);
    loadsRequested.fetch_add (1, std::memory_order_relaxed);
}

void ReloadableConvolution::loadSilence()
{
    park (silence(), kDrainSpec.sampleRate, Stereo::yes, Trim::no, Normalise::no);
}

void ReloadableConvolution::park (juce::AudioBuffer<float>&& buffer, double bufferSampleRate, Stereo isStereo,
                                  Trim requiresTrimming, Normalise requiresNormalisation)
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

    state.store (full, std::memory_order_release);
}

bool ReloadableConvolution::collectParkedImpulseResponse() noexcept
{
    int expected = full;
    if (! state.compare_exchange_strong (expected, reading, std::memory_order_acquire, std::memory_order_relaxed))
        return false; // nothing parked, or the message thread is writing: try again next block

    handOver (std::move (parkedBuffer), parkedSampleRate, parkedStereo, parkedTrim, parkedNormalise);
    state.store (empty, std::memory_order_release);
    return true;
}

void ReloadableConvolution::handOver (juce::AudioBuffer<float>&& buffer, double bufferSampleRate, Stereo isStereo,
                                      Trim requiresTrimming, Normalise requiresNormalisation) noexcept
{
    // Moving the buffer into JUCE's command neither allocates nor frees.
    juce::dsp::Convolution::loadImpulseResponse (std::move (buffer), bufferSampleRate, isStereo, requiresTrimming,
                                                 requiresNormalisation);
    lastTicket.store (loader.issueTicket(), std::memory_order_release);
    everHandedOver.store (true, std::memory_order_release);
}

void ReloadableConvolution::handOverSilence()
{
    handOver (silence(), kDrainSpec.sampleRate, Stereo::yes, Trim::no, Normalise::no);
}

void ReloadableConvolution::prepare (const juce::dsp::ProcessSpec& spec)
{
    if (! prepared || ! sameSpec (spec, preparedSpec))
    {
        // JUCE's prepare builds the newest response it holds for the new rate and block size,
        // after building whatever its queue still holds for the old ones. A parked response would so be built
        // twice: JUCE is prepared on silence instead, and the parked response follows through the
        // loader below, built once. Silence also stands in for JUCE's unit impulse.
        if (hasParkedImpulseResponse() || ! everHandedOver.load (std::memory_order_acquire))
            handOverSilence();

        juce::dsp::Convolution::prepare (spec);
        prepared = true;
        preparedSpec = spec;
        installedTicket = lastTicket.load (std::memory_order_acquire);
    }

    collectParkedImpulseResponse();

    const auto newest = lastTicket.load (std::memory_order_acquire);
    if (newest == installedTicket)
    {
        reset();
        return;
    }

    if (loader.mayStillBeBuilding (newest))
        loader.finishQueuedWork();

    installNewestEngine();
    installedTicket = newest;
}

void ReloadableConvolution::installNewestEngine()
{
    // JUCE installs a built engine at the start of a process() call, unless a cross-fade is still
    // running, and then cross-fades to it. reset() ends any cross-fade, an empty block installs
    // the engine, and a second reset() ends the cross-fade it began and clears the history.
    reset();

    float unused = 0.0f;
    float* channels[] = { &unused, &unused };
    juce::dsp::AudioBlock<float> none (channels, 2, 0);
    juce::dsp::Convolution::process (juce::dsp::ProcessContextReplacing<float> (none));

    reset();
}

void ReloadableConvolution::finishLoading()
{
    collectParkedImpulseResponse();

    if (isLoading())
        loader.finishQueuedWork();
}

} // namespace tolvane
