#include "engine/ReloadableConvolution.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using tolvane::ReloadableConvolution;

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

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
                              ReloadableConvolution::Trim::no, ReloadableConvolution::Normalise::yes);
}

void processOneBlock (ReloadableConvolution& conv, juce::AudioBuffer<float>& block)
{
    juce::dsp::AudioBlock<float> audio (block);
    conv.process (juce::dsp::ProcessContextReplacing<float> (audio));
}
} // namespace

TEST (ReloadableConvolution, ParkedResponseIsCollectedByPrepareOrProcessNotByLoading)
{
    ReloadableConvolution conv { ReloadableConvolution::NonUniform { 1024 } };
    const juce::dsp::ProcessSpec spec { kRate, (juce::uint32) kBlock, 2 };
    conv.prepare (spec);
    const int sizeBefore = conv.getCurrentIRSize();

    park (conv, 3000);
    EXPECT_TRUE (conv.hasParkedImpulseResponse());
    EXPECT_EQ (conv.getCurrentIRSize(), sizeBefore) << "loading must not touch the engine";

    // A second load before collection replaces the first: only the newest one is built.
    park (conv, 5000);
    EXPECT_EQ (conv.getNumLoadsRequested(), 2);

    conv.prepare (spec);
    EXPECT_FALSE (conv.hasParkedImpulseResponse());
    EXPECT_EQ (conv.getCurrentIRSize(), 5000);

    // process() collects too; JUCE then builds the engine on its loader thread and swaps it in.
    park (conv, 7000);
    juce::AudioBuffer<float> block (2, kBlock);
    block.clear();
    processOneBlock (conv, block);
    EXPECT_FALSE (conv.hasParkedImpulseResponse());

    for (int attempt = 0; attempt < 2000 && conv.getCurrentIRSize() != 7000; ++attempt)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
        processOneBlock (conv, block);
    }
    EXPECT_EQ (conv.getCurrentIRSize(), 7000);
}

// The audio thread processes without pause while this (the message) thread loads one response
// after another: nothing is lost or torn, and the last response loaded is the one that ends up
// active. Run under the thread sanitiser this also shows that loading and processing share no
// unsynchronised state.
TEST (ReloadableConvolution, LoadsFromAnotherThreadWhileProcessing)
{
    ReloadableConvolution conv { ReloadableConvolution::NonUniform { 1024 } };
    conv.prepare ({ kRate, (juce::uint32) kBlock, 2 });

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
