// The embedded impulse responses: their file format against the two resource tables, and an
// acoustic analysis of our own that checks the room and the tail programs against their design
// (see tools/resource-generator for the room, the microphones and the programs).

#include "PluginProcessor.h"
#include "engine/TailIRTable.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace
{
constexpr double kRate = 48000.0;
constexpr double kPi = 3.14159265358979323846;

//==============================================================================
// Decoding

struct DecodedWav
{
    bool opened = false;
    int numChannels = 0;
    double sampleRate = 0.0;
    unsigned int bitsPerSample = 0;
    bool floatingPoint = true;
    juce::int64 frames = 0;
    std::vector<std::vector<double>> channels;
};

DecodedWav decode (const char* data, int size)
{
    DecodedWav out;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::MemoryInputStream (data, (size_t) size, false), true));
    if (reader == nullptr)
        return out;

    out.opened = true;
    out.numChannels = (int) reader->numChannels;
    out.sampleRate = reader->sampleRate;
    out.bitsPerSample = reader->bitsPerSample;
    out.floatingPoint = reader->usesFloatingPointData;
    out.frames = reader->lengthInSamples;

    juce::AudioBuffer<float> buffer (out.numChannels, (int) out.frames);
    reader->read (&buffer, 0, (int) out.frames, 0, true, true);
    for (int c = 0; c < out.numChannels; ++c)
        out.channels.emplace_back (buffer.getReadPointer (c), buffer.getReadPointer (c) + out.frames);
    return out;
}

// The RIFF header states the whole file: "RIFF", the size of what follows, "WAVE".
void expectCompleteRiff (const char* data, int size)
{
    ASSERT_GE (size, 44);
    EXPECT_EQ (std::string (data, 4), "RIFF");
    EXPECT_EQ (std::string (data + 8, 4), "WAVE");
    const auto* b = reinterpret_cast<const unsigned char*> (data);
    // The four size bytes are little-endian, and the RIFF size counts everything after its own
    // first 8 bytes. A 252174-byte microphone file must therefore declare 252166 here.
    const auto riffSize = (juce::int64) b[4] | (juce::int64) b[5] << 8 | (juce::int64) b[6] << 16 | (juce::int64) b[7] << 24;
    EXPECT_EQ (riffSize + 8, size);
}

// A file sounds when every sample is finite, its peak lies between 0.05 and 0.99 of full scale,
// and each channel's sum of squares exceeds 1e-3. A stereo file with one silent side fails the
// last check even though its peak is fine.
void expectSound (const DecodedWav& wav)
{
    double peak = 0.0;
    bool finite = true;
    for (const auto& ch : wav.channels)
        for (auto v : ch)
        {
            finite = finite && std::isfinite (v);
            peak = std::max (peak, std::abs (v));
        }
    EXPECT_TRUE (finite);
    EXPECT_GT (peak, 0.05);  // not silent
    EXPECT_LT (peak, 0.99);  // headroom, nothing clipped
    for (const auto& ch : wav.channels)
        EXPECT_GT (std::inner_product (ch.begin(), ch.end(), ch.begin(), 0.0), 1.0e-3); // every channel sounds
}

//==============================================================================
// Analysis

using Signal = std::vector<double>;

// One octave band around hz: 4th-order Butterworth high-pass at hz / sqrt 2 and low-pass at
// hz * sqrt 2 (24 dB per octave skirts), each as two biquads from the bilinear transform.
Signal octaveBand (const Signal& x, double hz)
{
    // Filtering works in place on a copy. Each stage in the loop below is one full pass over the
    // signal, so the band costs four passes.
    Signal y = x;
    // A biquad in transposed direct form II, with a1 and a2 already divided by a0. Its state z1
    // and z2 starts at zero for every stage, so each stage filters the previous stage's whole
    // output from a silent start.
    const auto run = [&y] (double b0, double b1, double b2, double a1, double a2)
    {
        double z1 = 0.0, z2 = 0.0;
        for (auto& v : y)
        {
            const double in = v, out = b0 * in + z1;
            z1 = b1 * in - a1 * out + z2;
            z2 = b2 * in - a2 * out;
            v = out;
        }
    };
    // A 4th-order Butterworth section splits into two pole pairs with these Q values, 1 / (2 cos
    // 22.5°) and 1 / (2 cos 67.5°). Each Q is used once by the high-pass and once by the low-pass,
    // which gives two biquads per filter.
    for (const double q : { 0.5411961, 1.3065630 })
    {
        for (const bool highPass : { true, false })
        {
            // The edges for a 1000 Hz band are 707 Hz and 1414 Hz, an octave apart. Both edges are
            // placed at the 48 kHz rate of kRate.
            const double edge = highPass ? hz / std::sqrt (2.0) : hz * std::sqrt (2.0);
            const double w0 = 2.0 * kPi * edge / kRate, cw = std::cos (w0), alpha = std::sin (w0) / (2.0 * q);
            // The high-pass numerator is k(1, -2, 1) and the low-pass numerator is k(1, 2, 1).
            // Every coefficient is divided by a0 so that run can assume a leading denominator
            // coefficient of 1.
            const double a0 = 1.0 + alpha, k = highPass ? (1.0 + cw) / 2.0 : (1.0 - cw) / 2.0;
            run (k / a0, (highPass ? -2.0 : 2.0) * k / a0, k / a0, -2.0 * cw / a0, (1.0 - alpha) / a0);
        }
    }
    return y;
}

