#include "engine/ReloadableConvolution.h"
#include "SameBits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace
{
using testing_bits::sameBits;

using tolvane::ConvolutionLoader;
using tolvane::ReloadableConvolution;

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

const juce::dsp::ProcessSpec kSpec { kRate, (juce::uint32) kBlock, 2 };

juce::AudioBuffer<float> decayingNoise (int numSamples)
{
    juce::AudioBuffer<float> ir (2, numSamples);
    juce::Random random (numSamples);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            ir.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * std::exp (-6.9f * (float) i / (float) numSamples));
    return ir;
}

void park (ReloadableConvolution& conv, int numSamples)
{
    conv.loadImpulseResponse (decayingNoise (numSamples), kRate, ReloadableConvolution::Stereo::yes,
                              ReloadableConvolution::Trim::no, ReloadableConvolution::Normalise::no);
}

void processOneBlock (ReloadableConvolution& conv, juce::AudioBuffer<float>& block)
{
    juce::dsp::AudioBlock<float> audio (block);
    conv.process (juce::dsp::ProcessContextReplacing<float> (audio));
}

/** Runs `input` through `conv` in blocks; `beforeBlock (index)` runs before each block. */
template <typename BeforeBlock>
juce::AudioBuffer<float> run (ReloadableConvolution& conv, const juce::AudioBuffer<float>& input, BeforeBlock&& beforeBlock)
{
    auto output = input;
    for (int start = 0, index = 0; start < output.getNumSamples(); start += kBlock, ++index)
    {
        beforeBlock (index);
        auto block = juce::dsp::AudioBlock<float> (output).getSubBlock ((size_t) start,
                                                                         (size_t) juce::jmin (kBlock, output.getNumSamples() - start));
        conv.process (juce::dsp::ProcessContextReplacing<float> (block));
    }
    return output;
}

juce::AudioBuffer<float> impulseFollowedBySilence (int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (1, 0, 1.0f);
    return buffer;
}

juce::AudioBuffer<float> noise (int numSamples, int seed)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    juce::Random random (seed);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, random.nextFloat() - 0.5f);
    return buffer;
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int length)
{
    float worst = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            worst = juce::jmax (worst, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    return worst;
}
} // namespace

// JUCE starts a convolution on a unit impulse, which would pass the input through unchanged until
// the first response arrives. Here the placeholder is silence.
TEST (ReloadableConvolution, WithoutAResponseItIsSilent)
{
    ConvolutionLoader loader;
    ReloadableConvolution conv { ReloadableConvolution::NonUniform { 1024 }, loader };
    conv.prepare (kSpec);

    const auto output = run (conv, noise (4 * kBlock, 3), [] (int) {});
    EXPECT_EQ (output.getMagnitude (0, output.getNumSamples()), 0.0f);
}

// After prepare() the newest response runs at once: from the first sample, with no cross-fade
// from whatever ran before, whether the rate and block size changed or not.
TEST (ReloadableConvolution, PrepareLeavesTheNewestResponseRunningFromTheFirstSample)
{
    ConvolutionLoader loader;
    ReloadableConvolution conv { ReloadableConvolution::NonUniform { 1024 }, loader };

    struct Step { const char* label; int irLength; juce::dsp::ProcessSpec spec; };
    const Step steps[] = {
        { "first prepare", 3000, kSpec },
        { "same spec, new response", 5000, kSpec },
        { "new block size, new response", 7000, { kRate, 512, 2 } },
        { "same spec, same response (history cleared only)", 0, { kRate, 512, 2 } },
    };

    int expectedLength = 0;
    for (const auto& step : steps)
    {
        if (step.irLength > 0)
        {
            park (conv, step.irLength);
            // A second load before collection replaces the first: only the newest one is built.
            park (conv, step.irLength);
            expectedLength = step.irLength;
        }
        else
        {
            // Leave something in the history for the preparation to clear.
            run (conv, noise (kBlock, 9), [] (int) {});
        }

        conv.prepare (step.spec);
        EXPECT_FALSE (conv.hasParkedImpulseResponse()) << step.label;
        EXPECT_FALSE (conv.isLoading()) << step.label;
        EXPECT_EQ (conv.getCurrentIRSize(), expectedLength) << step.label;

        const auto output = run (conv, impulseFollowedBySilence (expectedLength), [] (int) {});
        EXPECT_LT (largestDifference (output, decayingNoise (expectedLength), expectedLength), 1.0e-5f) << step.label;
    }
}

