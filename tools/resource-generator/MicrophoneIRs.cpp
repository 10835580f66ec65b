// The four microphone impulse responses of "Brenmoor - Live Room A".
//
// The room: a large wooden live room for drums, 14.6 m long, 9.8 m wide and 5.4 m high
// (773 m^3, 550 m^2 of surface, mean free path 5.6 m). Coordinates in metres: x along the
// length from the wall behind the kit, y across from one side wall, z up from the floor.
//   floor     oak strip flooring glued to the concrete slab, an 18 m^2 drum rug under the kit
//   ceiling   pine slats with open joints over 100 mm mineral wool, between exposed beams
//   side walls 22 mm spruce tongue-and-groove panelling on battens (x = 0..14.6 at y = 0, 9.8)
//   end walls the wall behind the kit (spruce panelling around the control-room window) and
//             the far wall (a wooden skyline diffuser)
// Design reverberation times (Eyring, air absorption at 20 C / 50 % RH included):
//   125 Hz 1.75 s, 250 Hz 1.65 s, 500 Hz 1.39 s, 1 kHz 1.17 s, 2 kHz 1.02 s, 4 kHz 0.85 s.
//
// The drum kit is a point source at (4.2, 4.3, 0.9), facing down the room (+x). Microphones,
// each aimed at the kit:
//   close  (5.1, 4.3, 1.1)    0.92 m  ribbon, figure-8 (its rear lobe faces the room)
//   mid    (7.1, 4.3, 1.8)    3.04 m  coincident XY pair of cardioids at +-45 degrees
//   far    (10.6, 4.6, 2.3)   6.56 m  ORTF pair: cardioids 17 cm apart at +-55 degrees
//   corner (14.0, 9.2, 1.4)  10.97 m  dynamic omni 0.6 m from the far corner's two walls
// Sound travels at 343 m/s, so the direct sound arrives after 2.7, 8.9, 19.1 and 32.0 ms.

#include "Acoustics.h"
#include "Generator.h"
#include "Wav.h"

#include <cmath>
#include <iostream>

