#pragma once

#include "Shelves.h"

#include <juce_dsp/juce_dsp.h>

#include "ReloadableConvolution.h"

#include <array>
#include <atomic>
#include <memory>

namespace tolvane
{

struct MicParamPointers;

/** One microphone's channel strip: room convolution, mono fold, 80 Hz high-pass, polarity, gain,
    three shelves, an unlinked stereo compressor, 2x oversampled saturation, fader, pan and meters.

    The processor owns four of these by value (as TolvaneProcessor::MicChannel). Every member is sized
    in prepare(); process() neither allocates nor locks (a shelf that moved builds one new coefficient
    set, which is the only allocation allowed on the audio thread). */
struct MicChannel
{
    using Filter = StereoFilter;
    using Smoothed = juce::LinearSmoothedValue<float>;

    /** The strip's convolution builds its engines on `loader`, which the instance's convolutions share. */
    explicit MicChannel (ConvolutionLoader& loader);

    /** Prepares everything but the convolution, which the processor prepares together with the
        response it is to run. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Runs one chunk of numSamples from `dry` (2 channels) through the strip and adds the result into
        `mixBus` (2 channels). `slotChannels` is the declared channel count of this microphone's
        impulse response; `sampleRate` the processor's current rate. */
    void process (const MicParamPointers& params,
                  const juce::AudioBuffer<float>& dry,
                  juce::AudioBuffer<float>& mixBus,
                  int numSamples,
                  int slotChannels,
                  double sampleRate);

    /** Whether the saturation stage shapes the sound at a drive and mix (both in %). The focus
        strip's transfer screen asks the same question, so the two never disagree. */
    static bool saturationEngaged (float drivePercent, float mixPercent) noexcept
    {
        return drivePercent > 0.01f && mixPercent > 0.01f;
    }

    /** Puts the ramps of the fold, gain, fader and pan at the values `params` ask for, without a
        ramp: an activation starts where the parameters stand, as the strip would be after playing
        for a while. */
    void startRampsAt (const MicParamPointers& params);

    /** The reset that releaseResources applies: convolution, oversampler, saturation memories,
        compressor and meters. */
    void resetForRelease();

    /** The reset of the host's bypass path: compressor envelopes and gains, and the meters. */
    void resetCompressorAndMeters();

    ReloadableConvolution convolution; // reloaded from the message thread, collected in process()
    Filter hpfFilter;
    bool hpfActive = false;
    double hpfSampleRate = 0.0;
    Filter bassFilter, trebleFilter, brightFilter;
    float lastBassDb = 1.0e9f, lastTrebleDb = 1.0e9f, lastBrightDb = 1.0e9f;
    float compEnvL = 0.0f, compEnvR = 0.0f;
    float compGainL = 1.0f, compGainR = 1.0f;
    Smoothed gainSmoothed { 1.0f };
    Smoothed faderSmoothed { 1.0f };
    Smoothed panLSmoothed { 1.0f }, panRSmoothed { 1.0f };
    Smoothed monoSmoothed { 0.0f };
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    bool satActive = false;
    float satInMs = 0.0f, satOutMs = 0.0f;
    float dcLastIn[2] {}, dcLastOut[2] {};
    std::atomic<float> peakL { 0.0f }, peakR { 0.0f };
    std::atomic<float> gainReductionDb { 0.0f };
    juce::AudioBuffer<float> buffer;

private:
    /** Where the mono fold's ramp stood for this chunk: the right-follows-left rule of a mono
        impulse response blends in by the same amount. */
    struct MonoFold
    {
        bool engaged = false;  // folding this chunk (target on, or still ramping)
        bool ramping = false;  // the ramp had steps left when the chunk began
        float startAmount = 0.0f, endAmount = 0.0f;
    };

    void setRampTargets (const MicParamPointers& params);
    MonoFold foldToMono (int numSamples);
    void convolve (int numSamples);
    void rightFollowsLeft (const MonoFold& fold, int numSamples);
    void highPass (const MicParamPointers& params, int numSamples, double sampleRate);
    void polarityAndGain (const MicParamPointers& params, int numSamples);
    void shelves (const MicParamPointers& params, int numSamples, double sampleRate);
    void compress (const MicParamPointers& params, int numSamples, double sampleRate);
    void saturate (const MicParamPointers& params, int numSamples, double sampleRate);
    void resetSaturationMemories();
    void faderPanMetersAndSum (juce::AudioBuffer<float>& mixBus, int numSamples);
};

} // namespace tolvane