// Mixes the channels to mono. The length follows the first channel, so each channel is read for
// that many samples.
Signal sum (const std::vector<Signal>& channels)
{
    Signal s (channels[0].size(), 0.0);
    for (const auto& ch : channels)
        for (size_t i = 0; i < s.size(); ++i)
            s[i] += ch[i];
    return s;
}

// Sum of squares over [from, to), with to clamped to the signal's end. An empty or inverted range
// gives 0, and the defaults cover the whole signal.
double energy (const Signal& x, size_t from = 0, size_t to = SIZE_MAX)
{
    const auto end = std::min (to, x.size());
    if (from >= end)
        return 0.0;
    const auto first = x.begin() + (std::ptrdiff_t) from, last = x.begin() + (std::ptrdiff_t) end;
    return std::inner_product (first, last, first, 0.0);
}

double energy (const std::vector<Signal>& channels, size_t from = 0, size_t to = SIZE_MAX)
{
    double e = 0.0;
    for (const auto& ch : channels)
        e += energy (ch, from, to);
    return e;
}

// Rounds to the nearest sample at 48 kHz: 0.0005 s becomes 24 samples, 0.0025 s becomes 120 and
// 0.020 s becomes 960.
size_t samples (double seconds) { return (size_t) std::lround (seconds * kRate); }

// The floor at 1e-30 turns a zero or negative ratio into -300 dB, so later comparisons never see
// -inf or NaN.
double db (double powerRatio) { return 10.0 * std::log10 (std::max (powerRatio, 1.0e-30)); }

// Reverberation time from Schroeder's backward integration: a least-squares line through the
// energy decay curve from -5 dB down to -5 - rangeDb dB, extrapolated to 60 dB. Returns 0 when
// the decay never gets that deep.
double decayTime (const Signal& x, double rangeDb)
{
    // The loop walks backwards, so edc[i] holds the energy from sample i to the end. acc ends as
    // the total, which makes edc[0] / acc equal to 1, or 0 dB.
    std::vector<double> edc (x.size());
    double acc = 0.0;
    for (size_t i = x.size(); i-- > 0;)
        edc[i] = (acc += x[i] * x[i]);
    if (acc <= 0.0)
        return 0.0;

    // Running sums for the least-squares fit of level against time: the count, Σt, Σlevel, Σt² and
    // Σt·level.
    double n = 0, st = 0, sl = 0, stt = 0, stl = 0;
    for (size_t i = 0; i < edc.size(); ++i)
    {
        const double level = db (edc[i] / acc);
        // Samples above -5 dB are skipped because the curve falls monotonically, so the fit starts
        // at the first sample at or below -5 dB.
        if (level > -5.0)
            continue;
        if (level < -5.0 - rangeDb)
        {
            // This is the ordinary least-squares slope in dB per second. A slope of -30 dB/s gives
            // 60 / 30 = 2 s. A flat or rising fit returns 0 rather than a negative time.
            const double slope = (n * stl - st * sl) / (n * stt - st * st);
            return slope < 0.0 ? -60.0 / slope : 0.0;
        }
        const double t = (double) i / kRate;
        n += 1;
        st += t;
        sl += level;
        stt += t * t;
        stl += t * level;
    }
    return 0.0;
}

// t30 fits the fall from -5 to -35 dB and t20 fits the fall from -5 to -25 dB. Both filter to one
// octave first, so the decay is that band's alone.
double t30 (const Signal& x, double hz) { return decayTime (octaveBand (x, hz), 30.0); }
double t20 (const Signal& x, double hz) { return decayTime (octaveBand (x, hz), 20.0); }

