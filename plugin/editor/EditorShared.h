#pragma once

// What every editor page needs: the editor with its nested classes, the palette and text helpers,
// the embedded fonts, the look-and-feel and the hardware drawing kit.

#include "PluginEditor.h"
#include "editor/BrenmoorLnF.h"
#include "editor/Fonts.h"
#include "editor/Hw.h"
#include "editor/Palette.h"
