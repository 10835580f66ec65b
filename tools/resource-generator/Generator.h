#pragma once

#include <juce_core/juce_core.h>

/** The resource generator: writes every file the plug-in embeds into one directory (the
    repository's resources/). Each writer is deterministic, so running the generator twice gives
    byte-identical files, prints one progress line per file it writes and returns false (after
    printing why) if a file could not be written.
*/
namespace gen
{
/** The four microphone impulse responses of the live room (48 kHz, 24-bit WAV). */
bool writeMicrophoneIRs (const juce::File& dir);

/** The 23 stereo tail programs (48 kHz, 24-bit WAV). */
bool writeTailPrograms (const juce::File& dir);

/** The logo (SVG) and the photograph of the live room (JPEG). */
bool writePictures (const juce::File& dir);
} // namespace gen
