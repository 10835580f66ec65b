#pragma once

// Small deterministic DSP kit of the resource generator: a seeded random source, biquads, the
// nine-band crossover that every acoustic model renders through, fractional-delay impulses and a
// Schroeder decay-time estimate for the generator's own self-check.
//
// Everything runs in double precision and uses no library random numbers, so the same build
// writes the same bytes on every run.

#include <array>
#include <cstdint>
#include <vector>

namespace gen::dsp
{
constexpr double kSampleRate = 48000.0;
constexpr double kSpeedOfSoundMps = 343.0; // air at 20 degrees C

/** The octave bands every model works in: 63 Hz .. 16 kHz. Band 0 reaches down to 0 Hz and
    band 8 up to the Nyquist frequency. */
constexpr int kNumBands = 9;
constexpr std::array<double, kNumBands> kBandCentresHz { 63.0, 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0, 16000.0 };

using BandValues = std::array<double, kNumBands>;
using Signal = std::vector<double>;
using BandSignals = std::array<Signal, kNumBands>;

/** Interpolates per-band values from a few anchor values on a log-frequency axis. */
BandValues bandsFromCurve (std::initializer_list<std::pair<double, double>> hzAndValue);

/** xoshiro256** seeded through splitmix64: fast, well distributed and identical everywhere. */
class Random
{
public:
    explicit Random (uint64_t seed);
    uint64_t next();
    double uniform();            // [0, 1)
    double uniform (double lo, double hi);
    double gaussian();           // zero mean, unit variance (Box-Muller)

private:
    std::array<uint64_t, 4> s {};
    bool hasSpare = false;
    double spare = 0.0;
};

/** One second-order section (transposed direct form II), coefficients from the usual
    bilinear-transform recipes. */
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;

    static Biquad lowPass (double hz, double q);
    static Biquad highPass (double hz, double q);
    static Biquad bandPass (double hz, double q); // 0 dB at the centre
    static Biquad allPass (double hz, double q);
    static Biquad peak (double hz, double q, double gainDb);
    static Biquad lowShelf (double hz, double gainDb);
    static Biquad highShelf (double hz, double gainDb);
    static Biquad firstOrderHighPass (double hz);

    void process (Signal& x) const;
};

using FilterChain = std::vector<Biquad>;
void process (const FilterChain& chain, Signal& x);

/** Sums nine band signals through a Linkwitz-Riley (4th order) crossover tree with all-pass
    compensation: a broadband impulse placed equally in every band comes out with a flat
    magnitude response, and a band's content only reaches the output inside its octave. */
Signal combineBands (const BandSignals& bands);

/** Adds a band-limited impulse of the given amplitude at a fractional sample position
    (windowed-sinc, 16 taps). Positions outside the signal are ignored. */
void addImpulse (Signal& x, double position, double amplitude);

/** x advanced by leadSamples (fractional, either sign): out[n] = x(n + leadSamples), read with
    the same windowed-sinc kernel; samples outside x count as 0. */
Signal advanced (const Signal& x, double leadSamples);

/** Reverberation time (seconds) of x in one octave band: Schroeder backward integration and a
    least-squares line through the decay from -5 dB to -5 - rangeDb dB (T20 or T30).
    Returns 0 if the decay never reaches that depth. */
double decayTimeSeconds (const Signal& x, double bandHz, double rangeDb = 30.0);

double peakOf (const Signal& x);
} // namespace gen::dsp
