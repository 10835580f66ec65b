// The strips' and the master's filters compute exactly what JUCE's IIR filter computes, sample for
// sample, while their coefficients move between blocks.

#include "engine/Shelves.h"

#include <gtest/gtest.h>

namespace
{
using JuceFilter = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;
using Maker = juce::dsp::IIR::ArrayCoefficients<float>;
} // namespace

TEST (StereoBiquad, MatchesJuceIirFilterBitForBit)
{
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    const juce::dsp::ProcessSpec spec { rate, (juce::uint32) block, 2 };

    tolvane::StereoBiquad ours[4];
    JuceFilter theirs[4];
    for (int f = 0; f < 4; ++f)
    {
        ours[f].prepare (spec);
        theirs[f].prepare (spec);
    }

    juce::Random random (41);
    juce::AudioBuffer<float> a (2, block), b (2, block);

    for (int round = 0; round < 60; ++round)
    {
        // New coefficients every few blocks: three shelves and a high-pass, as the road builds them.
        if (round % 5 == 0)
        {
            const auto gain = [&] { return juce::Decibels::decibelsToGain (random.nextFloat() * 24.0f - 12.0f); };
            const std::array<float, 6> sets[] = {
                Maker::makeLowShelf (rate, 200.0f, 0.707f, gain()),
                Maker::makeHighShelf (rate, 5000.0f, 0.707f, gain()),
                Maker::makeHighShelf (rate, 1000.0f, 0.707f, gain()),
                Maker::makeHighPass (rate, 80.0f, 0.707f),
            };
            for (int f = 0; f < 4; ++f)
            {
                *ours[f].state = sets[f];
                *theirs[f].state = sets[f];
            }
        }

        // Loud noise, then near-silence, so that the state snapping is exercised too.
        const float level = round % 7 == 6 ? 1.0e-9f : 1.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block; ++i)
                a.setSample (ch, i, level * (2.0f * random.nextFloat() - 1.0f));
        b.makeCopyOf (a);

        // Ours: the three shelves in one pass, then the high-pass alone. JUCE's: one at a time.
        const int n = block - round % 3;
        tolvane::runShelves (ours[0], ours[1], ours[2], a, n);
        tolvane::runFilter (ours[3], a, n);

        auto whole = juce::dsp::AudioBlock<float> (b).getSubBlock (0, (size_t) n);
        for (auto& filter : theirs)
            filter.process (juce::dsp::ProcessContextReplacing<float> (whole));

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "round " << round << ", channel " << ch << ", sample " << i;
    }
}

// A shelf at 0 dB is an exact identity, so it is skipped while its state is zero; going to another
// gain and back must still give JUCE's samples (the state then carries rounding noise while the
// input does), and the shelf rests again once silence has let its state die away.
TEST (StereoBiquad, FlatShelvesAreSkippedWithoutChangingTheResult)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        constexpr int block = 512;
        const juce::dsp::ProcessSpec spec { rate, (juce::uint32) block, 2 };
        tolvane::StereoBiquad ours[3];
        JuceFilter theirs[3];
        float lastDb[3] = { 1.0e9f, 1.0e9f, 1.0e9f };
        const tolvane::Shelf shelves[] = { tolvane::Shelf::bass, tolvane::Shelf::treble, tolvane::Shelf::bright };

        for (int f = 0; f < 3; ++f)
        {
            ours[f].prepare (spec);
            theirs[f].prepare (spec);
        }

        juce::Random random (7);
        juce::AudioBuffer<float> a (2, block), b (2, block);

        for (int round = 0; round < 200; ++round)
        {
            const float gainDb = (round >= 20 && round < 25) ? 6.0f : 0.0f;
            for (int f = 0; f < 3; ++f)
            {
                tolvane::updateShelf (ours[f], lastDb[f], gainDb, shelves[f], rate);
                *theirs[f].state = *ours[f].state;
            }

            // Normalising by a0 leaves b0 a rounding away from 1 for some shelves and rates (the
            // 5 kHz shelf at 48 kHz): those are no exact identity and keep running.
            for (int f = 0; f < 3; ++f)
            {
                const bool identity = ours[f].state->coefficients[0] == 1.0f;
                if (round == 0 || round == 19 || round == 199)
                {
                    EXPECT_EQ (ours[f].isIdle(), identity) << rate << " Hz, shelf " << f << ", round " << round;
                }
                if (round == 20)
                {
                    EXPECT_FALSE (ours[f].isIdle()) << rate << " Hz, shelf " << f;
                }
            }
            if (round == 0 && rate == 48000.0)
            {
                EXPECT_TRUE (ours[0].isIdle() && ours[2].isIdle()) << "the flat 200 Hz and 1 kHz shelves rest";
            }

            const float level = round < 150 ? 1.0f : 0.0f;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block; ++i)
                    a.setSample (ch, i, level * (2.0f * random.nextFloat() - 1.0f));
            b.makeCopyOf (a);

            tolvane::runShelves (ours[0], ours[1], ours[2], a, block);
            juce::dsp::AudioBlock<float> whole (b);
            for (auto& filter : theirs)
                filter.process (juce::dsp::ProcessContextReplacing<float> (whole));

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block; ++i)
                    ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << rate << " Hz, round " << round << ", sample " << i;
        }
    }
}
