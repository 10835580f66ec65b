/*
 * Turns WAV bytes held in memory into sample buffers, builds a seeded synthetic room when a
 * microphone's WAV cannot be decoded, and reshapes microphone responses. buildIRSlot tries
 * decodeWav first and falls back to synthesiseStandbyRoom only on an empty result; either way the
 * slot is labelled 48 kHz. shapeMicImpulseResponse chains the shaping steps: stretch and
 * mono-to-stereo return new buffers, while the fade and the decay envelope change the buffer in
 * place. The length helpers are shared, so a length computed for a buffer is the one the buffer
 * actually gets. No state is shared between calls; each generator owns its own state.
 */
#include "IRShaping.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace tolvane
{

namespace
{
constexpr float kLn1000 = 6.908f; // an envelope exp(-t × kLn1000 / T) is down 60 dB at t = T
constexpr float kLargestDraw = 0.9999999f;
} // namespace

//==============================================================================
juce::AudioBuffer<float> decodeWav (const void* data, int sizeInBytes, double* fileSampleRate)
{
    juce::AudioBuffer<float> result;

    // A null pointer or a non-positive size returns an empty buffer before any reader exists, and
    // fileSampleRate is left untouched.
    if (data == nullptr || sizeInBytes <= 0)
        return result;

    // The reader takes the stream over (and deletes it when opening fails); no copy of the bytes.
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::MemoryInputStream (data, (size_t) sizeInBytes, false), true));

    // The negated comparison also rejects a NaN sample rate.
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->numChannels <= 0 || ! (reader->sampleRate > 0.0))
        return result;

    // A header may claim any length; every stored sample takes at least one byte, so a claim beyond
    // that is a broken file and must not turn into a huge allocation.
    if ((juce::int64) reader->numChannels * reader->lengthInSamples > (juce::int64) sizeInBytes)
        return result;

    const auto numSamples = (int) reader->lengthInSamples;
    result.setSize ((int) reader->numChannels, numSamples);
    // Both channel flags are true, so a mono file fills its single channel.
    reader->read (&result, 0, numSamples, 0, true, true);

    if (fileSampleRate != nullptr)
        *fileSampleRate = reader->sampleRate;

    return result;
}

//==============================================================================
float StandbyRandom::next() noexcept
{
    state = state * 25214903917ull + 11ull; // modulo 2^64 by unsigned overflow
    // Keeps bits 16 to 47 of the state. Multiplying by 2^-32 maps them to [0, 1].
    const auto bits = (juce::uint32) (state >> 16);
    // Rounding to float can turn the top draws into exactly 1.0. The clamp keeps every draw below
    // 1, so 2·v − 1 stays below 1 and a scaled position stays below its span.
    return juce::jmin ((float) bits * 2.3283064e-10f, kLargestDraw);
}

int standbyLength (float lengthSeconds) noexcept
{
    // A NaN length also fails the test and yields 0.
    const auto samples = (double) lengthSeconds * kIRSampleRate;
    return samples > 0.0 ? (int) samples : 0;
}

int standbyReflectionSpan (float erWindowSeconds, int length) noexcept
{
    const auto span = (int) ((double) erWindowSeconds * kIRSampleRate);
    // A zero, negative or NaN window gives 1, so every reflection then lands on sample 0.
    return span > 0 ? juce::jmin (span, length) : 1;
}

