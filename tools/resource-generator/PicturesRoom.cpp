// The room photograph: surfaces and lighting of the live room, a small path of rays per
// pixel (direct light with soft shadows, ambient occlusion, glossy reflections), and a
// photographic finish (bloom, tone curve, warm grade, vignette, film grain).

#include "PicturesRoom.h"
#include "PicturesScene.h"

#include <thread>

namespace gen::pictures
{
namespace
{
// Shading inputs for one hit, filled by surfaceAt and read by Tracer::trace. A non-zero emission
// makes the tracer return it unshaded.
struct Surface
{
    V3 albedo;
    V3 emission;
    V3 n;                   // shading normal
    double specular = 0.0;  // strength of the lights' highlights
    double shininess = 20.0;
    // Used only on the first hit (depth 0), where trace blends the colour towards a traced
    // reflection.
    double coat = 0.0;      // weight of a clear-coat reflection (scaled by Fresnel)
    double roughness = 0.0; // blur of reflections
    bool metal = false;     // reflections tinted by the albedo, hardly any diffuse light
    bool brushed = false;   // highlights stretched across `tangent` (lathe grooves)
    V3 tangent;
    // Multiplies only the ambient term, never direct light, so grooves darken in shade but still
    // catch the lamps.
    double cavity = 1.0;    // baked occlusion of grooves and gaps
};

/** Tilts a normal by `amount` along a tangent direction. */
V3 tilt (V3 n, V3 tangent, double amount) { return normalised (n + tangent * amount); }

//==============================================================================
// Materials.

Surface floorWood (const Hit& h)
{
    Surface s;
    const double x = h.p.x, z = h.p.z;
    const double plankWidth = 0.145, plankLength = 2.2;
    // Planks run along z, in columns 14.5 cm wide across x.
    const int ix = floorInt (x / plankWidth);
    const double lx = x - ix * plankWidth;
    // Shifts each column's plank ends by 0 to 3 m, so end joints are staggered. For example, a
    // column whose hash is 0.5 moves its joints 1.5 m.
    const double shifted = z + hashUnit (ix, 11) * 3.0;
    const int iz = floorInt (shifted / plankLength);
    const double lz = shifted - iz * plankLength;

    // Each plank gets one tone from its column and row indices, which picks its place between the
    // two browns.
    const double tone = hashUnit (ix, iz, 12);
    const V3 base = lerp (srgb (124, 82, 50), srgb (176, 124, 80), tone);
    const double grain = fbm ({ lx * 55.0 + ix * 3.7, shifted * 1.3, iz * 5.1 }, 4);
    const double streak = fbm ({ lx * 180.0, shifted * 4.0, ix * 2.0 + iz }, 2);
    const double rings = 0.5 + 0.5 * std::sin ((lx * 38.0 + grain * 5.0 + tone * 9.0) * 2.0 * kPi);

    // Grain alone scales the albedo between 0.72 and 1.14. Streaks and rings add smaller
    // variations.
    s.albedo = base * (0.72 + 0.42 * grain) * (0.93 + 0.1 * streak) * (1.0 - 0.1 * rings);
    s.n = h.n;
    s.specular = 0.35;
    s.shininess = 90.0;
    s.coat = 0.75;
    s.roughness = 0.025 + 0.03 * streak;

    // End distances are halved, so a joint is drawn within 1.6 mm of a long edge but within 3.2 mm
    // of a plank end.
    const double seam = std::min ({ lx, plankWidth - lx, lz * 0.5, (plankLength - lz) * 0.5 });
    if (seam < 0.0016)
    {
        s.albedo = s.albedo * 0.3;
        s.coat = 0.15;
        s.cavity = 0.5;
    }
    return s;
}

Surface rug (const Hit& h)
{
    Surface s;
    s.n = h.n;
    const V3 red = srgb (112, 40, 34), navy = srgb (36, 42, 60), cream = srgb (188, 170, 136), rust = srgb (150, 82, 48),
             brown = srgb (62, 36, 28);
    // The rug's extent in x and z is read from the hit's centre and axis fields, not from a true
    // centre and direction.
    const double x0 = h.centre.x, x1 = h.axis.x, z0 = h.centre.z, z1 = h.axis.z; // the rug's box
    const double px = h.p.x, pz = h.p.z;
    const double dx = std::min (px - x0, x1 - px), dz = std::min (pz - z0, z1 - pz);
    const double edge = std::min (dx, dz);
    // Patterns in the border bands follow the edge nearest to the point, so they turn the corner
    // where dx and dz cross.
    const double along = dx < dz ? pz : px; // coordinate parallel to the nearest edge

    // Bands by distance from the edge: navy under 3.5 cm, then a cream and brown checker to 7 cm,
    // then diamonds and a vine to 30 cm, then a cream line to 34 cm, then the inner field.
    V3 c = red;
    if (edge < 0.035)
        c = navy;
    else if (edge < 0.07)
        c = std::fmod (along + 10.0, 0.05) < 0.025 ? cream : brown;
    else if (edge < 0.3)
    {
        // Adding 10 m keeps fmod's argument positive for coordinates down to -10 m, since fmod
        // keeps the dividend's sign. Diamonds repeat every 24 cm and are centred 18.5 cm in from
        // the edge.
        const double a = std::fmod (along + 10.0, 0.24) - 0.12, b = edge - 0.185;
        const double diamond = std::abs (a) + std::abs (b);
        const double vine = std::abs (b - 0.07 * std::sin ((along + 10.0) * 2.0 * kPi / 0.24));
        c = diamond < 0.045 ? cream : (diamond < 0.09 ? rust : (vine < 0.012 ? cream : navy));
    }
    else if (edge < 0.34)
        c = cream;
    else
    {
        // An L1 distance from the rug's centre, stretched by 1.15 in x, gives a diamond medallion
        // with cream outlines at 0.45 to 0.5 and 1.0 to 1.05.
        const double mx = (px - (x0 + x1) * 0.5) / 1.15, mz = (pz - (z0 + z1) * 0.5) / 1.0;
        const double medallion = std::abs (mx) + std::abs (mz);
        const double a = std::fmod (px + 10.0, 0.2) - 0.1, b = std::fmod (pz + 10.0, 0.2) - 0.1;
        const double motif = std::abs (a) + std::abs (b);
        if (medallion < 0.45)
            c = rust;
        else if (medallion < 0.5)
            c = cream;
        else if (medallion < 1.0)
            c = motif < 0.035 ? cream : navy;
        else if (medallion < 1.05)
            c = cream;
        else
            c = motif < 0.03 ? brown : (motif > 0.085 && motif < 0.1 ? rust : red);
    }

    const double fibre = valueNoise ({ h.p.x * 700.0, h.p.z * 700.0, 3.0 });
    const double wear = fbm ({ h.p.x * 2.5, 1.0, h.p.z * 2.5 }, 3);
    // an old rug: faded colours, fibre texture and wear
    c = lerp (V3 { luminance (c), luminance (c), luminance (c) }, c, 0.75);
    s.albedo = c * (0.8 + 0.3 * fibre) * (0.85 + 0.3 * wear);
    return s;
}

Surface wallSlats (const Hit& h, const Scene& scene)
{
    Surface s;
    s.n = h.n;
    const double u = h.u, v = h.v;
    // The wall's part index picks the in-plane tangent used to round the slat edges: z for part 0,
    // x otherwise.
    const V3 tangent = h.part == 0 ? V3 { 0.0, 0.0, 1.0 } : V3 { 1.0, 0.0, 0.0 };
    const double ceiling = scene.room.hi.y;

    // Below 14 cm and within 10 cm of the ceiling, the wall is dark stained board instead of
    // slats.
    if (v < 0.14 || v > ceiling - 0.1)
    {
        const double grain = fbm ({ u * 2.0, v * 60.0, 1.0 }, 3);
        s.albedo = srgb (78, 48, 30) * (0.8 + 0.4 * grain);
        s.specular = 0.3;
        s.shininess = 40.0;
        s.coat = 0.3;
        s.roughness = 0.05;
        return s;
    }

    // A slat every 9 cm, 6.8 cm wide, leaves a 2.2 cm dark gap. For example, u 0.20 gives lu 0.02
    // (slat), while u 0.25 gives lu 0.07 (gap).
    const double period = 0.09, slatWidth = 0.068;
    const int is = floorInt (u / period);
    const double lu = u - is * period;
    if (lu > slatWidth)
    {
        s.albedo = srgb (24, 18, 15);
        s.cavity = 0.35;
        return s;
    }

    const double tone = hashUnit (is, 41);
    const double grain = fbm ({ lu * 70.0 + is * 1.7, v * 1.1, is * 3.3 }, 4);
    const double figure = 0.5 + 0.5 * std::sin ((lu * 45.0 + grain * 4.0) * 2.0 * kPi);
    s.albedo = lerp (srgb (150, 106, 66), srgb (184, 138, 92), tone) * (0.76 + 0.4 * grain) * (1.0 - 0.08 * figure);
    s.specular = 0.12;
    s.shininess = 25.0;

    // Within 9 mm of either slat edge the normal tilts by up to 0.7, in opposite directions on the
    // two sides, so both rounded edges pick up highlights.
    const double round = 0.009;
    if (lu < round)
        s.n = tilt (h.n, tangent, -0.7 * (1.0 - lu / round));
    else if (slatWidth - lu < round)
        s.n = tilt (h.n, tangent, 0.7 * (1.0 - (slatWidth - lu) / round));
    return s;
}

Surface ceilingBoards (const Hit& h)
{
    Surface s;
    s.n = h.n;
    const double boardWidth = 0.12;
    // Boards 12 cm wide run along z. The first 4 mm of each board is a dark joint.
    const int ib = floorInt (h.p.x / boardWidth);
    const double lb = h.p.x - ib * boardWidth;
    const double grain = fbm ({ lb * 40.0, h.p.z * 0.9, ib * 2.1 }, 3);
    s.albedo = lerp (srgb (150, 104, 62), srgb (182, 130, 80), hashUnit (ib, 51)) * (0.8 + 0.35 * grain);
    if (lb < 0.004)
    {
        s.albedo = s.albedo * 0.3;
        s.cavity = 0.5;
    }
    s.specular = 0.05;
    return s;
}

Surface stainedWood (const Hit& h, V3 colour, double alongX)
{
    Surface s;
    s.n = h.n;
    // alongX chooses which axis the grain is stretched along: 1.2 per metre along it against 45
    // per metre across.
    const V3 q = alongX > 0.5 ? V3 { h.p.x * 1.2, h.p.y * 45.0, h.p.z * 45.0 } : V3 { h.p.x * 45.0, h.p.y * 45.0, h.p.z * 1.2 };
    const double grain = fbm (q, 4);
    s.albedo = colour * (0.7 + 0.5 * grain);
    s.specular = 0.2;
    s.shininess = 30.0;
    s.coat = 0.2;
    s.roughness = 0.06;
    return s;
}

Surface diffuserBlock (const Hit& h)
{
    Surface s;
    s.n = h.n;
    // Rounds to the nearest 10 cm in x and y, so each diffuser block gets one tone from its cell.
    const int cx = floorInt (h.p.x / 0.1 + 0.5), cy = floorInt (h.p.y / 0.1 + 0.5);
    const double grain = fbm ({ h.p.x * 30.0, h.p.y * 3.0, h.p.z * 30.0 }, 3);
    s.albedo = lerp (srgb (176, 124, 74), srgb (206, 156, 102), hashUnit (cx, cy, 61)) * (0.8 + 0.35 * grain);
    s.specular = 0.08;
    return s;
}

Surface lacquer (const Hit& h, bool hoop)
{
    Surface s;
    s.n = h.n;
    s.albedo = srgb (28, 68, 76);
    // Noise at 900 per metre gives a fine flake that varies the albedo by plus or minus 8 %.
    const double flake = valueNoise (h.p * 900.0);
    s.albedo = s.albedo * (0.92 + 0.16 * flake);
    s.specular = 0.5;
    s.shininess = 300.0;
    s.coat = 0.6;
    s.roughness = 0.008;
    if (hoop)
    {
        // On hoops, part 3 is wood. Elsewhere, v between 0.4 and 0.6 is a black centre stripe,
        // with cream pinstripes 0.04 wide on each side.
        if (h.part == 3)
            s.albedo = srgb (80, 54, 36);
        else if (h.v > 0.4 && h.v < 0.6)
            s.albedo = srgb (14, 12, 12);
        else if ((h.v > 0.36 && h.v < 0.4) || (h.v > 0.6 && h.v < 0.64))
            s.albedo = srgb (214, 200, 170);
    }
    return s;
}

Surface metal (const Hit& h, V3 colour, double roughness)
{
    Surface s;
    s.n = h.n;
    s.albedo = colour;
    s.metal = true;
    s.specular = 1.0;
    // Only chrome (0.012) is below the 0.03 threshold and gets the tight highlight. Cymbals
    // override shininess themselves.
    s.shininess = roughness < 0.03 ? 400.0 : 80.0;
    s.roughness = roughness;
    return s;
}

Surface cymbal (const Hit& h)
{
    Surface s = metal (h, srgb (222, 196, 140), 0.03);
    const V3 q = h.p - h.centre;
    // Removes the component along the cymbal's axis, leaving the outward direction from its centre
    // in the cymbal's plane.
    const V3 radial = normalised (q - h.axis * dot (q, h.axis));
    // the lathe grooves run around the cymbal, so its highlights stretch along the radius
    s.brushed = true;
    s.tangent = normalised (cross (h.axis, radial));
    s.shininess = 40.0;
    const double u = h.u;
    // u runs outward: the bell (u < 0.2) slopes most, the edge (u > 0.95) moderately, and the bow
    // slightly. Part 0 and the other side tilt in opposite directions.
    const double slope = u < 0.2 ? 0.9 : (u > 0.95 ? 0.3 : 0.14);
    s.n = tilt (h.n, radial, h.part == 0 ? slope : -slope);
    // About 70 lathe grooves across the full range of u.
    const double lathe = 0.5 + 0.5 * std::sin (u * 2.0 * kPi * 70.0);
    const double hammer = fbm ({ q.x * 60.0, q.y * 60.0, q.z * 60.0 }, 2);
    s.albedo = s.albedo * (0.84 + 0.1 * lathe + 0.1 * hammer) * (u < 0.2 ? 1.1 : 1.0);
    s.roughness = u < 0.2 ? 0.015 : 0.03;
    return s;
}

Surface mesh (const Hit& h, V3 colour, bool band)
{
    Surface s;
    s.n = h.n;
    // Two crossed sines at 140 per metre. Where their product exceeds 0.35, the mesh is darkened
    // to show holes.
    const double holes = std::sin (h.p.y * 2.0 * kPi * 140.0) * std::sin ((h.p.x + h.p.z) * 2.0 * kPi * 140.0);
    s.albedo = colour * (holes > 0.35 ? 0.35 : 1.0);
    s.specular = 0.5;
    s.shininess = 40.0;
    if (band && h.part != 3)
    {
        // The ribbon's band is a dark, glossy stripe 2.4 cm tall, centred 6.5 cm above the hit's
        // centre. Part 3 has no band.
        const double y = h.p.y - (h.centre.y + 0.065);
        if (std::abs (y) < 0.012)
        {
            s.albedo = srgb (30, 28, 26);
            s.specular = 0.7;
            s.shininess = 120.0;
        }
    }
    return s;
}

Surface plain (const Hit& h, V3 colour, double specular, double shininess, double coat = 0.0, double roughness = 0.0)
{
    Surface s;
    s.n = h.n;
    s.albedo = colour;
    s.specular = specular;
    s.shininess = shininess;
    s.coat = coat;
    s.roughness = roughness;
    return s;
}

Surface coatedHead (const Hit& h)
{
    Surface s = plain (h, srgb (226, 218, 198), 0.08, 12.0);
    const double mottle = fbm (h.p * 45.0, 3);
    s.albedo = s.albedo * (0.88 + 0.14 * mottle);
    // Beyond u 0.93 the head is darkened slightly, except on part 0.
    if (h.part != 0 && h.u > 0.93)
        s.albedo = s.albedo * 0.82;
    // Parts 0 and 3 are replaced by a flat dark colour after the mottle, so they carry no mottle.
    if (h.part == 0 || h.part == 3)
        s.albedo = srgb (90, 80, 70);
    return s;
}

Surface kickFrontHead (const Hit& h)
{
    Surface s = plain (h, srgb (12, 12, 13), 0.4, 60.0, 0.5, 0.02);
    // The port hole is centred 10 cm to one side in x and 12 cm below the head's centre.
    const double x = h.p.x - h.centre.x - 0.1, y = h.p.y - h.centre.y + 0.12;
    const double r = std::sqrt (x * x + y * y);
    // Each of these assignments replaces the whole surface. Inside 6.3 cm is a matte black hole.
    // From 6.3 cm to 7.1 cm is a glossy ring. The cream print ring from 20 to 20.6 cm is then
    // applied on top.
    if (r < 0.063)
        s = plain (h, srgb (3, 3, 3), 0.0, 1.0);
    else if (r < 0.071)
        s = plain (h, srgb (40, 40, 42), 0.6, 150.0, 0.6, 0.01);
    // a cream ring printed near the rim
    const double rc = std::sqrt ((h.p.x - h.centre.x) * (h.p.x - h.centre.x) + (h.p.y - h.centre.y) * (h.p.y - h.centre.y));
    if (rc > 0.2 && rc < 0.206)
        s.albedo = srgb (200, 180, 140);
    return s;
}

Surface surfaceAt (const Hit& h, const Ray& ray, const Scene& scene)
{
    switch (h.mat)
    {
        case Mat::floorWood: return floorWood (h);
        case Mat::rug: return rug (h);
        case Mat::wallSlats: return wallSlats (h, scene);
        case Mat::ceilingBoards: return ceilingBoards (h);
        // Grain runs along x when the hit's centre and axis differ by more than 1 m in x, as for a
        // beam spanning that direction.
        case Mat::beam: return stainedWood (h, srgb (86, 54, 32), std::abs (h.axis.x - h.centre.x) > 1.0 ? 1.0 : 0.0);
        case Mat::diffuserWood: return diffuserBlock (h);
        case Mat::diffuserDark: return plain (h, srgb (30, 22, 18), 0.0, 1.0);
        case Mat::lacquer: return lacquer (h, false);
        case Mat::lacquerHoop: return lacquer (h, true);
        case Mat::chrome: return metal (h, srgb (232, 232, 236), 0.012);
        case Mat::headCoated: return coatedHead (h);
        case Mat::headKickFront: return kickFrontHead (h);
        case Mat::headClear: return plain (h, srgb (10, 10, 10), 0.6, 160.0, 0.7, 0.01);
        case Mat::cymbal: return cymbal (h);
        case Mat::blackStand: return plain (h, srgb (16, 16, 17), 0.35, 60.0, 0.35, 0.04);
        case Mat::rubber: return plain (h, srgb (12, 12, 12), 0.05, 8.0);
        case Mat::ribbonGrille: return mesh (h, srgb (168, 166, 160), true);
        case Mat::grille: return mesh (h, srgb (190, 190, 192), false);
        case Mat::micBlack: return plain (h, srgb (18, 18, 19), 0.5, 100.0, 0.4, 0.02);
        case Mat::micChampagne: return metal (h, srgb (222, 198, 150), 0.05);
        case Mat::micGrey: return plain (h, srgb (62, 62, 64), 0.45, 80.0, 0.3, 0.03);
        case Mat::leather: return plain (h, srgb (26, 22, 20), 0.25, 18.0);
        case Mat::brass: return metal (h, srgb (214, 166, 96), 0.06);
        case Mat::cable: return plain (h, srgb (14, 14, 14), 0.3, 40.0);
        case Mat::fabric:
        {
            const double weave = valueNoise ({ h.p.x * 400.0, h.p.y * 400.0, h.p.z * 400.0 });
            return plain (h, srgb (92, 98, 110) * (0.85 + 0.3 * weave), 0.0, 1.0);
        }
        case Mat::globe:
        case Mat::bulb:
        {
            Surface s;
            s.n = h.n;
            // Emitters look brighter face-on to the viewer, from 0.55 at grazing angles to 1.0
            // head-on. The bulb is twice as bright as the globe.
            const double facing = std::max (0.0, dot (h.n, -ray.dir));
            const V3 warm = h.mat == Mat::globe ? srgb (255, 204, 150) * 11.0 : srgb (255, 190, 120) * 22.0;
            s.emission = warm * (0.55 + 0.45 * facing);
            return s;
        }
    }
    // Reached only for a material the switch does not handle, which is shaded plain grey.
    return plain (h, { 0.5, 0.5, 0.5 }, 0.0, 1.0);
}

//==============================================================================
// Light transport.

struct Sample
{
    // index is the sample's number within its pixel. Each random number depends only on pixel,
    // sample and channel, so thread scheduling cannot change the picture. Channels in use: 1 and 2
    // for pixel jitter, 10 + 3i to 12 + 3i for light i, 30 to 35 for occlusion, and 60 + depth to
    // 62 + depth for reflections.
    int px, py, index;