namespace gen
{
namespace
{
using acoustics::Capsule;
using acoustics::Vec3;
using dsp::Biquad;
using dsp::BandValues;

constexpr int kIrFrames = 83083;
constexpr double kPeakDbfs = -6.0;

// Absorption coefficients, 63 Hz .. 16 kHz.
constexpr BandValues kOakOnConcrete { 0.04, 0.04, 0.04, 0.06, 0.06, 0.06, 0.07, 0.07, 0.07 };
constexpr BandValues kDrumRug { 0.02, 0.05, 0.10, 0.25, 0.45, 0.60, 0.65, 0.65, 0.65 };
constexpr BandValues kSlattedPineCeiling { 0.16, 0.18, 0.22, 0.28, 0.33, 0.35, 0.36, 0.36, 0.36 };
constexpr BandValues kSprucePanelling { 0.15, 0.14, 0.12, 0.10, 0.10, 0.11, 0.12, 0.12, 0.12 };
constexpr BandValues kEndWalls { 0.12, 0.12, 0.12, 0.13, 0.15, 0.17, 0.18, 0.18, 0.18 };
// Share of reflected energy scattered away from the mirror direction (beams, diffuser, kit, gear).
constexpr BandValues kScattering { 0.10, 0.12, 0.15, 0.20, 0.30, 0.40, 0.50, 0.55, 0.60 };

constexpr double kFloorArea = 14.6 * 9.8;
constexpr double kRugArea = 18.0;

const Vec3 kKit { 4.2, 4.3, 0.9 };

// Written into every microphone file's comment, so the files describe their room themselves.
constexpr const char* kRoomDescription =
    "Brenmoor Live Room A: a wooden live room for drums, 14.6 m long, 9.8 m wide, 5.4 m high (773 m3). "
    "Oak strip floor on concrete with an 18 m2 drum rug, slatted pine ceiling over mineral wool, spruce "
    "panelled side walls, panelled end wall with control-room window behind the kit, wooden skyline "
    "diffuser on the far wall. RT60 125 Hz 1.75 s, 250 Hz 1.65 s, 500 Hz 1.39 s, 1 kHz 1.17 s, 2 kHz 1.02 s, "
    "4 kHz 0.85 s. Kit at x 4.2, y 4.3, z 0.9 m (x along the room from the wall behind the kit). "
    "Close ribbon (figure-8) 0.92 m, mid XY cardioids 3.04 m, far ORTF cardioids 6.56 m, corner dynamic "
    "omni 10.97 m from the kit. Rendered by the Tolvane resource generator: image sources with "
    "frequency-dependent wall absorption for the early reflections, a scattered diffuse field for the tail.";

acoustics::ShoeboxRoom liveRoom()
{
    acoustics::ShoeboxRoom room;
    room.size = { 14.6, 9.8, 5.4 };
    BandValues floor {};
    for (size_t b = 0; b < floor.size(); ++b)
        floor[b] = ((kFloorArea - kRugArea) * kOakOnConcrete[b] + kRugArea * kDrumRug[b]) / kFloorArea;
    room.absorption = { kEndWalls, kEndWalls, kSprucePanelling, kSprucePanelling, floor, kSlattedPineCeiling };
    room.scattering = kScattering;
    return room;
}

// Polar patterns per band (share of the pressure component): cardioids widen a little at low
// frequencies and narrow at high ones; the dynamic omni beams above a few kHz.
constexpr BandValues kFigureEight { 0, 0, 0, 0, 0, 0, 0, 0, 0 };
constexpr BandValues kSmallCardioid { 0.62, 0.56, 0.52, 0.50, 0.50, 0.48, 0.44, 0.38, 0.33 };
constexpr BandValues kLargeCardioid { 0.60, 0.55, 0.52, 0.50, 0.48, 0.44, 0.38, 0.32, 0.28 };
constexpr BandValues kDynamicOmni { 1.0, 1.0, 1.0, 1.0, 0.97, 0.92, 0.82, 0.70, 0.60 };

struct Microphone
{
    const char* fileName;
    const char* title;
    const char* description;
    int channels;
    Vec3 position;
    std::vector<Capsule> capsules;
    dsp::FilterChain character; // the microphone's on-axis response
    uint64_t seed;
};

Vec3 aimAtKit (Vec3 from) { return acoustics::normalised (kKit - from); }

std::vector<Microphone> microphones()
{
    constexpr double q = 0.70710678118654752;
    std::vector<Microphone> mics;

    const Vec3 close { 5.1, 4.3, 1.1 };
    mics.push_back ({ "BM_drums_close_coles4038.wav", "Drums / Close / Coles 4038",
                      "Ribbon figure-8, 0.92 m in front of the kit at 1.1 m height, rear lobe to the room.", 1, close,
                      { { close, aimAtKit (close), kFigureEight } },
                      // Ribbon: no low cut of its own, a soft top falling from about 8 kHz.
                      { Biquad::highPass (20.0, q), Biquad::highShelf (6000.0, -2.0), Biquad::lowPass (11000.0, 0.6) },
                      1101 });

    const Vec3 mid { 7.1, 4.3, 1.8 };
    mics.push_back ({ "BM_drums_mid_sm2xy.wav", "Drums / Mid / SM2 XY",
                      "Coincident XY pair of cardioids at +-45 degrees, 3.04 m from the kit at 1.8 m height.", 2, mid,
                      { { mid, acoustics::rotatedAboutVertical (aimAtKit (mid), 45.0), kSmallCardioid },
                        { mid, acoustics::rotatedAboutVertical (aimAtKit (mid), -45.0), kSmallCardioid } },
                      // Small-diaphragm condenser: open, with a little air on top.
                      { Biquad::highPass (35.0, q), Biquad::peak (6000.0, 0.9, 2.0), Biquad::highShelf (10000.0, 1.0) },
                      2202 });

    const Vec3 far { 10.6, 4.6, 2.3 };
    const Vec3 farAim = aimAtKit (far);
    // Looking from the pair at the kit, its left is the horizontal axis turned +90 degrees.
    const Vec3 farLeft = acoustics::normalised (acoustics::rotatedAboutVertical ({ farAim.x, farAim.y, 0.0 }, 90.0));
    mics.push_back ({ "BM_drums_far_c37ortf.wav", "Drums / Far / C37A ORTF",
                      "ORTF pair of tube cardioids, 17 cm apart at +-55 degrees, 6.56 m from the kit at 2.3 m height.", 2, far,
                      { { far + farLeft * 0.085, acoustics::rotatedAboutVertical (farAim, 55.0), kLargeCardioid },
                        { far - farLeft * 0.085, acoustics::rotatedAboutVertical (farAim, -55.0), kLargeCardioid } },
                      // Tube condenser: a touch of low-mid warmth, a gently rounded top.
                      { Biquad::highPass (30.0, q), Biquad::lowShelf (200.0, 1.0), Biquad::lowPass (15000.0, 0.7) },
                      3303 });

    const Vec3 corner { 14.0, 9.2, 1.4 };
    mics.push_back ({ "BM_drums_distant_altec633.wav", "Drums / Corner / Altec 633",
                      "Dynamic omni, 0.6 m out of the far corner at 1.4 m height, 10.97 m from the kit.", 1, corner,
                      { { corner, aimAtKit (corner), kDynamicOmni } },
                      // Band-limited dynamic: steep low cut near 90 Hz, top gone above 7 kHz,
                      // a presence bump and some low-mid body.
                      { Biquad::highPass (90.0, q), Biquad::highPass (90.0, q), Biquad::lowPass (6500.0, q),
                        Biquad::lowPass (6500.0, q), Biquad::peak (3000.0, 1.2, 4.0), Biquad::peak (180.0, 1.0, 2.0) },
                      4404 });
    return mics;
}

void fadeOutEnd (dsp::Signal& x, double seconds)
{
    const auto n = std::min (x.size(), (size_t) (seconds * dsp::kSampleRate));
    for (size_t i = 0; i < n; ++i)
    {
        const double w = 0.5 + 0.5 * std::cos (3.14159265358979323846 * (double) (i + 1) / (double) n);
        x[x.size() - n + i] *= w;
    }
}

juce::String format (double v, int decimals) { return juce::String (v, decimals); }
} // namespace

bool writeMicrophoneIRs (const juce::File& dir)
{
    const auto room = liveRoom();
    const auto rt = room.eyringSeconds();
    std::cout << "microphone impulse responses: room " << room.size.x << " x " << room.size.y << " x " << room.size.z
              << " m, design RT60 (s)";
    for (size_t b = 1; b <= 6; ++b)
        std::cout << " " << dsp::kBandCentresHz[b] << " Hz " << format (rt[b], 2);
    std::cout << "\n";

    bool ok = true;
    for (const auto& mic : microphones())
    {
        acoustics::RenderOptions options;
        options.lengthSamples = kIrFrames;
        options.roomSeed = 20240611;
        options.seed = mic.seed;
        auto channels = acoustics::renderRoom (room, kKit, mic.capsules, options);

        double peak = 0.0;
        for (auto& ch : channels)
        {
            dsp::process (mic.character, ch);
            fadeOutEnd (ch, 0.05);
            peak = std::max (peak, dsp::peakOf (ch));
        }
        const double gain = std::pow (10.0, kPeakDbfs / 20.0) / peak;
        for (auto& ch : channels)
            for (auto& v : ch)
                v *= gain;

        const int64_t bytes = mic.channels == 1 ? 252174 : 503076;
        const juce::String comment = juce::String ("This microphone: ") + mic.description + " " + kRoomDescription;
        ok = writeWav24 (dir.getChildFile (mic.fileName), channels, bytes, mic.title, comment) && ok;

        std::cout << "  " << mic.fileName << ": " << mic.channels << " ch, direct at "
                  << format (acoustics::length (mic.position - kKit) / dsp::kSpeedOfSoundMps * 1000.0, 1)
                  << " ms, measured T30 (s)";
        for (size_t b = 1; b <= 6; ++b)
            std::cout << " " << format (dsp::decayTimeSeconds (channels[0], dsp::kBandCentresHz[b]), 2);
        std::cout << "\n";
    }
    return ok;
}
} // namespace gen
