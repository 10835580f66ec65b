/*
 * Declares the host tool's commands. Each works on a plug-in instance that is already loaded, some
 * also on its bundle path or the parsed arguments, and each returns an int status.
 */
#pragma once

#include "HostCommon.h"

namespace host
{
int commandConformance (juce::AudioPluginInstance& plugin);
int commandStateRoundTrip (juce::AudioPluginInstance& original, const juce::String& bundlePath);
int commandPatterns (juce::AudioPluginInstance& plugin, const juce::String& bundlePath, const Args& args);
int commandUiWalk (juce::AudioPluginInstance& plugin, const Args& args);
int commandSaveState (juce::AudioPluginInstance& plugin, const Args& args);
int commandOffline (juce::AudioPluginInstance& plugin, const Args& args);
int commandLiveCheck (juce::AudioPluginInstance& plugin, const juce::String& bundlePath, const Args& args);
} // namespace host