    double random (int channel) const { return hashUnit (px, py, index * 97 + channel, 0x51); }
};

V3 cosineDirection (V3 n, double u1, double u2)
{
    const V3 t = perpendicular (n), b = cross (n, t);
    // Picks a point on the unit disc (sqrt(u1) makes it uniform by area) and lifts it onto the
    // hemisphere. Directions are then distributed by the cosine to n. n must be a unit vector.
    const double r = std::sqrt (u1), phi = 2.0 * kPi * u2;
    return normalised (t * (r * std::cos (phi)) + b * (r * std::sin (phi)) + n * std::sqrt (std::max (0.0, 1.0 - u1)));
}

V3 ballOffset (double u1, double u2, double u3)
{
    // A uniform z with a uniform angle gives a uniform point on the sphere. The cube root of u3 as
    // radius spreads points uniformly through the ball's volume.
    const double z = 2.0 * u1 - 1.0, phi = 2.0 * kPi * u2, r = std::sqrt (std::max (0.0, 1.0 - z * z));
    return V3 { r * std::cos (phi), r * std::sin (phi), z } * std::cbrt (u3);
}

class Tracer
{
public:
    explicit Tracer (const Scene& s) : scene (s) {}

    // Finds the nearest hit and returns emission at once for lamps. It then sums direct light with
    // shadows and occlusion-scaled ambient light. Reflection rays recurse through reflection(),
    // which raises depth, capping recursion at three levels for metal and two for coats.
    V3 trace (const Ray& ray, int depth, const Sample& sample) const
    {
        Hit hit;
        // A ray that hits nothing contributes black.
        if (! scene.intersect (ray, 1.0e-5, 1.0e9, hit))
            return {};

        const Surface s = surfaceAt (hit, ray, scene);
        if (luminance (s.emission) > 0.0)
            return s.emission;

        const V3 view = -ray.dir;
        // Secondary rays start 0.2 mm off the surface along its geometric normal, so they do not
        // hit the surface they leave.
        const V3 origin = hit.p + hit.n * 2.0e-4;
        V3 diffuseLight, specularLight;

        for (size_t i = 0; i < scene.lights.size(); ++i)
        {
            const Light& light = scene.lights[i];
            V3 target = light.pos;
            // Only first hits jitter the light position within its radius, which gives soft
            // shadows. Reflected rays use the light's centre.
            if (depth == 0)
                target += ballOffset (sample.random (10 + (int) i * 3), sample.random (11 + (int) i * 3),
                                      sample.random (12 + (int) i * 3))
                          * light.radius;

            const V3 toLight = target - hit.p;
            const double dist2 = dot (toLight, toLight), dist = std::sqrt (dist2);
            const V3 l = toLight / dist;
            const double ndl = dot (s.n, l);
            // Both the shading normal and the geometric normal must face the light, so tilted
            // normals cannot light a face turned away from it.
            if (ndl <= 0.0 || dot (hit.n, l) <= 0.0)
                continue;

            // An inverse square softened by the radius squared, so points near a lamp stay finite.
            // For example, at 1 m from a 0.1 m lamp the power is divided by 1.01.
            V3 power = light.power / (dist2 + light.radius * light.radius);
            if (light.spot)
                power = power * smoothstep (light.cosOuter, light.cosInner, dot (-l, light.dir));
            // Skips the shadow ray when the contribution is below 2e-4 in luminance.
            if (luminance (power) * ndl < 2.0e-4)
                continue;

            // The shadow ray stops 1.05 radii short of the target, so geometry within the light's
            // radius does not block its own light.
            if (scene.occluded ({ origin, l }, 1.0e-5, dist - light.radius * 1.05))
                continue;

            diffuseLight += power * ndl;
            if (s.specular > 0.0)
            {
                const V3 half = normalised (l + view);
                double cosine = std::max (0.0, dot (s.n, half));
                if (s.brushed)
                {
                    const double along = dot (s.tangent, half);
                    cosine = std::sqrt (std::max (0.0, 1.0 - along * along)) * (dot (s.n, half) > 0.0 ? 1.0 : 0.0);
                }
                // Blinn-Phong scaled by (n + 8) / (8 pi), so sharper highlights get brighter as
                // they narrow. For example, shininess 90 gives a factor of about 3.9. Brushed
                // surfaces use the half vector's component across the tangent instead of its
                // cosine to the normal.
                const double spec = std::pow (cosine, s.shininess) * (s.shininess + 8.0) / (8.0 * kPi);
                specularLight += power * (spec * s.specular * ndl);
            }
        }

        // Occlusion rays are cast only on first hits. Reflected hits use a constant 0.8.
        const double occlusion = depth == 0 ? ambientOcclusion (hit, s.n, sample) : 0.8;
        // The ambient light is brighter on faces pointing up and dimmer on faces pointing down. It
        // is scaled by occlusion and by the material's cavity.
        const V3 ambient = lerp (V3 { 0.03, 0.022, 0.016 }, V3 { 0.06, 0.045, 0.032 }, 0.5 + 0.5 * s.n.y) * (occlusion * s.cavity);

        const double cosView = std::max (0.0, dot (s.n, view));
        V3 colour;
        if (s.metal)
        {
            // Metals keep 8 % of the diffuse and ambient light and take most of their colour from
            // highlights and a tinted reflection. The reflection strengthens from 0.85 to 1.0
            // towards grazing angles.
            colour = mul (s.albedo, diffuseLight + ambient) * 0.08 + mul (s.albedo, specularLight);
            if (depth < 2)
                colour += mul (s.albedo, reflection (hit, s, ray, depth, sample)) * (0.85 + 0.15 * std::pow (1.0 - cosView, 5.0));
            else
                colour += mul (s.albedo, ambient) * 2.0;
        }
        else
        {
            colour = mul (s.albedo, diffuseLight + ambient) + specularLight;
            if (s.coat > 0.0 && depth < 1)
            {
                // Schlick-style Fresnel with a base of 0.04. For example, with coat 0.75, a
                // surface seen head-on reflects 0.03, rising towards 0.75 at grazing angles.
                const double fresnel = (0.04 + 0.96 * std::pow (1.0 - cosView, 5.0)) * s.coat;
                colour = colour * (1.0 - fresnel) + reflection (hit, s, ray, depth, sample) * fresnel;
            }
        }

        // Tiny mirror-like glints of the key light would otherwise bloom into haze.
        constexpr double maxSurfaceLuminance = 3.0;
        const double l = luminance (colour);
        // Limits luminance to 3 while keeping the hue.
        return l > maxSurfaceLuminance ? colour * (maxSurfaceLuminance / l) : colour;
    }

private:
    V3 reflection (const Hit& hit, const Surface& s, const Ray& ray, int depth, const Sample& sample) const
    {
        // Mirrors the incoming direction about the shading normal. Rough surfaces then scatter it
        // by a random offset in a ball of radius roughness.
        V3 r = ray.dir - s.n * (2.0 * dot (ray.dir, s.n));
        if (s.roughness > 0.0)
            r = normalised (r + ballOffset (sample.random (60 + depth), sample.random (61 + depth), sample.random (62 + depth))
                                    * s.roughness);
        if (dot (r, hit.n) <= 0.0)
            r = normalised (r + hit.n * (-2.0 * dot (r, hit.n) + 0.01));
        return trace ({ hit.p + hit.n * 2.0e-4, r }, depth + 1, sample);
    }