juce::AudioBuffer<float> synthesiseStandbyRoom (int numChannels, const StandbyRoom& room)
{
    numChannels = juce::jlimit (1, 2, numChannels);
    const int length = standbyLength (room.lengthSeconds);

    juce::AudioBuffer<float> ir (numChannels, length);
    ir.clear();

    if (length <= 0)
        return ir;

    const int erSpan = standbyReflectionSpan (room.erWindowSeconds, length);
    // The floor of 0.05 s keeps k finite. For example, rt60 0.7 gives k ≈ 9.87, which puts the
    // noise 60 dB down at 0.7 s.
    const float k = kLn1000 / juce::jmax (room.rt60Seconds, 0.05f);

    // Each channel has its own noise and reflection generators so the pair decorrelates.
    const juce::uint32 noiseSeeds[] = { room.seed, room.seed + 9973u };
    // The seed additions wrap modulo 2^32. Only the first entry of each array is used for mono.
    const juce::uint32 reflectionSeeds[] = { room.seed + 4242u, room.seed + 14215u };

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* samples = ir.getWritePointer (ch);

        StandbyRandom noise (noiseSeeds[ch]);
        float prev = 0.0f;

        for (int i = 0; i < length; ++i)
        {
            // Centres the draw in [−1, 1).
            float v = 2.0f * noise.next() - 1.0f;

            if (room.tone < 0)
                v = 0.3f * v + 0.7f * prev; // one-pole low-pass: a darker room
            else if (room.tone > 0)
                v = v - 0.7f * prev;        // a brighter one

            prev = v;
            // 48000 here matches kIRSampleRate. The 0.3 factor leaves headroom for the reflection
            // spikes added on top.
            samples[i] = std::exp (-((float) i / 48000.0f) * k) * v * 0.3f;
        }

        StandbyRandom reflections (reflectionSeeds[ch]);

        for (int r = 0; r < room.reflections; ++r)
        {
            // Each reflection takes two draws, a position and then an amplitude in [−0.5, 0.5). A
            // position at or past the end skips the amplitude draw, which shifts the rest of the
            // sequence.
            const int pos = (int) (reflections.next() * (float) erSpan);

            if (pos < length)
                samples[pos] += (2.0f * reflections.next() - 1.0f) * 0.5f;
        }
    }

    return ir;
}

IRSlot buildIRSlot (const void* wavData, int wavSizeInBytes, int numChannels,
                    const juce::String& name, const juce::String& shortName, const juce::String& fileName,
                    float rt60Seconds, float lengthSeconds, int reflections, float erWindowSeconds,
                    int tone, juce::uint32 seed)
{
    IRSlot slot;
    slot.name = name;
    slot.shortName = shortName;
    slot.fileName = fileName;
    slot.numChannels = numChannels;
    slot.sampleRate = kIRSampleRate;
    // The file's own rate is not read here; the slot is always labelled kIRSampleRate.
    slot.ir = decodeWav (wavData, wavSizeInBytes);

    if (slot.ir.getNumSamples() == 0)
        slot.ir = synthesiseStandbyRoom (numChannels,
                                         { rt60Seconds, lengthSeconds, reflections, erWindowSeconds, tone, seed });

    return slot;
}

//==============================================================================
float sizeStretchFactor (float size) noexcept
{
    // The parameter's own range; it also keeps f away from zero whatever arrives here.
    return juce::jlimit (0.0f, 100.0f, size) / 100.0f + 0.5f;
}

namespace
{
// A size from 49.5 to 50.5 (exclusive) counts as unchanged.
bool sizeLeavesLength (float f) noexcept { return std::abs (f - 1.0f) < 0.005f; }

double stretchReadRatio (float f, double sampleRate) noexcept
{
    // The rate cancels out, leaving 1 / f for any non-zero rate. For example, size 100 gives f 1.5
    // and reads 0.667 source samples per output sample.
    return sampleRate / ((double) f * sampleRate); // source samples read per output sample
}
} // namespace

int stretchedLength (int sourceLength, float size, double sampleRate) noexcept
{
    const float f = sizeStretchFactor (size);

    if (sizeLeavesLength (f))
        return sourceLength;

    // Dividing by the ratio gives length × f. For example, 48000 samples at size 0 (f 0.5) become
    // 24000.
    const auto exact = (double) sourceLength / stretchReadRatio (f, sampleRate);
    return juce::jmax (16, (int) std::lround (exact));
}

juce::AudioBuffer<float> stretchImpulseResponse (const juce::AudioBuffer<float>& source, float size, double sampleRate)
{
    const float f = sizeStretchFactor (size);

    // Returns a copy of the source, channel count included.
    if (sizeLeavesLength (f))
        return source;

    const int sourceLength = source.getNumSamples();
    const int newLength = stretchedLength (sourceLength, size, sampleRate);
    const double ratio = stretchReadRatio (f, sampleRate);

    juce::AudioBuffer<float> stretched (source.getNumChannels(), newLength);

    for (int ch = 0; ch < source.getNumChannels(); ++ch)
    {
        // A fresh interpolator per channel keeps one channel's history out of the next.
        juce::LagrangeInterpolator interpolator;
        interpolator.reset();

        // Rounding the length up can ask for a sample or two past the end; those read as silence
        // instead of beyond the buffer.
        interpolator.process (ratio, source.getReadPointer (ch), stretched.getWritePointer (ch), newLength,
                              sourceLength, 0);
    }

    return stretched;
}

