#include "../PluginProcessor.h"

void TolvaneProcessor::initialiseIRSlots (double) {}

void TolvaneProcessor::rebuildImpulseResponseForSlot (int) {}

void TolvaneProcessor::parameterChanged (const juce::String&, float) {}

void TolvaneProcessor::handleAsyncUpdate() {}
