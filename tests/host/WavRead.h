#pragma once

// Reads a render written by tolvane-host (a WAV of any sample format) for the check programs.

#include <juce_audio_formats/juce_audio_formats.h>

inline bool readRender (const juce::File& file, juce::AudioBuffer<float>& buffer, double& sampleRate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return false;

    buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    sampleRate = reader->sampleRate;
    return reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
}