// First sample of any channel above the given share of the overall peak.
size_t onsetOf (const std::vector<Signal>& channels, double shareOfPeak)
{
    // The peak is taken over all channels together. The first index where any channel exceeds the
    // share wins. A share of 0.3 sits about 10.5 dB below the peak in amplitude. An all-zero input
    // returns the length.
    double peak = 0.0;
    for (const auto& ch : channels)
        for (auto v : ch)
            peak = std::max (peak, std::abs (v));
    for (size_t i = 0; i < channels[0].size(); ++i)
        for (const auto& ch : channels)
            if (std::abs (ch[i]) > shareOfPeak * peak)
                return i;
    return channels[0].size();
}

double correlation (const Signal& a, const Signal& b)
{
    // Zero-lag correlation without mean removal, in the range -1 to 1. Both signals are read over
    // the length of a.
    return std::inner_product (a.begin(), a.end(), b.begin(), 0.0) / std::sqrt (energy (a) * energy (b));
}

// Normalised echo density (Abel & Huang) of a 20 ms window: the share of samples beyond one
// standard deviation, relative to that of Gaussian noise. About 1 for a dense reverberant field,
// well below 1 for a few separate reflections.
double echoDensity (const Signal& x, size_t from)
{
    const size_t length = samples (0.020);
    // sd is the RMS around zero over the 960-sample window. 0.3173105 is the share of a Gaussian
    // beyond one standard deviation, so Gaussian noise scores 1.
    const double sd = std::sqrt (energy (x, from, from + length) / (double) length);
    size_t outside = 0;
    for (size_t i = from; i < from + length; ++i)
        outside += std::abs (x[i]) > sd ? 1u : 0u;
    return (double) outside / (double) length / 0.3173105;
}

//==============================================================================
// The room and its microphones, as designed in tools/resource-generator/MicrophoneIRs.cpp

struct MicFile
{
    // resource is the BinaryData lookup name, and fileName is the original name the table must
    // report for it. bytes is the exact resource size.
    const char* resource;
    const char* fileName;
    int channels;
    int bytes;
    // Divided by 343 m/s to give the expected arrival. For example, 3.036 m gives 8.85 ms and
    // 10.968 m gives 31.98 ms.
    double distanceMetres; // from the kit
};

const MicFile kMics[] = {
    { "BM_drums_close_coles4038_wav", "BM_drums_close_coles4038.wav", 1, 252174, 0.922 },
    { "BM_drums_mid_sm2xy_wav", "BM_drums_mid_sm2xy.wav", 2, 503076, 3.036 },
    { "BM_drums_far_c37ortf_wav", "BM_drums_far_c37ortf.wav", 2, 503076, 6.558 },
    { "BM_drums_distant_altec633_wav", "BM_drums_distant_altec633.wav", 1, 252174, 10.968 },
};

// kOctaves and kDesignRt60 pair up by index. The design times fall with every step up in
// frequency, which is what the reverberation test relies on.
constexpr double kOctaves[] = { 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0 };
constexpr double kDesignRt60[] = { 1.75, 1.65, 1.39, 1.17, 1.02, 0.85 };

DecodedWav decodeMic (const MicFile& mic)
{
    int size = 0;
    const char* data = BinaryData::getNamedResource (mic.resource, size);
    // An unknown resource name yields a DecodedWav with opened false, so callers must assert on
    // opened before reading channels.
    return data != nullptr ? decode (data, size) : DecodedWav {};
}

//==============================================================================
// The tail programs, as designed in tools/resource-generator/TailPrograms.cpp

enum class Kind
{
    plate,
    hall,
    church,
    ambience,
    special
};

struct TailRow
{
    const char* name;
    int frames;
    int bytes;
    Kind kind;
    // A value of 0 excludes the row from the decay checks, so it never counts towards the longest
    // non-church time either.
    double designRt;        // T20 at 1 kHz (0: not a plain exponential decay)
    double preDelaySeconds; // where the first sound starts
};

