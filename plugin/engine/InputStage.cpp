// The input stage of a chunk: sidechain key, extra outputs, non-finite input, the dry copy with its
// clip, the input meter and the pre-delay.

#include "../PluginProcessor.h"
#include "Levels.h"
#include "Sidechain.h"

#include <cmath>

namespace
{
/** The dry road is clipped here, before the strips, so no strip ever sees more than +-4. */
constexpr float kDryClip = 4.0f;
} // namespace

float TolvaneProcessor::preDelayTarget() const
{
    // A line resting between two samples would blend them, and a blend is a low-pass: a fifth of a
    // sample off a whole one takes 2 dB off the 16 kHz octave at 48 kHz. So the length aims at the
    // nearest whole sample, at most half a sample from the setting: at rest each line reads one
    // stored sample, and it blends only while the ramp moves.
    const double preDelayMs = tolvane::valueOf (globalParams.predelay);
    return (float) std::round (preDelayMs * 0.001 * currentSampleRate);
}

bool TolvaneProcessor::processInput (juce::AudioBuffer<float>& chunk, int numIn, int numOut, int numSamples)
{
    const int numChannels = chunk.getNumChannels();
    const int n = numSamples;

    // The sidechain key is taken first: with a mono main input its first channel is the buffer's
    // channel 1, which the dual-mono copy below overwrites. A non-finite key sample counts as 0, as
    // in the main input, so that one bad sample cannot hold the duck envelope at NaN for good.
    const int sidechainChannels = tolvane::sidechainChannelCount (*this);
    const bool keyFromSidechain = tolvane::ducksFromSidechain (*this);

    if (keyFromSidechain)
    {
        for (int c = 0; c < 2; ++c)
        {
            const int source = numIn + (sidechainChannels >= 2 ? c : 0);
            if (source < numChannels)
            {
                duckKeyBuffer.copyFrom (c, 0, chunk, source, 0, n);
                tolvane::zeroNonFinite (duckKeyBuffer.getWritePointer (c), n);
            }
            else
            {
                duckKeyBuffer.clear (c, 0, n);
            }
        }
    }

    for (int ch = juce::jmax (1, numIn); ch < juce::jmin (numOut, numChannels); ++ch)
        chunk.clear (ch, 0, n);

    // Infinities and NaNs of the main input become 0 before anything reads them.
    for (int ch = 0; ch < juce::jmin (numIn, numChannels); ++ch)
        tolvane::zeroNonFinite (chunk.getWritePointer (ch), n);

    // A mono input becomes dual mono, in the dry road and in the host buffer itself.
    if (numIn == 1)
        chunk.copyFrom (1, 0, chunk, 0, 0, n);

    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::clip (dryBuffer.getWritePointer (ch), chunk.getReadPointer (ch), -kDryClip,
                                           kDryClip, n);

    const float inPeak = juce::jmax (tolvane::absolutePeak (dryBuffer.getReadPointer (0), n),
                                     tolvane::absolutePeak (dryBuffer.getReadPointer (1), n));
    tolvane::updatePeakMeter (inputPeak, inPeak);

    // Pre-delay: the length ramps over 50 ms, read back with linear interpolation.
    preDelaySamples.setTargetValue (preDelayTarget());

    auto* dryL = dryBuffer.getWritePointer (0);
    auto* dryR = dryBuffer.getWritePointer (1);
    auto& lineL = preDelayLines[0];
    auto& lineR = preDelayLines[1];

    // While the length rests, it is set once for the chunk and each line runs the chunk at once.
    if (! preDelaySamples.isSmoothing())
    {
        lineL.setDelay (preDelaySamples.getTargetValue());
        lineR.setDelay (preDelaySamples.getTargetValue());
        lineL.process (0, dryL, nullptr, n);
        lineR.process (0, dryR, nullptr, n);
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            const float delay = preDelaySamples.getNextValue();
            lineL.setDelay (delay);
            lineR.setDelay (delay);
            lineL.pushSample (0, dryL[i]);
            lineR.pushSample (0, dryR[i]);
            dryL[i] = lineL.popSample (0);
            dryR[i] = lineR.popSample (0);
        }
    }

    return keyFromSidechain;
}
