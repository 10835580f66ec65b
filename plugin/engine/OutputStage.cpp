// The output stage of a chunk: ducking of the wet road, dry/wet, output gain, the soft limit and
// the output meter. Writes channels 0 and 1 of the host buffer.

#include "../PluginProcessor.h"
#include "Levels.h"
#include "SoftLimit.h"

#include <cmath>

namespace
{
constexpr float kMaxDuckDb = 18.0f; // "duck" 100
} // namespace

void TolvaneProcessor::processOutput (juce::AudioBuffer<float>& chunk, bool keyFromSidechain, int numSamples)
{
    using tolvane::valueOf;
    const int n = numSamples;

    // Without a sidechain the key is the cleaned main input, which the loop below reads at each
    // sample before it overwrites that sample with the output.
    const auto* keyL = keyFromSidechain ? duckKeyBuffer.getReadPointer (0) : chunk.getReadPointer (0);
    const auto* keyR = keyFromSidechain ? duckKeyBuffer.getReadPointer (1) : chunk.getReadPointer (1);

    const float duck = valueOf (globalParams.duck);
    const bool ducking = duck > 0.01f;
    const float duckDb = duck / 100.0f * kMaxDuckDb;

    const float drywet = valueOf (globalParams.drywet);
    dryGainSmoothed.setTargetValue ((100.0f - drywet) / 100.0f);
    wetGainSmoothed.setTargetValue (drywet / 100.0f);
    outputGainSmoothed.setTargetValue (tolvane::gainFromDb (valueOf (globalParams.output)));

    auto* outL = chunk.getWritePointer (0);
    auto* outR = chunk.getWritePointer (1);
    const auto* wetL = mixBus.getReadPointer (0);
    const auto* wetR = mixBus.getReadPointer (1);
    float envL = duckEnvelope[0], envR = duckEnvelope[1];

    for (int i = 0; i < n; ++i)
    {
        // The envelopes follow the key whether ducking is on or not.
        const float aL = std::abs (keyL[i]);
        const float aR = std::abs (keyR[i]);
        envL += (aL - envL) * (envL < aL ? duckAttackCoef : duckReleaseCoef);
        envR += (aR - envR) * (envR < aR ? duckAttackCoef : duckReleaseCoef);

        // Doubled before clamping: a key at half scale already ducks fully.
        float duckGain = 1.0f;
        if (ducking)
        {
            const float e = juce::jlimit (0.0f, 1.0f, 2.0f * juce::jmax (envL, envR));
            duckGain = std::pow (10.0f, -e * duckDb / 20.0f);
        }

        const float dryGain = dryGainSmoothed.getNextValue();
        const float wetGain = wetGainSmoothed.getNextValue();
        const float outGain = outputGainSmoothed.getNextValue();

        outL[i] = tolvane::softLimit ((outL[i] * dryGain + wetL[i] * wetGain * duckGain) * outGain);
        outR[i] = tolvane::softLimit ((outR[i] * dryGain + wetR[i] * wetGain * duckGain) * outGain);
    }

    duckEnvelope[0] = envL;
    duckEnvelope[1] = envR;

    const float outPeak = juce::jmax (tolvane::absolutePeak (outL, n), tolvane::absolutePeak (outR, n));
    tolvane::updatePeakMeter (outputPeak, outPeak);
}
