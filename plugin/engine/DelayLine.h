#pragma once

#include "FastMath.h"

#include <juce_dsp/juce_dsp.h>

#include <type_traits>
#include <vector>

namespace tolvane
{

/** juce::dsp::DelayLine's interface and arithmetic, sample for sample and bit for bit, for the
    linear and third-order Lagrange interpolations, without its integer division on every push and
    pop. The pre-delay and the modulation each push and pop two lines on every sample, where JUCE's
    wrap-around by division costs as much as the rest of the master section.

    Each channel's ring carries kGuard samples past its end that repeat its first ones, so the
    interpolation reads its neighbours without wrapping each index; process() runs a whole chunk
    with the positions held in registers. */
template <typename InterpolationType>
class DelayLine
{
    static_assert (std::is_same_v<InterpolationType, juce::dsp::DelayLineInterpolationTypes::Linear>
                       || std::is_same_v<InterpolationType, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd>,
                   "linear or third-order Lagrange interpolation");

public:
    explicit DelayLine (int maximumDelayInSamples = 0) { setMaximumDelayInSamples (maximumDelayInSamples); }

    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        jassert (spec.numChannels > 0);
        bufferData.setSize ((int) spec.numChannels, totalSize + kGuard, false, false, true);
        writePos.resize (spec.numChannels);
        readPos.resize (spec.numChannels);
        reset();
    }

    void setMaximumDelayInSamples (int maxDelayInSamples)
    {
        jassert (maxDelayInSamples >= 0);
        totalSize = juce::jmax (4, maxDelayInSamples + 1);
        bufferData.setSize (bufferData.getNumChannels(), totalSize + kGuard, false, false, true);
        reset();
    }

    int getMaximumDelayInSamples() const noexcept { return totalSize - 1; }

    void reset() noexcept
    {
        std::fill (writePos.begin(), writePos.end(), 0);
        std::fill (readPos.begin(), readPos.end(), 0);
        bufferData.clear();
    }

    void setDelay (float newDelayInSamples) noexcept { tap = tapFor (newDelayInSamples); }

    float getDelay() const noexcept { return tap.delay; }

    void pushSample (int channel, float sample) noexcept
    {
        auto& pos = writePos[(size_t) channel];
        write (bufferData.getWritePointer (channel), pos, sample);
        pos = previous (pos);
    }

    /** For each of the first `numSamples` samples in place: setDelay (delays[i]) (when `delays` is
        given), pushSample, then popSample. The same arithmetic as those calls, a chunk at a time. */
    void process (int channel, float* samples, const float* delays, int numSamples) noexcept
    {
        if constexpr (std::is_same_v<InterpolationType, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd>)
        {
            if (delays != nullptr)
            {
                processModulatedLagrange (channel, samples, delays, numSamples);
                return;
            }
        }

        // Everything the loop changes lives in locals: `samples` may alias no member then.
        auto* ring = bufferData.getWritePointer (channel);
        int write = writePos[(size_t) channel];
        int read = readPos[(size_t) channel];
        Tap current = tap;

        for (int i = 0; i < numSamples; ++i)
        {
            if (delays != nullptr)
                current = tapFor (delays[i]);

            this->write (ring, write, samples[i]);
            write = previous (write);
            samples[i] = interpolate (ring, read, current);
            read = previous (read);
        }

        tap = current;
        writePos[(size_t) channel] = write;
        readPos[(size_t) channel] = read;
    }

    float popSample (int channel, float delayInSamples = -1.0f, bool updateReadPointer = true) noexcept
    {
        if (delayInSamples >= 0)
            setDelay (delayInSamples);

        const float result = interpolateSample (channel);

        if (updateReadPointer)
            readPos[(size_t) channel] = previous (readPos[(size_t) channel]);

        return result;
    }

private:
    /** A delay split as the interpolation reads it: the first sample's offset and the fraction. */
    struct Tap
    {
        float delay = 0.0f;
        int whole = 0;
        float fraction = 0.0f;
    };

    /** A delay limited to the line; a NaN (which would give no index at all) counts as 0. */
    float limitDelay (float newDelayInSamples) const noexcept
    {
        // juce::jlimit's choices, written as masks so that a loop over delays becomes vector code.
        const auto maximum = (float) getMaximumDelayInSamples();
        float limited = fastmath::select (newDelayInSamples < 0.0f, 0.0f, newDelayInSamples);
        limited = fastmath::select (maximum < limited, maximum, limited);
        return fastmath::select (limited == limited, limited, 0.0f);
    }

