/*
 * Renders the impulse response of a rectangular room at one or two microphone capsules, kept apart
 * in octave bands. renderRoomBands first adds each image source inside the image-source window as
 * a fractional-delay impulse into every capsule's band signals. It then builds a diffuse field
 * from Poisson noise streams that arrive as plane waves from a fixed set of directions. It shapes
 * that field with an energy envelope that starts at the first reflection and decays at the given
 * reverberation times, and adds it in. Wall jitter is seeded from roomSeed and each image's
 * indices, and the noise from seed. renderRoom feeds the walls' Eyring times into renderRoomBands
 * and sums each capsule's bands through the crossover.
 */
#include "Acoustics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace gen::acoustics
{
using dsp::kNumBands;
using dsp::kSampleRate;
using dsp::kSpeedOfSoundMps;

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kLnMillion = 13.815510557964274; // energy falls by 60 dB: exp(-kLnMillion)
constexpr double kSabine = 0.161;                  // s/m, Sabine's constant

// Area of wall w in the header's wall order: indices 0 and 1 face along x and so span y by z, 2
// and 3 span x by z, and 4 and 5 (floor and ceiling) span x by y; any larger index also takes the
// last case.
double areaOfWall (Vec3 size, size_t wall)
{
    if (wall < 2)
        return size.y * size.z;
    if (wall < 4)
        return size.x * size.z;
    return size.x * size.y;
}

// Energy attenuation coefficient of air (1/m) from dB per metre.
double airEnergyPerMetre (size_t band) { return airAttenuationDbPerMetre()[band] / (10.0 * std::log10 (std::exp (1.0))); }

// Weight of the diffuse field across the end of the image-source window (0 before, 1 after).
double specularFadeWeight (double emissionSeconds, const RenderOptions& o)
{
    // With the defaults of 0.16 s and 0.04 s the fade starts at 0.12 s; a fade span of zero
    // returns at one of the two tests below and never reaches the division.
    const double start = o.imageSourceEndSeconds - o.imageSourceFadeSeconds;
    if (emissionSeconds <= start)
        return 0.0;
    if (emissionSeconds >= o.imageSourceEndSeconds)
        return 1.0;
    // Raised cosine rising from 0 to 1; at 0.14 s with the defaults it gives 0.5. It weights
    // energy, so the specular amplitude is scaled by the square root of its complement.
    return 0.5 - 0.5 * std::cos (kPi * (emissionSeconds - start) / o.imageSourceFadeSeconds);
}

// Mean position of the capsules, used as the single receiver point for culling images, for the
// first-reflection time and as the diffuse field's reference; one capsule gives its own position.
Vec3 centreOf (const std::vector<Capsule>& capsules)
{
    Vec3 c;
    for (const auto& cap : capsules)
        c = c + cap.position;
    return c * (1.0 / (double) capsules.size());
}

} // namespace

// Mirrors the source in each of the six walls and keeps the image nearest the receiver; in a room
// 10 m long along x with the source at x = 2, the x images sit at -2 and 18. Only first-order
// images count, and the result is the onset the diffuse field waits for in renderRoomBands.
double firstReflectionSeconds (const ShoeboxRoom& room, Vec3 source, Vec3 receiver)
{
    const Vec3 s = source, L = room.size;
    const Vec3 images[6] = { { -s.x, s.y, s.z }, { 2 * L.x - s.x, s.y, s.z }, { s.x, -s.y, s.z },
                             { s.x, 2 * L.y - s.y, s.z }, { s.x, s.y, -s.z }, { s.x, s.y, 2 * L.z - s.z } };
    double nearest = 1.0e9;
    for (const auto& image : images)
        nearest = std::min (nearest, length (image - receiver));
    return nearest / kSpeedOfSoundMps;
}

