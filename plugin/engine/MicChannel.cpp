#include "MicChannel.h"

#include "Parameters.h"

namespace tolvane
{

MicChannel::MicChannel()
    : convolution (juce::dsp::Convolution::NonUniform { 1024 })
{
}

void MicChannel::prepare (const juce::dsp::ProcessSpec& spec)
{
    convolution.prepare (spec);
    convolution.reset();

    for (auto* f : { &hpfFilter, &bassFilter, &trebleFilter, &brightFilter })
        f->prepare (spec);

    *hpfFilter.state = *juce::dsp::IIR::Coefficients<float>::makeHighPass (spec.sampleRate, 80.0f, 0.707f);
    hpfSampleRate = spec.sampleRate;
    hpfActive = false;

    lastBassDb = lastTrebleDb = lastBrightDb = 1.0e9f;
    compEnvL = compEnvR = 0.0f;
    compGainL = compGainR = 1.0f;

    for (auto* s : { &gainSmoothed, &faderSmoothed, &panLSmoothed, &panRSmoothed })
        s->reset (spec.sampleRate, 0.02);
    monoSmoothed.reset (spec.sampleRate, 0.03);

    oversampler = std::make_unique<juce::dsp::Oversampling<float>> (
        spec.numChannels, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    oversampler->initProcessing (spec.maximumBlockSize);
    oversampler->reset();

    satActive = false;
    satInMs = satOutMs = 0.0f;
    dcLastIn[0] = dcLastIn[1] = dcLastOut[0] = dcLastOut[1] = 0.0f;

    peakL.exchange (0.0f);
    peakR.exchange (0.0f);
    gainReductionDb.exchange (0.0f);

    if (buffer.getNumChannels() != 2 || buffer.getNumSamples() != (int) spec.maximumBlockSize)
        buffer.setSize (2, (int) spec.maximumBlockSize);
}

void MicChannel::process (const MicParamPointers&, const juce::AudioBuffer<float>&, juce::AudioBuffer<float>&,
                          int, int, double)
{
    // The strip's processing arrives with the signal road.
}

void MicChannel::resetCompressorAndMeters()
{
    compEnvL = compEnvR = 0.0f;
    compGainL = compGainR = 1.0f;
    peakL.exchange (0.0f);
    peakR.exchange (0.0f);
    gainReductionDb.exchange (0.0f);
}

void MicChannel::resetForRelease()
{
    convolution.reset();
    if (oversampler != nullptr)
        oversampler->reset();
    satActive = false;
    satInMs = satOutMs = 0.0f;
    dcLastIn[0] = dcLastIn[1] = dcLastOut[0] = dcLastOut[1] = 0.0f;
    resetCompressorAndMeters();
}

} // namespace tolvane
