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

/** Prepares the plug-in (releasing it first when it is active) and walks it with silence through the
    impulse-response reload that every preparation starts: the reload on the plug-in's message
    thread, the convolutions' loader threads, then the swap on the audio thread. The first block
    comes `settleSeconds` / 2 after preparing, the rest of the silence another `settleSeconds` / 2
    later. The host's message loop runs while it waits: with the editor open, the plug-in's
    messages ride on it. */
void prepareAndSettle (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize, double settleSeconds);

/** Renders `input` as render() does, from an activation prepared by prepareAndSettle(), and proves
    that the reload had finished before the audio began: the whole activation is repeated until two
    in a row render the same output bit for bit, the wait doubling after every disagreement. Each
    render is spread over as much time again as its wait, so a reload that lands late lands in the
    middle of it, at a different block each time. `preparedBlockSize` is the size
    announced to the plug-in, `hostBlock` the size of the blocks delivered. On success returns the
    render; when no two activations in a row agree within `timeoutSeconds`, returns an empty buffer and says why in `error`. `renderSeconds`
    receives the time the plug-in spent processing the render. */
juce::AudioBuffer<float> renderSettled (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                        const juce::AudioBuffer<float>& sidechain, double sampleRate,
                                        int preparedBlockSize, int hostBlock, double tailSeconds,
                                        double settleSeconds, juce::String& error, double* renderSeconds = nullptr,
                                        double timeoutSeconds = 240.0);

/** Runs the host's message loop for `seconds` when called on its thread, or sleeps. */
void pumpMessageLoop (double seconds);

/** Runs `input` through the plug-in's main input (and `sidechain`, when it has channels, through the
    sidechain bus) in host blocks of `blockSize`; returns the stereo output with `tailSeconds` of
    extra output after the input ends. With `spreadSeconds` the blocks are spread over at least that
    much wall-clock time, the host's message loop running between them, as a paced audio thread
    would deliver them (the output is the same; only what the plug-in does meanwhile can differ).
    `processingSeconds`, when given, receives the time spent inside the plug-in's processing. */
juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                 const juce::AudioBuffer<float>& sidechain, int blockSize, double sampleRate,
                                 double tailSeconds, double spreadSeconds = 0.0, double* processingSeconds = nullptr);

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
