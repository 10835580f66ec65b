/*
 * Tests the microphone impulse-response slots the processor builds, the synthesised stand-by room
 * that replaces a slot whose data will not decode, the WAV decoder's refusal of bad headers, and
 * the shaping steps: stretch, mono to stereo, reverse, attack fade and decay envelope. Slot texts
 * stay empty until prepareToPlay fills them, and one test reads them from this thread while
 * another thread prepares. The helpers build a slot straight from a table row with any input
 * bytes, make constant buffers, find a channel's peak and count zero crossings to measure a
 * period.
 */
#include "PluginProcessor.h"
#include "SameBits.h"
#include "engine/IRShaping.h"
#include "engine/MicIRTable.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tolvane;

namespace
{
// Passes every standby field of the table row to buildIRSlot, so a test can feed any bytes, null
// or junk, and get the slot that would be built from them.
IRSlot buildFromTable (int slot, const void* data, int size)
{
    const auto& e = kMicIRSlotTable[(size_t) slot];
    return buildIRSlot (data, size, e.numChannels, e.name, e.shortName, e.fileName, e.standby.rt60Seconds,
                        e.standby.lengthSeconds, e.standby.reflections, e.standby.erWindowSeconds, e.standby.tone,
                        e.standby.seed);
}

// Fills every channel with one value, which makes each later gain, fade or envelope readable
// directly from a sample.
juce::AudioBuffer<float> constant (int numChannels, int numSamples, float value)
{
    juce::AudioBuffer<float> b (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        juce::FloatVectorOperations::fill (b.getWritePointer (ch), value, numSamples);
    return b;
}

// Because the comparison is strict, a tie keeps the earlier index; an empty buffer returns 0.
int argMaxAbs (const juce::AudioBuffer<float>& b, int ch)
{
    int best = 0;
    for (int i = 1; i < b.getNumSamples(); ++i)
        if (std::abs (b.getSample (ch, i)) > std::abs (b.getSample (ch, best)))
            best = i;
    return best;
}

// Counts channel-0 steps from negative to zero or above: a sine of period P over N samples gives
// about N / P, which is how the stretch test reads the period.
int upwardZeroCrossings (const juce::AudioBuffer<float>& b)
{
    int count = 0;
    for (int i = 1; i < b.getNumSamples(); ++i)
        if (b.getSample (0, i - 1) < 0.0f && b.getSample (0, i) >= 0.0f)
            ++count;
    return count;
}
} // namespace

//==============================================================================
// The embedded microphone recordings

TEST (MicImpulseResponses, PreparedSlotsHoldTheDecodedRecordings)
{
    TolvaneProcessor p;
    p.prepareToPlay (44100.0, 512); // the slots stay 48 kHz whatever the host rate

    const int expectedChannels[] = { 1, 2, 2, 1 };
    for (int slot = 0; slot < 4; ++slot)
    {
        const auto& s = p.irSlots[(size_t) slot];
        EXPECT_EQ (s.numChannels, expectedChannels[slot]) << slot;
        EXPECT_EQ (s.ir.getNumChannels(), expectedChannels[slot]) << slot;
        // Every slot is expected to hold the same number of frames.
        EXPECT_EQ (s.ir.getNumSamples(), 83083) << slot;
        EXPECT_EQ (s.sampleRate, 48000.0) << slot;
        // A magnitude above 0.01 rules out an all-silent buffer.
        EXPECT_GT (s.ir.getMagnitude (0, s.ir.getNumSamples()), 0.01f) << slot;
    }
}

TEST (MicImpulseResponses, SlotTextsAreEmptyUntilPreparedThenTheTableTexts)
{
    TolvaneProcessor p;
    for (int slot = 0; slot < 4; ++slot)
    {
        // Before prepareToPlay every text is empty, and the channel count and rate are zero.
        const auto info = p.getIRSlotInfo (slot);
        EXPECT_TRUE (info.name.isEmpty() && info.shortName.isEmpty() && info.fileName.isEmpty());
        EXPECT_EQ (info.numChannels, 0);
        EXPECT_EQ (info.sampleRate, 0.0);
    }

    p.prepareToPlay (48000.0, 256);

    struct Row { const char* name; const char* shortName; const char* fileName; int channels; };
    const Row rows[] = {
        { "Drums / Close / Coles 4038", "Coles 4038 close", "BM_drums_close_coles4038.wav", 1 },
        { "Drums / Mid / SM2 XY", "SM2 XY mid", "BM_drums_mid_sm2xy.wav", 2 },
        { "Drums / Far / C37A ORTF", "C37A ORTF far", "BM_drums_far_c37ortf.wav", 2 },
        { "Drums / Corner / Altec 633", "Altec 633 corner", "BM_drums_distant_altec633.wav", 1 },
    };
    for (int slot = 0; slot < 4; ++slot)
    {
        const auto info = p.getIRSlotInfo (slot);
        EXPECT_EQ (info.name, rows[slot].name);
        EXPECT_EQ (info.shortName, rows[slot].shortName);
        EXPECT_EQ (info.fileName, rows[slot].fileName);
        EXPECT_EQ (info.numChannels, rows[slot].channels);
        EXPECT_EQ (info.sampleRate, 48000.0);
    }

    // Indices outside 0 to 3 give an empty info rather than failing.
    EXPECT_TRUE (p.getIRSlotInfo (4).name.isEmpty());
    EXPECT_TRUE (p.getIRSlotInfo (-1).name.isEmpty());
}

// The host may prepare on its own thread while the editor paints the slot texts.
TEST (MicImpulseResponses, SlotTextsCanBeReadWhileAnotherThreadPrepares)
{
    TolvaneProcessor p;
    std::atomic<bool> done { false };

    // Alternating between two rates rebuilds the slots six times while the main thread keeps
    // reading.
    std::thread host ([&]
    {
        for (int i = 0; i < 6; ++i)
            p.prepareToPlay (i % 2 == 0 ? 48000.0 : 44100.0, 256);
        done = true;
    });

    int reads = 0;
    while (! done.load())
    {
        for (int slot = 0; slot < 4; ++slot)
        {
            const auto info = p.getIRSlotInfo (slot);
            // Either not yet filled or complete: never a torn mixture.
            if (info.name.isNotEmpty())
            {
                // A filled name must arrive together with the file name of the same table row.
                EXPECT_EQ (info.fileName, kMicIRSlotTable[(size_t) slot].fileName);
            }
            ++reads;
        }
    }
    host.join();
    EXPECT_GT (reads, 0);
}

//==============================================================================
// The synthesised stand-by room

TEST (StandbyRoom, UndecodableSlotGetsAStandbyOfItsLengthIdenticalOnEveryRun)
{
    // A RIFF header followed by bytes that make no usable WAV; with nullptr it covers both ways a
    // slot can fail to decode.
    const char notAWav[] = "RIFF\x10\0\0\0WAVEjunkjunkjunkjunk";
    // Each length is the stated seconds × 48000, for example 1.2 × 48000 = 57600.
    const int expectedLengths[] = { 57600, 96000, 144000, 168000 }; // 1.2, 2.0, 3.0, 3.5 s

    for (int slot = 0; slot < 4; ++slot)
    {
        const auto fromNull = buildFromTable (slot, nullptr, 0);
        const auto fromJunk = buildFromTable (slot, notAWav, (int) sizeof (notAWav));
        const auto again = buildFromTable (slot, nullptr, 0);

        EXPECT_EQ (fromNull.ir.getNumSamples(), expectedLengths[slot]) << slot;
        EXPECT_EQ (fromNull.ir.getNumChannels(), kMicIRSlotTable[(size_t) slot].numChannels) << slot;
        EXPECT_EQ (fromNull.numChannels, kMicIRSlotTable[(size_t) slot].numChannels);
        EXPECT_EQ (fromNull.sampleRate, 48000.0);
        EXPECT_EQ (fromNull.fileName, kMicIRSlotTable[(size_t) slot].fileName);
        // Two builds from null must match bit for bit, so the stand-by depends only on the table
        // row.
        EXPECT_TRUE (testing_bits::sameBits (fromNull.ir, again.ir)) << slot;
        // Junk data must give exactly the same stand-by as no data.
        EXPECT_TRUE (testing_bits::sameBits (fromNull.ir, fromJunk.ir)) << slot;
        EXPECT_GT (fromNull.ir.getMagnitude (0, fromNull.ir.getNumSamples()), 0.1f);
    }
}

TEST (StandbyRoom, FirstNoiseSamplesFollowTheSeededGenerator)
{
    StandbyRandom first (100);
    // Reference value for the generator seeded with 100.
    EXPECT_NEAR (first.next(), 0.0089581f, 1.0e-7f);

    struct Case { int slot; float firstNoiseSample; };
    const Case cases[] = { { 0, -0.0883875f }, { 1, -0.2892503f }, { 2, -0.2838754f } };

    for (const auto& c : cases)
    {
        auto room = kMicIRSlotTable[(size_t) c.slot].standby;
        room.reflections = 0; // the noise alone, before any reflection lands on it
        // With no reflections, sample 0 is the first noise value drawn from the row's seed.
        const auto ir = synthesiseStandbyRoom (kMicIRSlotTable[(size_t) c.slot].numChannels, room);
        EXPECT_NEAR (ir.getSample (0, 0), c.firstNoiseSample, 1.0e-7f) << c.slot;
    }
}

TEST (StandbyRoom, ReflectionSpanComesFromTheSinglePrecisionWindow)
{
    // 0.03f and 0.08f lie just below 0.03 and 0.08, so the span is one sample short.
    EXPECT_EQ (standbyReflectionSpan (0.03f, 57600), 1439);
    EXPECT_EQ (standbyReflectionSpan (0.08f, 96000), 3839);
    // 0.15f lies just above 0.15, so the span is the full 0.15 × 48000 = 7200.
    EXPECT_EQ (standbyReflectionSpan (0.15f, 144000), 7200);
    EXPECT_EQ (standbyReflectionSpan (0.26f, 100), 100); // limited to the length
    // A zero window still gives a span of one sample.
    EXPECT_EQ (standbyReflectionSpan (0.0f, 100), 1);

    // With thousands of reflections every position of the span is hit, and nothing beyond it.
    auto room = kMicIRSlotTable[0].standby;
    room.reflections = 0;
    const auto noise = synthesiseStandbyRoom (1, room);
    room.reflections = 50000;
    const auto withReflections = synthesiseStandbyRoom (1, room);

    int lastTouched = -1;
    for (int i = 0; i < noise.getNumSamples(); ++i)
        if (noise.getSample (0, i) != withReflections.getSample (0, i))
            lastTouched = i;
    // 1438 is the last index of a 1439-sample span: the span the first expectation gives for 0.03f
    // at 57600 samples, slot 0's length.
    EXPECT_EQ (lastTouched, 1438);
}

TEST (StandbyRoom, StereoChannelsAreDecorrelated)
{
    // Slot 1 is a two-channel row of the table.
    const auto slot = buildFromTable (1, nullptr, 0);
    ASSERT_EQ (slot.ir.getNumChannels(), 2);

    double dot = 0.0, e0 = 0.0, e1 = 0.0;
    for (int i = 0; i < slot.ir.getNumSamples(); ++i)
    {
        const double a = slot.ir.getSample (0, i), b = slot.ir.getSample (1, i);
        dot += a * b;
        e0 += a * a;
        e1 += b * b;
    }
    // Normalised correlation |Σab| / √(Σa² Σb²) must stay below 0.2.
    EXPECT_LT (std::abs (dot) / std::sqrt (e0 * e1), 0.2);
}

TEST (WavDecoding, RefusesDataThatIsNoUsableWav)
{
    EXPECT_EQ (decodeWav (nullptr, 100).getNumSamples(), 0);

    // A well-formed header that claims far more frames than the bytes hold.
    juce::MemoryOutputStream out;
    // The header declares PCM, two channels, 48000 Hz, 6-byte frames of 24 bits, and a data chunk
    // of 0x7fff0000 bytes, but only 60 bytes follow; the decoder must return nothing instead of
    // reading past the end.
    out.write ("RIFF", 4); out.writeInt (0x7fffff00); out.write ("WAVE", 4);
    out.write ("fmt ", 4); out.writeInt (16);
    out.writeShort (1); out.writeShort (2); out.writeInt (48000); out.writeInt (48000 * 6);
    out.writeShort (6); out.writeShort (24);
    out.write ("data", 4); out.writeInt (0x7fff0000);
    for (int i = 0; i < 60; ++i)
        out.writeByte (0);
    EXPECT_EQ (decodeWav (out.getData(), (int) out.getDataSize()).getNumSamples(), 0);

    // The same header telling the truth decodes.
    juce::MemoryOutputStream good;
    // The RIFF size 36 + 60 counts "WAVE" (4), the fmt chunk (8 + 16), the data header (8) and the
    // 60 data bytes.
    good.write ("RIFF", 4); good.writeInt (36 + 60); good.write ("WAVE", 4);
    good.write ("fmt ", 4); good.writeInt (16);
    good.writeShort (1); good.writeShort (2); good.writeInt (48000); good.writeInt (48000 * 6);
    good.writeShort (6); good.writeShort (24);
    good.write ("data", 4); good.writeInt (60);
    for (int i = 0; i < 60; ++i)
        good.writeByte (0);
    double rate = 0.0;
    // The optional third argument receives the file's sample rate.
    const auto decoded = decodeWav (good.getData(), (int) good.getDataSize(), &rate);
    EXPECT_EQ (decoded.getNumChannels(), 2);
    // 60 bytes / 6 bytes per frame = 10 frames.
    EXPECT_EQ (decoded.getNumSamples(), 10);
    EXPECT_EQ (rate, 48000.0);
}

//==============================================================================
// Shaping

TEST (IRShaping, StretchLengthRoundsHalvesAwayFromZero)
{
    struct Case { int length; float size; int expected; };
    // The cases give a stretch factor of 0.5 at size 0, 1 at 50 and 1.5 at 100, times the length,
    // rounded half away from zero.
    const Case cases[] = {
        { 83083, 0.0f, 41542 },    // 41541.5 rounds up
        { 83083, 50.0f, 83083 },   // f = 1
        { 83083, 49.6f, 83083 },   // within 0.005 of f = 1: untouched
        { 83083, 50.4f, 83083 },
        { 83083, 100.0f, 124625 }, // 124624.5 rounds up (round-half-even would give 124624)
        { 10, 0.0f, 16 },          // never shorter than 16 samples
    };
    for (const auto& c : cases)
        EXPECT_EQ (stretchedLength (c.length, c.size, 48000.0), c.expected) << c.length << " at size " << c.size;
}

TEST (IRShaping, StretchResamplesTheContent)
{
    // A 400-sample period becomes 200 at size 0 and 600 at size 100: a larger room is lower.
    constexpr int n = 83083;
    juce::AudioBuffer<float> sine (1, n);
    for (int i = 0; i < n; ++i)
        sine.setSample (0, i, std::sin (juce::MathConstants<float>::twoPi * (float) i / 400.0f));

    struct Case { float size; double period; };
    // The 400-sample period scales by the same factor: 0.5 × 400 = 200, 1.5 × 400 = 600.
    for (const auto& c : { Case { 0.0f, 200.0 }, Case { 100.0f, 600.0 }, Case { 50.0f, 400.0 } })
    {
        const auto stretched = stretchImpulseResponse (sine, c.size, 48000.0);
        EXPECT_EQ (stretched.getNumSamples(), stretchedLength (n, c.size, 48000.0));
        // A tolerance of 1.5 crossings allows for partial periods at either end.
        EXPECT_NEAR (upwardZeroCrossings (stretched), stretched.getNumSamples() / c.period, 1.5) << c.size;
    }

    // A source too short for the rounded-up length reads silence past its end.
    const auto tiny = stretchImpulseResponse (constant (1, 5, 1.0f), 0.0f, 48000.0);
    EXPECT_EQ (tiny.getNumSamples(), 16);
    // The last of the 16 output samples lies past the 5-sample source and reads silence.
    EXPECT_EQ (tiny.getSample (0, 15), 0.0f);
}

TEST (IRShaping, MonoResponseBecomesStereoWithTheRightChannelOneSampleLate)
{
    juce::AudioBuffer<float> ramp (1, 6);
    for (int i = 0; i < 6; ++i)
        ramp.setSample (0, i, (float) (i + 1));

    // The right channel repeats the first sample and drops the last, so both channels keep the
    // source length.
    const auto stereo = monoToStereoWithOffset (ramp);
    ASSERT_EQ (stereo.getNumChannels(), 2);
    const float left[] = { 1, 2, 3, 4, 5, 6 };
    const float right[] = { 1, 1, 2, 3, 4, 5 };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (stereo.getSample (0, i), left[i]);
        EXPECT_EQ (stereo.getSample (1, i), right[i]);
    }