// Rows follow tolvane::kTailIRTable by index, and the plugin's choice number is the row plus 2.
// Rows 0 to 10 are plates, 11 to 14 halls and 15 to 16 churches, and later tests index those
// ranges directly.
const TailRow kTails[] = {
    { "Plate \xc2\xb7 A Plate", 120601, 729376, Kind::plate, 1.90, 0.0 },
    { "Plate \xc2\xb7 Drum", 101895, 616548, Kind::plate, 1.30, 0.0 },
    { "Plate \xc2\xb7 Fat", 122044, 738074, Kind::plate, 1.80, 0.0 },
    { "Plate \xc2\xb7 Large", 147532, 891818, Kind::plate, 2.60, 0.0 },
    { "Plate \xc2\xb7 Short", 104849, 634360, Kind::plate, 0.80, 0.0 },
    { "Plate \xc2\xb7 Silver", 136175, 823308, Kind::plate, 2.10, 0.0 },
    { "Plate \xc2\xb7 Small", 112632, 681298, Kind::plate, 1.00, 0.0 },
    { "Plate \xc2\xb7 Snare", 123936, 749490, Kind::plate, 1.50, 0.0 },
    { "Plate \xc2\xb7 Thin", 118673, 717744, Kind::plate, 1.60, 0.0 },
    { "Plate \xc2\xb7 Vocal", 111251, 672972, Kind::plate, 1.70, 0.015 },
    { "Plate \xc2\xb7 Vox 2", 117981, 713568, Kind::plate, 1.90, 0.035 },
    { "Hall \xc2\xb7 Jazz", 145247, 878028, Kind::hall, 1.80, 0.018 },
    { "Hall \xc2\xb7 Large", 145201, 877752, Kind::hall, 2.50, 0.035 },
    { "Hall \xc2\xb7 Medium", 143399, 866884, Kind::hall, 2.00, 0.025 },
    { "Hall \xc2\xb7 Small", 126606, 765590, Kind::hall, 1.50, 0.015 },
    { "Church \xc2\xb7 Large", 190864, 1153178, Kind::church, 3.30, 0.045 },
    { "Church \xc2\xb7 Small", 145239, 877980, Kind::church, 2.70, 0.030 },
    { "Ambience \xc2\xb7 Medium", 102231, 618572, Kind::ambience, 0.75, 0.004 },
    { "Special \xc2\xb7 Big Bottom", 79010, 478502, Kind::special, 1.10, 0.012 },
    { "Special \xc2\xb7 Buck Ram", 72467, 439044, Kind::special, 0.45, 0.002 },
    { "Special \xc2\xb7 Small & Bright", 79692, 482618, Kind::special, 0.65, 0.002 },
    { "Special \xc2\xb7 Sudden Stop", 88977, 538624, Kind::special, 0.0, 0.003 },
    { "Special \xc2\xb7 Tremelo L\xe2\x86\x92R", 86042, 520926, Kind::special, 1.60, 0.0 },
};

// Row indices into both kTails and kTailIRTable. They hold only while the rows stay in this order.
constexpr size_t kBigBottom = 18, kSmallBright = 20, kSuddenStop = 21, kTremolo = 22, kAmbience = 17;

DecodedWav decodeTail (size_t row)
{
    // Decodes from the processor's own program table rather than by BinaryData name, so this
    // checks the data the plugin would load.
    const auto& entry = tolvane::kTailIRTable[row];
    return entry.data != nullptr ? decode (entry.data, entry.sizeInBytes) : DecodedWav {};
}
} // namespace

//==============================================================================
TEST (EmbeddedResources, MicrophoneWavsMatchTheSlotTable)
{
    for (const auto& mic : kMics)
    {
        SCOPED_TRACE (mic.fileName);
        int size = 0;
        const char* data = BinaryData::getNamedResource (mic.resource, size);
        ASSERT_NE (data, nullptr);
        EXPECT_EQ (size, mic.bytes);
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (mic.resource), mic.fileName);
        expectCompleteRiff (data, size);

        const auto wav = decode (data, size);
        ASSERT_TRUE (wav.opened);
        EXPECT_EQ (wav.numChannels, mic.channels);
        // Each microphone file is 24-bit integer at 48 kHz, with 83083 frames. That is about 1.73
        // s.
        EXPECT_EQ (wav.sampleRate, 48000.0);
        EXPECT_EQ (wav.bitsPerSample, 24u);
        EXPECT_FALSE (wav.floatingPoint);
        EXPECT_EQ (wav.frames, 83083);
        expectSound (wav);
    }
}

