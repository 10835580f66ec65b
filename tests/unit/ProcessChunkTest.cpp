// The chunk's road through the processor: input clean-up, dry road, solo/mute, master section,
// ducking, dry/wet and the output stage. The strips convolve with a unit impulse, so the wet road
// is the strips' own processing.

#include "SignalRoadTesting.h"

#include "engine/SoftLimit.h"

#include <limits>

using namespace testing_road;

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

juce::AudioBuffer<float> noise (int numChannels, int numSamples, int seed, float amplitude = 0.5f)
{
    juce::Random random (seed);
    return makeSignal (numChannels, numSamples, [&] (int, int) { return amplitude * (2.0f * random.nextFloat() - 1.0f); });
}

void expectSameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int numChannels = 2)
{
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "channel " << ch << ", sample " << i;
}

void expectFiniteAndBounded (const juce::AudioBuffer<float>& buffer, int numChannels = 2)
{
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float y = buffer.getSample (ch, i);
            ASSERT_TRUE (std::isfinite (y)) << "channel " << ch << ", sample " << i;
            ASSERT_LE (std::abs (y), 4.0f) << "channel " << ch << ", sample " << i;
        }
}

/** Every strip heard, each working: high-pass, compression, saturation; drive, modulation and the
    algorithmic tail on the master. */
void heavySettings (Harness& h)
{
    for (int k = 0; k < TolvaneProcessor::kNumMics; ++k)
    {
        h.setMic (k, "mute", 0.0f);
        h.setMic (k, "hpf", 1.0f);
        h.setMic (k, "thresh", -30.0f);
        h.setMic (k, "ratio", 6.0f);
        h.setMic (k, "satDrive", 60.0f);
        h.setMic (k, "bass", 4.0f);
    }
    h.set ("drive", 50.0f);
    h.set ("mod", 60.0f);
    h.set ("tailType", 1.0f);
}
} // namespace

TEST (SoftLimit, BendsAboveTwoTowardsFourAndZeroesNonFinite)
{
    struct Case { float in; float out; };
    const Case cases[] = {
        { 0.5f, 0.5f }, { -2.0f, -2.0f }, { 3.0f, 2.0f + 2.0f * std::tanh (0.5f) }, { -3.0f, -2.924234f },
        { 1.0e30f, 4.0f }, { kNaN, 0.0f }, { kInf, 0.0f }, { -kInf, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (tolvane::softLimit (c.in), c.out, 1.0e-6f) << c.in;

    EXPECT_NEAR (tolvane::softLimit (3.0f), 2.924234f, 1.0e-6f);
}

TEST (SignalRoad, MonoInputGivesADualMonoRoad)
{
    Harness h (Harness::Input::mono);
    h.isolateMic (1);
    h.set ("drywet", 50.0f);

    // With a mono input the host's channel 1 is only the second output: whatever it holds is ignored.
    auto buffer = makeSignal (2, 4 * kBlock, [] (int ch, int i) { return ch == 0 ? sine (300.0, i) : 0.9f; });
    const auto input = buffer;
    h.run (buffer);

    float wet = 0.0f;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (1, i)) << i;
        wet = juce::jmax (wet, std::abs (buffer.getSample (0, i) - 0.5f * input.getSample (0, i)));
    }
    EXPECT_GT (wet, 0.01f) << "the strip's wet signal is heard too";
}

TEST (SignalRoad, NoStripHeardLeavesOnlyTheDryPart)
{
    struct Case { const char* name; bool muted[4]; int soloMic; };
    const Case cases[] = {
        { "all muted", { true, true, true, true }, -1 },
        { "solo on a muted strip", { false, false, true, false }, 2 },
    };

    for (const auto& c : cases)
    {
        Harness h;
        for (int k = 0; k < 4; ++k)
        {
            h.setMic (k, "mute", c.muted[k] ? 1.0f : 0.0f);
            h.setMic (k, "solo", k == c.soloMic ? 1.0f : 0.0f);
        }

        auto buffer = noise (2, 3 * kBlock, 3);
        const auto input = buffer;
        h.run (buffer);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i) * 0.68f) << c.name << " " << ch << " " << i;

        for (const auto& mic : h.processor.mics)
            EXPECT_EQ (mic.peakL.load(), 0.0f) << c.name;
    }
}

TEST (SignalRoad, PreDelayOfHalfASecond)
{
    Harness h;
    h.isolateMic (1);
    h.set ("predelay", 500.0f);
    h.settle (3000); // the 50 ms ramp of the delay length

    auto buffer = makeSignal (2, 26000, [] (int, int i) { return i == 0 ? 1.0f : 0.0f; });
    h.run (buffer);

    int loudest = 0;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (std::abs (buffer.getSample (0, i)) > std::abs (buffer.getSample (0, loudest)))
            loudest = i;

    EXPECT_EQ (loudest, 24000);
    EXPECT_NEAR (buffer.getSample (0, loudest), 1.0f, 1.0e-4f);
    EXPECT_GE (h.processor.preDelayLines[0].getMaximumDelayInSamples(), 24000);
}