// process() collects a parked response; JUCE's loader builds it on its own thread and the audio
// thread cross-fades to it whenever it is ready.
TEST (ReloadableConvolution, ProcessCollectsAParkedResponseNotLoading)
{
    ConvolutionLoader loader;
    ReloadableConvolution conv { ReloadableConvolution::NonUniform { 1024 }, loader };
    conv.prepare (kSpec);
    park (conv, 3000);
    EXPECT_TRUE (conv.hasParkedImpulseResponse());
    EXPECT_EQ (conv.getCurrentIRSize(), 1) << "loading must not touch the engine";
    EXPECT_EQ (conv.getNumLoadsRequested(), 1);

    juce::AudioBuffer<float> block (2, kBlock);
    block.clear();
    processOneBlock (conv, block);
    EXPECT_FALSE (conv.hasParkedImpulseResponse());

    for (int attempt = 0; attempt < 2000 && conv.getCurrentIRSize() != 3000; ++attempt)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
        processOneBlock (conv, block);
    }
    EXPECT_EQ (conv.getCurrentIRSize(), 3000);
}

// An offline render calls finishLoading() between blocks: a response loaded at block k then
// starts its cross-fade at block k, however long the loader would have taken, so two renders of
// the same loads agree bit for bit even when one of them takes its time between blocks.
TEST (ReloadableConvolution, FinishLoadingMakesTheSwitchLandOnTheBlockItWasLoadedFor)
{
    const auto input = noise (40 * kBlock, 5);
    constexpr int loadAtBlock = 10;

    const auto render = [&] (bool slowHost)
    {
        ConvolutionLoader loader;
        ReloadableConvolution conv { ReloadableConvolution::NonUniform { 1024 }, loader };
        park (conv, 4000);
        conv.prepare (kSpec);

        return run (conv, input, [&] (int index)
        {
            if (index == loadAtBlock)
                park (conv, 9000);
            conv.finishLoading();
            if (slowHost)
                std::this_thread::sleep_for (std::chrono::milliseconds (3));
        });
    };

    const auto fast = render (false);
    const auto slow = render (true);
    EXPECT_TRUE (sameBits (fast, slow));

    // Up to the block of the load the first response plays alone; the switch starts there.
    ConvolutionLoader loader;
    ReloadableConvolution before { ReloadableConvolution::NonUniform { 1024 }, loader };
    park (before, 4000);
    before.prepare (kSpec);
    const auto unchanged = run (before, input, [] (int) {});
    const int switchAt = loadAtBlock * kBlock;
    EXPECT_EQ (largestDifference (fast, unchanged, switchAt), 0.0f);
    float differenceInFirstBlock = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = switchAt; i < switchAt + kBlock; ++i)
            differenceInFirstBlock = juce::jmax (differenceInFirstBlock, std::abs (fast.getSample (ch, i) - unchanged.getSample (ch, i)));
    EXPECT_GT (differenceInFirstBlock, 0.0f);
}

// The audio thread processes without pause while this (the message) thread loads one response
// after another: nothing is lost or torn, and the last response loaded is the one that ends up
// active. Run under the thread sanitiser this also shows that loading and processing share no
// unsynchronised state.
TEST (ReloadableConvolution, LoadsFromAnotherThreadWhileProcessing)
{
    ConvolutionLoader loader;
    ReloadableConvolution conv { ReloadableConvolution::NonUniform { 1024 }, loader };
    conv.prepare (kSpec);

    std::atomic<bool> stop { false };
    std::atomic<int> activeSize { 0 };
    std::atomic<bool> nonFinite { false };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, kBlock);
        juce::Random random (7);
        while (! stop.load())
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < kBlock; ++i)
                    block.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);

            processOneBlock (conv, block);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < kBlock; ++i)
                    if (! std::isfinite (block.getSample (ch, i)))
                        nonFinite = true;

            activeSize = conv.getCurrentIRSize();
        }
    });

    constexpr int kLoads = 40;
    for (int n = 0; n < kLoads; ++n)
    {
        park (conv, 2000 + 37 * n);
        std::this_thread::sleep_for (std::chrono::microseconds (300));
    }

    const int lastSize = 2000 + 37 * (kLoads - 1);
    for (int attempt = 0; attempt < 5000 && activeSize.load() != lastSize; ++attempt)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    stop = true;
    audio.join();

    EXPECT_EQ (activeSize.load(), lastSize);
    EXPECT_FALSE (conv.hasParkedImpulseResponse());
    EXPECT_EQ (conv.getNumLoadsRequested(), kLoads);
    EXPECT_FALSE (nonFinite.load());
}