TEST (EmbeddedResources, TailWavsMatchTheProgramTable)
{
    // The sizes must agree before rows are indexed in parallel. The ASSERT stops the test instead
    // of reading past either table.
    ASSERT_EQ (std::size (kTails), (size_t) tolvane::kNumTailPrograms);
    for (size_t row = 0; row < std::size (kTails); ++row)
    {
        const auto& expected = kTails[row];
        const auto& entry = tolvane::kTailIRTable[row];
        SCOPED_TRACE (expected.name);
        EXPECT_STREQ (entry.name, expected.name);
        ASSERT_NE (entry.data, nullptr);
        EXPECT_EQ (entry.sizeInBytes, expected.bytes);
        expectCompleteRiff (entry.data, entry.sizeInBytes);

        const auto wav = decode (entry.data, entry.sizeInBytes);
        ASSERT_TRUE (wav.opened);
        EXPECT_EQ (wav.numChannels, 2);
        EXPECT_EQ (wav.sampleRate, 48000.0);
        EXPECT_EQ (wav.bitsPerSample, 24u);
        EXPECT_FALSE (wav.floatingPoint);
        EXPECT_EQ (wav.frames, expected.frames);
        expectSound (wav);
    }
}

TEST (EmbeddedResources, TailChoiceNamesCoverOffAlgorithmicAndTheTable)
{
    EXPECT_EQ (TolvaneProcessor::getTailChoiceName (0), "Off");
    EXPECT_EQ (TolvaneProcessor::getTailChoiceName (1), "Algorithmic");
    // Choices 2 to 24 map to rows 0 to 22, one per program. Choices just outside the range, -1 and
    // 25, must give an empty name.
    for (int choice = 2; choice <= 24; ++choice)
        EXPECT_EQ (TolvaneProcessor::getTailChoiceName (choice), juce::String::fromUTF8 (kTails[(size_t) (choice - 2)].name));
    EXPECT_EQ (TolvaneProcessor::getTailChoiceName (2), juce::String::fromUTF8 ("Plate \xc2\xb7 A Plate"));
    EXPECT_EQ (TolvaneProcessor::getTailChoiceName (24), juce::String::fromUTF8 ("Special \xc2\xb7 Tremelo L\xe2\x86\x92R"));
    EXPECT_TRUE (TolvaneProcessor::getTailChoiceName (-1).isEmpty());
    EXPECT_TRUE (TolvaneProcessor::getTailChoiceName (25).isEmpty());
}

//==============================================================================
TEST (LiveRoom, ReverberationTimePerOctaveHoldsTheDesignAndFallsTowardsTheTop)
{
    for (const auto& mic : kMics)
    {
        SCOPED_TRACE (mic.fileName);
        const auto wav = decodeMic (mic);
        ASSERT_TRUE (wav.opened);
        for (const auto& ch : wav.channels)
        {
            // previous starts huge so the lowest octave always passes the rising-time check. Each
            // later octave may exceed the one below by at most 5%.
            double previous = 1.0e9;
            for (size_t b = 0; b < std::size (kOctaves); ++b)
            {
                const double measured = t30 (ch, kOctaves[b]);
                EXPECT_NEAR (measured, kDesignRt60[b], 0.15 * kDesignRt60[b]) << kOctaves[b] << " Hz";
                EXPECT_LT (measured, previous * 1.05) << kOctaves[b] << " Hz"; // never clearly longer than below
                previous = measured;
            }
            // The design ratio is 0.85 / 1.75, about 0.49, so under 0.7 leaves room for
            // measurement error.
            EXPECT_LT (t30 (ch, 4000.0), 0.7 * t30 (ch, 125.0));
        }
    }
}

TEST (LiveRoom, FirstArrivalsFollowTheMicrophoneDistances)
{
    double previous = -1.0;
    for (const auto& mic : kMics)
    {
        SCOPED_TRACE (mic.fileName);
        const auto wav = decodeMic (mic);
        ASSERT_TRUE (wav.opened);
        // The onset at 30% of the peak gives the direct sound. The close microphone at 0.922 m
        // should arrive near 2.69 ms, within 1 ms either way.
        const double arrivalMs = (double) onsetOf (wav.channels, 0.3) / kRate * 1000.0;
        EXPECT_NEAR (arrivalMs, mic.distanceMetres / 343.0 * 1000.0, 1.0);
        EXPECT_GT (arrivalMs, previous); // close < mid < far < corner
        previous = arrivalMs;
    }
}

