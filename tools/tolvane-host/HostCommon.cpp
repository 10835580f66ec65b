/*
 * Shared helpers for the host commands: argument parsing, loading a VST3 bundle, finding and
 * setting parameters from text, bus layouts, activation, block-by-block rendering, WAV input and
 * output, a synthetic test groove and a finiteness check. The usual path is readInput, loadPlugin,
 * setLayout and applySettings, then activate before render, since render never prepares the
 * plug-in itself. renderSettled activates on its own, twice. renderOnThread runs render on a
 * worker thread while the message thread keeps dispatching.
 */
#include "HostCommon.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace host
{

// argv[0] is skipped. "--key value" stores the value, while a --key at the end or followed by
// another --word stores "1" as a flag. Every other word is positional, so "--fast x.wav" would
// take x.wav as the value of fast.
Args Args::parse (int argc, char* argv[])
{
    Args args;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String word (juce::CharPointer_UTF8 (argv[i]));
        if (word.startsWith ("--"))
        {
            const auto key = word.substring (2);
            const bool hasValue = i + 1 < argc && ! juce::String (argv[i + 1]).startsWith ("--");
            args.options.emplace (key, hasValue ? juce::String (juce::CharPointer_UTF8 (argv[++i])) : juce::String ("1"));
        }
        else
        {
            args.positional.add (word);
        }
    }
    return args;
}

juce::String Args::get (const juce::String& key, const juce::String& fallback) const
{
    const auto it = options.find (key);
    return it != options.end() ? it->second : fallback;
}

// Gathers every value stored under key, such as each repeated option; the result is empty when the
// key is absent.
juce::StringArray Args::getAll (const juce::String& key) const
{
    juce::StringArray values;
    const auto range = options.equal_range (key);
    for (auto it = range.first; it != range.second; ++it)
        values.add (it->second);
    return values;
}

// Only the first plug-in type the scan finds is instantiated. When the scan finds none, the result
// is null and error names the bundle; otherwise error holds whatever instance creation reports.
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::String& bundlePath, double sampleRate,
                                                       int blockSize, juce::String& error)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, juce::File (bundlePath).getFullPathName());

    if (types.isEmpty())
    {
        error = "no VST3 plug-in found in " + bundlePath;
        return {};
    }

    return format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
}

// Keeps the low 31 bits of the string's JUCE hash. findParameter compares the decimal form of this
// number with each hosted parameter's id.
juce::uint32 vst3ParamIdFor (const juce::String& id)
{
    return ((juce::uint32) id.hashCode()) & 0x7fffffffu;
}

