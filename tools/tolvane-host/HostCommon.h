#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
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

/** The VST3 parameter ID a JUCE plug-in gives the parameter with string ID `id`: the string's
    hash with the sign bit cleared, as hosts see it. */
juce::uint32 vst3ParamIdFor (const juce::String& id);

/** The plug-in parameter whose string ID (through its VST3 ID) or display name is `key`. */
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& key);

/** The normalised value of `text` for `param`: a plain value in its range ("60", "-12.5"), one of its
    texts ("On", "Plate · Drum") or a choice index ("17"). False when the text names no value. */
bool parseParameterValue (juce::AudioProcessorParameter& param, const juce::String& text, float& normalised);

/** Applies "id=value" settings (e.g. "decay=60", "m0_mute=0"; a display name may stand for the ID). */
bool applySettings (juce::AudioPluginInstance& plugin, const juce::StringArray& settings, juce::String& error);

/** Starts a new activation, as a host does: releases the plug-in when it is active (a host's
    prepareToPlay does nothing for an instance that is already active at this rate and size), then
    prepares it. On the message thread, as JUCE's VST3 hosting requires. */
void activate (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize);

/** Renders `input` as render() does from a new activation, at once: no wait and no silence between
    the preparation and the first block. The render is the settled sound only if the activation was
    ready when it returned, so a second activation renders the same input again and must give the
    same output bit for bit. `preparedBlockSize` is the size announced to the plug-in, `hostBlock`
    the size of the blocks delivered. Returns the first render; when the second differs, returns an
    empty buffer and says where in `error`. `renderSeconds` receives the time the plug-in spent
    processing the first render. */
juce::AudioBuffer<float> renderSettled (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                        const juce::AudioBuffer<float>& sidechain, double sampleRate,
                                        int preparedBlockSize, int hostBlock, double tailSeconds, juce::String& error,
                                        double* renderSeconds = nullptr);

/** How the blocks of a render reach the plug-in. */
enum class Pace
{
    asFastAsPossible, // an offline bounce, or a test that only wants the output
    realTime,         // a live audio thread: each block is due when the audio before it has played
};

/** Called on the rendering thread before each block with the block's first sample: what reaches a
    plug-in between blocks, such as automation. */
using BetweenBlocks = std::function<void (int firstSample)>;

/** Runs `input` through the plug-in's main input (and `sidechain`, when it has channels, through the
    sidechain bus) in host blocks of `blockSize` on the calling thread; returns the stereo output with
    `tailSeconds` of extra output after the input ends. `processingSeconds`, when given, receives the
    time spent inside the plug-in's processing. */
juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                 const juce::AudioBuffer<float>& sidechain, int blockSize, double sampleRate,
                                 double tailSeconds, double* processingSeconds = nullptr,
                                 Pace pace = Pace::asFastAsPossible, const BetweenBlocks& betweenBlocks = {});

/** Renders as render() does on a thread of its own, as a host's audio thread or offline bounce runs,
    while the calling thread, which must be the host's message thread, runs the message loop until the
    render is done. */
juce::AudioBuffer<float> renderOnThread (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                         const juce::AudioBuffer<float>& sidechain, int blockSize, double sampleRate,
                                         double tailSeconds, Pace pace, const BetweenBlocks& betweenBlocks = {},
                                         double* processingSeconds = nullptr);

/** Where two renders first differ and by how much at most, or an empty string when they are the
    same bit for bit. */
juce::String differenceBetween (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, double sampleRate);

/** The input a command renders: with `demo` the synthesised groove (cut to "--length SECONDS"),
    otherwise the WAV of "--in". `sampleRate` is "--rate", else the file's rate, else 48 kHz. */
bool readInput (const Args& args, bool demo, juce::AudioBuffer<float>& input, double& sampleRate, juce::String& error);

bool readWav (const juce::File& file, juce::AudioBuffer<float>& buffer, double& sampleRate, juce::String& error);
/** Writes a 32-bit float WAV. */
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, juce::String& error);

/** A two-bar drum groove (kick, snare, hats) synthesised deterministically, stereo. */
juce::AudioBuffer<float> synthesiseDrumGroove (double sampleRate);

/** Sets the main input to `mainChannels` (1 or 2) and the sidechain to `sidechainChannels` (0 = off). */
bool setLayout (juce::AudioPluginInstance& plugin, int mainChannels, int sidechainChannels);

/** Largest absolute sample, and whether every sample is finite. */
float peakOf (const juce::AudioBuffer<float>& buffer, bool& allFinite);

} // namespace host
