// One microphone strip on its own: fold, high-pass, polarity, gain, shelves, compressor,
// saturation, fader, pan and meters, behind a convolution that passes its input unchanged.

#include "SignalRoadTesting.h"

#include "engine/MicChannel.h"
#include "engine/Parameters.h"

using namespace testing_road;

namespace
{
/** Raw parameter values of one strip, at the layout's defaults (mute, solo and mono off). */
struct StripParams
{
    std::atomic<float> gain { 0.0f }, mute { 0.0f }, solo { 0.0f }, bass { 0.0f }, treble { 0.0f }, bright { 0.0f },
        thresh { 0.0f }, ratio { 1.0f }, attack { 10.0f }, release { 100.0f }, makeup { 0.0f }, satDrive { 0.0f },
        satMix { 100.0f }, hpf { 0.0f }, polarity { 0.0f }, pan { 0.0f }, fader { 0.0f }, mono { 0.0f };

    tolvane::MicParamPointers pointers()
    {
        return { &gain, &mute, &solo, &bass, &treble, &bright, &thresh, &ratio, &attack, &release,
                 &makeup, &satDrive, &satMix, &hpf, &polarity, &pan, &fader, &mono };
    }
};

class Strip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        strip.prepare ({ kRate, (juce::uint32) kBlock, 2 });
        strip.convolution.prepare ({ kRate, (juce::uint32) kBlock, 2 });
        ASSERT_TRUE (loadImpulseResponseNow (strip.convolution, unitImpulse(), kRate, kBlock));
    }

    /** Runs `input` through the strip chunk by chunk; returns what the strip added to the mix bus. */
    juce::AudioBuffer<float> run (const juce::AudioBuffer<float>& input, int slotChannels = 2)
    {
        juce::AudioBuffer<float> output (2, input.getNumSamples());
        juce::AudioBuffer<float> dry (2, kBlock), mix (2, kBlock);
        const auto pointers = params.pointers();

        for (int start = 0; start < input.getNumSamples(); start += kBlock)
        {
            const int n = juce::jmin (kBlock, input.getNumSamples() - start);
            for (int ch = 0; ch < 2; ++ch)
                dry.copyFrom (ch, 0, input, juce::jmin (ch, input.getNumChannels() - 1), start, n);
            mix.clear();
            strip.process (pointers, dry, mix, n, slotChannels, kRate);
            for (int ch = 0; ch < 2; ++ch)
                output.copyFrom (ch, start, mix, ch, 0, n);
        }
        return output;
    }

    /** Steady-state gain in dB of a sine at `frequencyHz` through the strip. */
    float gainAtDb (double frequencyHz)
    {
        const int length = (int) kRate;
        const auto input = makeSignal (2, length, [&] (int, int i) { return sine (frequencyHz, i, 0.25f); });
        const auto output = run (input);
        return juce::Decibels::gainToDecibels (rms (output, 0, length / 2, length) / rms (input, 0, length / 2, length));
    }

    tolvane::ConvolutionLoader loader;
    tolvane::MicChannel strip { loader };
    StripParams params;
};

juce::AudioBuffer<float> decorrelatedStereo (int numSamples)
{
    juce::Random random (7);
    return makeSignal (2, numSamples, [&] (int ch, int i) { return ch == 0 ? sine (220.0, i) : random.nextFloat() - 0.5f; });
}
} // namespace

TEST_F (Strip, DefaultsAreTransparent)
{
    const auto input = decorrelatedStereo (4 * kBlock);
    const auto output = run (input);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_NEAR (output.getSample (ch, i), input.getSample (ch, i), 1.0e-5f) << ch << " " << i;

    EXPECT_FALSE (strip.satActive);
    EXPECT_FLOAT_EQ (strip.gainReductionDb.load(), 0.0f);
}

TEST_F (Strip, MonoFoldOfAMonoImpulseResponseIsExactlyDualMono)
{
    // A stereo response that differs per side, so only the right-follows-left rule can make the
    // two sides equal after the convolution.
    juce::AudioBuffer<float> ir (2, 3);
    ir.clear();
    ir.setSample (0, 0, 1.0f);
    ir.setSample (1, 2, 0.5f);
    ASSERT_TRUE (loadImpulseResponseNow (strip.convolution, ir, kRate, kBlock));

    params.mono = 1.0f;
    // The fold ramps over 30 ms (1440 samples); the right side follows the left by the same amount
    // chunk by chunk, so it is exact from the first chunk that starts after the ramp.
    const int rampLength = (int) (0.03 * kRate);
    const int firstChunkAfterRamp = (rampLength / kBlock + 1) * kBlock;
    const auto input = decorrelatedStereo (8 * kBlock);

    struct Case { int slotChannels; bool dualMono; };
    for (const auto c : { Case { 1, true }, Case { 2, false } })
    {
        SetUp();
        ASSERT_TRUE (loadImpulseResponseNow (strip.convolution, ir, kRate, kBlock));
        const auto output = run (input, c.slotChannels);

        float sideAfterRamp = 0.0f, sideDuringRamp = 0.0f;
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            const float side = std::abs (output.getSample (0, i) - output.getSample (1, i));
            if (i < rampLength)
                sideDuringRamp = juce::jmax (side, sideDuringRamp);
            else if (i >= firstChunkAfterRamp)
                sideAfterRamp = juce::jmax (side, sideAfterRamp);
        }

        EXPECT_GT (sideDuringRamp, 0.01f) << "the fold ramps in over 30 ms, slot channels " << c.slotChannels;
        // The filters after the convolution still carry a trace of the ramp's differing sides.
        if (c.dualMono)
            EXPECT_LT (sideAfterRamp, 1.0e-6f);
        else
            EXPECT_GT (sideAfterRamp, 0.01f);
    }
}