    // Three cosine-distributed rays look up to 0.8 m away. Each hit counts more the closer it is,
    // so occlusion ranges from 1.0 down to 0.15. For example, one hit at 0.4 m gives 1 - 0.85 *
    // 0.5 / 3, about 0.86.
    double ambientOcclusion (const Hit& hit, V3 n, const Sample& sample) const
    {
        constexpr int rays = 3;
        constexpr double reach = 0.8;
        double occluded = 0.0;
        for (int k = 0; k < rays; ++k)
        {
            const V3 dir = cosineDirection (n, sample.random (30 + k * 2), sample.random (31 + k * 2));
            if (dot (dir, hit.n) <= 0.0)
                continue;
            Hit h;
            if (scene.intersect ({ hit.p + hit.n * 2.0e-4, dir }, 1.0e-5, reach, h))
                occluded += 1.0 - h.t / reach;
        }
        return 1.0 - 0.85 * occluded / rays;
    }

    // Holds only a reference, so the Scene must outlive the Tracer.
    const Scene& scene;
};

//==============================================================================
// Photographic finish.

struct HdrImage
{
    // Interleaved linear RGB floats, row after row. rgb must hold width * height * 3 values before
    // at() or set() is used.
    int width = 0, height = 0;
    std::vector<float> rgb;