TEST (LiveRoom, DirectToReverberantRatioFallsFromCloseToCorner)
{
    double previous = 1.0e9;
    for (const auto& mic : kMics)
    {
        SCOPED_TRACE (mic.fileName);
        const auto wav = decodeMic (mic);
        ASSERT_TRUE (wav.opened);
        const size_t arrival = onsetOf (wav.channels, 0.3);
        // The direct sound is a 3 ms window from 24 samples before the onset to 120 after it.
        // Everything else, including any sound before the window, counts as reverberant.
        const size_t from = arrival - samples (0.0005), to = arrival + samples (0.0025);
        const double direct = energy (wav.channels, from, to);
        const double drr = db (direct / (energy (wav.channels) - direct));
        // Each microphone's ratio must be more than 3 dB below the previous one. The first passes
        // because previous starts at 1e9.
        EXPECT_LT (drr, previous - 3.0);
        previous = drr;
    }
}

TEST (LiveRoom, CoincidentPairIsFarMoreCoherentThanTheSpacedPair)
{
    // Rows 1 and 2 of kMics are the two stereo pairs. The test depends on that order.
    const auto xy = decodeMic (kMics[1]);
    const auto ortf = decodeMic (kMics[2]);
    ASSERT_EQ (xy.numChannels, 2);
    ASSERT_EQ (ortf.numChannels, 2);

    const double xyCorrelation = correlation (xy.channels[0], xy.channels[1]);
    const double ortfCorrelation = correlation (ortf.channels[0], ortf.channels[1]);
    EXPECT_GT (xyCorrelation, 0.6);
    EXPECT_LT (ortfCorrelation, 0.5);
    EXPECT_GT (xyCorrelation - ortfCorrelation, 0.3);

    // Above 1 kHz the 17 cm spacing leaves the ORTF pair's diffuse field nearly uncorrelated.
    EXPECT_LT (std::abs (correlation (octaveBand (ortf.channels[0], 2000.0), octaveBand (ortf.channels[1], 2000.0))), 0.35);
}

TEST (LiveRoom, CornerDynamicIsBandLimitedAndTheRibbonIsNot)
{
    const auto bandLevel = [] (const DecodedWav& wav, double hz)
    { return db (energy (octaveBand (wav.channels[0], hz)) / energy (octaveBand (wav.channels[0], 1000.0))); };

    const auto ribbon = decodeMic (kMics[0]);
    const auto dynamic = decodeMic (kMics[3]);
    ASSERT_TRUE (ribbon.opened && dynamic.opened);
    EXPECT_LT (bandLevel (dynamic, 63.0), bandLevel (ribbon, 63.0) - 6.0);
    EXPECT_LT (bandLevel (dynamic, 16000.0), bandLevel (ribbon, 16000.0) - 12.0);
}

//==============================================================================
TEST (TailPrograms, DecayTimesHoldTheirDesignAndChurchesRingLongest)
{
    // shortestChurch and shortestHall start huge and longestOther starts at zero, so the first
    // measurement of each kind sets them.
    double longestOther = 0.0, shortestChurch = 1.0e9, shortestHall = 1.0e9;
    for (size_t row = 0; row < std::size (kTails); ++row)
    {
        const auto& tail = kTails[row];
        if (tail.designRt <= 0.0)
            continue;
        SCOPED_TRACE (tail.name);
        const auto wav = decodeTail (row);
        ASSERT_TRUE (wav.opened);
        // T20 at 1 kHz of the mono sum. It is used both for the ±15% design check and for the
        // ordering between kinds.
        const double measured = t20 (sum (wav.channels), 1000.0);
        EXPECT_NEAR (measured, tail.designRt, 0.15 * tail.designRt);

        if (tail.kind == Kind::church)
            shortestChurch = std::min (shortestChurch, measured);
        else
            longestOther = std::max (longestOther, measured);
        if (tail.kind == Kind::hall)
        {
            shortestHall = std::min (shortestHall, measured);
            EXPECT_GT (measured, 1.3);
        }
        if (tail.kind == Kind::plate)
        {
            EXPECT_LT (measured, 3.0);
        }
    }
    EXPECT_GT (shortestChurch, longestOther);
    // Ambience must decay in under half the time of the shortest measured hall.
    EXPECT_LT (t20 (sum (decodeTail (kAmbience).channels), 1000.0), 0.5 * shortestHall);
}