TEST_F (Strip, MinusSixtyDecibelsSilencesTheStripWhileItsMetersFall)
{
    const auto input = makeSignal (2, 2 * kBlock, [] (int, int i) { return sine (440.0, i); });

    for (const char* control : { "gain", "fader" })
    {
        SetUp();
        run (input);
        ASSERT_GT (strip.peakL.load(), 0.4f);

        (std::string (control) == "gain" ? params.gain : params.fader) = -60.0f;
        run (input); // the 20 ms ramp down
        run (input);

        const float before = strip.peakL.load();
        const auto output = run (makeSignal (2, kBlock, [] (int, int i) { return sine (440.0, i); }));
        EXPECT_EQ (output.getMagnitude (0, kBlock), 0.0f) << control;
        EXPECT_FLOAT_EQ (strip.peakL.load(), before * 0.88f) << control;
        EXPECT_FLOAT_EQ (strip.peakR.load(), strip.peakL.load()) << control;

        params.gain = 0.0f;
        params.fader = 0.0f;
    }
}

TEST_F (Strip, PolarityInvertsBothSides)
{
    params.polarity = 1.0f;
    const auto input = decorrelatedStereo (2 * kBlock);
    const auto output = run (input);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); i += 17)
            ASSERT_NEAR (output.getSample (ch, i), -input.getSample (ch, i), 1.0e-5f);
}

TEST_F (Strip, PanIsALinearBalance)
{
    struct Case { float pan; float left; float right; };
    const Case cases[] = { { 100.0f, 0.0f, 1.0f }, { -100.0f, 1.0f, 0.0f }, { 0.0f, 1.0f, 1.0f }, { 50.0f, 0.5f, 1.0f } };

    const auto input = makeSignal (2, 4 * kBlock, [] (int, int i) { return sine (330.0, i); });

    for (const auto& c : cases)
    {
        SetUp();
        params.pan = c.pan;
        const auto output = run (input);
        const int from = 2 * kBlock; // after the 20 ms ramp
        EXPECT_NEAR (rms (output, 0, from, input.getNumSamples()) / rms (input, 0, from, input.getNumSamples()), c.left, 1.0e-4f) << c.pan;
        EXPECT_NEAR (rms (output, 1, from, input.getNumSamples()) / rms (input, 1, from, input.getNumSamples()), c.right, 1.0e-4f) << c.pan;
    }
}

TEST_F (Strip, HighPassAndShelvesShapeTheResponse)
{
    struct Case { const char* control; double frequencyHz; float expectedDb; float toleranceDb; };
    const Case cases[] = {
        { "hpf", 20.0, -24.0f, 1.5f },     // two octaves below 80 Hz, 12 dB per octave
        { "hpf", 2000.0, 0.0f, 0.1f },
        { "bass", 40.0, 12.0f, 0.6f },     // +12 dB low shelf at 200 Hz
        { "bass", 8000.0, 0.0f, 0.1f },
        { "treble", 18000.0, 12.0f, 0.8f }, // +12 dB high shelf at 5 kHz
        { "treble", 100.0, 0.0f, 0.1f },
        { "bright", 12000.0, 12.0f, 0.6f }, // +12 dB high shelf at 1 kHz
        { "bright", 50.0, 0.0f, 0.1f },
    };

    for (const auto& c : cases)
    {
        SetUp();
        const std::string control = c.control;
        if (control == "hpf") params.hpf = 1.0f;
        if (control == "bass") params.bass = 12.0f;
        if (control == "treble") params.treble = 12.0f;
        if (control == "bright") params.bright = 12.0f;

        EXPECT_NEAR (gainAtDb (c.frequencyHz), c.expectedDb, c.toleranceDb) << c.control << " at " << c.frequencyHz << " Hz";
        params.hpf = params.bass = params.treble = params.bright = 0.0f;
    }
}

