#include "PluginProcessor.h"

void TolvaneProcessor::getStateInformation (juce::MemoryBlock&) {}

void TolvaneProcessor::setStateInformation (const void*, int) {}

void TolvaneProcessor::saveSnapshot (int) {}

juce::String TolvaneProcessor::getSnapshotName (int) const { return {}; }

void TolvaneProcessor::setSnapshotName (int, const juce::String&) {}

bool TolvaneProcessor::isSnapshotPopulated (int) const { return false; }

void TolvaneProcessor::recallSnapshot (int) {}
