#pragma once

// Geometric room acoustics of the generator: a rectangular room, an image-source model of its
// early reflections and a statistical diffuse field for everything after, heard by one or two
// microphone capsules with frequency-dependent first-order polar patterns.
//
// Energy bookkeeping (per octave band):
// - every image source arrives with amplitude 1/r, times the pressure reflection factor
//   sqrt(1 - alpha) of each wall it bounced off, the air attenuation over its path and the
//   specular share sqrt(1 - s) per bounce (s = the scattering coefficient);
// - the diffuse field carries the statistical reflection energy 4 pi c / V per second, decaying
//   at the room's reverberation time, of which the scattered share 1 - (1 - s)^n(t) has left the
//   specular paths after n(t) bounces (the path's excess over the direct sound divided by the
//   mean free path 4 V / S); it starts at the first reflection and grows dense over about two
//   mean free paths. Its arrivals come from all directions (plane waves from a fixed set of
//   directions, each a Poisson stream of arrivals that thickens like the count of reflection
//   paths, 4 pi c^3 t^2 / V), so the field is sparse at first and dense later, every capsule
//   hears the diffuse energy its polar pattern admits and two capsules the coherence their
//   spacing and angles imply;
// - past the end of the image-source window the specular part fades out and the diffuse field
//   carries all the energy.

#include "Dsp.h"

#include <cstddef>

namespace gen::acoustics
{
struct Vec3
{
    double x = 0.0, y = 0.0, z = 0.0;
};

Vec3 operator+ (Vec3 a, Vec3 b);
Vec3 operator- (Vec3 a, Vec3 b);
Vec3 operator* (Vec3 a, double k);
double dot (Vec3 a, Vec3 b);
double length (Vec3 a);
Vec3 normalised (Vec3 a);
/** a rotated about the vertical axis by degrees (positive turns x towards y). */
Vec3 rotatedAboutVertical (Vec3 a, double degrees);

/** Air attenuation in dB per metre at 20 degrees C and 50 % relative humidity. */
const dsp::BandValues& airAttenuationDbPerMetre();

/** A rectangular room with one absorption coefficient per wall and band. Walls in the order
    x = 0, x = size.x, y = 0, y = size.y, floor (z = 0), ceiling (z = size.z). */
struct ShoeboxRoom
{
    Vec3 size;
    std::array<dsp::BandValues, 6> absorption {};
    dsp::BandValues scattering {};

    double volume() const;
    double surfaceArea() const;
    /** Eyring reverberation time per band, air absorption included. */
    dsp::BandValues eyringSeconds() const;
    /** Uniform wall absorption that gives the room the requested reverberation times. */
    static std::array<dsp::BandValues, 6> absorptionForReverbTimes (Vec3 size, const dsp::BandValues& seconds);
};

/** A first-order polar pattern per band: gain = omni + (1 - omni) cos(angle). omni = 1 is a
    pressure microphone, 0 a figure-8, 0.5 a cardioid. */
struct Capsule
{
    Vec3 position;
    Vec3 axis; // unit vector of the capsule's front
    dsp::BandValues omni {};

    double gain (std::size_t band, Vec3 towardsSource, double distance) const;
};

struct RenderOptions
{
    int lengthSamples = 0;
    double imageSourceEndSeconds = 0.16; // specular reflections up to here ...
    double imageSourceFadeSeconds = 0.04; // ... faded out over this span before it
    bool includeDirectSound = true;
    double timeOffsetSeconds = 0.0; // added to every arrival (negative moves everything earlier)
    double earlyGain = 1.0;         // extra gain on the specular reflections (not the direct sound)
    int diffuseDirections = 96;
    uint64_t roomSeed = 1; // the walls' irregularities (share it between microphones of one room)
    uint64_t seed = 1;     // the diffuse field's noise (one per receiver)
};

/** Time of flight (seconds) of the earliest first-order reflection from source to receiver. */
double firstReflectionSeconds (const ShoeboxRoom& room, Vec3 source, Vec3 receiver);

/** Renders what the capsules (one receiver: a single microphone or a pair) hear of an impulse
    from source, one signal per capsule, with the room's reverberation times. */
std::vector<dsp::Signal> renderRoom (const ShoeboxRoom& room, Vec3 source, const std::vector<Capsule>& capsules,
                                     const RenderOptions& options);

/** As renderRoom, but with explicit reverberation times for the diffuse field (the walls should
    agree with them, see absorptionForReverbTimes), returned as band signals per capsule before
    they are summed, so a caller can shape the bands further. */
std::vector<dsp::BandSignals> renderRoomBands (const ShoeboxRoom& room, Vec3 source, const std::vector<Capsule>& capsules,
                                               const RenderOptions& options, const dsp::BandValues& reverbSeconds);
} // namespace gen::acoustics
