#pragma once

#include <array>

namespace tolvane
{

/** One tail program: its display name (UTF-8) and its embedded stereo WAV. */
struct TailIREntry
{
    const char* name;
    const char* data;
    int sizeInBytes;
};

constexpr int kNumTailPrograms = 23;

/** The 23 tail programs in the order of the "tailType" choices 2..24. */
extern const std::array<TailIREntry, kNumTailPrograms> kTailIRTable;

} // namespace tolvane