// A match by id hash wins over a match by display name. The result is null when neither matches.
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& key)
{
    const auto wantedId = juce::String (vst3ParamIdFor (key));
    for (auto* p : plugin.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            if (hosted->getParameterID() == wantedId)
                return p;

    for (auto* p : plugin.getParameters())
        if (p->getName (1024) == key)
            return p;
    return nullptr;
}

namespace
{
// A character-set test only: digits, point, sign and exponent letters in any order.
bool isNumber (const juce::String& text)
{
    const auto t = text.trim();
    return t.isNotEmpty() && t.containsOnly ("0123456789.-+eE");
}
} // namespace

// Tries three readings in turn. When both the text and its round-tripped display are numeric, they
// must agree within 0.051 plus a millionth of the value, which admits a display rounded to one
// decimal: 2.54 shown back as 2.5 differs by 0.04. Otherwise the display must equal the text, with
// case ignored for non-numeric text such as "on" against "On".
bool parseParameterValue (juce::AudioProcessorParameter& param, const juce::String& text, float& normalised)
{
    const auto value = param.getValueForText (text);
    const auto back = param.getText (value, 64);

    if (isNumber (text) && isNumber (back))
    {
        // The plug-in clamps what lies outside the range: a value that does not come back is refused.
        const double wanted = text.getDoubleValue(), got = back.getDoubleValue();
        if (std::abs (wanted - got) > 0.051 + 1.0e-6 * std::abs (wanted))
            return false;
        normalised = value;
        return true;
    }

    if (back == text || (! isNumber (text) && param.getText (value, 64).equalsIgnoreCase (text)))
    {
        normalised = value;
        return true;
    }

    // A choice given by its index.
    const int steps = param.getNumSteps();
    // Reached only when the display of the parsed value is not a number, as with named choices.
    // With 4 steps, "2" maps to 2 / 3, about 0.667.
    if (isNumber (text) && text.containsOnly ("0123456789") && steps > 1 && steps < 1000)
    {
        const int index = text.getIntValue();
        if (index < 0 || index >= steps)
            return false;
        normalised = (float) index / (float) (steps - 1);
        return true;
    }
    return false;
}

// Each setting is split at its first '=', so a value may itself contain '=', and both key and
// value are trimmed. Settings apply in order, and the first bad one stops the loop with the
// earlier ones still set. The error shows the range as the texts at normalised 0 and 1.
bool applySettings (juce::AudioPluginInstance& plugin, const juce::StringArray& settings, juce::String& error)
{
    for (const auto& setting : settings)
    {
        if (! setting.contains ("="))
        {
            error = "a setting reads id=value, got \"" + setting + "\"";
            return false;
        }
        const auto key = setting.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto text = setting.fromFirstOccurrenceOf ("=", false, false).trim();
        auto* param = findParameter (plugin, key);
        if (param == nullptr)
        {
            error = "unknown parameter \"" + key + "\"";
            return false;
        }
        float normalised = 0.0f;
        if (! parseParameterValue (*param, text, normalised))
        {
            error = "value \"" + text + "\" is outside the range of " + key + " (" + param->getText (0.0f, 64)
                    + " .. " + param->getText (1.0f, 64) + ")";
            return false;
        }
        param->setValueNotifyingHost (normalised);
    }
    return true;
}

// A count of 0 or less disables the bus, 1 gives mono and anything higher gives stereo, so 6 asks
// for stereo. The sidechain is listed only when a second input bus exists, and the output is
// always stereo. The plug-in may refuse the layout, and the result says so.
bool setLayout (juce::AudioPluginInstance& plugin, int mainChannels, int sidechainChannels)
{
    const auto setFor = [] (int channels)
    {
        return channels <= 0 ? juce::AudioChannelSet::disabled()
                             : channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    };
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (setFor (mainChannels));
    if (plugin.getBusCount (true) > 1)
        layout.inputBuses.add (setFor (sidechainChannels));
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    return plugin.setBusesLayout (layout);
}

// Releasing first makes a repeated call a fresh start, as renderSettled relies on. The rate and
// block size are stored before prepareToPlay so the plug-in's getters agree with what it was
// prepared for.
void activate (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize)
{
    plugin.releaseResources();
    plugin.setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin.prepareToPlay (sampleRate, blockSize);
}

// Returns an empty string for identical buffers. Samples are compared as bit patterns, so -0
// against +0 counts as a difference. The first difference is the earliest sample over all
// channels, keeping the lower channel on a tie. At 48 kHz, sample 24000 is reported as 0.500 s.
juce::String differenceBetween (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, double sampleRate)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return "different sizes (" + juce::String (a.getNumChannels()) + " x " + juce::String (a.getNumSamples())
               + " and " + juce::String (b.getNumChannels()) + " x " + juce::String (b.getNumSamples()) + ")";

    int first = -1, firstChannel = 0;
    float largest = 0.0f;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
    {
        const auto* x = a.getReadPointer (ch);
        const auto* y = b.getReadPointer (ch);
        if (std::memcmp (x, y, sizeof (float) * (size_t) a.getNumSamples()) == 0)
            continue;
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (std::memcmp (x + i, y + i, sizeof (float)) != 0)
            {
                if (first < 0 || i < first)
                {
                    first = i;
                    firstChannel = ch;
                }
                largest = juce::jmax (largest, std::abs (x[i] - y[i]));
            }
    }
    if (first < 0)
        return {};
    return "first difference at sample " + juce::String (first) + " (" + juce::String (first / sampleRate, 3)
           + " s) of channel " + juce::String (firstChannel) + ", largest " + juce::String (largest);
}