    Tap tapFor (float newDelayInSamples) const noexcept
    {
        Tap t;
        t.delay = limitDelay (newDelayInSamples);
        // For a delay of 0 or more truncation is floor, and much cheaper without SSE4.1.
        t.whole = t.delay >= 0.0f ? static_cast<int> (t.delay) : static_cast<int> (std::floor (t.delay));
        t.fraction = t.delay - (float) t.whole;

        if constexpr (std::is_same_v<InterpolationType, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd>)
        {
            if (t.whole >= 1)
            {
                t.fraction++;
                t.whole--;
            }
        }
        return t;
    }

    /** process() for a third-order Lagrange line whose delay changes every sample. Each sample's
        split and four coefficients (the arithmetic of tapFor and interpolate, operation for
        operation) are worked out for a batch first, where they run as vector code; only the ring's
        writes and reads remain sample by sample. */
    void processModulatedLagrange (int channel, float* samples, const float* delays, int numSamples) noexcept
    {
        constexpr int kBatch = 64;
        int whole[kBatch];
        float fraction[kBatch], c1[kBatch], c2[kBatch], c3[kBatch], c4[kBatch];

        auto* ring = bufferData.getWritePointer (channel);
        int write = writePos[(size_t) channel];
        int read = readPos[(size_t) channel];

        for (int start = 0; start < numSamples; start += kBatch)
        {
            const int length = juce::jmin (kBatch, numSamples - start);

            for (int i = 0; i < length; ++i)
            {
                const float delay = limitDelay (delays[start + i]);
                const int truncated = static_cast<int> (delay); // floor, for a delay of 0 or more
                const float rest = delay - (float) truncated;
                const bool shift = truncated >= 1;
                const float f = fastmath::select (shift, rest + 1.0f, rest);
                whole[i] = truncated - (int) shift;
                fraction[i] = f;

                const float d1 = f - 1.f;
                const float d2 = f - 2.f;
                const float d3 = f - 3.f;
                c1[i] = -d1 * d2 * d3 / 6.f;
                c2[i] = d2 * d3 * 0.5f;
                c3[i] = -d1 * d3 * 0.5f;
                c4[i] = d1 * d2 / 6.f;
            }

            float* batch = samples + start;
            for (int i = 0; i < length; ++i)
            {
                this->write (ring, write, batch[i]);
                write = previous (write);

                int index1 = read + whole[i];
                if (index1 >= totalSize)
                    index1 -= totalSize;
                const float* v = ring + index1;
                batch[i] = v[0] * c1[i] + fraction[i] * (v[1] * c2[i] + v[2] * c3[i] + v[3] * c4[i]);

                read = previous (read);
            }
        }

        if (numSamples > 0)
            tap = tapFor (delays[numSamples - 1]);
        writePos[(size_t) channel] = write;
        readPos[(size_t) channel] = read;
    }

    int previous (int pos) const noexcept { return pos == 0 ? totalSize - 1 : pos - 1; }

    /** Writes one sample at `pos`, and into the guard past the end when `pos` is among the first. */
    void write (float* ring, int pos, float sample) const noexcept
    {
        ring[pos] = sample;
        if (pos < kGuard)
            ring[totalSize + pos] = sample;
    }

    float interpolateSample (int channel) const noexcept
    {
        return interpolate (bufferData.getReadPointer (channel), readPos[(size_t) channel], tap);
    }

    /** The line's output for the read position `read`. The first index is wrapped once (it is below
        2 * totalSize); its neighbours may run into the guard, which holds the ring's first samples. */
    float interpolate (const float* ring, int read, const Tap& t) const noexcept
    {
        const float delayFrac = t.fraction;
        int index1 = read + t.whole;
        if (index1 >= totalSize)
            index1 -= totalSize;

        const float* samples = ring + index1;

        if constexpr (std::is_same_v<InterpolationType, juce::dsp::DelayLineInterpolationTypes::Linear>)
        {
            const float value1 = samples[0];
            const float value2 = samples[1];
            return value1 + delayFrac * (value2 - value1);
        }
        else
        {
            const float value1 = samples[0];
            const float value2 = samples[1];
            const float value3 = samples[2];
            const float value4 = samples[3];

            const float d1 = delayFrac - 1.f;
            const float d2 = delayFrac - 2.f;
            const float d3 = delayFrac - 3.f;

            const float c1 = -d1 * d2 * d3 / 6.f;
            const float c2 = d2 * d3 * 0.5f;
            const float c3 = -d1 * d3 * 0.5f;
            const float c4 = d1 * d2 / 6.f;

            return value1 * c1 + delayFrac * (value2 * c2 + value3 * c3 + value4 * c4);
        }
    }

    /** Samples read past the ring's end: one for the linear interpolation, three for Lagrange. */
    static constexpr int kGuard = 3;

    juce::AudioBuffer<float> bufferData;
    std::vector<int> writePos, readPos;
    Tap tap;
    int totalSize = 4;
};

} // namespace tolvane
