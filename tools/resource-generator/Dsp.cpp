/*
 * Implements the generator's DSP helpers: a windowed-sinc kernel for fractional impulses and
 * shifts, a seeded random generator, biquad coefficient recipes with a transposed direct form II
 * filter, the band-summing crossover and a decay-time estimate. kernelFor supplies the same 16
 * taps to both addImpulse and advanced. The biquad factories share Rbj for the angular frequency
 * and normalised for the division by a0. combineBands and decayTimeSeconds build on
 * Biquad::process, whose state starts at zero on every call, so running one section twice on a
 * signal cascades two identical sections.
 */
#include "Dsp.h"

#include <algorithm>
#include <cmath>

namespace gen::dsp
{
namespace
{
constexpr double kPi = 3.14159265358979323846;

// Crossover frequencies: the geometric midpoints between neighbouring band centres.
constexpr std::array<double, kNumBands - 1> kCrossoversHz { 88.4, 176.8, 353.6, 707.1, 1414.2, 2828.4, 5656.9, 11313.7 };

// 16 taps in all; addImpulse and advanced skip positions that fall outside the signal instead of
// padding it.
constexpr int kKernelHalfWidth = 8; // windowed-sinc taps on each side

// Lanczos window: sinc(x) times sinc(x / 8), written as 8 sin(pi x) sin(pi x / 8) / (pi x)^2,
// which is 1 at x = 0 and 0 from 8 outward.
double lanczos (double x)
{
    if (std::abs (x) < 1.0e-12)
        return 1.0;
    if (std::abs (x) >= kKernelHalfWidth)
        return 0.0;
    const double px = kPi * x;
    return kKernelHalfWidth * std::sin (px) * std::sin (px / kKernelHalfWidth) / (px * px);
}

// Kernel weights for a fractional position, normalised to unit DC gain.
std::array<double, 2 * kKernelHalfWidth> kernelFor (double frac)
{
    std::array<double, 2 * kKernelHalfWidth> w {};
    double sum = 0.0;
    for (int k = 0; k < 2 * kKernelHalfWidth; ++k)
    {
        // Tap k sits at offset k - 7 - frac from the fractional position: with frac 0.25, taps 7
        // and 8 sit at -0.25 and 0.75, and with frac 0 only tap 7 is non-zero, because sinc
        // vanishes at the other integers.
        w[(size_t) k] = lanczos ((double) (k - kKernelHalfWidth + 1) - frac);
        sum += w[(size_t) k];
    }
    // Dividing by the sum keeps a constant signal constant at any fraction, which the truncated
    // kernel alone would not.
    for (auto& v : w)
        v /= sum;
    return w;
}

// Adds a fixed increment to x in place and mixes the new value, so successive calls on one running
// state yield fresh outputs.
uint64_t splitMix (uint64_t& x)
{
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// k must lie in 1..63, because 0 would make the right shift 64 bits; the callers use 7 and 45.
uint64_t rotl (uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// Shared start of the biquad recipes: the angular frequency with its cosine and sine. The
// frequency is capped at 0.49 of the sample rate (23520 Hz), so w0 stays below pi.
struct Rbj
{
    double w0, cosW, sinW;
    explicit Rbj (double hz)
        : w0 (2.0 * kPi * std::min (hz, 0.49 * kSampleRate) / kSampleRate), cosW (std::cos (w0)), sinW (std::sin (w0))
    {
    }
};

// Divides through by a0 so that process can leave it out.
Biquad normalised (double b0, double b1, double b2, double a0, double a1, double a2)
{
    return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
}
} // namespace

// Anchors must be sorted by rising frequency. Bands outside the anchors take the nearer end value,
// and bands between them are linear in log frequency: with (100, 0.1) and (1000, 0.3), 250 Hz
// gives t = ln 2.5 / ln 10 = 0.398 and a value of 0.180.
BandValues bandsFromCurve (std::initializer_list<std::pair<double, double>> hzAndValue)
{
    std::vector<std::pair<double, double>> anchors (hzAndValue);
    BandValues out {};
    for (size_t b = 0; b < kNumBands; ++b)
    {
        const double f = kBandCentresHz[b];
        if (f <= anchors.front().first)
            out[b] = anchors.front().second;
        else if (f >= anchors.back().first)
            out[b] = anchors.back().second;
        else
            for (size_t i = 1; i < anchors.size(); ++i)
                if (f <= anchors[i].first)
                {
                    const double t = std::log (f / anchors[i - 1].first) / std::log (anchors[i].first / anchors[i - 1].first);
                    out[b] = anchors[i - 1].second + t * (anchors[i].second - anchors[i - 1].second);
                    break;
                }
    }
    return out;
}

// seed is a copy, so successive splitMix calls on it fill the four state words.
Random::Random (uint64_t seed)
{
    for (auto& word : s)
        word = splitMix (seed);
}

// The output comes from s[1] before the update, and t is taken first because s[1] changes below.
uint64_t Random::next()
{
    const uint64_t result = rotl (s[1] * 5, 7) * 9;
    const uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl (s[3], 45);
    return result;
}

// The top 53 bits are scaled by 2^-53, so every value is exact and 1 is never returned.
double Random::uniform() { return (double) (next() >> 11) * (1.0 / 9007199254740992.0); }

double Random::uniform (double lo, double hi) { return lo + (hi - lo) * uniform(); }

double Random::gaussian()
{
    // Box-Muller yields two independent values: the second is cached and returned on the next
    // call, so calls alternate between drawing uniforms and returning the spare.
    if (hasSpare)
    {
        hasSpare = false;
        return spare;
    }
    double u1 = uniform();
    // A u1 near zero would make the log infinite, so it is drawn again.
    while (u1 <= 1.0e-300)
        u1 = uniform();
    const double u2 = uniform();
    const double r = std::sqrt (-2.0 * std::log (u1));
    spare = r * std::sin (2.0 * kPi * u2);
    hasSpare = true;
    return r * std::cos (2.0 * kPi * u2);
}

// With q = 1/sqrt(2) this is a Butterworth low-pass at -3 dB at hz, so two in series reach -6 dB
// there, as combineBands uses.
Biquad Biquad::lowPass (double hz, double q)
{
    const Rbj c (hz);
    const double alpha = c.sinW / (2.0 * q);
    return normalised ((1.0 - c.cosW) / 2.0, 1.0 - c.cosW, (1.0 - c.cosW) / 2.0, 1.0 + alpha, -2.0 * c.cosW, 1.0 - alpha);
}

Biquad Biquad::highPass (double hz, double q)
{
    const Rbj c (hz);
    const double alpha = c.sinW / (2.0 * q);
    return normalised ((1.0 + c.cosW) / 2.0, -(1.0 + c.cosW), (1.0 + c.cosW) / 2.0, 1.0 + alpha, -2.0 * c.cosW, 1.0 - alpha);
}

Biquad Biquad::bandPass (double hz, double q)
{
    const Rbj c (hz);
    const double alpha = c.sinW / (2.0 * q);
    return normalised (alpha, 0.0, -alpha, 1.0 + alpha, -2.0 * c.cosW, 1.0 - alpha);
}

// The numerator is the denominator reversed, so the magnitude is 1 at every frequency and only the
// phase turns, by half a turn at hz.
Biquad Biquad::allPass (double hz, double q)
{
    const Rbj c (hz);
    const double alpha = c.sinW / (2.0 * q);
    return normalised (1.0 - alpha, -2.0 * c.cosW, 1.0 + alpha, 1.0 + alpha, -2.0 * c.cosW, 1.0 - alpha);
}

Biquad Biquad::peak (double hz, double q, double gainDb)
{
    const Rbj c (hz);
    // a = 10^(gainDb / 40), so the centre gain a^2 equals gainDb; +6 dB gives a = 1.41.
    const double a = std::pow (10.0, gainDb / 40.0);
    const double alpha = c.sinW / (2.0 * q);
    return normalised (1.0 + alpha * a, -2.0 * c.cosW, 1.0 - alpha * a, 1.0 + alpha / a, -2.0 * c.cosW, 1.0 - alpha / a);
}

Biquad Biquad::lowShelf (double hz, double gainDb)
{
    const Rbj c (hz);
    const double a = std::pow (10.0, gainDb / 40.0);
    const double alpha = c.sinW / 2.0 * std::sqrt (2.0); // shelf slope 1
    const double k = 2.0 * std::sqrt (a) * alpha;
    return normalised (a * ((a + 1.0) - (a - 1.0) * c.cosW + k), 2.0 * a * ((a - 1.0) - (a + 1.0) * c.cosW),
                       a * ((a + 1.0) - (a - 1.0) * c.cosW - k), (a + 1.0) + (a - 1.0) * c.cosW + k,
                       -2.0 * ((a - 1.0) + (a + 1.0) * c.cosW), (a + 1.0) + (a - 1.0) * c.cosW - k);
}

Biquad Biquad::highShelf (double hz, double gainDb)
{
    const Rbj c (hz);
    const double a = std::pow (10.0, gainDb / 40.0);
    const double alpha = c.sinW / 2.0 * std::sqrt (2.0);
    const double k = 2.0 * std::sqrt (a) * alpha;
    return normalised (a * ((a + 1.0) + (a - 1.0) * c.cosW + k), -2.0 * a * ((a - 1.0) + (a + 1.0) * c.cosW),
                       a * ((a + 1.0) + (a - 1.0) * c.cosW - k), (a + 1.0) - (a - 1.0) * c.cosW + k,
                       2.0 * ((a - 1.0) - (a + 1.0) * c.cosW), (a + 1.0) - (a - 1.0) * c.cosW - k);
}

// Bilinear transform with the cutoff pre-warped by tan; b0 + b1 = 0 removes DC, and b2 = a2 = 0
// make the section first order.
Biquad Biquad::firstOrderHighPass (double hz)
{
    const double k = std::tan (kPi * hz / kSampleRate);
    return normalised (1.0, -1.0, 0.0, 1.0 + k, k - 1.0, 0.0);
}

// The state starts at zero on every call, so each call filters x as if silence came before it.
void Biquad::process (Signal& x) const
{
    double z1 = 0.0, z2 = 0.0;
    for (auto& v : x)
    {
        const double in = v;
        const double out = b0 * in + z1;
        z1 = b1 * in - a1 * out + z2;
        z2 = b2 * in - a2 * out;
        v = out;
    }
}

void process (const FilterChain& chain, Signal& x)
{
    for (const auto& f : chain)
        f.process (x);
}

Signal combineBands (const BandSignals& bands)
{
    constexpr double kButterworthQ = 0.70710678118654752;
    // Every band must be as long as band 0, which sets the output length.
    Signal sum (bands[0].size(), 0.0);

    for (size_t b = 0; b < (size_t) kNumBands; ++b)
    {
        Signal x = bands[b];
        // Silent bands are skipped, since filtering zeros would give zeros.
        if (std::all_of (x.begin(), x.end(), [] (double v) { return v == 0.0; }))
            continue;

        // Example for band 2 (250 Hz): high-pass at 88.4 and 176.8 Hz, low-pass at 353.6 Hz and
        // all-pass at the five crossovers above. Band 0 gets no high-pass and band 8 no low-pass.
        for (size_t k = 0; k < kCrossoversHz.size(); ++k)
        {
            if (k < b) // above this crossover: its high-pass half
            {
                const auto hp = Biquad::highPass (kCrossoversHz[k], kButterworthQ);
                hp.process (x);
                hp.process (x);
            }
            else if (k == b) // the band's upper edge: low-pass half
            {
                const auto lp = Biquad::lowPass (kCrossoversHz[k], kButterworthQ);
                lp.process (x);
                lp.process (x);
            }
            else // crossovers the band does not pass through: their all-pass sum
            {
                Biquad::allPass (kCrossoversHz[k], kButterworthQ).process (x);
            }
        }

        for (size_t i = 0; i < sum.size(); ++i)
            sum[i] += x[i];
    }
    return sum;
}

// Tap k lands on sample floor(position) - 7 + k: a position of 100.25 touches samples 93 to 108,
// with the largest weights on 100 and 101.
void addImpulse (Signal& x, double position, double amplitude)
{
    const double base = std::floor (position);
    const auto w = kernelFor (position - base);
    const auto first = (long) base - kKernelHalfWidth + 1;
    for (long k = 0; k < 2 * kKernelHalfWidth; ++k)
    {
        const long i = first + k;
        if (i >= 0 && i < (long) x.size())
            x[(size_t) i] += amplitude * w[(size_t) k];
    }
}

// Uses the same kernel as addImpulse read the other way: out[n] is x interpolated at n +
// leadSamples, so a positive lead makes the signal earlier, at 16 multiplies per sample.
Signal advanced (const Signal& x, double leadSamples)
{
    const double base = std::floor (leadSamples);
    const auto w = kernelFor (leadSamples - base);
    const auto offset = (long) base - kKernelHalfWidth + 1;
    const auto size = (long) x.size();
    Signal out (x.size(), 0.0);
    for (long n = 0; n < size; ++n)
    {
        double acc = 0.0;
        for (long k = 0; k < 2 * kKernelHalfWidth; ++k)
        {
            const long i = n + offset + k;
            if (i >= 0 && i < size)
                acc += x[(size_t) i] * w[(size_t) k];
        }
        out[(size_t) n] = acc;
    }
    return out;
}

double decayTimeSeconds (const Signal& x, double bandHz, double rangeDb)
{
    Signal band = x;
    // Two passes of the band-pass steepen the skirts and keep the centre at 0 dB.
    const auto bp = Biquad::bandPass (bandHz, std::sqrt (2.0)); // one octave wide
    bp.process (band);
    bp.process (band);

    std::vector<double> edc (band.size());
    double acc = 0.0;
    // Schroeder integral from the end: edc[i] is the energy from sample i onward, so it never
    // rises, and acc ends as the total.
    for (size_t i = band.size(); i-- > 0;)
    {
        acc += band[i] * band[i];
        edc[i] = acc;
    }
    // A silent band has no decay and returns 0.
    if (acc <= 0.0)
        return 0.0;

    const double top = -5.0, bottom = -5.0 - rangeDb;
    double n = 0, st = 0, sl = 0, stt = 0, stl = 0;
    bool reachedBottom = false;
    for (size_t i = 0; i < edc.size(); ++i)
    {
        // Level relative to the total; the floor at -300 dB keeps log10 away from zero.
        const double db = 10.0 * std::log10 (std::max (edc[i] / acc, 1.0e-30));
        // Because the curve never rises, the fitted samples form one run, from the first at or
        // below -5 dB to the last before the bottom.
        if (db > top)
            continue;
        if (db < bottom)
        {
            reachedBottom = true;
            break;
        }
        const double t = (double) i / kSampleRate;
        n += 1;
        st += t;
        sl += db;
        stt += t * t;
        stl += t * db;
    }
    // A decay that never reaches the bottom did not cover the range, so no time is reported.
    if (! reachedBottom || n < 2)
        return 0.0;
    // Least-squares slope of level against time: -60 dB per second gives 1 s, and a flat or rising
    // fit returns 0.
    const double slope = (n * stl - st * sl) / (n * stt - st * st); // dB per second
    return slope < 0.0 ? -60.0 / slope : 0.0;
}

// Largest magnitude in x; an empty signal gives 0.
double peakOf (const Signal& x)
{
    double p = 0.0;
    for (auto v : x)
        p = std::max (p, std::abs (v));
    return p;
}
} // namespace gen::dsp