TEST_F (Strip, CompressorFollowsThresholdRatioAndMakeup)
{
    // A 1 kHz sine of amplitude 1 has a mean square of 0.5 (-3 dB): 17 dB over a -20 dB threshold.
    struct Case { float ratio; float thresh; float makeup; float expectedGainDb; float expectedReductionDb; };
    const Case cases[] = {
        { 1.0f, -60.0f, 0.0f, 0.0f, 0.0f },     // ratio 1 never compresses...
        { 1.0f, -60.0f, 6.0f, 6.0f, 0.0f },     // ...but make-up still acts; a boost shows no reduction
        { 1.0f, -60.0f, -6.0f, -6.0f, 6.0f },   // a cut shows its size as gain reduction
        { 4.0f, -20.0f, 0.0f, -12.75f, 12.75f }, // 17 dB over at 4:1
    };

    const int length = (int) kRate;
    const auto input = makeSignal (2, length, [] (int, int i) { return sine (1000.0, i, 1.0f); });

    for (const auto& c : cases)
    {
        SetUp();
        params.ratio = c.ratio;
        params.thresh = c.thresh;
        params.makeup = c.makeup;
        const auto output = run (input);

        const float gainDb = juce::Decibels::gainToDecibels (rms (output, 0, length / 2, length) / rms (input, 0, length / 2, length));
        EXPECT_NEAR (gainDb, c.expectedGainDb, 0.3f) << c.ratio << " " << c.thresh << " " << c.makeup;
        EXPECT_NEAR (strip.gainReductionDb.load(), c.expectedReductionDb, 0.5f) << c.ratio << " " << c.thresh << " " << c.makeup;
        EXPECT_FLOAT_EQ (strip.compGainL, strip.compGainR);
    }
}

TEST_F (Strip, SaturationEngagesAboveOnePercentAndMatchesLevel)
{
    const int length = (int) kRate;
    const auto input = makeSignal (2, length, [] (int, int i) { return sine (1000.0, i, 0.25f); });

    struct Case { float drive; float mix; bool engaged; };
    const Case cases[] = { { 0.01f, 100.0f, false }, { 100.0f, 0.01f, false }, { 100.0f, 100.0f, true }, { 30.0f, 50.0f, true } };

    for (const auto& c : cases)
    {
        SetUp();
        params.satDrive = c.drive;
        params.satMix = c.mix;
        const auto output = run (input);
        EXPECT_EQ (strip.satActive, c.engaged) << c.drive << " " << c.mix;

        // Bypassed, the strip stays transparent (no oversampling filters in the way). Engaged, the
        // 150 ms level match brings the saturated signal back near the input's level, while the
        // waveform itself is bent.
        const float gainDb = juce::Decibels::gainToDecibels (rms (output, 0, length / 2, length) / rms (input, 0, length / 2, length));
        float largestDifference = 0.0f;
        for (int i = length / 2; i < length; ++i)
            largestDifference = juce::jmax (largestDifference, std::abs (output.getSample (0, i) - input.getSample (0, i)));

        if (c.engaged)
        {
            EXPECT_NEAR (gainDb, 0.0f, 1.5f) << c.drive << " " << c.mix;
            EXPECT_GT (largestDifference, 0.02f) << c.drive << " " << c.mix;
        }
        else
        {
            EXPECT_LT (largestDifference, 1.0e-5f) << c.drive << " " << c.mix;
        }
    }
}

TEST_F (Strip, SaturationAtFullDriveFlattensAQuietSineTowardsASquare)
{
    // Drive 100 pushes by 10^(42/20) (about 125.9): a sine at -20 dBFS is clipped hard, so its
    // crest factor (peak over RMS) falls from a sine's sqrt(2) towards a square's 1.
    params.satDrive = 100.0f;
    const int length = (int) kRate;
    const auto input = makeSignal (2, length, [] (int, int i) { return sine (200.0, i, 0.1f); });
    const auto output = run (input);

    const float crest = output.getMagnitude (0, length / 2, length / 2) / rms (output, 0, length / 2, length);
    EXPECT_LT (crest, 1.25f);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (rms (output, 0, length / 2, length) / rms (input, 0, length / 2, length)), 0.0f, 1.5f);
}

TEST_F (Strip, SwitchingSaturationOffStartsItAgainFromSilence)
{
    params.satDrive = 80.0f;
    run (makeSignal (2, 2 * kBlock, [] (int, int i) { return sine (1000.0, i); }));
    ASSERT_TRUE (strip.satActive);
    ASSERT_GT (strip.satInMs, 0.0f);

    params.satDrive = 0.0f;
    run (makeSignal (2, kBlock, [] (int, int) { return 0.0f; }));
    EXPECT_FALSE (strip.satActive);
    EXPECT_EQ (strip.satInMs, 0.0f);
    EXPECT_EQ (strip.satOutMs, 0.0f);
    EXPECT_EQ (strip.dcLastOut[0], 0.0f);
}

TEST_F (Strip, AnEmptyChunkOnlyLetsTheMetersFall)
{
    run (makeSignal (2, kBlock, [] (int ch, int i) { return ch == 0 ? sine (440.0, i) : 0.25f * sine (440.0, i); }));
    const float left = strip.peakL.load(), right = strip.peakR.load();
    ASSERT_GT (right, 0.0f);

    juce::AudioBuffer<float> dry (2, kBlock), mix (2, kBlock);
    dry.clear();
    mix.clear();
    strip.process (params.pointers(), dry, mix, 0, 2, kRate);

    EXPECT_FLOAT_EQ (strip.peakL.load(), left * 0.88f);
    EXPECT_FLOAT_EQ (strip.peakR.load(), right * 0.88f);
}
