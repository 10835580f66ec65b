#pragma once

// Small helpers shared by the signal-road tests: parameter setting, signal makers, a prepared
// processor whose strips convolve with a unit impulse, and loading an impulse response into a
// convolution so that it runs at once.

#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace testing_road
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

/** Loads `ir` into `convolution` and prepares it for 2 channels and `blockSize`: on return `ir` is
    the response that runs, with an empty history. */
inline bool loadImpulseResponseNow (tolvane::ReloadableConvolution& convolution, const juce::AudioBuffer<float>& ir,
                                    double sampleRate, int blockSize)
{
    auto copy = ir;
    convolution.loadImpulseResponse (std::move (copy), sampleRate, juce::dsp::Convolution::Stereo::yes,
                                     juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
    convolution.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
    return convolution.getCurrentIRSize() == ir.getNumSamples();
}

/** A two-channel impulse response of one unit sample: the convolution passes its input unchanged. */
inline juce::AudioBuffer<float> unitImpulse()
{
    juce::AudioBuffer<float> ir (2, 1);
    ir.setSample (0, 0, 1.0f);
    ir.setSample (1, 0, 1.0f);
    return ir;
}

/** A stereo buffer whose every sample is `f (channel, index)`. */
inline juce::AudioBuffer<float> makeSignal (int numChannels, int numSamples, const std::function<float (int, int)>& f)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, f (ch, i));
    return buffer;
}

inline float sine (double frequencyHz, int index, float amplitude = 0.5f, double sampleRate = kRate)
{
    return amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequencyHz * index / sampleRate);
}

/** Root mean square of samples [start, end) of one channel. */
inline float rms (const juce::AudioBuffer<float>& buffer, int channel, int start, int end)
{
    double sum = 0.0;
    for (int i = start; i < end; ++i)
        sum += (double) buffer.getSample (channel, i) * buffer.getSample (channel, i);
    return (float) std::sqrt (sum / juce::jmax (1, end - start));
}

/** A prepared processor with chosen buses whose four strips convolve with a unit impulse. */
struct Harness
{
    enum class Input { mono, stereo };

    enum class Strips { unitImpulse, asPrepared };

    explicit Harness (Input input = Input::stereo, int sidechainChannels = 0, Strips strips = Strips::unitImpulse,
                      double sampleRate = kRate, int blockSize = kBlock)
        : rate (sampleRate), block (blockSize)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (input == Input::mono ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
        layout.inputBuses.add (sidechainChannels == 0   ? juce::AudioChannelSet::disabled()
                               : sidechainChannels == 1 ? juce::AudioChannelSet::mono()
                                                        : juce::AudioChannelSet::stereo());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        EXPECT_TRUE (processor.setBusesLayout (layout));

        processor.prepareToPlay (rate, block);

        if (strips == Strips::unitImpulse)
        {
            for (auto& mic : processor.mics)
                EXPECT_TRUE (loadImpulseResponseNow (mic.convolution, unitImpulse(), rate, block));
        }
    }

    void set (const juce::String& id, float value)
    {
        auto* parameter = processor.apvts.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    void setMic (int mic, const char* suffix, float value) { set (TolvaneProcessor::paramID (mic, suffix), value); }

    /** Only microphone `mic` heard, with a transparent master: no pre-delay, EQ, modulation or
        drive, full width, fully wet, from a new activation. The mix bus then carries the strip's
        output as it is. */
    void isolateMic (int mic)
    {
        for (int k = 0; k < TolvaneProcessor::kNumMics; ++k)
        {
            setMic (k, "mute", k == mic ? 0.0f : 1.0f);
            setMic (k, "mono", 0.0f);
        }
        set ("predelay", 0.0f);
        set ("eqOn", 0.0f);
        set ("mod", 0.0f);
        set ("width", 100.0f);
        set ("drywet", 100.0f);

        // A new activation starts every ramp at these settings, as a session saved with them would;
        // the strips keep the responses they hold.
        processor.prepareToPlay (rate, block);
    }

    /** Processes `buffer` (the host buffer's channels: main input, then sidechain) in place, in
        host blocks of the prepared size. */
    void run (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        for (int start = 0; start < buffer.getNumSamples(); start += block)
        {
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                           juce::jmin (block, buffer.getNumSamples() - start));
            processor.processBlock (view, midi);
        }
    }

    /** Runs `numSamples` of silence through the processor (ramps settle, envelopes fall). */
    void settle (int numSamples, int numChannels = 2)
    {
        juce::AudioBuffer<float> silence (numChannels, numSamples);
        silence.clear();
        run (silence);
    }

    TolvaneProcessor processor;
    double rate;
    int block;
};

} // namespace testing_road
