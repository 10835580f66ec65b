// Freeze: a two-second ring records the master signal while freeze is off; switching it on cuts a
// loop from the ring (its seam crossfaded) and crossfades into it over 30 ms; switching it off
// crossfades back, and recording resumes once the fade has reached 0.

#include "../PluginProcessor.h"

#include <algorithm>

namespace
{
constexpr double kSeamSeconds = 0.05;
} // namespace

void TolvaneProcessor::processFreeze (int numSamples)
{
    const int n = numSamples;
    const int ringLength = freezeBuffer.getNumSamples();
    const bool on = tolvane::isOn (globalParams.freeze);

    freezeFade.setTargetValue (on ? 1.0f : 0.0f);

    // Cutting a loop at an off-to-on edge that finds newly recorded audio. The ring's oldest samples,
    // where the loop starts, are crossfaded from its newest ones, so the wrap from the loop's last
    // sample back to its first continues the recorded signal.
    if (ringLength > 0 && on && ! wasFrozen && freezeFilled)
    {
        const int seam = juce::jmin ((int) (kSeamSeconds * currentSampleRate), ringLength / 4);

        for (int ch = 0; ch < 2; ++ch)
        {
            auto* ring = freezeBuffer.getWritePointer (ch);
            for (int i = 0; i < seam; ++i)
            {
                const float t = (float) i / (float) seam;
                const int a = (freezeWritePos + i) % ringLength;
                const int b = (ringLength + freezeWritePos - seam + i) % ringLength;
                ring[a] = ring[a] * t + ring[b] * (1.0f - t);
            }
        }

        freezeLoopStart = freezeWritePos;
        freezeLoopLength = ringLength - seam;
        freezeReadPos = 0;
        freezeFilled = false;
    }

    wasFrozen = on;

    const bool looping = on || freezeFade.isSmoothing() || freezeFade.getCurrentValue() > 0.0f || ringLength <= 0;

    if (looping)
    {
        if (ringLength <= 0 || freezeLoopLength <= 0)
        {
            freezeFade.skip (n);
            return;
        }

        auto* left = mixBus.getWritePointer (0);
        auto* right = mixBus.getWritePointer (1);
        const auto* ringL = freezeBuffer.getReadPointer (0);
        const auto* ringR = freezeBuffer.getReadPointer (1);

        for (int i = 0; i < n; ++i)
        {
            const float f = freezeFade.getNextValue();
            const int index = (freezeReadPos + freezeLoopStart) % ringLength;
            left[i] = left[i] * (1.0f - f) + ringL[index] * f;
            right[i] = right[i] * (1.0f - f) + ringR[index] * f;

            if (++freezeReadPos >= freezeLoopLength)
                freezeReadPos = 0;
        }
        return;
    }

    // Recording: the two most recent seconds of the master signal.
    const auto* left = mixBus.getReadPointer (0);
    const auto* right = mixBus.getReadPointer (1);
    auto* ringL = freezeBuffer.getWritePointer (0);
    auto* ringR = freezeBuffer.getWritePointer (1);

    // Copied in runs up to the ring's end, then on from its start.
    if (freezeWritePos < 0 || freezeWritePos >= ringLength)
        freezeWritePos = 0;

    for (int done = 0; done < n;)
    {
        const int run = juce::jmin (n - done, ringLength - freezeWritePos);
        std::copy (left + done, left + done + run, ringL + freezeWritePos);
        std::copy (right + done, right + done + run, ringR + freezeWritePos);
        done += run;
        freezeWritePos += run;
        if (freezeWritePos >= ringLength)
            freezeWritePos = 0;
    }

    freezeFilled = true;
}
