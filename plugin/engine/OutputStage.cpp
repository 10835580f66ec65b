// The output stage of a chunk: ducking of the wet road, dry/wet, output gain, the soft limit and
// the output meter. Writes channels 0 and 1 of the host buffer.

#include "../PluginProcessor.h"
#include "FastMath.h"
#include "Levels.h"
#include "SoftLimit.h"

#include <cmath>

namespace
{
constexpr float kMaxDuckDb = 18.0f; // "duck" 100
} // namespace

void TolvaneProcessor::setOutputRampTargets()
{
    const float drywet = tolvane::valueOf (globalParams.drywet);
    dryGainSmoothed.setTargetValue ((100.0f - drywet) / 100.0f);
    wetGainSmoothed.setTargetValue (drywet / 100.0f);
    outputGainSmoothed.setTargetValue (tolvane::gainFromDb (tolvane::valueOf (globalParams.output)));
}

void TolvaneProcessor::processOutput (juce::AudioBuffer<float>& chunk, bool keyFromSidechain, int numSamples)
{
    using tolvane::valueOf;
    const int n = numSamples;

    // Without a sidechain the key is the cleaned main input: each stretch's envelopes read it before
    // the mix of that stretch overwrites it with the output.
    const auto* keyL = keyFromSidechain ? duckKeyBuffer.getReadPointer (0) : chunk.getReadPointer (0);
    const auto* keyR = keyFromSidechain ? duckKeyBuffer.getReadPointer (1) : chunk.getReadPointer (1);

    const float duck = valueOf (globalParams.duck);
    const bool ducking = duck > 0.01f;
    const float duckDb = duck / 100.0f * kMaxDuckDb;

    setOutputRampTargets();

    auto* outL = chunk.getWritePointer (0);
    auto* outR = chunk.getWritePointer (1);
    const auto* wetL = mixBus.getReadPointer (0);
    const auto* wetR = mixBus.getReadPointer (1);
    float envL = duckEnvelope[0], envR = duckEnvelope[1];

    // While no gain ramps, the three gains hold for the chunk and the mix runs as vector code.
    const bool gainsSteady = ! dryGainSmoothed.isSmoothing() && ! wetGainSmoothed.isSmoothing()
                             && ! outputGainSmoothed.isSmoothing();

    constexpr int kStretch = 256;
    float duckGains[kStretch];

    for (int start = 0; start < n; start += kStretch)
    {
        const int length = juce::jmin (kStretch, n - start);

        // The envelopes follow the key whether ducking is on or not. The attack-or-release choice is
        // a bit mask, not a branch: on a noisy key a branch is mispredicted every other sample.
        for (int i = 0; i < length; ++i)
        {
            const float aL = std::abs (keyL[start + i]);
            const float aR = std::abs (keyR[start + i]);
            envL += (aL - envL) * tolvane::fastmath::select (envL < aL, duckAttackCoef, duckReleaseCoef);
            envR += (aR - envR) * tolvane::fastmath::select (envR < aR, duckAttackCoef, duckReleaseCoef);

            // Doubled before clamping: a key at half scale already ducks fully.
            float duckGain = 1.0f;
            if (ducking)
            {
                const float e = juce::jlimit (0.0f, 1.0f, 2.0f * juce::jmax (envL, envR));
                duckGain = std::pow (10.0f, -e * duckDb / 20.0f);
            }
            duckGains[i] = duckGain;
        }

        float* stretchL = outL + start;
        float* stretchR = outR + start;
        const float* mixL = wetL + start;
        const float* mixR = wetR + start;

        if (gainsSteady)
        {
            const float dryGain = dryGainSmoothed.getTargetValue();
            const float wetGain = wetGainSmoothed.getTargetValue();
            const float outGain = outputGainSmoothed.getTargetValue();

            for (int i = 0; i < length; ++i)
            {
                stretchL[i] = (stretchL[i] * dryGain + mixL[i] * wetGain * duckGains[i]) * outGain;
                stretchR[i] = (stretchR[i] * dryGain + mixR[i] * wetGain * duckGains[i]) * outGain;
            }
        }
        else
        {
            for (int i = 0; i < length; ++i)
            {
                const float dryGain = dryGainSmoothed.getNextValue();
                const float wetGain = wetGainSmoothed.getNextValue();
                const float outGain = outputGainSmoothed.getNextValue();
                stretchL[i] = (stretchL[i] * dryGain + mixL[i] * wetGain * duckGains[i]) * outGain;
                stretchR[i] = (stretchR[i] * dryGain + mixR[i] * wetGain * duckGains[i]) * outGain;
            }
        }

        // The soft limit leaves every finite sample within +-2 as it is: only the rest go through it.
        for (auto* samples : { stretchL, stretchR })
            for (int i = 0; i < length; ++i)
                if (! (std::abs (samples[i]) <= 2.0f))
                    samples[i] = tolvane::softLimit (samples[i]);
    }

    duckEnvelope[0] = envL;
    duckEnvelope[1] = envR;

    const float outPeak = juce::jmax (tolvane::absolutePeak (outL, n), tolvane::absolutePeak (outR, n));
    tolvane::updatePeakMeter (outputPeak, outPeak);
}
