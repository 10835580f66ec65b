// Small vector maths, hashing and noise for the room renderer. Everything is a pure function
// of its arguments, so the rendered picture is the same on every run and with any thread count.

#pragma once

#include <cmath>
#include <cstdint>

namespace gen::pictures
{
constexpr double kPi = 3.14159265358979323846;

// Serves as point, direction and linear-light RGB colour alike: srgb() returns one and luminance()
// reads one, so x, y and z are red, green and blue when it holds a colour.
struct V3
{
    double x = 0.0, y = 0.0, z = 0.0;

    constexpr V3() = default;
    constexpr V3 (double xIn, double yIn, double zIn) : x (xIn), y (yIn), z (zIn) {}

    constexpr V3 operator+ (V3 o) const { return { x + o.x, y + o.y, z + o.z }; }
    constexpr V3 operator- (V3 o) const { return { x - o.x, y - o.y, z - o.z }; }
    constexpr V3 operator* (double s) const { return { x * s, y * s, z * s }; }
    constexpr V3 operator/ (double s) const { return { x / s, y / s, z / s }; }
    constexpr V3 operator-() const { return { -x, -y, -z }; }
    V3& operator+= (V3 o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    // Index 0 gives x, 1 gives y, and every other value gives z.
    constexpr double operator[] (int i) const { return i == 0 ? x : (i == 1 ? y : z); }
};

constexpr V3 operator* (double s, V3 v) { return v * s; }
// Multiplies component by component; the tracer uses it to tint light or reflections by a
// surface's albedo.
constexpr V3 mul (V3 a, V3 b) { return { a.x * b.x, a.y * b.y, a.z * b.z }; }
constexpr double dot (V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr V3 cross (V3 a, V3 b) { return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x }; }
inline double length (V3 v) { return std::sqrt (dot (v, v)); }
inline V3 normalised (V3 v)
{
    const double l = length (v);
    // A zero-length vector comes back as straight up (0, 1, 0) instead of dividing by zero, so the
    // result always has unit length.
    return l > 0.0 ? v / l : V3 { 0.0, 1.0, 0.0 };
}
constexpr V3 lerp (V3 a, V3 b, double t) { return a + (b - a) * t; }
constexpr double mix (double a, double b, double t) { return a + (b - a) * t; }
constexpr double clamp01 (double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }
constexpr double smoothstep (double e0, double e1, double v)
{
    // Maps v from [e0, e1] to [0, 1] and eases the ends. For example, with e0 0.9, e1 1.0 and v
    // 0.95, t is 0.5 and the result is 0.5.
    const double t = clamp01 ((v - e0) / (e1 - e0));
    return t * t * (3.0 - 2.0 * t);
}
// Uses the sRGB (Rec. 709) luminance weights, which apply to linear-light values, not encoded
// ones.
constexpr double luminance (V3 c) { return 0.2126 * c.x + 0.7152 * c.y + 0.0722 * c.z; }

/** A colour given as 8-bit sRGB, in linear light. */
inline V3 srgb (int r, int g, int b)
{
    const auto lin = [] (int c)
    {
        const double v = c / 255.0;
        // Standard sRGB decoding. For example, 128 gives v 0.502, then ((0.502 + 0.055) /
        // 1.055)^2.4, which is about 0.216.
        return v <= 0.04045 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
    };
    return { lin (r), lin (g), lin (b) };
}

/** Any unit vector perpendicular to a unit vector. */
inline V3 perpendicular (V3 axis)
{
    // The helper axis is y unless the input is within about 26 degrees of y (|y| >= 0.9), in which
    // case it is x. The cross product then never shrinks towards zero. The input must be a unit
    // vector for this threshold to mean that.
    return std::abs (axis.y) < 0.9 ? normalised (cross (axis, { 0.0, 1.0, 0.0 }))
                                   : normalised (cross (axis, { 1.0, 0.0, 0.0 }));
}

//==============================================================================
inline uint32_t mixBits (uint32_t x)
{
    // Xor-shifts alternate with multiplications by odd constants, so each step can be undone. The
    // whole function therefore maps distinct 32-bit inputs to distinct outputs.
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

inline uint32_t hashInts (int a, int b = 0, int c = 0, int d = 0)
{
    // Each argument gets its own multiplier and is folded in a fixed order, so swapping arguments
    // changes the hash. Negative ints wrap through the uint32_t cast. Callers pass a fixed tag as
    // one argument (7 in valueNoise, 0x51 in Sample, 91 to 96 for grain) so each use gets its own
    // values at the same coordinates.
    uint32_t h = mixBits ((uint32_t) a * 0x9e3779b1u + 0x632be59bu);
    h = mixBits (h ^ ((uint32_t) b * 0x85ebca77u));
    h = mixBits (h ^ ((uint32_t) c * 0xc2b2ae3du));
    return mixBits (h ^ ((uint32_t) d * 0x27d4eb2fu));
}

/** A value in [0, 1) that depends only on the four integers. */
inline double hashUnit (int a, int b = 0, int c = 0, int d = 0)
{
    // Scales by 2^-32, so a hash of 0 gives 0 and the largest hash gives just under 1.
    return hashInts (a, b, c, d) * (1.0 / 4294967296.0);
}

// Uses floor rather than truncation, so -0.3 falls in cell -1, not cell 0, and lattice cells stay
// one unit wide across zero.
inline int floorInt (double v) { return (int) std::floor (v); }

/** Smooth value noise in [0, 1]. */
inline double valueNoise (V3 p)
{
    const int ix = floorInt (p.x), iy = floorInt (p.y), iz = floorInt (p.z);
    const double fx = p.x - ix, fy = p.y - iy, fz = p.z - iz;
    // Smoothstep weights give the interpolation zero slope at cell borders, so no creases appear
    // along the lattice.
    const double ux = fx * fx * (3.0 - 2.0 * fx), uy = fy * fy * (3.0 - 2.0 * fy), uz = fz * fz * (3.0 - 2.0 * fz);

    // Tag 7 keeps the lattice values apart from other hashUnit uses of the same integers.
    const auto h = [&] (int dx, int dy, int dz) { return hashUnit (ix + dx, iy + dy, iz + dz, 7); };
    const double x00 = mix (h (0, 0, 0), h (1, 0, 0), ux), x10 = mix (h (0, 1, 0), h (1, 1, 0), ux);
    const double x01 = mix (h (0, 0, 1), h (1, 0, 1), ux), x11 = mix (h (0, 1, 1), h (1, 1, 1), ux);
    // Blends the eight corners trilinearly. At integer points the result is exactly that corner's
    // hash, and it never reaches 1 because no corner value does.
    return mix (mix (x00, x10, uy), mix (x01, x11, uy), uz);
}

/** Fractal sum of value noise, roughly in [0, 1]. */
inline double fbm (V3 p, int octaves)
{
    double sum = 0.0, amplitude = 0.5, norm = 0.0;
    for (int i = 0; i < octaves; ++i)
    {
        sum += valueNoise (p) * amplitude;
        norm += amplitude;
        amplitude *= 0.5;
        p = p * 2.03 + V3 { 17.1, 5.3, 11.7 };
    }
    // Amplitudes halve each octave and the sum is divided by their total, so the result keeps
    // valueNoise's range. With 4 octaves that total is 0.9375. Scaling by 2.03 plus an offset
    // keeps the octaves' lattice points from lining up. For octaves <= 0, norm is 0, so this
    // divides by zero.
    return sum / norm;
}
} // namespace gen::pictures