TEST (TailPrograms, PlatesAreDenseAtOnceWhileHallsAndChurchesBuildUpAfterAPreDelay)
{
    for (size_t row = 0; row < std::size (kTails); ++row)
    {
        const auto& tail = kTails[row];
        if (tail.kind != Kind::plate && tail.kind != Kind::hall && tail.kind != Kind::church)
            continue;
        SCOPED_TRACE (tail.name);
        const auto wav = decodeTail (row);
        ASSERT_TRUE (wav.opened);
        // Plates must start within 2 ms of their pre-delay and be dense in their first 20 ms. The
        // other kinds must start within 1 ms of theirs and have a pre-delay of at least 15 ms.
        const size_t onset = onsetOf (wav.channels, 0.01); // first sound within 40 dB of the peak
        const auto& left = wav.channels[0];

        if (tail.kind == Kind::plate)
        {
            EXPECT_LT ((double) onset / kRate, tail.preDelaySeconds + 0.002);
            EXPECT_GT (echoDensity (left, onset), 0.85);
        }
        else
        {
            EXPECT_NEAR ((double) onset / kRate, tail.preDelaySeconds, 0.001);
            EXPECT_GE (tail.preDelaySeconds, 0.015);
            EXPECT_LT (echoDensity (left, onset), 0.75);                   // separate early reflections ...
            EXPECT_GT (echoDensity (left, onset + samples (0.200)), 0.8); // ... grown into a dense tail
        }
    }
}

TEST (TailPrograms, PlatesAreBrighterThanHalls)
{
    // The ratio of the 4 kHz to the 500 Hz octave energy in the mono sum. A larger value means a
    // brighter program.
    const auto highShare = [] (const DecodedWav& wav)
    {
        const auto mono = sum (wav.channels);
        return energy (octaveBand (mono, 4000.0)) / energy (octaveBand (mono, 500.0));
    };
    // Every plate, rows 0 to 10, is compared with every hall, rows 11 to 14, which makes 44
    // comparisons.
    for (size_t plate = 0; plate < 11; ++plate)
        for (size_t hall = 11; hall < 15; ++hall)
            EXPECT_GT (highShare (decodeTail (plate)), highShare (decodeTail (hall))) << kTails[plate].name << " vs " << kTails[hall].name;
}

TEST (TailPrograms, AmbienceIsEarlyReflectionHeavy)
{
    // Clarity C50: the first 50 ms after the onset against everything after, in dB.
    const auto c50 = [] (size_t row)
    {
        const auto wav = decodeTail (row);
        const size_t onset = onsetOf (wav.channels, 0.01);
        // The early window is 2400 samples from the onset. The late part is everything else,
        // including any sound before the onset.
        const double early = energy (wav.channels, onset, onset + samples (0.050));
        return db (early / (energy (wav.channels) - early));
    };
    // Above +3 dB, the first 50 ms holds about twice the energy of everything after it.
    EXPECT_GT (c50 (kAmbience), 3.0);
    for (size_t row = 11; row < 17; ++row) // halls and churches
        EXPECT_LT (c50 (row), 0.0) << kTails[row].name;
}

TEST (TailPrograms, BigBottomIsBassHeavyAndSmallAndBrightIsShortAndBright)
{
    const auto bigBottom = sum (decodeTail (kBigBottom).channels);
    // The 63 and 125 Hz octaves together must carry more than four times the energy of the 2 and 4
    // kHz octaves, which is 6 dB more.
    EXPECT_GT (energy (octaveBand (bigBottom, 63.0)) + energy (octaveBand (bigBottom, 125.0)),
               4.0 * (energy (octaveBand (bigBottom, 2000.0)) + energy (octaveBand (bigBottom, 4000.0))));
    EXPECT_GT (t20 (bigBottom, 125.0), 1.3 * t20 (bigBottom, 1000.0));

    const auto smallBright = sum (decodeTail (kSmallBright).channels);
    EXPECT_LT (t20 (smallBright, 1000.0), 0.8);
    // The 4 kHz octave must carry at least ten times the energy of the 250 Hz octave.
    EXPECT_GT (db (energy (octaveBand (smallBright, 4000.0)) / energy (octaveBand (smallBright, 250.0))), 10.0);
}

