#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>

namespace host
{

/** Command-line options: positional words and "--key value" pairs (a key may repeat). */
struct Args
{
    juce::StringArray positional;
    std::multimap<juce::String, juce::String> options;

    static Args parse (int argc, char* argv[]);
    juce::String get (const juce::String& key, const juce::String& fallback = {}) const;
    juce::StringArray getAll (const juce::String& key) const;
    bool has (const juce::String& key) const { return options.count (key) > 0; }
};

/** Loads the VST3 bundle at `bundlePath` through JUCE's VST3 hosting; null with a message on failure. */
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::String& bundlePath, double sampleRate,
                                                       int blockSize, juce::String& error);

/** The plug-in parameter whose display name is `name` (the VST3 wrapper's own "Bypass" included). */
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name);

/** Applies "Name=value" settings, the value given as the parameter's own text (e.g. "Decay=50"). */
bool applySettings (juce::AudioPluginInstance& plugin, const juce::StringArray& settings, juce::String& error);

/** Prepares the plug-in and waits until its background impulse-response loading has settled. */
void prepareAndSettle (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize, double settleSeconds);

/** Runs `input` (1 or 2 channels) through the plug-in in host blocks of `blockSize`; returns the
    stereo output with `tailSeconds` of extra output after the input ends. */
juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                 double sampleRate, int blockSize, double tailSeconds);

bool readWav (const juce::File& file, juce::AudioBuffer<float>& buffer, double& sampleRate, juce::String& error);
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, juce::String& error);

/** A two-bar drum groove (kick, snare, hats) synthesised deterministically, stereo. */
juce::AudioBuffer<float> synthesiseDrumGroove (double sampleRate);

/** Largest absolute sample, and whether every sample is finite. */
float peakOf (const juce::AudioBuffer<float>& buffer, bool& allFinite);

} // namespace host
