/*
 * Holds the table of the 23 tail programs, each with its UTF-8 display name and its compiled-in
 * WAV data and size, in the order of the "tailType" choices 2..24. getTailChoiceName() turns any
 * choice index into the text shown for it: the two fixed choices first, then the table's names.
 */
#include "TailIRTable.h"

#include "../PluginProcessor.h"

#include "BinaryData.h"

namespace tolvane
{
// The 23 programs in the order of the "tailType" choices 2..24; their WAVs are written by
// tools/resource-generator and compiled in from resources/.
const std::array<TailIREntry, kNumTailPrograms> kTailIRTable { {
    { "Plate \xc2\xb7 A Plate",                   BinaryData::tail_plate_a_plate_wav, BinaryData::tail_plate_a_plate_wavSize },
    { "Plate \xc2\xb7 Drum",                      BinaryData::tail_plate_drum_wav, BinaryData::tail_plate_drum_wavSize },
    { "Plate \xc2\xb7 Fat",                       BinaryData::tail_plate_fat_wav, BinaryData::tail_plate_fat_wavSize },
    { "Plate \xc2\xb7 Large",                     BinaryData::tail_plate_large_wav, BinaryData::tail_plate_large_wavSize },
    { "Plate \xc2\xb7 Short",                     BinaryData::tail_plate_short_wav, BinaryData::tail_plate_short_wavSize },
    { "Plate \xc2\xb7 Silver",                    BinaryData::tail_plate_silver_wav, BinaryData::tail_plate_silver_wavSize },
    { "Plate \xc2\xb7 Small",                     BinaryData::tail_plate_small_wav, BinaryData::tail_plate_small_wavSize },
    { "Plate \xc2\xb7 Snare",                     BinaryData::tail_plate_snare_wav, BinaryData::tail_plate_snare_wavSize },
    { "Plate \xc2\xb7 Thin",                      BinaryData::tail_plate_thin_wav, BinaryData::tail_plate_thin_wavSize },
    { "Plate \xc2\xb7 Vocal",                     BinaryData::tail_plate_vocal_wav, BinaryData::tail_plate_vocal_wavSize },
    { "Plate \xc2\xb7 Vox 2",                     BinaryData::tail_plate_vox_2_wav, BinaryData::tail_plate_vox_2_wavSize },
    { "Hall \xc2\xb7 Jazz",                       BinaryData::tail_hall_jazz_wav, BinaryData::tail_hall_jazz_wavSize },
    { "Hall \xc2\xb7 Large",                      BinaryData::tail_hall_large_wav, BinaryData::tail_hall_large_wavSize },
    { "Hall \xc2\xb7 Medium",                     BinaryData::tail_hall_medium_wav, BinaryData::tail_hall_medium_wavSize },
    { "Hall \xc2\xb7 Small",                      BinaryData::tail_hall_small_wav, BinaryData::tail_hall_small_wavSize },
    { "Church \xc2\xb7 Large",                    BinaryData::tail_church_large_wav, BinaryData::tail_church_large_wavSize },
    { "Church \xc2\xb7 Small",                    BinaryData::tail_church_small_wav, BinaryData::tail_church_small_wavSize },
    { "Ambience \xc2\xb7 Medium",                 BinaryData::tail_ambience_medium_wav, BinaryData::tail_ambience_medium_wavSize },
    { "Special \xc2\xb7 Big Bottom",              BinaryData::tail_special_big_bottom_wav, BinaryData::tail_special_big_bottom_wavSize },
    { "Special \xc2\xb7 Buck Ram",                BinaryData::tail_special_buck_ram_wav, BinaryData::tail_special_buck_ram_wavSize },
    { "Special \xc2\xb7 Small & Bright",          BinaryData::tail_special_small_bright_wav, BinaryData::tail_special_small_bright_wavSize },
    { "Special \xc2\xb7 Sudden Stop",             BinaryData::tail_special_sudden_stop_wav, BinaryData::tail_special_sudden_stop_wavSize },
    { "Special \xc2\xb7 Tremelo L\xe2\x86\x92R",  BinaryData::tail_special_tremelo_lr_wav, BinaryData::tail_special_tremelo_lr_wavSize },
} };
} // namespace tolvane

juce::String TolvaneProcessor::getTailChoiceName (int choice)
{
    // Choice 0 switches the tail off in TailEngine::process().
    if (choice == 0)
        return "Off";
    if (choice == 1)
        return "Algorithmic";
    // Subtracting 2 maps choice 2 to entry 0 and choice 24 to entry 22, the last one. The range
    // check keeps the index inside the table. fromUTF8 is needed because the names hold multibyte
    // sequences.
    if (choice >= 2 && choice < 2 + tolvane::kNumTailPrograms)
        return juce::String::fromUTF8 (tolvane::kTailIRTable[(size_t) (choice - 2)].name);
    // Any other value, whether negative or 25 and above, gives an empty name.
    return {};
}