juce::AudioBuffer<float> monoToStereoWithOffset (juce::AudioBuffer<float> ir)
{
    if (ir.getNumChannels() != 1)
        return ir;

    const int n = ir.getNumSamples();
    juce::AudioBuffer<float> stereo (2, n);
    stereo.copyFrom (0, 0, ir, 0, 0, n);

    if (n > 0)
    {
        stereo.setSample (1, 0, ir.getSample (0, 0));
        // Right[1..n−1] takes left[0..n−2]; the last left sample is dropped so both channels keep
        // length n.
        stereo.copyFrom (1, 1, ir, 0, 0, n - 1);
    }

    return stereo;
}

int attackFadeLength (float attackMs, double sampleRate, int length) noexcept
{
    const auto samples = (double) attackMs * 0.001 * sampleRate;
    // Capping at the int maximum before the cast stops a huge product from overflowing. A NaN
    // attack gives 0.
    const int n = samples > 0.0 ? (int) juce::jmin (samples, (double) std::numeric_limits<int>::max()) : 0;
    // For example, 30 ms at 48 kHz asks for 1440 samples but never more than a quarter of the
    // response.
    return juce::jmin (n, length / 4);
}

void applyAttackFade (juce::AudioBuffer<float>& ir, int fadeLength) noexcept
{
    fadeLength = juce::jmin (fadeLength, ir.getNumSamples());

    if (fadeLength < 2)
        return;

    auto* const* channels = ir.getArrayOfWritePointers();

    for (int i = 0; i < fadeLength; ++i)
    {
        // The ramp runs from 0 up to (fadeLength−1)/fadeLength. Sample fadeLength onwards stays at
        // full gain.
        const float ramp = (float) i / (float) fadeLength;

        for (int ch = 0; ch < ir.getNumChannels(); ++ch)
            channels[ch][i] *= ramp * ramp;
    }
}

float micDecaySeconds (int length, double sampleRate, float decay) noexcept
{
    const float roomSeconds = juce::jmax ((float) (length / sampleRate * 0.8), 0.3f);
    // For example, 57600 samples at 48 kHz give 0.96 s; decay 27.8 scales that by 0.7726 to about
    // 0.742 s.
    return juce::jmax (roomSeconds * (decay / 100.0f * 1.7f + 0.3f), 0.05f);
}

float tailDecaySeconds (float decay) noexcept
{
    // For example, decay 27.8 gives about 3.0 s.
    return juce::jmax (decay / 100.0f * 9.7f + 0.3f, 0.05f);
}

void applyDecayEnvelope (juce::AudioBuffer<float>& ir, double sampleRate, float seconds) noexcept
{
    // Both callers pass at least 0.05 s, so k stays finite.
    const float k = kLn1000 / seconds;
    const float rate = (float) sampleRate;
    auto* const* channels = ir.getArrayOfWritePointers();

    for (int i = 0; i < ir.getNumSamples(); ++i)
    {
        // The gain is computed once per sample and applied to every channel, so the channels decay
        // together.
        const float gain = std::exp (-((float) i / rate) * k);

        for (int ch = 0; ch < ir.getNumChannels(); ++ch)
            channels[ch][i] *= gain;
    }
}

juce::AudioBuffer<float> shapeMicImpulseResponse (const juce::AudioBuffer<float>& source, double sampleRate,
                                                  const IRShape& shape)
{
    // Stretching comes first, so n and every length-based step below follow the stretched length.
    auto ir = monoToStereoWithOffset (stretchImpulseResponse (source, shape.size, sampleRate));
    const int n = ir.getNumSamples();

    if (shape.reverse > 0.5f)
        ir.reverse (0, n);

    applyAttackFade (ir, attackFadeLength (shape.attackMs, sampleRate, n));
    applyDecayEnvelope (ir, sampleRate, micDecaySeconds (n, sampleRate, shape.decay));
    return ir;
}

} // namespace tolvane
