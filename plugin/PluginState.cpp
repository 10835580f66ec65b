#include "PluginProcessor.h"

void TolvaneProcessor::getStateInformation (juce::MemoryBlock&) {}

void TolvaneProcessor::setStateInformation (const void*, int) {}

void TolvaneProcessor::saveSnapshot (int) {}

juce::String TolvaneProcessor::getSnapshotName (int) const { return {}; }
