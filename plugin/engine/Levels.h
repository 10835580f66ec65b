#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cmath>

namespace tolvane
{

/** Below this a strip's "gain" and "fader" are exactly silent. */
constexpr float kStripFloorDb = -60.0f;

/** Below this every other level in dB is exactly silent. */
constexpr float kLevelFloorDb = -100.0f;

/** 10^(dB/20), or exactly 0 at or below `floorDb`. */
inline float gainFromDb (float dB, float floorDb = kLevelFloorDb) noexcept
{
    return dB > floorDb ? std::pow (10.0f, dB / 20.0f) : 0.0f;
}

/** The largest absolute sample of `numSamples` samples (0 for none). */
inline float absolutePeak (const float* samples, int numSamples) noexcept
{
    if (numSamples <= 0)
        return 0.0f;

    const auto range = juce::FloatVectorOperations::findMinAndMax (samples, numSamples);
    return juce::jmax (-range.getStart(), range.getEnd());
}

/** Every peak meter's rule, applied once per chunk: a louder peak replaces the held value, otherwise
    the held value falls by the factor 0.88. Written with an exchange so the editor's timers on the
    message thread always read a whole value. */
inline void updatePeakMeter (std::atomic<float>& meter, float peak) noexcept
{
    const float old = meter.load (std::memory_order_relaxed);
    meter.exchange (old < peak ? peak : old * 0.88f);
}

/** Replaces every infinity and NaN in `samples` by 0. (x - x is 0 exactly when x is finite; an
    infinity or a NaN gives NaN, which equals nothing. Written this way the loop vectorises.) */
inline void zeroNonFinite (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] = (samples[i] - samples[i] == 0.0f) ? samples[i] : 0.0f;
}

} // namespace tolvane
