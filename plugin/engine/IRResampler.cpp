#include "IRResampler.h"

#include <cmath>
#include <cstdint>
#include <numeric>
#include <system_error>
#include <thread>
#include <vector>

namespace tolvane
{

namespace
{
// The low-pass, relative to the Nyquist frequency of the lower rate: pass band to 0.91, stop band
// from 1.0 on. A Kaiser window for 110 dB keeps the pass band within 3e-6 (0.00003 dB).
constexpr double kPassBandEdge = 0.91;
constexpr double kStopBandEdge = 1.0;
constexpr double kStopBandDb = 110.0;

// A rate pair whose reduced ratio has at most this many output positions per source sample gets a
// kernel row for each of them; any other pair interpolates between this many rows.
constexpr int kMaxPhases = 4096;

double besselI0 (double x) noexcept
{
    // The power series converges quickly for the arguments a Kaiser window needs (below 15).
    double sum = 1.0, term = 1.0;
    const double halfX = 0.5 * x;

    for (int k = 1; k < 100 && term > 1.0e-17 * sum; ++k)
    {
        term *= (halfX / k) * (halfX / k);
        sum += term;
    }

    return sum;
}

/** The windowed-sinc kernel sampled at every source position a phase reads, one row per phase;
    rows are padded with zeros to a multiple of 8 taps so the dot product runs in whole groups. */
struct KernelTable
{
    int halfTaps = 0; // W: a row covers source offsets -W + 1 .. W from the position's integer part
    int rowLength = 0;
    int numPhases = 0;
    std::vector<float> taps; // (numPhases + 1) rows; row p is for the fraction p / numPhases

