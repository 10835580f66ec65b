#pragma once

#include "Dsp.h"

#include <juce_core/juce_core.h>

namespace gen
{
/** Writes a 48 kHz, 24-bit integer PCM WAV of exactly fileBytes bytes: RIFF header, a plain
    16-byte "fmt " chunk, a LIST/INFO chunk (name, software, comment) that takes up the bytes
    beyond the bare header, and the "data" chunk (with its pad byte when its size is odd).
    Samples are rounded to 24 bits without dither and clipped at full scale.
    Returns false, after printing why, if the size cannot be met or the file cannot be written. */
bool writeWav24 (const juce::File& file, const std::vector<dsp::Signal>& channels, int64_t fileBytes,
                 const juce::String& title, const juce::String& comment);
} // namespace gen