Vec3 operator+ (Vec3 a, Vec3 b) { return { a.x + b.x, a.y + b.y, a.z + b.z }; }
Vec3 operator- (Vec3 a, Vec3 b) { return { a.x - b.x, a.y - b.y, a.z - b.z }; }
Vec3 operator* (Vec3 a, double k) { return { a.x * k, a.y * k, a.z * k }; }
double dot (Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double length (Vec3 a) { return std::sqrt (dot (a, a)); }
Vec3 normalised (Vec3 a) { return a * (1.0 / length (a)); }

// Rotation about z by the right-hand rule: 90 degrees takes (1, 0, 0) to (0, 1, 0), and z is kept.
Vec3 rotatedAboutVertical (Vec3 a, double degrees)
{
    const double r = degrees * kPi / 180.0;
    return { a.x * std::cos (r) - a.y * std::sin (r), a.x * std::sin (r) + a.y * std::cos (r), a.z };
}

// Function-local static built once on first call and returned by reference, so callers index it
// per band without building a new array.
const dsp::BandValues& airAttenuationDbPerMetre()
{
    // ISO 9613-1 at 20 degrees C, 50 % RH, rounded: 0.1 dB/km at 63 Hz .. 380 dB/km at 16 kHz.
    static const dsp::BandValues values { 0.0001, 0.0004, 0.0010, 0.0019, 0.0037, 0.0097, 0.0328, 0.117, 0.380 };
    return values;
}

double ShoeboxRoom::volume() const { return size.x * size.y * size.z; }

double ShoeboxRoom::surfaceArea() const { return 2.0 * (size.x * size.y + size.x * size.z + size.y * size.z); }

dsp::BandValues ShoeboxRoom::eyringSeconds() const
{
    dsp::BandValues rt {};
    const double v = volume(), s = surfaceArea();
    for (size_t b = 0; b < (size_t) kNumBands; ++b)
    {
        double absorptionArea = 0.0;
        for (size_t w = 0; w < 6; ++w)
            absorptionArea += areaOfWall (size, w) * absorption[w][b];
        const double meanAlpha = absorptionArea / s;
        // Example: a 10 x 8 x 4 m room (V = 320, S = 304) with mean alpha 0.156 and air ignored
        // gives 51.52 / (304 * 0.1696), about 1.0 s. A mean alpha of 1 makes the log minus
        // infinity and the time 0.
        rt[b] = kSabine * v / (-s * std::log (1.0 - meanAlpha) + 4.0 * airEnergyPerMetre (b) * v);
    }
    return rt;
}

// Inverts Eyring's formula for one alpha shared by all six walls: subtracting the air term from
// 0.161 V / T leaves -S ln(1 - alpha). Only size is used from the temporary room, for its volume
// and area.
std::array<dsp::BandValues, 6> ShoeboxRoom::absorptionForReverbTimes (Vec3 size, const dsp::BandValues& seconds)
{
    ShoeboxRoom shape;
    shape.size = size;
    const double v = shape.volume(), s = shape.surfaceArea();
    std::array<dsp::BandValues, 6> walls {};
    for (size_t b = 0; b < (size_t) kNumBands; ++b)
    {
        const double surfaceTerm = kSabine * v / seconds[b] - 4.0 * airEnergyPerMetre (b) * v;
        // Example: the 10 x 8 x 4 m room at 1 s with air ignored gives 51.52 / 304 = 0.1695 and
        // alpha = 1 - exp(-0.1695) = 0.156. A time so long that air alone exceeds it makes
        // surfaceTerm negative and lands on 0.01; the upper clamp keeps sqrt(1 - alpha) and log(1
        // - alpha) finite.
        const double alpha = std::clamp (1.0 - std::exp (-surfaceTerm / s), 0.01, 0.95);
        for (auto& wall : walls)
            wall[b] = alpha;
    }
    return walls;
}

double Capsule::gain (size_t band, Vec3 towardsSource, double distance) const
{
    // A pressure-gradient capsule near a source picks up the spherical wave's extra velocity
    // at low frequencies (proximity effect): |1 + 1 / (j k r)|.
    const double k = 2.0 * kPi * dsp::kBandCentresHz[band] / kSpeedOfSoundMps;
    // Small k r boosts the gradient term: at 63 Hz k = 1.154 per metre, so at 1 m the factor is
    // sqrt(1 + 0.751) = 1.32. It is capped at 4 close to the source, and a distance of 0 (the
    // diffuse field's plane waves) turns it off.
    const double proximity = distance > 0.0 ? std::min (std::sqrt (1.0 + 1.0 / (k * distance * k * distance)), 4.0) : 1.0;
    // towardsSource must be a unit vector from the capsule towards the sound, so that the dot
    // product is the cosine; without proximity a cardioid (omni 0.5) gives 0 from directly behind.
    const double cosAngle = dot (axis, towardsSource);
    // Proximity scales only the directional part, so an omni capsule (omni 1) is unaffected.
    return omni[band] + (1.0 - omni[band]) * cosAngle * proximity;
}

// Returns, per capsule in input order, nine band signals of options.lengthSamples samples each,
// holding the specular impulses plus the enveloped diffuse noise.
std::vector<dsp::BandSignals> renderRoomBands (const ShoeboxRoom& room, Vec3 source, const std::vector<Capsule>& capsules,
                                               const RenderOptions& options, const dsp::BandValues& reverbSeconds)
{
    const auto numSamples = (size_t) options.lengthSamples;
    std::vector<dsp::BandSignals> out (capsules.size());
    for (auto& bands : out)
        for (auto& band : bands)
            band.assign (numSamples, 0.0);

    // One generator serves all diffuse noise and is drawn in a fixed order over directions and
    // samples, so changing diffuseDirections or lengthSamples changes every stream.
    dsp::Random random (options.seed);
    const Vec3 receiver = centreOf (capsules);
    const Vec3 L = room.size;

    // Image sources ------------------------------------------------------------------------
    const double maxDistance = kSpeedOfSoundMps * options.imageSourceEndSeconds;
    // The index range reaches maxDistance along each axis, plus one: at 0.16 s maxDistance is
    // 54.88 m, and a 10 m side gives ceil(2.744) + 1 = 4, so ix runs from -4 to 4.
    const int nx = (int) std::ceil (maxDistance / (2.0 * L.x)) + 1;
    const int ny = (int) std::ceil (maxDistance / (2.0 * L.y)) + 1;
    const int nz = (int) std::ceil (maxDistance / (2.0 * L.z)) + 1;

    // Pressure reflection factor per wall and band, computed once here rather than inside the
    // image loop.
    std::array<dsp::BandValues, 6> reflectionFactor {};
    for (size_t w = 0; w < 6; ++w)
        for (size_t b = 0; b < (size_t) kNumBands; ++b)
            reflectionFactor[w][b] = std::sqrt (1.0 - room.absorption[w][b]);

    // q = 1 mirrors the source coordinate and i shifts by whole pairs of rooms: ix = 0, qx = 1 is
    // the image at -s.x behind wall x = 0, and ix = 1, qx = 1 the image at 2 L - s.x behind wall x
    // = L.
    for (int ix = -nx; ix <= nx; ++ix)
        for (int qx = 0; qx < 2; ++qx)
            for (int iy = -ny; iy <= ny; ++iy)
                for (int qy = 0; qy < 2; ++qy)
                    for (int iz = -nz; iz <= nz; ++iz)
                        for (int qz = 0; qz < 2; ++qz)
                        {
                            Vec3 image { (1 - 2 * qx) * source.x + 2 * ix * L.x, (1 - 2 * qy) * source.y + 2 * iy * L.y,
                                         (1 - 2 * qz) * source.z + 2 * iz * L.z };
                            // Reflection counts per wall in the header's order: for ix = 0, qx = 1
                            // wall x = 0 gets |0 - 1| = 1 and wall x = L gets 0, while the direct
                            // sound (all indices 0) gets none.
                            const int hits[6] = { std::abs (ix - qx), std::abs (ix), std::abs (iy - qy),
                                                  std::abs (iy), std::abs (iz - qz), std::abs (iz) };
                            const int order = hits[0] + hits[1] + hits[2] + hits[3] + hits[4] + hits[5];
                            // Culled against the receiver centre with a 2 m margin; each capsule
                            // is tested again below through its own fade weight.
                            if (length (image - receiver) > maxDistance + 2.0)
                                continue;

                            // Real walls are neither flat nor parallel: nudge every reflected
                            // image a little (more for higher orders) so that no regular flutter
                            // pattern survives.
                            if (order > 0)
                            {
                                // Seeded by the image's indices, so every microphone in the room
                                // hears the same wall irregularities.
                                dsp::Random jitter (options.roomSeed * 0x9e3779b97f4a7c15ull
                                                    ^ (uint64_t) (((ix + 512) * 2 + qx) * 1048576 + ((iy + 512) * 2 + qy) * 1024
                                                                  + (iz + 256) * 2 + qz));
                                // Jitter per axis of 2 cm at first order, 6 cm at second order and
                                // 12 cm beyond; order 0 never enters this block, so the direct
                                // sound keeps its exact position.
                                const double spread = order == 1 ? 0.02 : (order == 2 ? 0.06 : 0.12);
                                image = image + Vec3 { jitter.uniform (-spread, spread), jitter.uniform (-spread, spread),
                                                       jitter.uniform (-spread, spread) };
                            }
                            if (order == 0 && ! options.includeDirectSound)
                                continue;

                            dsp::BandValues bandGain {};
                            for (size_t b = 0; b < (size_t) kNumBands; ++b)
                            {
                                // Specular share (1 - s)^(order / 2) in amplitude, times
                                // earlyGain, for reflections; the direct sound starts at 1. With s
                                // = 0.1 at order 2 this gives 0.9 before the wall factors.
                                double g = order > 0 ? std::pow (1.0 - room.scattering[b], 0.5 * order) * options.earlyGain : 1.0;
                                for (size_t w = 0; w < 6; ++w)
                                    g *= std::pow (reflectionFactor[w][b], hits[w]);
                                bandGain[b] = g;
                            }

                            for (size_t c = 0; c < capsules.size(); ++c)
                            {
                                const Vec3 path = image - capsules[c].position;
                                // The 0.1 m floor bounds the 1/r spreading at 10.
                                const double r = std::max (length (path), 0.1);
                                const double emission = r / kSpeedOfSoundMps;
                                const double fade = order == 0 ? 0.0 : specularFadeWeight (emission, options);
                                // Example: r = 34.3 m arrives after 0.1 s, at sample 4800 when
                                // there is no offset.
                                const double position = (emission + options.timeOffsetSeconds) * kSampleRate;
                                // Drops arrivals that have been handed entirely to the diffuse
                                // field and arrivals whose 16-tap kernel could not reach the
                                // signal.
                                if (fade >= 1.0 || position < -16.0 || position > (double) numSamples + 16.0)
                                    continue;
                                const Vec3 direction = path * (1.0 / r);
                                for (size_t b = 0; b < (size_t) kNumBands; ++b)
                                {
                                    // Converts dB per metre over r to amplitude: 0.38 dB/m at 16
                                    // kHz over 20 m is 7.6 dB, a factor of about 0.42.
                                    const double air = std::pow (10.0, -airAttenuationDbPerMetre()[b] * r / 20.0);
                                    // sqrt(1 - fade) turns the energy weight into amplitude,
                                    // matching the diffuse field's weight w, which rises as this
                                    // share falls.
                                    const double amplitude = bandGain[b] * air / r * capsules[c].gain (b, direction, r)
                                                             * std::sqrt (1.0 - fade);
                                    dsp::addImpulse (out[c][b], position, amplitude);
                                }
                            }
                        }

    // Diffuse field --------------------------------------------------------------------------
    // Plane waves from directions spread evenly over the sphere (a Fibonacci lattice), each an
    // independent noise; a capsule away from the receiver centre hears each wave earlier or
    // later by its offset along the wave's direction.
    const int numDirections = options.diffuseDirections;
    const double goldenAngle = kPi * (3.0 - std::sqrt (5.0));
    std::vector<dsp::BandSignals> diffuse (capsules.size());
    for (auto& bands : diffuse)
        for (auto& band : bands)
            band.assign (numSamples, 0.0);

    dsp::Signal noise (numSamples), heard (numSamples);
    constexpr double kArrivalsPerReflection = 8.0;
    // 4 pi c^3 / V times the cluster size; it is multiplied by t^2 below and split evenly over the
    // directions.
    const double arrivalsPerSecondFactor = kArrivalsPerReflection * 4.0 * kPi * std::pow (kSpeedOfSoundMps, 3.0) / room.volume();
    for (int j = 0; j < numDirections; ++j)
    {
        // Fibonacci lattice: z is spaced evenly from 1 - 1/N down to -1 + 1/N and the longitude
        // advances by the golden angle at each step; with N = 96 the first direction has z =
        // 0.9896.
        const double z = 1.0 - 2.0 * (j + 0.5) / numDirections;
        const double radius = std::sqrt (std::max (0.0, 1.0 - z * z));
        const Vec3 direction { radius * std::cos (goldenAngle * j), radius * std::sin (goldenAngle * j), z };

        // Arrivals from this direction: a Poisson stream whose rate grows like the number of
        // reflection paths, 4 pi c^3 t^2 / V per second over all directions, so the field starts
        // sparse and thickens; rough surfaces break each reflection into a small cluster
        // (kArrivalsPerReflection). Each arrival carries unit power on average.
        for (size_t n = 0; n < numSamples; ++n)
        {
            // Time since emission, held at 0 for samples before a positive time offset.
            const double t = std::max ((double) n / kSampleRate - options.timeOffsetSeconds, 0.0);
            const double rate = arrivalsPerSecondFactor * t * t / numDirections;
            // Arrival probability per sample. The upper clamp of 1 applies once the rate passes
            // the sample rate, and the lower clamp keeps p positive for the division below.
            const double p = std::clamp (rate / kSampleRate, 1.0e-12, 1.0);
            // Both numbers are drawn on every sample whatever the outcome, so each sample's place
            // in the random stream depends only on its index.
            const double u = random.uniform();
            const double g = random.gaussian();
            // An arrival has value g / sqrt(p), so the mean power per sample is p * 1 / p = 1 at
            // any density.
            noise[n] = u < p ? g / std::sqrt (p) : 0.0;
        }

        for (size_t c = 0; c < capsules.size(); ++c)
        {
            // Projection of the capsule's offset from the centre onto the wave's direction; an
            // offset of 0.17 m along it is 0.17 / 343 * 48000 = 23.8 samples early.
            const double leadSamples = dot (capsules[c].position - receiver, direction) / kSpeedOfSoundMps * kSampleRate;
            // A capsule at the centre takes the noise unchanged and skips the 16-tap resampling.
            heard = std::abs (leadSamples) < 1.0e-9 ? noise : dsp::advanced (noise, leadSamples);

            for (size_t b = 0; b < (size_t) kNumBands; ++b)
            {
                // A distance of 0 turns off proximity for plane waves; dividing by sqrt(N) gives
                // the sum of N unit-power streams unit power for an omni capsule.
                const double g = capsules[c].gain (b, direction, 0.0) / std::sqrt ((double) numDirections);
                auto& acc = diffuse[c][b];
                for (size_t n = 0; n < numSamples; ++n)
                    acc[n] += g * heard[n];
            }
        }
    }

    // The scattered energy reaching the receiver at time t has travelled c t, of which the
    // excess over the direct path was spent bouncing, about once per mean free path. It needs a
    // couple of mean free paths to become a dense field; before the first reflection there is none.
    const double v = room.volume();
    // Mean free path 4 V / S: the 10 x 8 x 4 m room gives 4.21 m and a build-up of 2 * 4.21 / 343
    // = 0.0246 s.
    const double meanFreePath = 4.0 * v / room.surfaceArea();
    // Diffuse energy 4 pi c / V per second, spread over the samples of one second.
    const double energyPerSample = 4.0 * kPi * kSpeedOfSoundMps / (v * kSampleRate);
    const double directSeconds = length (source - receiver) / kSpeedOfSoundMps;
    const double onsetSeconds = firstReflectionSeconds (room, source, receiver);
    const double buildUpSeconds = 2.0 * meanFreePath / kSpeedOfSoundMps;

    for (size_t b = 0; b < (size_t) kNumBands; ++b)
        for (size_t n = 0; n < numSamples; ++n)
        {
            const double t = (double) n / kSampleRate - options.timeOffsetSeconds; // since emission
            // No diffuse energy up to the first reflection.
            if (t <= onsetSeconds)
                continue;
            const double bounces = kSpeedOfSoundMps * (t - directSeconds) / meanFreePath;
            // Bounces come from the path's excess over the direct path; with s = 0.1, five bounces
            // leave 1 - 0.9^5 = 0.41 of the energy scattered.
            const double scattered = 1.0 - std::pow (1.0 - room.scattering[b], bounces);
            const double w = specularFadeWeight (t, options);
            const double x = std::min (1.0, (t - onsetSeconds) / buildUpSeconds);
            const double density = 0.5 - 0.5 * std::cos (kPi * x);
            // Before the window's fade w = 0, so only the scattered, built-up share is added and
            // the image sources carry the rest; once w reaches 1 the full energy is added. The
            // energy falls by 60 dB at t = reverbSeconds[b].
            const double energy = energyPerSample * std::exp (-kLnMillion * t / reverbSeconds[b])
                                  * (scattered * density + w * (1.0 - scattered * density));
            // The square root turns energy into amplitude for the unit-power noise.
            const double envelope = std::sqrt (energy);
            for (size_t c = 0; c < capsules.size(); ++c)
                out[c][b][n] += envelope * diffuse[c][b][n];
        }

    return out;
}

// Takes the walls' own Eyring times for the diffuse decay and sums each capsule's bands through
// combineBands, giving one signal per capsule in capsule order.
std::vector<dsp::Signal> renderRoom (const ShoeboxRoom& room, Vec3 source, const std::vector<Capsule>& capsules,
                                     const RenderOptions& options)
{
    const auto bands = renderRoomBands (room, source, capsules, options, room.eyringSeconds());
    std::vector<dsp::Signal> out;
    for (const auto& b : bands)
        out.push_back (dsp::combineBands (b));
    return out;
}
} // namespace gen::acoustics