TEST (TailPrograms, SuddenStopHoldsThenFallsByMoreThanFortyDecibelsWithinTwentyMilliseconds)
{
    const auto wav = decodeTail (kSuddenStop);
    ASSERT_TRUE (wav.opened);
    // Mean energy per sample across both channels over [from, to). That keeps windows of different
    // lengths comparable.
    const auto power = [&] (double from, double to)
    { return energy (wav.channels, samples (from), samples (to)) / (double) (samples (to) - samples (from)); };

    // The gate: the last millisecond within 20 dB of the loudest 10 ms.
    double loudest = 0.0;
    // Windows of 10 ms, stepped by 1 ms across the first second, find the loudest stretch. The
    // next loop then keeps the end of the last 1 ms frame still above 1% of it, which is 20 dB
    // down.
    for (double t = 0.0; t < 1.0; t += 0.001)
        loudest = std::max (loudest, power (t, t + 0.010));
    double cut = 0.0;
    for (double t = 0.0; t < 1.0; t += 0.001)
        if (power (t, t + 0.001) > loudest * 0.01)
            cut = t + 0.001;

    EXPECT_GT (cut, 0.25);
    EXPECT_LT (cut, 0.40);
    // Held is the level from 50 ms to 5 ms before the cut, which stays clear of the cut's own
    // fall. Both drops after the cut are measured against it.
    const double held = power (cut - 0.050, cut - 0.005);
    EXPECT_GT (db (held / loudest), -8.0);                         // held up to the cut
    EXPECT_LT (db (power (cut + 0.015, cut + 0.020) / held), -40.0); // and gone within 20 ms
    EXPECT_LT (db (power (cut + 0.020, 1.8) / held), -40.0);
}

TEST (TailPrograms, TremoloPulsesWhileMovingFromLeftToRight)
{
    const auto wav = decodeTail (kTremolo);
    ASSERT_TRUE (wav.opened);
    const auto leftShare = [&] (double from, double to)
    {
        // The left channel's share of the total energy in the span. 1 is all left, 0.5 is centred
        // and 0 is all right.
        const double l = energy (wav.channels[0], samples (from), samples (to));
        return l / (l + energy (wav.channels[1], samples (from), samples (to)));
    };
    EXPECT_GT (leftShare (0.0, 0.3), 0.75);
    EXPECT_NEAR (leftShare (0.45, 0.75), 0.5, 0.3);
    EXPECT_LT (leftShare (1.0, 1.6), 0.1);

    // Amplitude modulation: the level in 5 ms frames, with its straight-line decay removed,
    // swings with the tremolo rate, strongly here and hardly in the plain plate.
    const auto modulationDepthDb = [] (const DecodedWav& w, double hz)
    {
        const auto mono = sum (w.channels);
        std::vector<double> t, level;
        // The frames run from 50 ms to just under 1 s, 190 frames in all. The 1e-20 floor keeps a
        // silent frame finite in dB.
        for (double s = 0.05; s < 1.0; s += 0.005)
        {
            t.push_back (s);
            level.push_back (db (energy (mono, samples (s), samples (s + 0.005)) + 1.0e-20));
        }
        const double n = (double) t.size();
        const double mt = std::accumulate (t.begin(), t.end(), 0.0) / n, ml = std::accumulate (level.begin(), level.end(), 0.0) / n;
        double stl = 0, stt = 0;
        for (size_t i = 0; i < t.size(); ++i)
        {
            stl += (t[i] - mt) * (level[i] - ml);
            stt += (t[i] - mt) * (t[i] - mt);
        }
        double re = 0, im = 0;
        for (size_t i = 0; i < t.size(); ++i)
        {
            // Subtracting the regression line leaves only the swing. Correlating that residual
            // with a cosine and a sine at hz is a single-bin Fourier transform.
            const double residual = level[i] - ml - stl / stt * (t[i] - mt);
            re += residual * std::cos (2.0 * kPi * hz * t[i]);
            im += residual * std::sin (2.0 * kPi * hz * t[i]);
        }
        // For a residual of 5 sin(2π hz t), the correlation sums reach about 5n/2, and 2 · (5n/2)
        // / n gives back 5 dB.
        return 2.0 * std::sqrt (re * re + im * im) / n; // amplitude of the swing in dB
    };
    EXPECT_GT (modulationDepthDb (wav, 5.5), 5.0);
    EXPECT_LT (modulationDepthDb (decodeTail (0), 5.5), 1.5);
}

TEST (TailPrograms, StereoProgramsAreDecorrelated)
{
    for (size_t row = 0; row < std::size (kTails); ++row)
    {
        const auto wav = decodeTail (row);
        ASSERT_TRUE (wav.opened);
        // The zero-lag correlation between the channels must stay under 0.35 in magnitude for
        // every program, the Tremolo program included.
        EXPECT_LT (std::abs (correlation (wav.channels[0], wav.channels[1])), 0.35) << kTails[row].name;
    }
}
