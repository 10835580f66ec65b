#include "../PluginProcessor.h"

void TolvaneProcessor::processChunk (juce::AudioBuffer<float>&)
{
    // Until the signal road is built a chunk passes its input through unchanged.
}