    V3 at (int x, int y) const
    {
        const size_t i = ((size_t) y * (size_t) width + (size_t) x) * 3;
        return { rgb[i], rgb[i + 1], rgb[i + 2] };
    }
    void set (int x, int y, V3 c)
    {
        const size_t i = ((size_t) y * (size_t) width + (size_t) x) * 3;
        rgb[i] = (float) c.x;
        rgb[i + 1] = (float) c.y;
        rgb[i + 2] = (float) c.z;
    }
};

/** Three box blurs in each direction approximate a Gaussian. */
void blur (HdrImage& img, int radius)
{
    // Each line is filtered with a running window sum and written to a side buffer, then copied
    // back. Reading and writing the same line in place would feed blurred values into later sums.
    // Indices past the ends are clamped, which repeats the edge pixels.
    std::vector<float> line;
    for (int pass = 0; pass < 3; ++pass)
        for (int direction = 0; direction < 2; ++direction)
        {
            const int len = direction == 0 ? img.width : img.height;
            const int lines = direction == 0 ? img.height : img.width;
            line.resize ((size_t) len * 3);
            for (int l = 0; l < lines; ++l)
            {
                const auto index = [&] (int i)
                {
                    i = std::clamp (i, 0, len - 1);
                    return direction == 0 ? ((size_t) l * (size_t) img.width + (size_t) i) * 3
                                          : ((size_t) i * (size_t) img.width + (size_t) l) * 3;
                };
                double sum[3] = { 0.0, 0.0, 0.0 };
                // Fills the window for position 0, which covers positions -radius to radius.
                for (int i = -radius; i <= radius; ++i)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += img.rgb[index (i) + (size_t) c];
                for (int i = 0; i < len; ++i)
                {
                    for (int c = 0; c < 3; ++c)
                        line[(size_t) i * 3 + (size_t) c] = (float) (sum[c] / (2 * radius + 1));
                    // Slides the window one step: the pixel entering on the right is added and the
                    // one leaving on the left is removed.
                    for (int c = 0; c < 3; ++c)
                        sum[c] += img.rgb[index (i + radius + 1) + (size_t) c] - img.rgb[index (i - radius) + (size_t) c];
                }
                for (int i = 0; i < len; ++i)
                    for (int c = 0; c < 3; ++c)
                        img.rgb[index (i) + (size_t) c] = line[(size_t) i * 3 + (size_t) c];
            }
        }
}

/** Glow around the lamps: the bright part of the picture, blurred at two scales, added back. */
void addBloom (HdrImage& img)
{
    // For each scale, only the light above luminance 1.5 is kept. It is summed into cells of scale
    // by scale pixels and divided by the cell area, then blurred and spread back with bilinear
    // interpolation.
    for (int scale : { 4, 16 })
    {
        HdrImage small;
        small.width = (img.width + scale - 1) / scale;
        small.height = (img.height + scale - 1) / scale;
        small.rgb.assign ((size_t) small.width * (size_t) small.height * 3, 0.0f);
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
            {
                const V3 c = img.at (x, y);
                const double excess = std::max (0.0, luminance (c) - 1.5);
                if (excess <= 0.0)
                    continue;
                // Keeps the share of the colour above the threshold. For example, luminance 3
                // gives excess 1.5, so half of the colour goes into the glow.
                const V3 add = c * (excess / luminance (c) / (scale * scale));
                small.set (x / scale, y / scale, small.at (x / scale, y / scale) + add);
            }
        blur (small, scale == 4 ? 4 : 3);

        const double strength = scale == 4 ? 0.25 : 0.18;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
            {
                // Maps the pixel centre to coarse cell coordinates. Clamping holds the border
                // pixels to the outermost cells.
                const double fx = std::clamp ((x + 0.5) / scale - 0.5, 0.0, small.width - 1.0);
                const double fy = std::clamp ((y + 0.5) / scale - 0.5, 0.0, small.height - 1.0);
                const int x0 = (int) fx, y0 = (int) fy;
                const int x1 = std::min (x0 + 1, small.width - 1), y1 = std::min (y0 + 1, small.height - 1);
                const double ax = fx - x0, ay = fy - y0;
                const V3 c = lerp (lerp (small.at (x0, y0), small.at (x1, y0), ax), lerp (small.at (x0, y1), small.at (x1, y1), ax), ay);
                img.set (x, y, img.at (x, y) + c * strength);
            }
    }
}

/** A lens's depth of field: each pixel gathers the neighbours whose circle of confusion
    reaches it; a farther neighbour may not spread over a sharper, nearer pixel. */
void depthOfField (HdrImage& img, const std::vector<float>& depth, double focusDistance, double blurAtInfinity)
{
    constexpr int maxRadius = 5;
    const int w = img.width, h = img.height;
    // The blur radius in pixels grows with relative distance from focus and is capped at 5. Depth
    // is clamped to at least 0.05, so pixels whose depth stayed 0 (no hit) get the largest blur
    // rather than a division by zero.
    std::vector<float> coc ((size_t) w * (size_t) h);
    for (size_t i = 0; i < coc.size(); ++i)
        coc[i] = (float) std::min ((double) maxRadius, blurAtInfinity * std::abs (1.0 - focusDistance / std::max (0.05f, depth[i])));

    HdrImage out = img;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const size_t self = (size_t) y * (size_t) w + (size_t) x;
            // Pixels with a tiny blur are kept as they are, unless they lie beyond 1.5 times the
            // focus distance.
            if (coc[self] < 0.3f && depth[self] < focusDistance * 1.5)
                continue;
            V3 sum;
            double total = 0.0;
            for (int dy = -maxRadius; dy <= maxRadius; ++dy)
                for (int dx = -maxRadius; dx <= maxRadius; ++dx)
                {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                        continue;
                    const size_t n = (size_t) ny * (size_t) w + (size_t) nx;
                    const double dist = std::sqrt ((double) (dx * dx + dy * dy));
                    // A neighbour counts when its own blur circle reaches this pixel, with half a
                    // pixel of soft edge. Dividing by the circle's area spreads a wide blur
                    // thinly.
                    double weight = clamp01 (coc[n] - dist + 0.5) / std::max (1.0, (double) coc[n] * coc[n]);
                    // A neighbour more than 2 % farther away is further limited to this pixel's
                    // own circle, so background cannot bleed over a sharper foreground.
                    if (depth[n] > depth[self] * 1.02f)
                        weight *= clamp01 (coc[self] - dist + 0.5);
                    // The centre pixel always has positive weight, so total never ends at zero.
                    if (dx == 0 && dy == 0)
                        weight = 1.0 / std::max (1.0, (double) coc[n] * coc[n]);
                    if (weight <= 0.0)
                        continue;
                    sum += img.at (nx, ny) * weight;
                    total += weight;
                }
            out.set (x, y, sum / total);
        }
    img = std::move (out);
}

/** A filmic tone curve (after Narkowicz's fit of the ACES curve). */
double toneCurve (double v)
{
    v = std::max (0.0, v);
    // Negative input is clamped to 0 first. For v = 1 the curve gives 2.54 / 3.16, about 0.80.
    return clamp01 ((v * (2.51 * v + 0.03)) / (v * (2.43 * v + 0.59) + 0.14));
}

double encodeSrgb (double v)
{
    v = clamp01 (v);
    // The inverse of srgb(): linear light in [0, 1] becomes encoded values.
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow (v, 1.0 / 2.4) - 0.055;
}

/** Exposure, tone curve and a gentle grade: warm highlights, slightly cool deep shadows. */
V3 develop (V3 c)
{
    constexpr double exposure = 1.25;
    c = c * exposure;
    V3 t { toneCurve (c.x), toneCurve (c.y), toneCurve (c.z) };
    // Grading steps in order: exposure, a tone curve per channel, then 14 % desaturation towards
    // luminance, all in linear light. The shift is then applied after sRGB encoding.
    t = lerp (V3 { luminance (t), luminance (t), luminance (t) }, t, 0.86);
    V3 d { encodeSrgb (t.x), encodeSrgb (t.y), encodeSrgb (t.z) };
    const double l = luminance (d);
    const double shadow = (1.0 - l) * (1.0 - l) * 0.025, highlight = l * l * 0.02;
    // Dark tones get red taken out and blue added. Bright tones get red added and blue taken out.
    // Both shifts are at most a few hundredths.
    d = d + V3 { -shadow * 0.4 + highlight, shadow * 0.1, shadow * 0.6 - highlight };
    // lift the blacks a little, as a print does
    return d * 0.965 + V3 { 0.018, 0.016, 0.016 };
}

void vignette (juce::Image& image)
{
    juce::Graphics g (image);
    const auto w = (float) image.getWidth(), h = (float) image.getHeight();
    // A radial gradient from just above the picture's centre, reaching the top-left corner at 0.62
    // alpha. It is clear out to 45 % of that distance and reaches 0.18 alpha at 75 %.
    juce::ColourGradient gradient (juce::Colours::black.withAlpha (0.0f), w * 0.5f, h * 0.47f, juce::Colours::black.withAlpha (0.62f),
                                   0.0f, 0.0f, true);
    gradient.addColour (0.45, juce::Colours::black.withAlpha (0.0f));
    gradient.addColour (0.75, juce::Colours::black.withAlpha (0.18f));
    g.setGradientFill (gradient);
    g.fillAll();
}

/** Monochrome grain with a touch of colour, strongest in the mid-tones, slightly clumped. */
void addGrain (juce::Image& image)
{
    const int w = image.getWidth(), h = image.getHeight();
    // The noise grid has one extra row and column, so the neighbour lookups at the right and
    // bottom edges stay inside it.
    std::vector<float> noise ((size_t) (w + 1) * (size_t) (h + 1));
    for (int y = 0; y <= h; ++y)
        for (int x = 0; x <= w; ++x)
        {
            // The sum of three hashes centred on zero lies in [-1.5, 1.5) and peaks near zero.
            const double g = hashUnit (x, y, 91) + hashUnit (x, y, 92) + hashUnit (x, y, 93) - 1.5;
            noise[(size_t) y * (size_t) (w + 1) + (size_t) x] = (float) g;
        }

    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto at = [&] (int dx, int dy) { return noise[(size_t) (y + dy) * (size_t) (w + 1) + (size_t) (x + dx)]; };
            // Mixing each pixel with three neighbours makes the grain slightly clumped.
            const double n = at (0, 0) * 0.6 + (at (1, 0) + at (0, 1) + at (1, 1)) * 0.2;
            const auto colour = data.getPixelColour (x, y);
            double rgb[3] = { colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue() };
            const double l = 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
            // Grain strength is 0.022 in black and white and rises to 0.0345 at luminance 0.5.
            const double amount = 0.022 + 0.05 * l * (1.0 - l);
            uint8_t out[3];
            for (int c = 0; c < 3; ++c)
            {
                // A separate hash per channel adds at most 0.004 of colour noise.
                const double chroma = (hashUnit (x, y, 94 + c) - 0.5) * 0.008;
                out[c] = (uint8_t) std::lround (clamp01 (rgb[c] + n * amount + chroma) * 255.0);
            }
            data.setPixelColour (x, y, juce::Colour (out[0], out[1], out[2]));
        }
}
} // namespace

