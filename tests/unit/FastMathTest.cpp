// The road's own tanh and sin stay within a few units in the last place of the library's: swept
// densely over every range the road feeds them, at the edges of their pieces, and at the values
// that need care (zero, infinities, NaN).

#include "engine/FastMath.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>

namespace
{
constexpr double kMaxAbsoluteError = 2.0e-7;

struct Worst
{
    double error = 0.0;
    float at = 0.0f;

    void take (double e, float x)
    {
        if (e > error)
        {
            error = e;
            at = x;
        }
    }
};

/** Feeds `check` about `count` evenly spaced floats from `from` to `to`, plus the neighbours of each
    end, so that both sides of every joint are seen. */
template <typename Check>
void sweep (float from, float to, int count, Check&& check)
{
    const double step = ((double) to - (double) from) / count;
    for (int i = 0; i <= count; ++i)
        check ((float) ((double) from + step * i));

    for (const float edge : { from, to })
    {
        float below = edge, above = edge;
        for (int k = 0; k < 64; ++k)
        {
            check (below = std::nextafter (below, -std::numeric_limits<float>::infinity()));
            check (above = std::nextafter (above, std::numeric_limits<float>::infinity()));
        }
    }
}
} // namespace

TEST (FastMath, TanhStaysWithinAFewUlpOfTheLibrary)
{
    // The saturation drives into tanh with up to 42 dB of gain, the drive with up to 27 dB: every
    // magnitude up to far past 1 in float, and a joint between the pieces at 0.5.
    struct Range { float from, to; int count; };
    const Range ranges[] = { { -40.0f, 40.0f, 4'000'000 }, { -1.0f, 1.0f, 2'000'000 }, { 0.49f, 0.51f, 200'000 },
                             { -0.51f, -0.49f, 200'000 }, { 8.5f, 10.0f, 100'000 } };

    Worst absolute, relative;
    for (const auto& r : ranges)
    {
        sweep (r.from, r.to, r.count, [&] (float x)
        {
            const double reference = std::tanh (x);
            const double error = std::abs ((double) tolvane::fastmath::tanh (x) - reference);
            absolute.take (error, x);
            if (std::abs (x) < 0.5f && x != 0.0f)
                relative.take (error / std::abs (reference), x);
        });
    }

    // Near zero the result keeps its relative accuracy (no noise floor for quiet signals).
    for (float x = 1.0e-30f; x < 0.5f; x *= 1.01f)
        for (const float signedX : { x, -x })
            relative.take (std::abs ((double) tolvane::fastmath::tanh (signedX) - std::tanh ((double) signedX))
                               / std::abs (std::tanh ((double) signedX)),
                           signedX);

    EXPECT_LE (absolute.error, kMaxAbsoluteError) << "at " << absolute.at;
    EXPECT_LE (relative.error, 4.0e-7) << "at " << relative.at;

    EXPECT_EQ (tolvane::fastmath::tanh (0.0f), 0.0f);
    EXPECT_EQ (tolvane::fastmath::tanh (std::numeric_limits<float>::infinity()), 1.0f);
    EXPECT_EQ (tolvane::fastmath::tanh (-std::numeric_limits<float>::infinity()), -1.0f);
    EXPECT_EQ (tolvane::fastmath::tanh (1.0e6f), 1.0f);
    EXPECT_TRUE (std::isnan (tolvane::fastmath::tanh (std::numeric_limits<float>::quiet_NaN())));

    // Exactly odd, so a symmetric signal stays symmetric.
    for (const float x : { 1.0e-3f, 0.3f, 0.5f, 0.7f, 2.0f, 9.0f })
        EXPECT_EQ (tolvane::fastmath::tanh (-x), -tolvane::fastmath::tanh (x)) << x;
}

TEST (FastMath, SinStaysWithinAFewUlpOfTheLibrary)
{
    // The modulation's argument is 2 pi times a phase in [0, 1); a little beyond on both sides too.
    Worst absolute;
    const auto check = [&] (float x)
    { absolute.take (std::abs ((double) tolvane::fastmath::sin (x) - (double) std::sin (x)), x); };

    sweep (-1.0f, 7.5f, 8'000'000, check);
    for (int quadrant = 0; quadrant <= 4; ++quadrant)
    {
        const auto joint = (float) (quadrant * juce::MathConstants<double>::halfPi);
        sweep (joint - 0.01f, joint + 0.01f, 20'000, check);
    }

    // Every phase the road can produce near the start and the end of a cycle.
    for (float phase = 1.0e-30f; phase < 1.0e-3f; phase *= 1.001f)
        check (juce::MathConstants<float>::twoPi * phase);
    for (float phase = 0.999f; phase < 1.0f; phase = std::nextafter (phase, 1.0f))
        check (juce::MathConstants<float>::twoPi * phase);

    EXPECT_LE (absolute.error, kMaxAbsoluteError) << "at " << absolute.at;
    EXPECT_EQ (tolvane::fastmath::sin (0.0f), 0.0f);
}
