// The 23 stereo tail programs. Two models render them:
//
// - Plate: a steel plate driven at one point and read by two pickups. Bending waves are
//   dispersive (group velocity 2 sqrt(omega kappa), kappa = 0.76 m^2/s for 0.5 mm steel), so at
//   each pickup the highs arrive within a millisecond and the lows some 15-25 ms later; from
//   then on the plate's modes are so dense (over one per hertz) that the response is a noise
//   of frequency-dependent exponential decay. The two pickups hear independent noises.
// - Room: the image-source and diffuse-field model of Acoustics.h in a rectangular room whose
//   wall absorption gives the program's reverberation times, heard by a spaced pair of omnis
//   1.6 m apart; the direct sound is left out (a tail is all wet), the first reflection is placed
//   at the program's pre-delay. Large, scattering rooms build up slowly by themselves.
//
// The specials add one envelope on top: a gate ("Sudden Stop"), a tremolo that pans from left
// to right ("Tremelo L->R") or a slap with a swelling, quickly dying body ("Buck Ram").

#include "Acoustics.h"
#include "Generator.h"
#include "Wav.h"

#include <cmath>
#include <iostream>

namespace gen
{
namespace
{
using acoustics::Vec3;
using dsp::BandValues;
using dsp::Signal;

constexpr double kPi = 3.14159265358979323846;
constexpr double kPeakDbfs = -6.0;

enum class Model
{
    plate,
    room
};

enum class Envelope
{
    none,
    gate,     // level held, then cut within a few milliseconds
    tremolo,  // amplitude modulation while the sound moves from left to right
    slapRamp  // a slap, a body that swells and then falls quickly
};

struct Program
{
    const char* name;     // display name (UTF-8)
    const char* fileName; // embedded as BinaryData::<fileName with '.' -> '_'>
    int frames;
    int64_t bytes;
    Model model;
    double rtSeconds;    // reverberation time at 1 kHz
    double bassRatio;    // RT at 125 Hz / RT at 500 Hz .. 1 kHz
    double trebleRatio;  // RT at 8 kHz / RT at 1 kHz
    BandValues eqDb;     // level per octave band, 63 Hz .. 16 kHz
    double preDelaySeconds;
    Vec3 roomSize;       // room model only
    double scattering;   // room model: scattering at 1 kHz (less below, more above)
    double earlyGainDb;  // room model: extra level of the specular reflections
    Envelope envelope;
    const char* description;
};

// clang-format off
const Program kPrograms[] = {
    { "Plate \xc2\xb7 A Plate", "tail_plate_a_plate.wav", 120601, 729376, Model::plate, 1.90, 0.85, 0.80,
      { -4, -1, 0, 0, 0, 1, 2, 2, 0 }, 0.0, {}, 0, 0, Envelope::none,
      "The classic plate: dense at once, bright, 1.9 s." },
    { "Plate \xc2\xb7 Drum", "tail_plate_drum.wav", 101895, 616548, Model::plate, 1.30, 0.70, 0.80,
      { -6, -2, 0, 1, 2, 2, 1, 0, -2 }, 0.0, {}, 0, 0, Envelope::none,
      "A tighter plate for drums: lean lows, forward mids, 1.3 s." },
    { "Plate \xc2\xb7 Fat", "tail_plate_fat.wav", 122044, 738074, Model::plate, 1.80, 1.15, 0.60,
      { 1, 3, 3, 1, 0, -1, -2, -4, -6 }, 0.0, {}, 0, 0, Envelope::none,
      "A thick plate with full low mids and a darker top, 1.8 s." },
    { "Plate \xc2\xb7 Large", "tail_plate_large.wav", 147532, 891818, Model::plate, 2.60, 0.95, 0.75,
      { -2, 0, 0, 0, 0, 1, 1, 1, -1 }, 0.0, {}, 0, 0, Envelope::none,
      "A big plate with a long, even decay, 2.6 s." },
    { "Plate \xc2\xb7 Short", "tail_plate_short.wav", 104849, 634360, Model::plate, 0.80, 0.80, 0.80,
      { -4, -1, 0, 0, 0, 1, 2, 2, 0 }, 0.0, {}, 0, 0, Envelope::none,
      "A heavily damped plate, 0.8 s." },
    { "Plate \xc2\xb7 Silver", "tail_plate_silver.wav", 136175, 823308, Model::plate, 2.10, 0.70, 0.95,
      { -8, -5, -2, 0, 1, 3, 5, 6, 4 }, 0.0, {}, 0, 0, Envelope::none,
      "A shimmering, very bright plate whose top rings on, 2.1 s." },
    { "Plate \xc2\xb7 Small", "tail_plate_small.wav", 112632, 681298, Model::plate, 1.00, 0.80, 0.85,
      { -5, -2, 0, 0, 0, 1, 2, 2, 0 }, 0.0, {}, 0, 0, Envelope::none,
      "A small plate, 1.0 s." },
    { "Plate \xc2\xb7 Snare", "tail_plate_snare.wav", 123936, 749490, Model::plate, 1.50, 0.60, 0.85,
      { -10, -5, 0, 2, 2, 3, 3, 1, -2 }, 0.0, {}, 0, 0, Envelope::none,
      "A snare plate: no boom, a bright crack around 2-4 kHz, 1.5 s." },
    { "Plate \xc2\xb7 Thin", "tail_plate_thin.wav", 118673, 717744, Model::plate, 1.60, 0.50, 0.80,
      { -18, -12, -6, -2, 0, 1, 2, 1, -2 }, 0.0, {}, 0, 0, Envelope::none,
      "A thin plate with the lows filtered away, 1.6 s." },
    { "Plate \xc2\xb7 Vocal", "tail_plate_vocal.wav", 111251, 672972, Model::plate, 1.70, 0.75, 0.70,
      { -8, -4, -1, 1, 1, 2, 1, 0, -3 }, 0.015, {}, 0, 0, Envelope::none,
      "A smooth vocal plate with 15 ms pre-delay, 1.7 s." },
    { "Plate \xc2\xb7 Vox 2", "tail_plate_vox_2.wav", 117981, 713568, Model::plate, 1.90, 0.75, 0.85,
      { -8, -4, 0, 0, 1, 2, 3, 3, 0 }, 0.035, {}, 0, 0, Envelope::none,
      "A brighter vocal plate with 35 ms pre-delay, 1.9 s." },
    { "Hall \xc2\xb7 Jazz", "tail_hall_jazz.wav", 145247, 878028, Model::room, 1.80, 1.35, 0.45,
      { 1, 2, 1, 0, 0, -1, -3, -5, -8 }, 0.018, { 26.0, 18.0, 10.0 }, 0.50, 0.0, Envelope::none,
      "A warm, dark hall of 4700 m^3 with wooden walls, 18 ms pre-delay, 1.8 s." },
    { "Hall \xc2\xb7 Large", "tail_hall_large.wav", 145201, 877752, Model::room, 2.50, 1.25, 0.50,
      { 0, 1, 0, 0, 0, -1, -2, -3, -5 }, 0.035, { 48.0, 30.0, 18.0 }, 0.55, 0.0, Envelope::none,
      "A large concert hall of 26000 m^3, 35 ms pre-delay, 2.5 s." },
    { "Hall \xc2\xb7 Medium", "tail_hall_medium.wav", 143399, 866884, Model::room, 2.00, 1.20, 0.55,
      { 0, 1, 0, 0, 0, -1, -2, -3, -5 }, 0.025, { 34.0, 22.0, 13.0 }, 0.55, 0.0, Envelope::none,
      "A medium concert hall of 9700 m^3, 25 ms pre-delay, 2.0 s." },
    { "Hall \xc2\xb7 Small", "tail_hall_small.wav", 126606, 765590, Model::room, 1.50, 1.15, 0.60,
      { 0, 1, 0, 0, 0, -1, -2, -3, -5 }, 0.015, { 22.0, 15.0, 9.0 }, 0.50, 0.0, Envelope::none,
      "A small hall of 3000 m^3, 15 ms pre-delay, 1.5 s." },
    { "Church \xc2\xb7 Large", "tail_church_large.wav", 190864, 1153178, Model::room, 3.30, 1.20, 0.45,
      { 0, 1, 1, 0, 0, -1, -3, -5, -8 }, 0.045, { 64.0, 26.0, 26.0 }, 0.25, 1.0, Envelope::none,
      "A stone cathedral nave of 43000 m^3, 45 ms pre-delay, 3.3 s." },
    { "Church \xc2\xb7 Small", "tail_church_small.wav", 145239, 877980, Model::room, 2.70, 1.20, 0.50,
      { 0, 1, 1, 0, 0, -1, -3, -5, -8 }, 0.030, { 34.0, 14.0, 15.0 }, 0.25, 1.0, Envelope::none,
      "A small stone church of 7100 m^3, 30 ms pre-delay, 2.7 s." },
    { "Ambience \xc2\xb7 Medium", "tail_ambience_medium.wav", 102231, 618572, Model::room, 0.75, 1.05, 0.70,
      { 0, 0, 0, 0, 0, 0, -1, -2, -4 }, 0.004, { 11.0, 8.0, 4.0 }, 0.15, 4.0, Envelope::none,
      "A medium room heard mostly through its early reflections, 0.75 s." },
    { "Special \xc2\xb7 Big Bottom", "tail_special_big_bottom.wav", 79010, 478502, Model::room, 1.10, 1.70, 0.45,
      { 9, 8, 5, 1, -2, -5, -8, -12, -16 }, 0.012, { 18.0, 13.0, 8.0 }, 0.40, 0.0, Envelope::none,
      "A bass-heavy room: lows boosted and ringing longest, top rolled off, 1.1 s." },
    { "Special \xc2\xb7 Buck Ram", "tail_special_buck_ram.wav", 72467, 439044, Model::room, 1.40, 1.00, 0.60,
      { -4, 0, 2, 3, 2, 1, 0, -2, -5 }, 0.002, { 9.0, 7.0, 3.5 }, 0.30, 0.0, Envelope::slapRamp,
      "A punchy non-linear program: a slap at 45 ms, a body that swells to 150 ms, then falls away fast." },
    { "Special \xc2\xb7 Small & Bright", "tail_special_small_bright.wav", 79692, 482618, Model::room, 0.65, 0.80, 0.95,
      { -10, -6, -3, 0, 2, 4, 6, 6, 3 }, 0.002, { 6.0, 4.5, 3.0 }, 0.30, 2.0, Envelope::none,
      "A small, hard, bright room, 0.65 s." },
    { "Special \xc2\xb7 Sudden Stop", "tail_special_sudden_stop.wav", 88977, 538624, Model::room, 2.20, 1.00, 0.80,
      { -3, 0, 0, 0, 1, 2, 2, 1, -2 }, 0.003, { 20.0, 14.0, 8.0 }, 0.50, 0.0, Envelope::gate,
      "A gated room: dense and held for 300 ms, then cut off within 2 ms." },
    { "Special \xc2\xb7 Tremelo L\xe2\x86\x92R", "tail_special_tremelo_lr.wav", 86042, 520926, Model::plate, 1.60, 0.85, 0.80,
      { -4, -1, 0, 0, 0, 1, 2, 2, 0 }, 0.0, {}, 0, 0, Envelope::tremolo,
      "A plate under a 5.5 Hz tremolo that moves from left to right over 1.2 s." },
};
// clang-format on

constexpr double kGateCutSeconds = 0.300;
constexpr double kGateFadeSeconds = 0.002;
constexpr double kTremoloHz = 5.5;
constexpr double kTremoloDepth = 0.85;
constexpr double kPanSweepSeconds = 1.2;

BandValues reverbTimes (const Program& p)
{
    // Flat through the mids (500 Hz .. 1 kHz), bassRatio at 125 Hz, trebleRatio at 8 kHz.
    auto rt = dsp::bandsFromCurve ({ { 125.0, p.bassRatio }, { 500.0, 1.0 }, { 1000.0, 1.0 }, { 8000.0, p.trebleRatio },
                                     { 16000.0, p.trebleRatio * 0.6 } });
    for (auto& v : rt)
        v *= p.rtSeconds;
    return rt;
}

// Two pickups of a steel plate; see the note at the top.
std::vector<Signal> renderPlate (const Program& p, uint64_t seed)
{
    constexpr double kappa = 0.76;                           // m^2/s, 0.5 mm steel
    const double pickupDistance[2] = { 0.55, 0.80 };          // m from the driver
    const auto rt = reverbTimes (p);
    std::vector<Signal> out;
    dsp::Random random (seed);

    for (int ch = 0; ch < 2; ++ch)
    {
        dsp::BandSignals bands;
        for (size_t b = 0; b < (size_t) dsp::kNumBands; ++b)
        {
            const double f = dsp::kBandCentresHz[b];
            const double arrival = p.preDelaySeconds + pickupDistance[ch] / (2.0 * std::sqrt (2.0 * kPi * f * kappa));
            const double gain = std::pow (10.0, p.eqDb[b] / 20.0);
            bands[b].assign ((size_t) p.frames, 0.0);
            for (size_t n = 0; n < bands[b].size(); ++n)
            {
                const double noise = random.gaussian();
                const double t = (double) n / dsp::kSampleRate - arrival;
                if (t < 0.0)
                    continue;
                const double onset = std::min (1.0, t / 0.0003);
                bands[b][n] = noise * gain * onset * std::exp (-6.907755 * t / rt[b]);
            }
        }
        out.push_back (dsp::combineBands (bands));
    }
    return out;
}

std::vector<Signal> renderRoomProgram (const Program& p, uint64_t seed)
{
    const auto rt = reverbTimes (p);
    acoustics::ShoeboxRoom room;
    room.size = p.roomSize;
    room.absorption = acoustics::ShoeboxRoom::absorptionForReverbTimes (p.roomSize, rt);
    room.scattering = dsp::bandsFromCurve ({ { 125.0, p.scattering * 0.4 }, { 1000.0, p.scattering }, { 8000.0, std::min (0.9, p.scattering * 1.3) } });

    const Vec3 source { 0.22 * p.roomSize.x, 0.47 * p.roomSize.y, std::min (1.6, 0.4 * p.roomSize.z) };
    const Vec3 listener { 0.62 * p.roomSize.x, 0.53 * p.roomSize.y, std::min (2.4, 0.6 * p.roomSize.z) };
    const Vec3 aim = acoustics::normalised (source - listener);
    const Vec3 left = acoustics::normalised (acoustics::rotatedAboutVertical ({ aim.x, aim.y, 0.0 }, 90.0));
    const BandValues omni { 1.0, 1.0, 1.0, 1.0, 0.95, 0.90, 0.80, 0.70, 0.60 };
    const std::vector<acoustics::Capsule> pair { { listener + left * 0.8, acoustics::rotatedAboutVertical (aim, 30.0), omni },
                                                 { listener - left * 0.8, acoustics::rotatedAboutVertical (aim, -30.0), omni } };

    acoustics::RenderOptions options;
    options.lengthSamples = p.frames;
    options.includeDirectSound = false;
    options.earlyGain = std::pow (10.0, p.earlyGainDb / 20.0);
    // Long enough for a few orders of reflections even in the largest rooms.
    options.imageSourceEndSeconds = std::max (0.12, 2.5 * std::max ({ p.roomSize.x, p.roomSize.y, p.roomSize.z }) / dsp::kSpeedOfSoundMps);
    options.imageSourceFadeSeconds = 0.3 * options.imageSourceEndSeconds;
    options.timeOffsetSeconds = p.preDelaySeconds - acoustics::firstReflectionSeconds (room, source, listener);
    options.roomSeed = seed;
    options.seed = seed + 1;
    options.diffuseDirections = 64;

    auto bandsPerCapsule = acoustics::renderRoomBands (room, source, pair, options, rt);
    std::vector<Signal> out;
    for (auto& bands : bandsPerCapsule)
    {
        for (size_t b = 0; b < (size_t) dsp::kNumBands; ++b)
            for (auto& v : bands[b])
                v *= std::pow (10.0, p.eqDb[b] / 20.0);
        out.push_back (dsp::combineBands (bands));
    }
    return out;
}

void applyEnvelope (const Program& p, std::vector<Signal>& channels)
{
    const auto frames = channels[0].size();
    switch (p.envelope)
    {
        case Envelope::none:
            break;

        case Envelope::gate:
            // Hold the level nearly flat (the room's own decay mostly cancelled), then shut.
            for (size_t n = 0; n < frames; ++n)
            {
                const double t = (double) n / dsp::kSampleRate;
                double g = std::exp (0.8 * 6.907755 * std::min (t, kGateCutSeconds) / p.rtSeconds);
                if (t >= kGateCutSeconds + kGateFadeSeconds)
                    g = 0.0;
                else if (t > kGateCutSeconds)
                    g *= 0.5 + 0.5 * std::cos (kPi * (t - kGateCutSeconds) / kGateFadeSeconds);
                for (auto& ch : channels)
                    ch[n] *= g;
            }
            break;

        case Envelope::tremolo:
            // The tremolo and the pan law act on both pickups alike, so one sound pulses and
            // moves across; each side keeps its own pickup and the channels stay decorrelated.
            for (size_t n = 0; n < frames; ++n)
            {
                const double t = (double) n / dsp::kSampleRate;
                const double depth = 1.0 - kTremoloDepth * (0.5 - 0.5 * std::cos (2.0 * kPi * kTremoloHz * t));
                const double x = std::min (t / kPanSweepSeconds, 1.0);
                const double pan = x * x * (3.0 - 2.0 * x); // 0 = left, 1 = right
                channels[0][n] *= depth * std::cos (0.5 * kPi * pan);
                channels[1][n] *= depth * std::sin (0.5 * kPi * pan);
            }
            break;

        case Envelope::slapRamp:
        {
            // Body: swells linearly from a third to full level over 150 ms, then decays with
            // 0.45 s to -60 dB; a slap (a delayed copy of the first 5 ms) lands at 45/52 ms.
            constexpr double swell = 0.150, fall = 0.45;
            for (size_t n = 0; n < frames; ++n)
            {
                const double t = (double) n / dsp::kSampleRate;
                const double g = t < swell ? (1.0 + 2.0 * t / swell) / 3.0 * std::exp (6.907755 * t / p.rtSeconds)
                                           : std::exp (6.907755 * swell / p.rtSeconds) * std::exp (-6.907755 * (t - swell) / fall)
                                                 * std::exp (6.907755 * (t - swell) / p.rtSeconds);
                for (auto& ch : channels)
                    ch[n] *= g;
            }
            const size_t slapDelay[2] = { (size_t) (0.045 * dsp::kSampleRate), (size_t) (0.052 * dsp::kSampleRate) };
            const auto slapLength = (size_t) (0.005 * dsp::kSampleRate);
            for (size_t c = 0; c < 2; ++c)
            {
                const Signal source (channels[c].begin(), channels[c].begin() + (long) slapLength);
                for (size_t n = 0; n < slapLength && n + slapDelay[c] < frames; ++n)
                    channels[c][n + slapDelay[c]] += 1.5 * source[n];
            }
            break;
        }
    }
}

void fadeOutEnd (Signal& x, double seconds)
{
    const auto n = std::min (x.size(), (size_t) (seconds * dsp::kSampleRate));
    for (size_t i = 0; i < n; ++i)
        x[x.size() - n + i] *= 0.5 + 0.5 * std::cos (kPi * (double) (i + 1) / (double) n);
}
} // namespace

bool writeTailPrograms (const juce::File& dir)
{
    std::cout << "tail programs:\n";
    bool ok = true;
    uint64_t seed = 5000;
    for (const auto& p : kPrograms)
    {
        seed += 17;
        auto channels = p.model == Model::plate ? renderPlate (p, seed) : renderRoomProgram (p, seed);

        const dsp::FilterChain lowCut { dsp::Biquad::highPass (25.0, 0.70710678118654752) };
        for (auto& ch : channels)
            dsp::process (lowCut, ch);
        applyEnvelope (p, channels);

        double peak = 0.0;
        for (auto& ch : channels)
        {
            fadeOutEnd (ch, std::max (0.1, 0.08 * (double) p.frames / dsp::kSampleRate));
            peak = std::max (peak, dsp::peakOf (ch));
        }
        const double gain = std::pow (10.0, kPeakDbfs / 20.0) / peak;
        for (auto& ch : channels)
            for (auto& v : ch)
                v *= gain;

        ok = writeWav24 (dir.getChildFile (p.fileName), channels, p.bytes, juce::String::fromUTF8 (p.name),
                         juce::String ("Tolvane tail program. ") + p.description)
             && ok;

        std::cout << "  " << p.fileName << ": T20 at 1 kHz " << juce::String (dsp::decayTimeSeconds (channels[0], 1000.0, 20.0), 2)
                  << " / " << juce::String (dsp::decayTimeSeconds (channels[1], 1000.0, 20.0), 2) << " s";
        if (p.envelope == Envelope::none)
            std::cout << " (design " << juce::String (p.rtSeconds, 2) << " s)";
        else
            std::cout << " (shaped by its envelope)";
        std::cout << "\n";
    }
    return ok;
}
} // namespace gen