// Only the first render fills renderSeconds. On a mismatch, the buffer returned is empty.
juce::AudioBuffer<float> renderSettled (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                        const juce::AudioBuffer<float>& sidechain, double sampleRate,
                                        int preparedBlockSize, int hostBlock, double tailSeconds, juce::String& error,
                                        double* renderSeconds)
{
    // A host renders from the first block after prepareToPlay returns, so the render starts there
    // too. Nothing the plug-in shows a host tells whether its impulse responses were ready by then,
    // so a second activation is the proof: one that was not ready renders differently from another
    // (the responses arrive at another block, or not at all), and two that were agree bit for bit.
    activate (plugin, sampleRate, preparedBlockSize);
    auto output = render (plugin, input, sidechain, hostBlock, sampleRate, tailSeconds, renderSeconds);

    activate (plugin, sampleRate, preparedBlockSize);
    const auto again = render (plugin, input, sidechain, hostBlock, sampleRate, tailSeconds);

    if (const auto difference = differenceBetween (output, again, sampleRate); difference.isNotEmpty())
    {
        error = "a second activation rendered differently from the first: " + difference;
        return {};
    }
    return output;
}

juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                 const juce::AudioBuffer<float>& sidechain, int blockSize, double sampleRate,
                                 double tailSeconds, double* processingSeconds, Pace pace, const BetweenBlocks& betweenBlocks)
{
    const int mainIn = plugin.getChannelCountOfBus (true, 0);
    const int sideIn = plugin.getBusCount (true) > 1 ? plugin.getChannelCountOfBus (true, 1) : 0;
    // The scratch buffer holds the main channels, then the sidechain channels. It is never
    // narrower than the outputs or than two channels.
    const int totalChannels = juce::jmax (mainIn + sideIn, plugin.getTotalNumOutputChannels(), 2);
    // 48000 input samples with a 4 s tail at 48 kHz give 240000.
    const int length = input.getNumSamples() + (int) (tailSeconds * sampleRate);

    juce::AudioBuffer<float> output (2, length);
    juce::AudioBuffer<float> block (totalChannels, blockSize);
    juce::MidiBuffer midi;
    const auto started = std::chrono::steady_clock::now();
    double processingMs = 0.0;

    const auto copyIn = [] (juce::AudioBuffer<float>& dest, int destChannel, const juce::AudioBuffer<float>& src,
                            int srcChannel, int start, int n)
    {
        // Nothing is copied past the source's end, so the cleared block stays silent there. The
        // source channel is clamped to the last one, so a mono input feeds both main channels.
        const int available = juce::jlimit (0, n, src.getNumSamples() - start);
        if (available > 0 && src.getNumChannels() > 0)
            dest.copyFrom (destChannel, 0, src, juce::jmin (srcChannel, src.getNumChannels() - 1), start, available);
    };

    for (int start = 0; start < length; start += blockSize)
    {
        // The last block is shorter when length is not a multiple of blockSize.
        const int n = juce::jmin (blockSize, length - start);
        // The clear zeroes channels the copies leave out and whatever the plug-in wrote into the
        // block last time.
        block.setSize (totalChannels, n, false, false, true);
        block.clear();

        for (int ch = 0; ch < mainIn; ++ch)
            copyIn (block, ch, input, ch, start, n);
        for (int ch = 0; ch < sideIn; ++ch)
            copyIn (block, mainIn + ch, sidechain, ch, start, n);

        // Receives the first sample index of the coming block before it is processed, so a caller
        // can change the plug-in between blocks.
        if (betweenBlocks)
            betweenBlocks (start);

        // Only processBlock itself is timed; copying and pacing are left out.
        const auto before = juce::Time::getMillisecondCounterHiRes();
        plugin.processBlock (block, midi);
        processingMs += juce::Time::getMillisecondCounterHiRes() - before;

        // Only the first two block channels form the stereo result.
        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, start, block, ch, 0, n);

        // A live audio thread asks for the next block when the audio before it has played.
        if (pace == Pace::realTime)
            std::this_thread::sleep_until (started + std::chrono::microseconds ((juce::int64) ((start + n) * 1.0e6 / sampleRate)));
    }

    if (processingSeconds != nullptr)
        *processingSeconds = processingMs / 1000.0;
    return output;
}

