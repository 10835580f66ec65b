// The chunk's road through the processor: input, strips, master section, freeze, tail, output.
// Each stage lives in its own file of engine/; this one runs them in order.

#include "../PluginProcessor.h"

void TolvaneProcessor::processChunk (juce::AudioBuffer<float>& chunk)
{
    // processBlock never hands over more samples than the scratch buffers hold, nor fewer than the
    // two output channels; anything else is left as the host passed it.
    if (chunk.getNumChannels() < 2)
        return;

    const int numSamples = juce::jmin (chunk.getNumSamples(), dryBuffer.getNumSamples());

    const auto* mainIn = getBus (true, 0);
    const auto* mainOut = getBus (false, 0);
    const int numIn = mainIn != nullptr ? mainIn->getNumberOfChannels() : 0;
    const int numOut = mainOut != nullptr ? mainOut->getNumberOfChannels() : 0;

    const bool keyFromSidechain = processInput (chunk, numIn, numOut, numSamples);
    processStrips (numSamples);
    processMasterSection (numSamples);
    processFreeze (numSamples);
    tailEngine.process (mixBus, numSamples, globalParams);
    processOutput (chunk, keyFromSidechain, numSamples);
}

void TolvaneProcessor::processStrips (int numSamples)
{
    bool anySolo = false;
    for (const auto& params : micParams)
        anySolo = anySolo || tolvane::isOn (params.solo);

    mixBus.clear();

    // A muted strip, or one silenced by another's solo, is skipped whole: its state and meters wait.
    for (int k = 0; k < kNumMics; ++k)
    {
        const auto& params = micParams[(size_t) k];
        const bool active = ! tolvane::isOn (params.mute) && (tolvane::isOn (params.solo) || ! anySolo);

        if (active)
            mics[(size_t) k].process (params, dryBuffer, mixBus, numSamples, irSlots[(size_t) k].numChannels,
                                      currentSampleRate);
    }
}
