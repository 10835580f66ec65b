// The pre-delay and modulation lines compute exactly what JUCE's delay line computes, sample for
// sample, for steady, ramping and jumping delays, out to the longest delay they hold.

#include "engine/DelayLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
template <typename Interpolation>
void expectSameAsJuce (int maximumDelay, int seed)
{
    tolvane::DelayLine<Interpolation> ours (maximumDelay);
    juce::dsp::DelayLine<float, Interpolation> theirs (maximumDelay);
    const juce::dsp::ProcessSpec spec { 48000.0, 512, 2 };
    ours.prepare (spec);
    theirs.prepare (spec);
    ASSERT_EQ (ours.getMaximumDelayInSamples(), theirs.getMaximumDelayInSamples());

    juce::Random random (seed);
    float delay = 0.0f;

    for (int i = 0; i < 20 * maximumDelay + 5000; ++i)
    {
        // Held, ramped, jumped, and pinned to either end of the line.
        switch ((i / 997) % 5)
        {
            case 0: break;
            case 1: delay += 0.37f; break;
            case 2: if (i % 97 == 0) delay = random.nextFloat() * (float) maximumDelay; break;
            case 3: delay = (float) maximumDelay - (i % 2 == 0 ? 0.0f : 0.5f); break;
            default: delay = i % 2 == 0 ? 0.0f : 0.999f; break;
        }
        if (delay > (float) maximumDelay)
            delay = 0.0f;

        for (int ch = 0; ch < 2; ++ch)
        {
            const float x = 2.0f * random.nextFloat() - 1.0f;
            ours.setDelay (delay);
            theirs.setDelay (delay);
            ours.pushSample (ch, x);
            theirs.pushSample (ch, x);
            ASSERT_EQ (ours.popSample (ch), theirs.popSample (ch)) << "sample " << i << ", channel " << ch << ", delay " << delay;
        }
    }
}
} // namespace

TEST (DelayLine, LinearMatchesJuceBitForBit)
{
    expectSameAsJuce<juce::dsp::DelayLineInterpolationTypes::Linear> (2881, 1);
    expectSameAsJuce<juce::dsp::DelayLineInterpolationTypes::Linear> (3, 2);
}

TEST (DelayLine, LagrangeMatchesJuceBitForBit)
{
    expectSameAsJuce<juce::dsp::DelayLineInterpolationTypes::Lagrange3rd> (4096, 3);
    expectSameAsJuce<juce::dsp::DelayLineInterpolationTypes::Lagrange3rd> (5, 4);
}

namespace
{
// A chunk through process() gives what the same delays give through setDelay, push and pop one
// sample at a time, across the ring's wrap and at both ends of the line.
template <typename Interpolation>
void expectChunksSameAsSamples (int maximumDelay, int seed)
{
    tolvane::DelayLine<Interpolation> chunked (maximumDelay), single (maximumDelay);
    const juce::dsp::ProcessSpec spec { 48000.0, 512, 1 };
    chunked.prepare (spec);
    single.prepare (spec);

    juce::Random random (seed);
    std::vector<float> samples (300), expected (300), delays (300);

    for (int chunk = 0; chunk < 40; ++chunk)
    {
        const bool modulated = chunk % 2 == 0;
        const float held = random.nextFloat() * (float) maximumDelay;
        chunked.setDelay (held);
        single.setDelay (held);

        for (size_t i = 0; i < samples.size(); ++i)
        {
            samples[i] = 2.0f * random.nextFloat() - 1.0f;
            delays[i] = (chunk % 4 == 0) ? (float) maximumDelay * (i % 2 == 0 ? 1.0f : random.nextFloat())
                                         : 1.0f + random.nextFloat() * 2.5f;
            if (modulated)
                single.setDelay (delays[i]);
            single.pushSample (0, samples[i]);
            expected[i] = single.popSample (0);
        }

        chunked.process (0, samples.data(), modulated ? delays.data() : nullptr, (int) samples.size());

        for (size_t i = 0; i < samples.size(); ++i)
            ASSERT_EQ (samples[i], expected[i]) << "chunk " << chunk << ", sample " << i;
        EXPECT_EQ (chunked.getDelay(), single.getDelay());
    }
}
} // namespace

TEST (DelayLine, ChunksMatchSampleBySample)
{
    expectChunksSameAsSamples<juce::dsp::DelayLineInterpolationTypes::Linear> (1000, 5);
    expectChunksSameAsSamples<juce::dsp::DelayLineInterpolationTypes::Linear> (3, 6);
    expectChunksSameAsSamples<juce::dsp::DelayLineInterpolationTypes::Lagrange3rd> (4096, 7);
    expectChunksSameAsSamples<juce::dsp::DelayLineInterpolationTypes::Lagrange3rd> (5, 8);
}

TEST (DelayLine, LinearLineAtAWholeNumberOfSamplesOnlyDelays)
{
    // What the pre-delay rests on: each output is exactly the input that many samples back, across
    // the ring's wrap and at both ends of the line.
    constexpr int kMaximum = 28800;

    for (const int delay : { 0, 1, 1058, 2117, kMaximum })
    {
        tolvane::DelayLine<juce::dsp::DelayLineInterpolationTypes::Linear> line (kMaximum);
        line.prepare ({ 48000.0, 512, 1 });
        line.setDelay ((float) delay);

        juce::Random random (delay);
        std::vector<float> input ((size_t) (2 * kMaximum + 100));
        for (auto& x : input)
            x = 2.0f * random.nextFloat() - 1.0f;
        auto output = input;
        line.process (0, output.data(), nullptr, (int) output.size());

        for (size_t i = 0; i < output.size(); ++i)
            ASSERT_EQ (output[i], i >= (size_t) delay ? input[i - (size_t) delay] : 0.0f) << "delay " << delay << ", sample " << i;
    }
}
