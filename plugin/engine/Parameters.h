#pragma once

#include <atomic>

namespace tolvane
{

constexpr int kNumMics = 4;
constexpr int kNumTailChoices = 25; // "Off", "Algorithmic" and the 23 tail programs

using RawParam = std::atomic<float>*;

/** The raw value pointers of one microphone's strip, resolved once at construction. */
struct MicParamPointers
{
    RawParam gain = nullptr, mute = nullptr, solo = nullptr, bass = nullptr, treble = nullptr,
             bright = nullptr, thresh = nullptr, ratio = nullptr, attack = nullptr, release = nullptr,
             makeup = nullptr, satDrive = nullptr, satMix = nullptr, hpf = nullptr, polarity = nullptr,
             pan = nullptr, fader = nullptr, mono = nullptr;
};

/** The raw value pointers of the global parameters the audio thread reads. "size", "attack" and
    "reverse" are read by the impulse-response rebuild through the parameter state instead. */
struct GlobalParamPointers
{
    RawParam decay = nullptr, predelay = nullptr, bass = nullptr, treble = nullptr, brightness = nullptr,
             eqOn = nullptr, drywet = nullptr, output = nullptr, width = nullptr, drive = nullptr,
             mod = nullptr, duck = nullptr, freeze = nullptr, tailType = nullptr, tailDamping = nullptr,
             tailMix = nullptr;
};

/** A bool parameter counts as on above 0.5. */
inline bool isOn (const RawParam p) noexcept { return p->load (std::memory_order_relaxed) > 0.5f; }

/** The raw value of a parameter. */
inline float valueOf (const RawParam p) noexcept { return p->load (std::memory_order_relaxed); }

} // namespace tolvane