// The lens is focused on the kit; the back wall and the nearest stands fall slightly soft.
constexpr double kFocusDistance = 3.0;

juce::Image renderRoomPhoto (int width, int height, RenderQuality quality)
{
    const Scene scene = buildLiveRoom();
    const Tracer tracer (scene);

    HdrImage hdr;
    hdr.width = width;
    hdr.height = height;
    hdr.rgb.assign ((size_t) width * (size_t) height * 3, 0.0f);
    std::vector<float> depth ((size_t) width * (size_t) height, 0.0f);

    const Camera& cam = scene.camera;
    // The focal length is a fraction of the width, so the field of view does not change with
    // resolution. The horizon row is placed by the camera's horizon fraction.
    const double focal = cam.focalOfWidth * width;
    const double cx = width * 0.5, cy = height * cam.horizonOfHeight;
    const double cosYaw = std::cos (cam.yawRadians), sinYaw = std::sin (cam.yawRadians);
    const double cosPitch = std::cos (cam.pitchRadians), sinPitch = std::sin (cam.pitchRadians);
    // Each pixel takes n * n jittered samples on an n by n grid, never fewer than one.
    const int n = std::max (1, quality.samplesPerAxis);

    const auto renderRows = [&] (int firstRow, int step)
    {
        for (int py = firstRow; py < height; py += step)
            for (int px = 0; px < width; ++px)
            {
                const auto rayThrough = [&] (double fx, double fy)
                {
                    const double dx = (fx - cx) / focal, dy = -(fy - cy) / focal;
                    // Pitch is applied to the camera-space direction first, then yaw about the
                    // vertical axis.
                    const double up = dy * cosPitch + sinPitch, forward = cosPitch - dy * sinPitch;
                    return Ray { cam.pos, normalised ({ dx * cosYaw + forward * sinYaw, up, -dx * sinYaw + forward * cosYaw }) };
                };

                V3 sum;
                for (int s = 0; s < n * n; ++s)
                {
                    const Sample sample { px, py, s };
                    // The sample number picks a cell of the grid and the hashes jitter within it.
                    // For example, with n 2, sample 3 covers cell (1, 1), so jx is (1 + r) / 2.
                    const double jx = (s % n + sample.random (1)) / n, jy = (s / n + sample.random (2)) / n;
                    sum += tracer.trace (rayThrough (px + jx, py + jy), 0, sample);
                }
                hdr.set (px, py, sum / (double) (n * n));

                // Depth comes from one ray through the pixel centre. Pixels whose ray misses keep
                // depth 0.
                Hit centre;
                if (scene.intersect (rayThrough (px + 0.5, py + 0.5), 1.0e-5, 1.0e9, centre))
                    depth[(size_t) py * (size_t) width + (size_t) px] = (float) centre.t;
            }
    };

    // Rows are interleaved: thread t renders rows t, t + threads and so on, and the calling thread
    // renders row 0 onwards. Each row is written by exactly one thread. Every thread works through
    // const references to the scene and the tracer.
    const int threads = std::max (1, quality.threads);
    std::vector<std::thread> workers;
    for (int t = 1; t < threads; ++t)
        workers.emplace_back (renderRows, t, threads);
    renderRows (0, threads);
    for (auto& w : workers)
        w.join();

    // Depth of field and bloom work on linear values before develop(). The blur at infinity is
    // 0.24 % of the width, which is 4.32 pixels at 1800 wide.
    depthOfField (hdr, depth, kFocusDistance, width * 0.0024);
    addBloom (hdr);

    juce::Image image (juce::Image::RGB, width, height, false, juce::SoftwareImageType());
    {
        juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // Each pixel is developed, clamped to [0, 1] and rounded to 8 bits per channel.
                const V3 c = develop (hdr.at (x, y));
                data.setPixelColour (x, y,
                                     juce::Colour ((uint8_t) std::lround (clamp01 (c.x) * 255.0),
                                                   (uint8_t) std::lround (clamp01 (c.y) * 255.0),
                                                   (uint8_t) std::lround (clamp01 (c.z) * 255.0)));
            }
    }

    // Vignette and grain are applied to the 8-bit picture, after tone mapping.
    vignette (image);
    addGrain (image);
    return image;
}
} // namespace gen::pictures
