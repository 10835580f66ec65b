#pragma once

#include <juce_dsp/juce_dsp.h>

#include <type_traits>
#include <vector>

namespace tolvane
{

/** juce::dsp::DelayLine's interface and arithmetic, sample for sample and bit for bit, for the
    linear and third-order Lagrange interpolations, without its integer division on every push and
    pop. The pre-delay and the modulation each push and pop two lines on every sample, where JUCE's
    wrap-around by division costs as much as the rest of the master section. */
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
        bufferData.setSize ((int) spec.numChannels, totalSize, false, false, true);
        writePos.resize (spec.numChannels);
        readPos.resize (spec.numChannels);
        reset();
    }

    void setMaximumDelayInSamples (int maxDelayInSamples)
    {
        jassert (maxDelayInSamples >= 0);
        totalSize = juce::jmax (4, maxDelayInSamples + 1);
        bufferData.setSize (bufferData.getNumChannels(), totalSize, false, false, true);
        reset();
    }

    int getMaximumDelayInSamples() const noexcept { return totalSize - 1; }

    void reset() noexcept
    {
        std::fill (writePos.begin(), writePos.end(), 0);
        std::fill (readPos.begin(), readPos.end(), 0);
        bufferData.clear();
    }

    void setDelay (float newDelayInSamples) noexcept
    {
        delay = juce::jlimit (0.0f, (float) getMaximumDelayInSamples(), newDelayInSamples);
        delayInt = static_cast<int> (std::floor (delay));
        delayFrac = delay - (float) delayInt;

        if constexpr (std::is_same_v<InterpolationType, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd>)
        {
            if (delayInt >= 1)
            {
                delayFrac++;
                delayInt--;
            }
        }
    }

    float getDelay() const noexcept { return delay; }

    void pushSample (int channel, float sample) noexcept
    {
        auto& pos = writePos[(size_t) channel];
        bufferData.getWritePointer (channel)[pos] = sample;
        pos = previous (pos);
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
    int previous (int pos) const noexcept { return pos == 0 ? totalSize - 1 : pos - 1; }

    /** index mod totalSize for 0 <= index < 3 * totalSize. */
    int wrap (int index) const noexcept
    {
        while (index >= totalSize)
            index -= totalSize;
        return index;
    }

    float interpolateSample (int channel) const noexcept
    {
        const auto* samples = bufferData.getReadPointer (channel);
        const int index1 = readPos[(size_t) channel] + delayInt;

        if constexpr (std::is_same_v<InterpolationType, juce::dsp::DelayLineInterpolationTypes::Linear>)
        {
            const float value1 = samples[wrap (index1)];
            const float value2 = samples[wrap (index1 + 1)];
            return value1 + delayFrac * (value2 - value1);
        }
        else
        {
            const float value1 = samples[wrap (index1)];
            const float value2 = samples[wrap (index1 + 1)];
            const float value3 = samples[wrap (index1 + 2)];
            const float value4 = samples[wrap (index1 + 3)];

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

    juce::AudioBuffer<float> bufferData;
    std::vector<int> writePos, readPos;
    float delay = 0.0f, delayFrac = 0.0f;
    int delayInt = 0, totalSize = 4;
};

} // namespace tolvane