// Must be called on the message thread. That thread pumps messages in slices of up to 5 ms until
// the worker flags that it is done, and the join then makes output readable. The captures by
// reference stay valid because the locals outlive the join.
juce::AudioBuffer<float> renderOnThread (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                         const juce::AudioBuffer<float>& sidechain, int blockSize, double sampleRate,
                                         double tailSeconds, Pace pace, const BetweenBlocks& betweenBlocks,
                                         double* processingSeconds)
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    jassert (messageManager != nullptr && messageManager->isThisTheMessageThread());

    juce::AudioBuffer<float> output;
    std::atomic<bool> done { false };
    std::thread renderer ([&]
                          {
                              output = render (plugin, input, sidechain, blockSize, sampleRate, tailSeconds,
                                               processingSeconds, pace, betweenBlocks);
                              done = true;
                          });

    // The host's UI thread meanwhile: timers, the parameter hand-over to the edit controller and,
    // with the editor open, the plug-in's own messages.
    while (! done.load())
        messageManager->runDispatchLoopUntil (5);
    renderer.join();
    return output;
}

// --rate defaults to 48000. In demo mode, --length in seconds can only shorten the groove, never
// below one sample. Otherwise --in is resolved against the working directory, and the file's own
// rate applies unless --rate is given, in which case the samples are taken at that rate as they
// are.
bool readInput (const Args& args, bool demo, juce::AudioBuffer<float>& input, double& sampleRate, juce::String& error)
{
    sampleRate = args.get ("rate", "48000").getDoubleValue();
    if (demo)
    {
        input = synthesiseDrumGroove (sampleRate);
        if (args.has ("length"))
            input.setSize (input.getNumChannels(),
                           juce::jlimit (1, input.getNumSamples(), (int) (args.get ("length").getDoubleValue() * sampleRate)),
                           true);
    }
    else
    {
        if (! args.has ("in"))
        {
            error = "an input is needed: --in IN.wav";
            return false;
        }
        double fileRate = 0.0;
        if (! readWav (juce::File::getCurrentWorkingDirectory().getChildFile (args.get ("in")), input, fileRate, error))
            return false;
        if (! args.has ("rate"))
            sampleRate = fileRate;
    }

    if (sampleRate < 8000.0 || sampleRate > 384000.0)
    {
        error = "sample rate out of range: " + juce::String (sampleRate);
        return false;
    }
    return true;
}

// Accepts mono or stereo files of at most 2^30 samples, which keeps the int casts below in range.
// The reader takes ownership of the input stream.
bool readWav (const juce::File& file, juce::AudioBuffer<float>& buffer, double& sampleRate, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "no such file: " + file.getFullPathName();
        return false;
    }
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
    {
        error = "not a readable WAV file: " + file.getFullPathName();
        return false;
    }
    if (reader->numChannels < 1 || reader->numChannels > 2 || reader->lengthInSamples > (juce::int64) 1 << 30)
    {
        error = "expected a mono or stereo WAV of sensible length: " + file.getFullPathName();
        return false;
    }
    buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
    sampleRate = reader->sampleRate;
    return true;
}

// Creates the parent folder and removes any old file first, then writes 32 bits per sample. If
// creating the writer fails, the stream is still owned here and is freed on return.
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, juce::String& error)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) buffer.getNumChannels(), 32, {}, 0));
    if (writer == nullptr)
    {
        error = "cannot write WAV " + file.getFullPathName();
        return false;
    }
    stream.release(); // the writer owns the stream now
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

