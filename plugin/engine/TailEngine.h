#pragma once

#include "Parameters.h"

#include <juce_dsp/juce_dsp.h>

#include "ReloadableConvolution.h"

#include <atomic>

namespace tolvane
{

/** The tail reverb: the algorithmic reverb ("tailType" 1), the convolution for the tail programs
    ("tailType" 2..24), which program the convolution holds, and the work buffer. */
struct TailEngine
{
    /** The program convolution builds its engines on `loader`, which the instance's convolutions share. */
    explicit TailEngine (ConvolutionLoader& loader)
        : convolution (juce::dsp::Convolution::NonUniform { 1024 }, loader)
    {
        reverb.setEnabled (true);
    }

    /** Blends the chosen tail into the first `numSamples` of the stereo `mix` by "tailMix". A program
        that is chosen but not (yet) the loaded one gives a silent tail. Audio thread; no allocation. */
    void process (juce::AudioBuffer<float>& mix, int numSamples, const GlobalParamPointers& params);

    /** The algorithmic reverb's settings for the present parameter values. */
    static juce::dsp::Reverb::Parameters reverbParameters (const GlobalParamPointers& params);

    juce::dsp::Reverb reverb;
    ReloadableConvolution convolution; // reloaded from the message thread, collected in process()
    std::atomic<int> loadedTailType { -1 };
    std::atomic<bool> tailLoaded { false };
    juce::AudioBuffer<float> buffer;
};

} // namespace tolvane