TEST (SignalRoad, WidthFoldsTheMasterToMonoOrLeavesItAlone)
{
    const auto input = noise (2, 4 * kBlock, 5);
    const int settled = 2 * kBlock; // after the 20 ms width ramp

    struct Case { float width; bool mono; };
    for (const auto c : { Case { 0.0f, true }, Case { 100.0f, false } })
    {
        Harness h;
        h.isolateMic (1);
        h.set ("width", c.width);
        auto buffer = input;
        h.run (buffer);

        for (int i = settled; i < buffer.getNumSamples(); ++i)
        {
            if (c.mono)
                ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (1, i)) << i;
            else
                ASSERT_NEAR (buffer.getSample (1, i), input.getSample (1, i), 1.0e-5f) << i;
        }
    }
}

TEST (SignalRoad, DryWetZeroPassesTheDryInputUnclippedAndSoftLimited)
{
    Harness h;
    heavySettings (h);
    h.set ("drywet", 0.0f);
    h.settle (2 * kBlock); // the 20 ms ramps

    // 3.0 is well inside the dry road's +-4 clip at the strips, but the output stage takes the host's
    // own (unclipped) input and bends it to 2 + 2 tanh(0.5).
    auto buffer = makeSignal (2, 2 * kBlock, [] (int ch, int i) { return i % 100 == 0 ? 3.0f : sine (ch == 0 ? 200.0 : 310.0, i, 1.5f); });
    const auto input = buffer;
    h.run (buffer);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (ch, i), tolvane::softLimit (input.getSample (ch, i))) << ch << " " << i;

    EXPECT_NEAR (buffer.getSample (0, 0), 2.924234f, 1.0e-6f);
}

TEST (SignalRoad, NonFiniteInputCountsAsSilence)
{
    // The same input with its bad samples replaced by 0 must give exactly the same output: nothing
    // non-finite reaches a filter, a compressor, a delay line or the duck envelope.
    const float badValues[] = { kNaN, kInf, -kInf };

    for (const float bad : badValues)
    {
        Harness withBad, withZeros;
        for (auto* h : { &withBad, &withZeros })
        {
            heavySettings (*h);
            h->set ("duck", 60.0f);
        }

        auto clean = noise (2, 6 * kBlock, 11);
        for (int i = 100; i < clean.getNumSamples(); i += 379)
            clean.setSample (i % 2, i, 0.0f);

        auto dirty = clean;
        for (int i = 100; i < dirty.getNumSamples(); i += 379)
            dirty.setSample (i % 2, i, bad);

        withBad.run (dirty);
        withZeros.run (clean);

        expectSameSamples (dirty, clean);
        expectFiniteAndBounded (dirty);
        EXPECT_GT (rms (dirty, 0, 5 * kBlock, 6 * kBlock), 0.01f) << "the road keeps sounding after " << bad;
    }
}

TEST (SignalRoad, ANaNBornInsideTheRoadNeverReachesTheOutput)
{
    // A strip whose compressor gain has gone bad poisons the wet road; the output stage still
    // hands the host only finite samples.
    Harness h;
    h.processor.mics[1].compGainL = kNaN;
    auto buffer = noise (2, 4 * kBlock, 37);
    h.run (buffer);
    expectFiniteAndBounded (buffer);
}

TEST (SignalRoad, NonFiniteSidechainKeyCountsAsSilence)
{
    // Channels 0-1 main input, 2-3 the sidechain key.
    Harness withBad (Harness::Input::stereo, 2), withZeros (Harness::Input::stereo, 2);
    for (auto* h : { &withBad, &withZeros })
        h->set ("duck", 100.0f);

    juce::Random random (13);
    auto clean = makeSignal (4, 8 * kBlock, [&] (int ch, int i) { return ch < 2 ? sine (220.0, i, 0.3f) : (random.nextFloat() < 0.01f ? 0.8f : 0.0f); });
    auto dirty = clean;
    const float badValues[] = { kNaN, kInf, -kInf };
    for (int i = 50, n = 0; i < dirty.getNumSamples(); i += 411, ++n)
    {
        clean.setSample (2 + n % 2, i, 0.0f);
        dirty.setSample (2 + n % 2, i, badValues[n % 3]);
    }

    withBad.run (dirty);
    withZeros.run (clean);

    expectSameSamples (dirty, clean);
    expectFiniteAndBounded (dirty);
    EXPECT_TRUE (std::isfinite (withBad.processor.duckEnvelope[0]));
    EXPECT_TRUE (std::isfinite (withBad.processor.duckEnvelope[1]));
    EXPECT_GT (rms (dirty, 0, 7 * kBlock, 8 * kBlock), 0.05f) << "the dry part still sounds";
}

