#pragma once

#include <cmath>

namespace tolvane
{

/** The last word on every output sample: a non-finite sample becomes 0, and above +-2 a soft knee
    bends the level towards +-4 (3 becomes 2 + 2 tanh(0.5), about 2.924). */
inline float softLimit (float y) noexcept
{
    if (! std::isfinite (y))
        return 0.0f;

    const float magnitude = std::abs (y);
    if (magnitude <= 2.0f)
        return y;

    return std::copysign (2.0f + 2.0f * std::tanh ((magnitude - 2.0f) / 2.0f), y);
}

} // namespace tolvane