// Two bars at 112 bpm: a beat lasts about 0.536 s, so 8 beats at 48 kHz give 205714 samples. The
// fixed seed makes the groove identical on every call at a given rate. Each bar has kicks on beats
// 0, 1.5, 2 and 2.75, snares on the second and fourth beats, and hats on every eighth.
juce::AudioBuffer<float> synthesiseDrumGroove (double sampleRate)
{
    constexpr double bpm = 112.0;
    const double beat = 60.0 / bpm;
    const int bars = 2;
    const int length = (int) (bars * 4 * beat * sampleRate);
    juce::AudioBuffer<float> out (2, length);
    out.clear();

    juce::Random random (1234);
    // Each voice is called with the time since its own hit, mixed into both channels with its
    // pans, and cut at the buffer's end, so overlapping hits add up.
    const auto add = [&] (int start, int len, float panL, float panR, auto&& voice)
    {
        for (int i = 0; i < len && start + i < length; ++i)
        {
            const float s = voice (i / sampleRate);
            out.addSample (0, start + i, s * panL);
            out.addSample (1, start + i, s * panR);
        }
    };

    const auto kick = [] (double t)
    {
        // A sine gliding from 120 Hz down to 45 Hz: the phase is the integral of the falling frequency.
        const double phase = 2.0 * juce::MathConstants<double>::pi * (45.0 * t + 75.0 / 30.0 * (1.0 - std::exp (-t * 30.0)));
        // The 0.3 e^(-400t) term adds a short click at the onset.
        return (float) (0.9 * std::sin (phase) * std::exp (-t * 7.0) + 0.3 * std::exp (-t * 400.0));
    };

    float snareLp = 0.0f;
    const auto snare = [&random, &snareLp] (double t)
    {
        const float noise = random.nextFloat() * 2.0f - 1.0f;
        // Noise minus its one-pole lowpass is high-passed noise, and the filter state carries over
        // from one snare hit to the next.
        snareLp += (noise - snareLp) * 0.5f;
        const double tone = std::sin (2.0 * juce::MathConstants<double>::pi * 190.0 * t) * std::exp (-t * 25.0);
        return (float) (0.55 * (noise - snareLp) * std::exp (-t * 14.0) + 0.35 * tone);
    };

    float hatPrev = 0.0f;
    const auto hat = [&random, &hatPrev] (double t)
    {
        const float noise = random.nextFloat() * 2.0f - 1.0f;
        // The first difference of the noise, again high-passed. Hats and snare share one
        // generator, so the order of the add calls fixes both.
        const float hp = noise - hatPrev;
        hatPrev = noise;
        return (float) (0.16 * hp * std::exp (-t * 60.0));
    };

    // Converts beats to a sample index, truncating.
    const auto at = [&] (double beats) { return (int) (beats * beat * sampleRate); };
    for (int bar = 0; bar < bars; ++bar)
    {
        const double b0 = bar * 4.0;
        for (double k : { 0.0, 1.5, 2.0, 2.75 })
            add (at (b0 + k), at (1.0), 1.0f, 1.0f, kick);
        for (double s : { 1.0, 3.0 })
            add (at (b0 + s), at (1.0), 0.95f, 1.0f, snare);
        for (int h = 0; h < 8; ++h)
            add (at (b0 + h * 0.5), at (0.5), 0.7f, 1.0f, hat);
    }

    out.applyGain (0.7f);
    return out;
}

// Non-finite samples clear allFinite and are left out of the peak. An empty buffer gives 0 with
// allFinite true.
float peakOf (const juce::AudioBuffer<float>& buffer, bool& allFinite)
{
    allFinite = true;
    float peak = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float s = buffer.getSample (ch, i);
            if (! std::isfinite (s))
                allFinite = false;
            else
                peak = juce::jmax (peak, std::abs (s));
        }
    return peak;
}

} // namespace host
