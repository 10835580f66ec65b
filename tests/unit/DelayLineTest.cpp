// The pre-delay and modulation lines compute exactly what JUCE's delay line computes, sample for
// sample, for steady, ramping and jumping delays, out to the longest delay they hold.

#include "engine/DelayLine.h"

#include <gtest/gtest.h>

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
