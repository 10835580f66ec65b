#pragma once

#include <algorithm>
#include <cmath>

/** The mixer page's meter ballistics, shared by the focus strip's and the master bus's LED meters.
    One call per 41 ms editor tick: the level rises at once and falls at most 0.9 dB a tick; a new
    peak is held for 35 further ticks, then the hold falls 1.2 dB a tick down to the -100 dB floor.
    The hold counter keeps counting down while the hold falls. */
namespace MeterBallistics
{
constexpr float kFloorDb = -100.0f;
constexpr float kLevelFallDbPerTick = 0.9f;
constexpr float kHoldFallDbPerTick = 1.2f;
constexpr int kHoldTicks = 36;

/** A linear peak as meter decibels: 20 log10 (peak), never below the floor; 0 or less (and NaN)
    reads as the floor. */
inline float peakToDb (float peak) noexcept
{
    return peak > 0.0f ? std::max (20.0f * std::log10 (peak), kFloorDb) : kFloorDb;
}

/** Advances a meter by one tick towards `levelDb`. */
inline void tick (float levelDb, float& meterLevelDb, float& meterHoldDb, int& meterHoldTicks) noexcept
{
    meterLevelDb = meterLevelDb < levelDb ? levelDb : std::max (meterLevelDb - kLevelFallDbPerTick, levelDb);

    if (levelDb >= meterHoldDb)
    {
        meterHoldDb = levelDb;
        meterHoldTicks = kHoldTicks;
    }
    else if (meterHoldTicks-- <= 1)
    {
        meterHoldDb = std::max (meterHoldDb - kHoldFallDbPerTick, kFloorDb);
    }
}
} // namespace MeterBallistics