    // Through the whole shaping, a click at 1000 arrives at 1000 on the left and 1001 on the right.
    juce::AudioBuffer<float> click (1, 48000);
    click.clear();
    click.setSample (0, 1000, 1.0f);
    // Size 50 keeps the length; no reverse and no attack fade, so only the envelope and the
    // one-sample offset act on the click.
    const auto shaped = shapeMicImpulseResponse (click, 48000.0, { 50.0f, 0.0f, 0.0f, 27.8f });
    ASSERT_EQ (shaped.getNumChannels(), 2);
    EXPECT_EQ (argMaxAbs (shaped, 0), 1000);
    EXPECT_EQ (argMaxAbs (shaped, 1), 1001);

    // A stereo response keeps its two channels as they are.
    const auto pair = monoToStereoWithOffset (constant (2, 4, 0.5f));
    // Sample 0 of the second channel stays 0.5, so a stereo source is not delayed.
    EXPECT_EQ (pair.getSample (1, 0), 0.5f);
}

TEST (IRShaping, AttackFadeLength)
{
    struct Case { float attackMs; int length; int expected; };
    // 30 ms at 48 kHz is 1440 samples and 200 ms is 9600; at 20000 samples the fade is capped at
    // 20000 / 4 = 5000, and a negative time gives no fade.
    const Case cases[] = {
        { 0.0f, 83083, 0 },
        { 30.0f, 83083, 1440 },
        { 200.0f, 83083, 9600 },
        { 200.0f, 20000, 5000 }, // at most a quarter of the response
        { -5.0f, 83083, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (attackFadeLength (c.attackMs, 48000.0, c.length), c.expected) << c.attackMs;

    auto ones = constant (2, 4000, 1.0f);
    applyAttackFade (ones, 1440);
    EXPECT_EQ (ones.getSample (0, 0), 0.0f);
    // Halfway through: (720 / 1440)² = 0.25.
    EXPECT_FLOAT_EQ (ones.getSample (1, 720), 0.25f); // (i / n)²
    EXPECT_EQ (ones.getSample (0, 1440), 1.0f);

    auto untouched = constant (1, 100, 1.0f);
    // A one-sample fade is expected to leave the buffer as it is, although (0 / 1)² would zero
    // sample 0.
    applyAttackFade (untouched, 1);
    EXPECT_EQ (untouched.getSample (0, 0), 1.0f);
}

TEST (IRShaping, DecayTime)
{
    struct Case { float decay; float seconds; };
    // The mic decay time comes from the response length and the decay setting; 83083 samples at 48
    // kHz with decay 0, 27.8 and 100.
    for (const auto& c : { Case { 0.0f, 0.415f }, Case { 27.8f, 1.070f }, Case { 100.0f, 2.769f } })
        EXPECT_NEAR (micDecaySeconds (83083, 48000.0, c.decay), c.seconds, 0.0006f) << c.decay;

    // A short response still rings for at least 0.3 s × the decay factor.
    EXPECT_NEAR (micDecaySeconds (1000, 48000.0, 100.0f), 0.6f, 1.0e-6f);

    // The tail decay runs from 0.3 s at 0 to 10 s at 100.
    EXPECT_NEAR (tailDecaySeconds (27.8f), 2.9966f, 1.0e-5f);
    EXPECT_NEAR (tailDecaySeconds (0.0f), 0.3f, 1.0e-6f);
    EXPECT_NEAR (tailDecaySeconds (100.0f), 10.0f, 1.0e-5f);

    // The envelope is down 60 dB after the decay time.
    auto ones = constant (1, 96000, 1.0f);
    // A 1 s decay time; the exponent uses ln(1000) ≈ 6.908, so the gain reaches 1/1000, −60 dB, at
    // t = 1 s.
    applyDecayEnvelope (ones, 48000.0, 1.0f);
    EXPECT_EQ (ones.getSample (0, 0), 1.0f);
    // Sample 48000 is 1 s in at 48 kHz.
    EXPECT_NEAR (juce::Decibels::gainToDecibels (ones.getSample (0, 48000)), -60.0f, 0.01f);
}

TEST (IRShaping, ReverseComesBeforeTheFadeAndTheEnvelope)
{
    // A loud onset followed by a flat tail, 1 s long.
    constexpr int n = 48000;
    auto source = constant (2, n, 1.0f);
    source.setSample (0, 0, 100.0f);
    source.setSample (1, 0, 100.0f);

    const IRShape reversed { 50.0f, 1.0f, 30.0f, 27.8f };
    const auto shaped = shapeMicImpulseResponse (source, 48000.0, reversed);
    ASSERT_EQ (shaped.getNumSamples(), n);

    // k = ln(1000) / T rebuilds the envelope the shaping should apply to this length and decay.
    const float k = 6.908f / micDecaySeconds (n, 48000.0, 27.8f);
    const auto envelope = [&] (int i) { return std::exp (-((float) i / 48000.0f) * k); };

    // The fade shapes the start of the reversed response: the old tail.
    EXPECT_EQ (shaped.getSample (0, 0), 0.0f);
    // At 720 the fade gives (720 / 1440)² = 0.25, multiplied by the envelope, so the fade and
    // envelope act after the reverse.
    EXPECT_NEAR (shaped.getSample (0, 720), 0.25f * envelope (720), 1.0e-6f);
    // Past the 1440-sample fade only the envelope remains.
    EXPECT_NEAR (shaped.getSample (0, 2000), envelope (2000), 1.0e-6f);

    // The envelope attenuates the end: the old onset, now last.
    EXPECT_NEAR (shaped.getSample (0, n - 1), 100.0f * envelope (n - 1), 1.0e-5f);
    EXPECT_LT (shaped.getSample (0, n - 1), 1.0f);

    // Unreversed, the same settings fade the onset away and leave the flat part at full envelope.
    const auto forward = shapeMicImpulseResponse (source, 48000.0, { 50.0f, 0.0f, 30.0f, 27.8f });
    // Forward, the fade zeroes the loud onset itself.
    EXPECT_EQ (forward.getSample (0, 0), 0.0f);
    EXPECT_NEAR (forward.getSample (0, n - 1), envelope (n - 1), 1.0e-6f);
}

TEST (IRShaping, DecayChangesOnlyTheEnvelopeAndSizeChangesTheLengthToo)
{
    const auto source = constant (2, 20000, 1.0f);
    // Decay 0 and decay 100 at size 50 must give equal lengths.
    const auto a = shapeMicImpulseResponse (source, 48000.0, { 50.0f, 0.0f, 0.0f, 0.0f });
    const auto b = shapeMicImpulseResponse (source, 48000.0, { 50.0f, 0.0f, 0.0f, 100.0f });
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
    // A larger decay setting falls more slowly, so the same sample is louder.
    EXPECT_LT (a.getSample (0, 10000), b.getSample (0, 10000));

    const auto bigger = shapeMicImpulseResponse (source, 48000.0, { 100.0f, 0.0f, 0.0f, 0.0f });
    // Size 100 stretches 20000 samples by 1.5 to 30000.
    EXPECT_EQ (bigger.getNumSamples(), 30000);
    // The longer room decays more slowly: F follows the stretched length.
    EXPECT_GT (bigger.getSample (0, 10000), a.getSample (0, 10000));
}
