#pragma once

#include "IRShaping.h"
#include "Parameters.h"

#include <array>

namespace tolvane
{

/** One microphone of the room: its texts, declared channel count and the stand-by room that takes
    its place when its embedded WAV cannot be decoded. */
struct MicIRSlotEntry
{
    const char* name;
    const char* shortName;
    const char* fileName;
    int numChannels;
    StandbyRoom standby;
};

/** The four microphones in slot order: close, mid, far, corner. */
extern const std::array<MicIRSlotEntry, kNumMics> kMicIRSlotTable;

/** The embedded WAV of microphone `slot` (0..3) and its size, or nullptr and 0. */
const char* getEmbeddedMicIR (int slot, int& sizeInBytes);

} // namespace tolvane
