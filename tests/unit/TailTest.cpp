// The tail on the master: off, the algorithmic reverb, or a convolution program that is heard
// only once it is the loaded one, at +12 dB.

#include "SignalRoadTesting.h"

using namespace testing_road;

namespace
{
/** A transparent road (see Harness::isolateMic), fully wet, with the given tail. */
juce::AudioBuffer<float> renderTail (Harness& h, int tailType, float tailMix, const juce::AudioBuffer<float>& input)
{
    h.set ("tailType", (float) tailType);
    h.set ("tailMix", tailMix);
    h.settle (2 * kBlock);
    auto buffer = input;
    h.run (buffer);
    return buffer;
}

juce::AudioBuffer<float> clickAtStart (int numSamples)
{
    return makeSignal (2, numSamples, [] (int, int i) { return i == 0 ? 0.5f : 0.0f; });
}

juce::AudioBuffer<float> quietSine (int numSamples)
{
    return makeSignal (2, numSamples, [] (int, int i) { return sine (500.0, i, 0.1f); });
}
} // namespace

TEST (Tail, AlgorithmicAtFullMixReplacesTheMasterByTheReverb)
{
    Harness h;
    h.isolateMic (1);
    const auto out = renderTail (h, 1, 100.0f, clickAtStart ((int) kRate));

    EXPECT_LT (std::abs (out.getSample (0, 0)), 1.0e-4f) << "no direct sound";
    EXPECT_GT (rms (out, 0, (int) kRate / 10, (int) kRate / 2), 1.0e-4f) << "a reverberant tail";
}

TEST (Tail, OffIgnoresTailMix)
{
    Harness h;
    h.isolateMic (1);
    const auto input = quietSine (2 * kBlock);
    const auto out = renderTail (h, 0, 100.0f, input);

    for (int i = 0; i < out.getNumSamples(); ++i)
        ASSERT_NEAR (out.getSample (0, i), input.getSample (0, i), 1.0e-5f) << i;
}

TEST (Tail, AProgramIsSilentUntilItIsTheLoadedOne)
{
    // Not loaded, or another program loaded: the tail is silent and the master is scaled by 1 - t.
    struct Case { float tailMix; int loaded; float expectedGain; };
    const Case cases[] = { { 100.0f, -1, 0.0f }, { 50.0f, -1, 0.5f }, { 100.0f, 6, 0.0f } };

    const auto input = quietSine (2 * kBlock);
    for (const auto& c : cases)
    {
        Harness h;
        h.isolateMic (1);
        h.processor.tailEngine.tailLoaded = c.loaded >= 0;
        h.processor.tailEngine.loadedTailType = c.loaded;
        const auto out = renderTail (h, 5, c.tailMix, input);

        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_NEAR (out.getSample (0, i), c.expectedGain * input.getSample (0, i), 1.0e-5f) << c.tailMix << " " << i;
    }
}

TEST (Tail, TheLoadedProgramIsHeardTwelveDecibelsUp)
{
    Harness h;
    h.isolateMic (1);
    auto& tail = h.processor.tailEngine;

    juce::AudioBuffer<float> ir (2, 1);
    ir.setSample (0, 0, 0.25f);
    ir.setSample (1, 0, 0.25f);
    ASSERT_TRUE (loadImpulseResponseNow (tail.convolution, ir, kRate, kBlock));
    tail.tailLoaded = true;
    tail.loadedTailType = 5;

    const auto input = quietSine (2 * kBlock);
    const auto out = renderTail (h, 5, 100.0f, input);

    for (int i = 0; i < out.getNumSamples(); ++i)
        ASSERT_NEAR (out.getSample (0, i), 0.25f * 3.981072f * input.getSample (0, i), 1.0e-5f) << i;
}
