#pragma once

#include "IRSlot.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace tolvane
{

/** Every microphone impulse response is a 48 kHz recording, and so is the stand-by room. */
constexpr double kIRSampleRate = 48000.0;

//==============================================================================
// Decoding

/** Decodes a WAV file held in memory: all channels, all samples. Returns an empty buffer when the
    data is missing, is no WAV, holds no samples, has no sample rate or claims more samples than its bytes can hold.
    `fileSampleRate`, when given, receives the file's rate (untouched on failure). */
juce::AudioBuffer<float> decodeWav (const void* data, int sizeInBytes, double* fileSampleRate = nullptr);

//==============================================================================
// The synthesised stand-by room, used for a microphone whose WAV cannot be decoded. Everything is
// single precision and seeded, so the same slot always gets the same response.

struct StandbyRoom
{
    float rt60Seconds;
    float lengthSeconds;
    int reflections;
    float erWindowSeconds; // early reflections fall inside the first erWindowSeconds
    int tone;              // < 0 darker, 0 plain, > 0 brighter
    juce::uint32 seed;
};

/** The stand-by room's random numbers: a 64-bit linear congruential generator whose draws are the
    32 bits above the lowest 16, scaled into [0, 0.9999999]. */
class StandbyRandom
{
public:
    explicit StandbyRandom (juce::uint32 seed) noexcept : state (seed) {}

    float next() noexcept;

private:
    juce::uint64 state;
};

/** trunc(lengthSeconds × 48000) samples, 0 for a non-positive length. */
int standbyLength (float lengthSeconds) noexcept;

/** The span the early reflections land in: trunc(erWindow × 48000) from the single-precision
    window (0.03 s gives 1439, one sample short of the exact product), limited to `length`; 1 when
    the window is empty. */
int standbyReflectionSpan (float erWindowSeconds, int length) noexcept;

/** Seeded noise under an rt60 envelope plus early-reflection spikes; numChannels 1 or 2. */
juce::AudioBuffer<float> synthesiseStandbyRoom (int numChannels, const StandbyRoom& room);

/** Builds one microphone slot: the decoded WAV, or the stand-by room when it cannot be decoded.
    The slot keeps the declared channel count whatever the file holds, and is always 48 kHz. */
IRSlot buildIRSlot (const void* wavData, int wavSizeInBytes, int numChannels,
                    const juce::String& name, const juce::String& shortName, const juce::String& fileName,
                    float rt60Seconds, float lengthSeconds, int reflections, float erWindowSeconds,
                    int tone, juce::uint32 seed);

//==============================================================================
// Shaping a microphone response by "size", "reverse", "attack" and "decay"

struct IRShape
{
    float size = 50.0f;     // 0..100; 50 leaves the room as recorded
    float reverse = 0.0f;   // on above 0.5
    float attackMs = 30.0f; // fade-in length in milliseconds
    float decay = 27.8f;    // 0..100
};

/** The stretch factor f = size / 100 + 0.5 (0.5 .. 1.5). */
float sizeStretchFactor (float size) noexcept;

/** Length after the size stretch: unchanged within 0.005 of f = 1, else the nearest integer to
    length × f with halves away from zero (std::lround; juce::roundToInt would round halves to even),
    and at least 16 samples. */
int stretchedLength (int sourceLength, float size, double sampleRate) noexcept;

/** Resamples every channel with its own fresh Lagrange interpolator to stretchedLength samples
    (source samples beyond the end read as silence); a plain copy when the size leaves it alone. */
juce::AudioBuffer<float> stretchImpulseResponse (const juce::AudioBuffer<float>& source, float size, double sampleRate);

/** One channel becomes two, the right lagging the left by one sample (right[0] = left[0]). Buffers
    with other channel counts are returned unchanged. */
juce::AudioBuffer<float> monoToStereoWithOffset (juce::AudioBuffer<float> ir);

/** trunc(attackMs × 0.001 × sampleRate) samples, at least 0, at most a quarter of the length. */
int attackFadeLength (float attackMs, double sampleRate, int length) noexcept;

/** Multiplies sample i < fadeLength by (i / fadeLength)²; fades shorter than 2 samples do nothing. */
void applyAttackFade (juce::AudioBuffer<float>& ir, int fadeLength) noexcept;

/** The microphone decay time F in seconds: max(0.8 × length in seconds, 0.3) × (decay / 100 × 1.7
    + 0.3), at least 0.05. */
float micDecaySeconds (int length, double sampleRate, float decay) noexcept;

/** The tail program's decay time: decay / 100 × 9.7 + 0.3 seconds, at least 0.05. */
float tailDecaySeconds (float decay) noexcept;

/** Multiplies sample i of every channel by exp(−(i / sampleRate) × 6.908 / seconds): −60 dB after
    `seconds`. */
void applyDecayEnvelope (juce::AudioBuffer<float>& ir, double sampleRate, float seconds) noexcept;

/** The whole shaping, in its fixed order: stretch, mono to stereo, reverse, attack fade-in, decay
    envelope. The fade and the envelope therefore act on the reversed response when "reverse" is on. */
juce::AudioBuffer<float> shapeMicImpulseResponse (const juce::AudioBuffer<float>& source, double sampleRate,
                                                  const IRShape& shape);

} // namespace tolvane
