#pragma once

#include "HostCommon.h"

namespace host
{
int commandConformance (juce::AudioPluginInstance& plugin);
} // namespace host
