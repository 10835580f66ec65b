#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace tolvane::fastmath
{

// tanh and sin for the loops that call them on every (oversampled) sample: the saturation, the
// drive and the modulation's sine. The library's versions are calls the compiler cannot inline or
// vectorise and cost about as much as everything else in those loops together. These are plain
// branch-free arithmetic, so a loop over a chunk becomes vector code, and they stay within about
// one unit in the last place of the library's results (FastMathTest sweeps them against it:
// at most 1.2e-7 absolute error).

/** Rounds to the nearest integer (ties to even) for |x| < 2^22: adding and taking away 1.5 * 2^23
    leaves no fraction bits. Without SSE4.1 this is far cheaper than std::nearbyint, and vectorises. */
inline float roundToInteger (float x) noexcept
{
    constexpr float magic = 12582912.0f;
    return (x + magic) - magic;
}

/** c ? ifTrue : ifFalse, written with bit masks. A plain conditional keeps GCC from making vector
    code of the loop (it will not evaluate both sides of a float choice while traps may be on). */
inline float select (bool c, float ifTrue, float ifFalse) noexcept
{
    std::uint32_t t, f;
    std::memcpy (&t, &ifTrue, sizeof (t));
    std::memcpy (&f, &ifFalse, sizeof (f));
    const std::uint32_t mask = 0u - (std::uint32_t) c;
    const std::uint32_t bits = (t & mask) | (f & ~mask);
    float result;
    std::memcpy (&result, &bits, sizeof (result));
    return result;
}

/** 2^n as a float for an integer -126 <= n <= 127, by writing the exponent bits. */
inline float powerOfTwo (float n) noexcept
{
    const auto bits = (std::int32_t) (((std::int32_t) n + 127) << 23);
    float result;
    std::memcpy (&result, &bits, sizeof (result));
    return result;
}

/** e^x for 0 <= x <= 20 (the range tanh below asks for): x = n ln 2 + r with |r| <= ln 2 / 2, ln 2
    split in two so that r is exact, and a degree-7 polynomial for e^r (relative error about 1e-7). */
inline float exp (float x) noexcept
{
    const float n = roundToInteger (x * 1.44269504088896341f);
    float r = x - n * 0.693359375f;
    r = r - n * -2.12194440e-4f;

    float p = 1.9875691500e-4f;
    p = p * r + 1.3981999507e-3f;
    p = p * r + 8.3334519073e-3f;
    p = p * r + 4.1665795894e-2f;
    p = p * r + 1.6666665459e-1f;
    p = p * r + 5.0000001201e-1f;
    p = p * r * r + r + 1.0f;
    return p * powerOfTwo (n);
}

/** tanh(x). Below 0.5 in magnitude its Taylor series to x^15 (truncation below 1e-8, and the
    relative accuracy of the result near 0 kept); above, 1 - 2 / (e^2|x| + 1), which is 1 in float
    from about 9 on. The sign is put back last, so the function is exactly odd. An infinity gives
    +-1 and a NaN stays a NaN, as with std::tanh. */
inline float tanh (float x) noexcept
{
    const float a = std::abs (x);

    const float a2 = a * a;
    float series = 929569.0f / 638512875.0f;
    series = series * a2 - 21844.0f / 6081075.0f;
    series = series * a2 + 1382.0f / 155925.0f;
    series = series * a2 - 62.0f / 2835.0f;
    series = series * a2 + 17.0f / 315.0f;
    series = series * a2 - 2.0f / 15.0f;
    series = series * a2 + 1.0f / 3.0f;
    series = a - a * a2 * series;

    const float clamped = select (a < 9.5f, a, 9.5f);
    const float viaExp = 1.0f - 2.0f / (fastmath::exp (2.0f * clamped) + 1.0f);

    const float magnitude = select (a < 0.5f, series, select (a == a, viaExp, a));
    return std::copysign (magnitude, x);
}

/** sin(x) for |x| < 1e5 (the modulation passes [0, 2 pi)): x = j pi/2 + r with |r| <= pi/4, pi/2
    split in three so that r is exact to float precision, then the sine or cosine polynomial of r
    as the quadrant j asks (each within an ulp on [-pi/4, pi/4]). */
inline float sin (float x) noexcept
{
    const float j = roundToInteger (x * 0.636619772367581343f);
    float r = x - j * 1.5703125f;
    r = r - j * 4.837512969970703125e-4f;
    r = r - j * 7.54978995489188216e-8f;

    const float r2 = r * r;
    const float sine = r + r * r2 * (-1.6666654611e-1f + r2 * (8.3321608736e-3f + r2 * -1.9515295891e-4f));
    const float cosine = 1.0f - 0.5f * r2
                         + r2 * r2 * (4.166664568298827e-2f + r2 * (-1.388731625493765e-3f + r2 * 2.443315711809948e-5f));

    const auto quadrant = (std::int32_t) j;
    const float value = select ((quadrant & 1) != 0, cosine, sine);
    return select ((quadrant & 2) != 0, -value, value);
}

} // namespace tolvane::fastmath
