// The band-limited resampler that brings the 48 kHz impulse responses to the host's rate.

#include "engine/IRResampler.h"
#include "SameBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using tolvane::resampleImpulseResponse;

namespace
{
using testing_bits::sameBits;

juce::AudioBuffer<float> sineAt (double hz, double rate, int length, float amplitude = 0.5f)
{
    juce::AudioBuffer<float> b (1, length);
    for (int i = 0; i < length; ++i)
        b.setSample (0, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / rate));
    return b;
}

/** Level in dB, relative to `amplitude`, of the sine at `hz` in the middle half of `b`: a
    least-squares fit of a sine and a cosine, away from the edges, weighted by a Hann window so that
    a strong tone nearby does not leak into the fit. */
double levelDb (const juce::AudioBuffer<float>& b, double hz, double rate, float amplitude = 0.5f)
{
    double ss = 0.0, cc = 0.0, sc = 0.0, ys = 0.0, yc = 0.0;
    const int n = b.getNumSamples();

    for (int i = n / 4; i < 3 * n / 4; ++i)
    {
        const double hann = std::pow (std::sin (juce::MathConstants<double>::pi * (i - n / 4) / (n / 2)), 2.0);
        const double w = juce::MathConstants<double>::twoPi * hz * i / rate;
        const double s = std::sin (w), c = std::cos (w), y = b.getSample (0, i);
        ss += hann * s * s; cc += hann * c * c; sc += hann * s * c; ys += hann * y * s; yc += hann * y * c;
    }

    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det, q = (yc * ss - ys * sc) / det;
    return 20.0 * std::log10 (std::sqrt (a * a + q * q) / amplitude + 1.0e-30);
}

struct RatePair
{
    double from, to;
};

// The usual host rates, a large ratio, and a rate with no small ratio to 48 kHz (it takes the
// interpolated kernel instead of one row per phase).
constexpr RatePair kPairs[] = {
    { 48000.0, 44100.0 }, { 48000.0, 88200.0 }, { 48000.0, 96000.0 }, { 48000.0, 192000.0 },
    { 48000.0, 22050.0 }, { 48000.0, 44056.0 }, { 48000.0, 50001.5 },
};
} // namespace

TEST (IRResampler, PassesTheBandBothRatesCarryAndStopsWhatTheLowerCannot)
{
    for (const auto& pair : kPairs)
    {
        const double lowerNyquist = 0.5 * juce::jmin (pair.from, pair.to);
        const auto where = std::to_string ((int) pair.from) + " -> " + std::to_string (pair.to);

        for (const double fraction : { 0.005, 0.2, 0.5, 0.8, 0.9 })
        {
            const double hz = fraction * lowerNyquist;
            const auto out = resampleImpulseResponse (sineAt (hz, pair.from, 24000), pair.from, pair.to);
            EXPECT_NEAR (levelDb (out, hz, pair.to), 0.0, 0.001) << where << " at " << hz << " Hz";
        }

        // Going down, a tone between the two Nyquist frequencies must not fold back below the
        // lower one; going up, a tone must leave no image above the source's Nyquist frequency.
        const double tone = pair.to < pair.from ? 0.5 * (lowerNyquist + 0.5 * pair.from) : 0.85 * lowerNyquist;
        const double mirror = pair.to < pair.from ? pair.to - tone : pair.from - tone;
        const auto out = resampleImpulseResponse (sineAt (tone, pair.from, 24000), pair.from, pair.to);
        EXPECT_LT (levelDb (out, mirror, pair.to), -100.0) << where << ", " << tone << " Hz mirrored to " << mirror;
    }
}

TEST (IRResampler, KeepsTimingAndLength)
{
    for (const auto& pair : kPairs)
    {
        const auto where = std::to_string ((int) pair.from) + " -> " + std::to_string (pair.to);

        // Clicks 7 ms and 500 ms in, on a source whose length does not divide evenly.
        juce::AudioBuffer<float> source (2, 40001);
        source.clear();
        source.setSample (0, 336, 1.0f);
        source.setSample (1, 24000, -1.0f);

        const auto out = resampleImpulseResponse (source, pair.from, pair.to);
        ASSERT_EQ (out.getNumChannels(), 2) << where;
        EXPECT_EQ (out.getNumSamples(), juce::roundToInt (40001 * pair.to / pair.from)) << where;

        for (const auto& [channel, seconds] : { std::pair { 0, 0.007 }, std::pair { 1, 0.5 } })
        {
            // The peak sits within half a sample of the click's time.
            int peak = 0;
            for (int i = 1; i < out.getNumSamples(); ++i)
                if (std::abs (out.getSample (channel, i)) > std::abs (out.getSample (channel, peak)))
                    peak = i;
            EXPECT_NEAR (peak / pair.to, seconds, 0.5 / pair.to) << where << ", channel " << channel;
        }
    }
}

TEST (IRResampler, LeavesAloneWhatNeedsNoResampling)
{
    juce::AudioBuffer<float> source (2, 1000);
    for (int i = 0; i < 1000; ++i)
        for (int ch = 0; ch < 2; ++ch)
            source.setSample (ch, i, std::sin (0.37f * (float) (i + 50 * ch)) * 0.3f);

    struct Case
    {
        const char* label;
        double from, to;
    };
    const Case cases[] = {
        { "equal rates", 48000.0, 48000.0 },
        { "no source rate", 0.0, 44100.0 },
        { "no target rate", 48000.0, 0.0 },
        { "negative rate", 48000.0, -44100.0 },
        { "not a number", 48000.0, std::nan ("") },
        { "infinite rate", std::numeric_limits<double>::infinity(), 44100.0 },
        { "65 times down", 48000.0, 48000.0 / 65.0 },
        { "65 times up", 48000.0, 48000.0 * 65.0 },
    };

    for (const auto& c : cases)
    {
        EXPECT_FALSE (tolvane::resamplesBetween (c.from, c.to)) << c.label;
        EXPECT_TRUE (sameBits (resampleImpulseResponse (source, c.from, c.to), source)) << c.label;
    }

    // The widest ratio still converts.
    EXPECT_EQ (resampleImpulseResponse (source, 48000.0, 48000.0 * 64.0).getNumSamples(), 64000);
    EXPECT_EQ (resampleImpulseResponse (source, 48000.0, 48000.0 / 64.0).getNumSamples(), 16);

    EXPECT_EQ (resampleImpulseResponse (juce::AudioBuffer<float> (2, 0), 48000.0, 44100.0).getNumSamples(), 0);

    // A single sample still gives at least one.
    juce::AudioBuffer<float> one (1, 1);
    one.setSample (0, 0, 1.0f);
    const auto down = resampleImpulseResponse (one, 48000.0, 8000.0);
    ASSERT_EQ (down.getNumSamples(), 1);
    EXPECT_TRUE (std::isfinite (down.getSample (0, 0)));
}
