#include "TailIRTable.h"

#include "../PluginProcessor.h"

namespace tolvane
{
// Placeholder rows until the program WAVs are embedded: a null program never loads, so the tail
// stays silent for these choices.
const std::array<TailIREntry, kNumTailPrograms> kTailIRTable { {
    { "Plate \xc2\xb7 A Plate", nullptr, 0 },
    { "Plate \xc2\xb7 Drum", nullptr, 0 },
    { "Plate \xc2\xb7 Fat", nullptr, 0 },
    { "Plate \xc2\xb7 Large", nullptr, 0 },
    { "Plate \xc2\xb7 Short", nullptr, 0 },
    { "Plate \xc2\xb7 Silver", nullptr, 0 },
    { "Plate \xc2\xb7 Small", nullptr, 0 },
    { "Plate \xc2\xb7 Snare", nullptr, 0 },
    { "Plate \xc2\xb7 Thin", nullptr, 0 },
    { "Plate \xc2\xb7 Vocal", nullptr, 0 },
    { "Plate \xc2\xb7 Vox 2", nullptr, 0 },
    { "Hall \xc2\xb7 Jazz", nullptr, 0 },
    { "Hall \xc2\xb7 Large", nullptr, 0 },
    { "Hall \xc2\xb7 Medium", nullptr, 0 },
    { "Hall \xc2\xb7 Small", nullptr, 0 },
    { "Church \xc2\xb7 Large", nullptr, 0 },
    { "Church \xc2\xb7 Small", nullptr, 0 },
    { "Ambience \xc2\xb7 Medium", nullptr, 0 },
    { "Special \xc2\xb7 Big Bottom", nullptr, 0 },
    { "Special \xc2\xb7 Buck Ram", nullptr, 0 },
    { "Special \xc2\xb7 Small & Bright", nullptr, 0 },
    { "Special \xc2\xb7 Sudden Stop", nullptr, 0 },
    { "Special \xc2\xb7 Tremelo L\xe2\x86\x92R", nullptr, 0 },
} };
} // namespace tolvane

juce::String TolvaneProcessor::getTailChoiceName (int choice)
{
    if (choice == 0)
        return "Off";
    if (choice == 1)
        return "Algorithmic";
    if (choice >= 2 && choice < 2 + tolvane::kNumTailPrograms)
        return juce::String::fromUTF8 (tolvane::kTailIRTable[(size_t) (choice - 2)].name);
    return {};
}