TEST (SignalRoad, DuckingFollowsTheDoubledKeyEnvelope)
{
    // A steady key: its envelope settles on the key's level, doubled and clamped to 1, so a key at
    // half scale or more ducks the wet road by the whole 18 dB.
    struct Case { float key; float expectedDb; };
    const Case cases[] = { { 0.6f, -18.0f }, { 0.5f, -18.0f }, { 0.125f, -4.5f } };

    for (const auto& c : cases)
    {
        Harness h;
        h.isolateMic (1);
        h.set ("duck", 100.0f);

        // The key is the input itself; the fully wet output is the strip's copy of it.
        auto buffer = makeSignal (2, (int) kRate, [&] (int, int) { return c.key; });
        h.run (buffer);

        const float gainDb = juce::Decibels::gainToDecibels (buffer.getSample (0, buffer.getNumSamples() - 1) / c.key);
        EXPECT_NEAR (gainDb, c.expectedDb, 0.05f) << c.key;
    }
}

TEST (SignalRoad, SidechainKeyIsTakenBeforeAMonoInputOverwritesItsChannel)
{
    // Mono main input with a mono sidechain: the key arrives in buffer channel 1, the very channel
    // that the dual-mono copy of the input overwrites.
    Harness h (Harness::Input::mono, 1);
    h.isolateMic (1);
    h.set ("duck", 100.0f);

    const float main = 0.01f, key = 0.6f;
    auto buffer = makeSignal (2, (int) kRate, [&] (int ch, int) { return ch == 0 ? main : key; });
    h.run (buffer);

    const float gainDb = juce::Decibels::gainToDecibels (buffer.getSample (0, buffer.getNumSamples() - 1) / main);
    EXPECT_NEAR (gainDb, -18.0f, 0.05f);
    EXPECT_EQ (buffer.getSample (0, 1000), buffer.getSample (1, 1000));
}

TEST (SignalRoad, AnEmptyChunkOnlyLetsTheMetersFall)
{
    Harness h;
    auto buffer = noise (2, 4 * kBlock, 17); // longer than the default 24 ms pre-delay before the strips
    h.run (buffer);

    auto& p = h.processor;
    const float in = p.inputPeak.load(), out = p.outputPeak.load(), strip = p.mics[1].peakL.load();
    ASSERT_GT (in, 0.0f);
    ASSERT_GT (out, 0.0f);
    ASSERT_GT (strip, 0.0f);
    p.freezeFilled = false;

    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    p.processBlock (empty, midi);

    EXPECT_FLOAT_EQ (p.inputPeak.load(), in * 0.88f);
    EXPECT_FLOAT_EQ (p.outputPeak.load(), out * 0.88f);
    EXPECT_FLOAT_EQ (p.mics[1].peakL.load(), strip * 0.88f);
    EXPECT_EQ (p.mics[0].peakL.load(), 0.0f) << "a muted strip's meter waits";
    EXPECT_TRUE (p.freezeFilled);
}

TEST (SignalRoad, AMutedStripKeepsItsStateUntilHeardAgain)
{
    Harness h;
    h.isolateMic (1);
    h.setMic (1, "makeup", -6.0f);
    auto buffer = noise (2, (int) kRate / 2, 19);
    h.run (buffer);

    auto& strip = h.processor.mics[1];
    const float gain = strip.compGainL, envelope = strip.compEnvL, peak = strip.peakL.load(), reduction = strip.gainReductionDb.load();
    ASSERT_NEAR (reduction, 6.0f, 0.1f);

    h.setMic (1, "mute", 1.0f);
    buffer = noise (2, 8 * kBlock, 23);
    h.run (buffer);
    EXPECT_EQ (strip.compGainL, gain);
    EXPECT_EQ (strip.compEnvL, envelope);
    EXPECT_EQ (strip.peakL.load(), peak);
    EXPECT_EQ (strip.gainReductionDb.load(), reduction);

    // Heard again, the strip resumes at its old compressor gain instead of unity.
    h.setMic (1, "mute", 0.0f);
    buffer = noise (2, 1, 29);
    h.run (buffer);
    EXPECT_NEAR (strip.compGainL, gain, 0.01f);
}

TEST (SignalRoad, SilenceInGivesSilenceOutAndAnyInputStaysBounded)
{
    // Every parameter at a random value, the strips with the impulse responses they were prepared
    // with: a fresh processor turns silence into exact silence, and the loudest or broken input
    // into finite output within +-4.
    juce::Random random (31);

    for (int setting = 0; setting < 24; ++setting)
    {
        SCOPED_TRACE (setting);
        Harness h (Harness::Input::stereo, 0, Harness::Strips::asPrepared);
        for (auto* parameter : h.processor.getParameters())
            parameter->setValueNotifyingHost (random.nextFloat());

        auto silence = makeSignal (2, 3 * kBlock, [] (int, int) { return 0.0f; });
        h.run (silence);
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_EQ (silence.getMagnitude (ch, 0, silence.getNumSamples()), 0.0f);

        auto loud = noise (2, 24 * kBlock, setting, 8.0f);
        for (int i = 7; i < loud.getNumSamples(); i += 997)
            loud.setSample (i % 2, i, i % 3 == 0 ? kNaN : kInf);
        h.run (loud);
        expectFiniteAndBounded (loud);
    }
}
