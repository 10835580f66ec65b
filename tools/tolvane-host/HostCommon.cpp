#include "HostCommon.h"

#include <cmath>
#include <thread>

namespace host
{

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

juce::StringArray Args::getAll (const juce::String& key) const
{
    juce::StringArray values;
    const auto range = options.equal_range (key);
    for (auto it = range.first; it != range.second; ++it)
        values.add (it->second);
    return values;
}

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

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (1024) == name)
            return p;
    return nullptr;
}

bool applySettings (juce::AudioPluginInstance& plugin, const juce::StringArray& settings, juce::String& error)
{
    for (const auto& setting : settings)
    {
        const auto name = setting.upToFirstOccurrenceOf ("=", false, false);
        const auto text = setting.fromFirstOccurrenceOf ("=", false, false);
        auto* param = findParameter (plugin, name);
        if (param == nullptr)
        {
            error = "no parameter named \"" + name + "\"";
            return false;
        }
        param->setValueNotifyingHost (param->getValueForText (text));
    }
    return true;
}

void prepareAndSettle (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize, double settleSeconds)
{
    plugin.setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin.prepareToPlay (sampleRate, blockSize);

    // The plug-in rebuilds its impulse responses on its own message thread and hands them to its
    // convolutions' background loaders; give both time to finish before audio that matters.
    std::this_thread::sleep_for (std::chrono::milliseconds ((int) (settleSeconds * 1000.0)));
}

juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                 double sampleRate, int blockSize, double tailSeconds)
{
    const int inChannels = plugin.getTotalNumInputChannels();
    const int totalChannels = juce::jmax (inChannels, plugin.getTotalNumOutputChannels(), 2);
    const int length = input.getNumSamples() + (int) (tailSeconds * sampleRate);

    juce::AudioBuffer<float> output (2, length);
    juce::AudioBuffer<float> block (totalChannels, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < length; start += blockSize)
    {
        const int n = juce::jmin (blockSize, length - start);
        block.setSize (totalChannels, n, false, false, true);
        block.clear();

        const int mainIn = plugin.getChannelCountOfBus (true, 0);
        for (int ch = 0; ch < mainIn; ++ch)
        {
            const int src = juce::jmin (ch, input.getNumChannels() - 1);
            const int available = juce::jlimit (0, n, input.getNumSamples() - start);
            if (available > 0)
                block.copyFrom (ch, 0, input, src, start, available);
        }

        plugin.processBlock (block, midi);

        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, start, block, juce::jmin (ch, block.getNumChannels() - 1), 0, n);
    }

    return output;
}

bool readWav (const juce::File& file, juce::AudioBuffer<float>& buffer, double& sampleRate, juce::String& error)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
    {
        error = "cannot read " + file.getFullPathName();
        return false;
    }
    buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
    sampleRate = reader->sampleRate;
    return true;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, juce::String& error)
{
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) buffer.getNumChannels(), 24, {}, 0));
    if (writer == nullptr)
    {
        error = "cannot write WAV " + file.getFullPathName();
        return false;
    }
    stream.release(); // the writer owns the stream now
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

juce::AudioBuffer<float> synthesiseDrumGroove (double sampleRate)
{
    constexpr double bpm = 112.0;
    const double beat = 60.0 / bpm;
    const int bars = 2;
    const int length = (int) (bars * 4 * beat * sampleRate);
    juce::AudioBuffer<float> out (2, length);
    out.clear();

    juce::Random random (1234);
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
        return (float) (0.9 * std::sin (phase) * std::exp (-t * 7.0) + 0.3 * std::exp (-t * 400.0));
    };

    float snareLp = 0.0f;
    const auto snare = [&random, &snareLp] (double t)
    {
        const float noise = random.nextFloat() * 2.0f - 1.0f;
        snareLp += (noise - snareLp) * 0.5f;
        const double tone = std::sin (2.0 * juce::MathConstants<double>::pi * 190.0 * t) * std::exp (-t * 25.0);
        return (float) (0.55 * (noise - snareLp) * std::exp (-t * 14.0) + 0.35 * tone);
    };

    float hatPrev = 0.0f;
    const auto hat = [&random, &hatPrev] (double t)
    {
        const float noise = random.nextFloat() * 2.0f - 1.0f;
        const float hp = noise - hatPrev;
        hatPrev = noise;
        return (float) (0.16 * hp * std::exp (-t * 60.0));
    };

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