    const float* row (int phase) const noexcept { return taps.data() + (size_t) phase * (size_t) rowLength; }
};

KernelTable makeKernel (double fromRate, double toRate, int numPhases)
{
    const double lowerNyquist = 0.5 * juce::jmin (fromRate, toRate);
    const double cutoff = 0.5 * (kPassBandEdge + kStopBandEdge) * lowerNyquist / fromRate; // cycles per source sample
    const double transition = (kStopBandEdge - kPassBandEdge) * lowerNyquist / fromRate;

    // Kaiser's estimates of the window's length and shape for the wanted attenuation.
    const double beta = 0.1102 * (kStopBandDb - 8.7);
    const double halfWidth = 0.5 * (kStopBandDb - 7.95) / (2.285 * juce::MathConstants<double>::twoPi * transition);
    const double i0Beta = besselI0 (beta);

    KernelTable kernel;
    kernel.halfTaps = (int) std::ceil (halfWidth);
    kernel.rowLength = (2 * kernel.halfTaps + 7) / 8 * 8;
    kernel.numPhases = numPhases;
    kernel.taps.assign ((size_t) (numPhases + 1) * (size_t) kernel.rowLength, 0.0f);

    std::vector<double> row ((size_t) (2 * kernel.halfTaps));

    for (int phase = 0; phase <= numPhases; ++phase)
    {
        const double fraction = (double) phase / (double) numPhases;
        double sum = 0.0;

        for (int i = 0; i < 2 * kernel.halfTaps; ++i)
        {
            const double x = (double) (i - kernel.halfTaps + 1) - fraction; // source offset from the position
            const double u = x / halfWidth;
            double h = 0.0;

            if (std::abs (u) < 1.0)
            {
                const double arg = juce::MathConstants<double>::twoPi * cutoff * x;
                const double sinc = std::abs (arg) < 1.0e-12 ? 1.0 : std::sin (arg) / arg;
                h = 2.0 * cutoff * sinc * besselI0 (beta * std::sqrt (1.0 - u * u)) / i0Beta;
            }

            row[(size_t) i] = h;
            sum += h;
        }

        // Every phase passes DC at exactly unity, so the phase pattern leaves no ripple of its own.
        auto* dest = kernel.taps.data() + (size_t) phase * (size_t) kernel.rowLength;
        for (int i = 0; i < 2 * kernel.halfTaps; ++i)
            dest[i] = (float) (row[(size_t) i] / sum);
    }

    return kernel;
}

float dot (const float* a, const float* b, int length) noexcept
{
    // Eight running sums side by side, which the compiler keeps in vector registers.
    float acc[8] = {};

    for (int i = 0; i < length; i += 8)
        for (int k = 0; k < 8; ++k)
            acc[k] += a[i + k] * b[i + k];

    return ((acc[0] + acc[4]) + (acc[1] + acc[5])) + ((acc[2] + acc[6]) + (acc[3] + acc[7]));
}

/** from / to as a ratio of integers, when both rates are whole numbers of hertz. */
bool reduceRatio (double fromRate, double toRate, std::int64_t& num, std::int64_t& den) noexcept
{
    if (fromRate != std::floor (fromRate) || toRate != std::floor (toRate) || fromRate > 1.0e9 || toRate > 1.0e9)
        return false;

    const auto a = (std::int64_t) fromRate, b = (std::int64_t) toRate;
    const auto g = std::gcd (a, b);
    num = a / g;
    den = b / g;
    return true;
}
} // namespace

bool resamplesBetween (double fromRate, double toRate) noexcept
{
    constexpr double kWidestRatio = 64.0;

    return std::isfinite (fromRate) && std::isfinite (toRate) && fromRate > 0.0 && toRate > 0.0 && fromRate != toRate
        && fromRate <= kWidestRatio * toRate && toRate <= kWidestRatio * fromRate;
}

juce::AudioBuffer<float> resampleImpulseResponse (juce::AudioBuffer<float> source, double fromRate, double toRate)
{
    const int inLength = source.getNumSamples();

    if (! resamplesBetween (fromRate, toRate) || inLength == 0 || source.getNumChannels() == 0)
        return source;

    const double step = fromRate / toRate; // source samples per output sample
    const int outLength = juce::roundToInt (juce::jmax (1.0, inLength / step));

    std::int64_t num = 0, den = 0;
    const bool exactPhases = reduceRatio (fromRate, toRate, num, den) && den <= kMaxPhases;
    const auto kernel = makeKernel (fromRate, toRate, exactPhases ? (int) den : kMaxPhases);

    juce::AudioBuffer<float> result (source.getNumChannels(), outLength);

    const auto resampleChannel = [&] (int ch)
    {
        // The source with silence on both sides, as far as a row can reach, so no read needs a check.
        const int lead = kernel.halfTaps;
        const int padded = lead + inLength + kernel.rowLength + 2;
        std::vector<float> input ((size_t) padded, 0.0f);
        std::copy (source.getReadPointer (ch), source.getReadPointer (ch) + inLength, input.begin() + lead);

        auto* out = result.getWritePointer (ch);

        for (int j = 0; j < outLength; ++j)
        {
            std::int64_t whole;
            int phase;
            float weight = 0.0f; // how far between row `phase` and the next one, for inexact ratios

            if (exactPhases)
            {
                const auto position = (std::int64_t) j * num;
                whole = position / den;
                phase = (int) (position % den);
            }
            else
            {
                const double position = (double) j * step;
                whole = (std::int64_t) position;
                const double scaled = (position - (double) whole) * kMaxPhases;
                phase = juce::jlimit (0, kMaxPhases - 1, (int) scaled);
                weight = (float) (scaled - phase);
            }

            // The row starts at source offset -W + 1, which is padded index whole + 1.
            const float* window = input.data() + juce::jmin ((std::int64_t) (padded - kernel.rowLength), whole + 1);
            float value = dot (window, kernel.row (phase), kernel.rowLength);

            if (weight > 0.0f)
                value += weight * (dot (window, kernel.row (phase + 1), kernel.rowLength) - value);

            out[j] = value;
        }
    };

    // The channels are independent, and the caller (the message thread) waits for all of them: the
    // channels after the first run on helper threads of their own. Where no thread can be started
    // they run here, one after the other.
    std::vector<std::thread> helpers;
    helpers.reserve ((size_t) source.getNumChannels());
    int ch = 1;

    try
    {
        for (; ch < source.getNumChannels(); ++ch)
            helpers.emplace_back (resampleChannel, ch);
    }
    catch (const std::system_error&)
    {
    }

    resampleChannel (0);
    for (int rest = ch; rest < source.getNumChannels(); ++rest)
        resampleChannel (rest);
    for (auto& helper : helpers)
        helper.join();

    return result;
}

juce::AudioBuffer<float> resampleNormalisedImpulseResponse (juce::AudioBuffer<float> source, double fromRate,
                                                            double toRate)
{
    // The convolution's own rule, on the response at the rate it was recorded at.
    float largestSumOfSquares = 0.0f;
    for (int ch = 0; ch < source.getNumChannels(); ++ch)
    {
        const float* samples = source.getReadPointer (ch);
        largestSumOfSquares = juce::jmax (largestSumOfSquares,
                                          std::accumulate (samples, samples + source.getNumSamples(), 0.0f,
                                                           [] (float sum, float x) { return sum + x * x; }));
    }
    float gain = largestSumOfSquares < 1.0e-8f ? 1.0f : 0.125f / std::sqrt (largestSumOfSquares);

    // The resampler keeps amplitudes: at twice the rate the same sound takes twice as many samples of
    // the same height, and a convolution sums twice as many products. Scaled by the ratio of the rates,
    // the response's gain at every frequency it carries stays the recording's.
    if (resamplesBetween (fromRate, toRate) && source.getNumSamples() > 0)
        gain *= (float) (fromRate / toRate);

    auto result = resampleImpulseResponse (std::move (source), fromRate, toRate);
    result.applyGain (gain);
    return result;
}

} // namespace tolvane
