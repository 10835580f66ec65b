#pragma once

// Renders sound through the room at any sample rate and measures what comes out: a processor prepared
// at the rate, whose heard convolutions hold their impulse responses and whose ramps have settled, the
// same pink noise at every rate, octave-band levels that do not depend on the rate, and the level of a
// stretch of a render.

#include "PluginProcessor.h"
#include "engine/IRResampler.h"
#include "engine/ReloadableConvolution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace testing_room
{

constexpr int kBlock = 512;
constexpr double kReferenceRate = 48000.0;

constexpr double kBandCentresHz[] = { 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0, 16000.0 };
constexpr int kNumBands = (int) std::size (kBandCentresHz);

struct Setting
{
    const char* id;
    float value;
};

/** Which convolutions a render hears: the microphones `mics` (the others muted) through the whole
    road, or, with `tailType` a program's choice (2..24), that program alone, straight from the tail's
    convolution. */
struct Listen
{
    std::vector<int> mics;
    int tailType = 0;
};

/** A processor prepared at `rate` with `settings` (a new activation: every convolution holds its room
    and every ramp stands at its setting). */
class Room
{
public:
    Room (double sampleRate, const Listen& listenTo, const std::vector<Setting>& settings)
        : rate (sampleRate), listen (listenTo)
    {
        std::vector<tolvane::ReloadableConvolution*> heard;

        for (int k = 0; k < TolvaneProcessor::kNumMics; ++k)
        {
            const bool on = std::find (listen.mics.begin(), listen.mics.end(), k) != listen.mics.end();
            set (TolvaneProcessor::paramID (k, "mute"), on ? 0.0f : 1.0f);
            if (on)
                heard.push_back (&processor.mics[(size_t) k].convolution);
        }

        if (listen.tailType >= 2)
        {
            // The tail takes the road's mix; a strip has to be heard for the road to run it.
            set (TolvaneProcessor::paramID (1, "mute"), 0.0f);
            set ("tailType", (float) listen.tailType);
            set ("tailMix", 100.0f);
            heard.push_back (&processor.tailEngine.convolution);
        }

        for (const auto& s : settings)
            set (s.id, s.value);

        processor.prepareToPlay (rate, kBlock);

        // The preparation has installed every response, and every ramp starts at its setting: the
        // heard convolutions hold the room from the first block.
        for (auto* convolution : heard)
            EXPECT_TRUE (! convolution->hasParkedImpulseResponse() && convolution->getCurrentIRSize() >= 4096)
                << "at " << rate << " Hz";
    }

    ~Room() { processor.releaseResources(); }

    /** `input` (stereo, at the room's rate) through the road, or through the tail program alone. */
    juce::AudioBuffer<float> render (juce::AudioBuffer<float> input)
    {
        juce::MidiBuffer midi;

        for (int start = 0; start < input.getNumSamples(); start += kBlock)
        {
            juce::AudioBuffer<float> view (input.getArrayOfWritePointers(), 2, start,
                                           juce::jmin (kBlock, input.getNumSamples() - start));
            if (listen.tailType >= 2)
            {
                juce::dsp::AudioBlock<float> audio (view);
                processor.tailEngine.convolution.process (juce::dsp::ProcessContextReplacing<float> (audio));
            }
            else
            {
                processor.processBlock (view, midi);
            }
        }

        return input;
    }

    void set (const juce::String& id, float value)
    {
        auto* parameter = processor.apvts.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    TolvaneProcessor processor;
    const double rate;

private:
    const Listen listen;
};

/** A stereo click of `amplitude` at `atSeconds`, in a buffer of `seconds`. */
inline juce::AudioBuffer<float> click (double rate, double seconds, double atSeconds, float amplitude = 0.5f)
{
    juce::AudioBuffer<float> buffer (2, (int) (seconds * rate));
    buffer.clear();
    for (int ch = 0; ch < 2; ++ch)
        buffer.setSample (ch, (int) (atSeconds * rate), amplitude);
    return buffer;
}

/** Stereo pink noise (two independent channels) of `rmsDb` per channel, `seconds` long, made at 48 kHz
    in the frequency domain from 20 Hz to 19 kHz and brought to `rate` with the band-limited resampler,
    which is flat beyond 19 kHz for every rate from 44.1 kHz up: the same sound at every rate. */
inline juce::AudioBuffer<float> pinkNoise (double rate, double seconds, float rmsDb, int seed)
{
    const int length = (int) std::ceil (seconds * kReferenceRate);
    const int order = juce::roundToInt (std::ceil (std::log2 ((double) length)));
    const int size = 1 << order;
    juce::dsp::FFT fft (order);
    juce::Random random (seed);
    std::vector<float> work ((size_t) size * 2);
    juce::AudioBuffer<float> noise (2, length);

    for (int ch = 0; ch < 2; ++ch)
    {
        std::fill (work.begin(), work.end(), 0.0f);
        for (int k = 1; k < size / 2; ++k)
        {
            const double hz = k * kReferenceRate / size;
            if (hz < 20.0 || hz > 19000.0)
                continue;
            const double magnitude = 1.0 / std::sqrt (hz);
            const double phase = juce::MathConstants<double>::twoPi * random.nextDouble();
            work[(size_t) (2 * k)] = (float) (magnitude * std::cos (phase));
            work[(size_t) (2 * k + 1)] = (float) (magnitude * std::sin (phase));
        }
        fft.performRealOnlyInverseTransform (work.data());

        double sum = 0.0;
        for (int i = 0; i < length; ++i)
            sum += (double) work[(size_t) i] * work[(size_t) i];
        const double gain = juce::Decibels::decibelsToGain ((double) rmsDb) / std::sqrt (sum / length);
        for (int i = 0; i < length; ++i)
            noise.setSample (ch, i, (float) (gain * work[(size_t) i]));
    }

    return tolvane::resampleImpulseResponse (std::move (noise), kReferenceRate, rate);
}

/** The level in dB of both channels together over [fromSeconds, toSeconds). */
inline double levelDb (const juce::AudioBuffer<float>& render, double rate, double fromSeconds, double toSeconds)
{
    const int start = (int) (fromSeconds * rate), end = juce::jmin (render.getNumSamples(), (int) (toSeconds * rate));
    double sum = 0.0;
    for (int ch = 0; ch < render.getNumChannels(); ++ch)
        for (int i = start; i < end; ++i)
            sum += (double) render.getSample (ch, i) * render.getSample (ch, i);
    return 10.0 * std::log10 (sum / juce::jmax (1, end - start) + 1.0e-30);
}

/** The octave bands' levels of a render, both channels together, up to `topHz`: the spectrum's mean
    power over each band's frequencies, which for the same sound through the same room is the same at
    every rate. */
inline std::vector<double> octaveBandsDb (const juce::AudioBuffer<float>& render, double rate, double topHz)
{
    const int order = juce::roundToInt (std::ceil (std::log2 ((double) render.getNumSamples())));
    const int size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<double> power ((size_t) size / 2 + 1, 0.0);
    std::vector<float> work ((size_t) size * 2);

    for (int ch = 0; ch < render.getNumChannels(); ++ch)
    {
        std::fill (work.begin(), work.end(), 0.0f);
        std::copy (render.getReadPointer (ch), render.getReadPointer (ch) + render.getNumSamples(), work.begin());
        fft.performRealOnlyForwardTransform (work.data(), true);
        for (int k = 0; k <= size / 2; ++k)
            power[(size_t) k] += (double) work[(size_t) (2 * k)] * work[(size_t) (2 * k)]
                               + (double) work[(size_t) (2 * k + 1)] * work[(size_t) (2 * k + 1)];
    }

    std::vector<double> bands;
    for (const double centre : kBandCentresHz)
    {
        const double low = centre / std::sqrt (2.0), high = juce::jmin (centre * std::sqrt (2.0), topHz);
        double sum = 0.0;
        int count = 0;
        for (int k = 1; k <= size / 2; ++k)
        {
            const double hz = k * rate / size;
            if (hz >= low && hz < high)
            {
                sum += power[(size_t) k];
                ++count;
            }
        }
        bands.push_back (10.0 * std::log10 (sum / juce::jmax (1, count) + 1.0e-30));
    }
    return bands;
}

} // namespace testing_room
