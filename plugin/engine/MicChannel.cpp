/*
 * Runs one microphone strip over a chunk. The two dry channels are copied into the strip's own
 * buffer, which then passes in a fixed order through the mono fold, the convolution, the optional
 * right-follows-left step, high-pass, polarity and gain, shelves, compressor and oversampled
 * saturation. Fader and pan come last, and the result is added into the shared mix bus. State
 * carried between chunks (filter states, compressor envelopes and gains, saturation level and DC
 * memories, the ramps) lives in members; loops work on local copies and write them back at the
 * end. prepare must run first, since it sizes the buffer and builds the oversampler.
 */
#include "MicChannel.h"

#include "FastMath.h"
#include "Levels.h"
#include "Parameters.h"

#include <cmath>

namespace tolvane
{

namespace
{
constexpr float kHighPassHz = 80.0f;
constexpr float kHighPassQ = 0.707f;
// The compressor's detector is a mean-square level with a 5 ms time constant: 240 samples at 48
// kHz.
constexpr double kDetectorSeconds = 0.005;     // compressor's mean-square detector
// At full drive (d = 1) the input gain is 10^(42/20), about 126.
constexpr float kMaxSaturationDriveDb = 42.0f;
constexpr double kDcBlockerHz = 10.0;
constexpr double kLevelMatchSeconds = 0.15;
constexpr float kMaxGainReductionDb = 80.0f;

/** 1 - exp(-1 / samples): a one-pole coefficient. The time constant in samples is formed in double
    precision and made single precision before the division and exponential. */
float onePoleCoefficient (double timeConstantSamples)
{
    // Example: 240 samples gives 1 - exp(-1/240), about 0.00416. A time constant of 0 makes -1/0
    // negative infinity, so exp gives 0 and the coefficient is 1, which follows the target at
    // once.
    return 1.0f - std::exp (-1.0f / (float) timeConstantSamples);
}

// A view of channels 0 and 1 limited to the chunk's samples, so the convolution and the
// oversampler never run over the unused tail of the prepared buffer.
juce::dsp::AudioBlock<float> firstSamples (juce::AudioBuffer<float>& buffer, int numSamples)
{
    return juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (0, 2).getSubBlock (0, (size_t) numSamples);
}
} // namespace

// The convolution uses non-uniform partitioning with a head of 1024 samples.
MicChannel::MicChannel (ConvolutionLoader& loader)
    : convolution (juce::dsp::Convolution::NonUniform { 1024 }, loader)
{
}

void MicChannel::prepare (const juce::dsp::ProcessSpec& spec)
{
    for (auto* f : { &hpfFilter, &bassFilter, &trebleFilter, &brightFilter })
        f->prepare (spec);

    *hpfFilter.state = *juce::dsp::IIR::Coefficients<float>::makeHighPass (spec.sampleRate, kHighPassHz, kHighPassQ);
    // hpfActive is false, so the first chunk with the high-pass on rebuilds its coefficients in
    // highPass.
    hpfSampleRate = spec.sampleRate;
    hpfActive = false;

    // Back to the same large sentinel the header's initialisers use for the last shelf settings.
    lastBassDb = lastTrebleDb = lastBrightDb = 1.0e9f;
    // The compressor restarts from a silent detector and unity gain.
    compEnvL = compEnvR = 0.0f;
    compGainL = compGainR = 1.0f;

    // Gain, fader and pan ramp over 20 ms; the mono fold ramps over 30 ms.
    for (auto* s : { &gainSmoothed, &faderSmoothed, &panLSmoothed, &panRSmoothed })
        s->reset (spec.sampleRate, 0.02);
    monoSmoothed.reset (spec.sampleRate, 0.03);

    // A factor of 1 means one 2x stage, which matches the 2.0 * sampleRate in saturate. saturate
    // reads channels 0 and 1 of the upsampled block, so spec.numChannels must be at least 2.
    oversampler = std::make_unique<juce::dsp::Oversampling<float>> (
        spec.numChannels, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    oversampler->initProcessing (spec.maximumBlockSize);
    oversampler->reset();

    // With satActive false, the next engaged chunk resets the oversampler and the memories again
    // before shaping.
    satActive = false;
    resetSaturationMemories();

    peakL.exchange (0.0f);
    peakR.exchange (0.0f);
    gainReductionDb.exchange (0.0f);

    // Resizing only on a change of shape keeps a repeated prepare at the same size from
    // reallocating.
    if (buffer.getNumChannels() != 2 || buffer.getNumSamples() != (int) spec.maximumBlockSize)
        buffer.setSize (2, (int) spec.maximumBlockSize);
}

//==============================================================================
void MicChannel::process (const MicParamPointers& params,
                          const juce::AudioBuffer<float>& dry,
                          juce::AudioBuffer<float>& mixBus,
                          int numSamples,
                          int slotChannels,
                          double sampleRate)
{
    // A chunk longer than the prepared buffer is cut to its length, and a negative count becomes
    // 0. Every later stage, including the sum into mixBus, uses this n.
    const int n = juce::jlimit (0, buffer.getNumSamples(), numSamples);

    for (int ch = 0; ch < 2; ++ch)
        buffer.copyFrom (ch, 0, dry, ch, 0, n);

    // The targets are set before the fold, so a changed mono switch starts its ramp in this chunk.
    setRampTargets (params);
    // The fold runs before the convolution, so the room responds to the folded signal.
    const auto fold = foldToMono (n);
    convolve (n);

    // A one-channel impulse response answers a folded input the same on both sides.
    if (slotChannels == 1 && fold.engaged)
        rightFollowsLeft (fold, n);

    // The stages after the convolution all work in place on the buffer, in this order.
    highPass (params, n, sampleRate);
    polarityAndGain (params, n);
    shelves (params, n, sampleRate);
    compress (params, n, sampleRate);
    saturate (params, n, sampleRate);
    faderPanMetersAndSum (mixBus, n);
}

void MicChannel::setRampTargets (const MicParamPointers& params)
{
    monoSmoothed.setTargetValue (isOn (params.mono) ? 1.0f : 0.0f);
    gainSmoothed.setTargetValue (gainFromDb (valueOf (params.gain), kStripFloorDb));

    // Linear balance: the far side is turned down, the near side stays at unity (no pan-law dip).
    const float pan = valueOf (params.pan);
    faderSmoothed.setTargetValue (gainFromDb (valueOf (params.fader), kStripFloorDb));
    // Example: a pan of +40 gives left 0.6 and right 1; a pan of -100 gives left 1 and right 0.
    panLSmoothed.setTargetValue (pan > 0.0f ? juce::jmax (0.0f, 1.0f - pan / 100.0f) : 1.0f);
    panRSmoothed.setTargetValue (pan < 0.0f ? juce::jmax (0.0f, 1.0f + pan / 100.0f) : 1.0f);
}

// Used on activation: the ramps jump to their targets, so the first chunk does not sweep from the
// defaults.
void MicChannel::startRampsAt (const MicParamPointers& params)
{
    setRampTargets (params);
    for (auto* s : { &monoSmoothed, &gainSmoothed, &faderSmoothed, &panLSmoothed, &panRSmoothed })
        s->setCurrentAndTargetValue (s->getTargetValue());
}

MicChannel::MonoFold MicChannel::foldToMono (int numSamples)
{
    const float target = monoSmoothed.getTargetValue();

    MonoFold fold;
    // This is read before the loop, because getNextValue consumes the ramp's steps.
    fold.ramping = monoSmoothed.isSmoothing();
    // A fold that is switching off still counts as engaged while it ramps, so it fades out instead
    // of stopping at once.
    fold.engaged = target > 0.5f || fold.ramping;
    fold.startAmount = monoSmoothed.getCurrentValue();

    if (fold.engaged)
    {
        auto* left = buffer.getWritePointer (0);
        auto* right = buffer.getWritePointer (1);

        for (int i = 0; i < numSamples; ++i)
        {
            const float m = monoSmoothed.getNextValue();
            const float mid = (left[i] + right[i]) * 0.5f;
            // Each side moves towards the mid by m. At m = 1 both sides equal the mid; at m = 0
            // they are unchanged.
            left[i] = left[i] + (mid - left[i]) * m;
            right[i] = right[i] + (mid - right[i]) * m;
        }
    }

    // If the fold was not engaged, the ramp was not advanced and endAmount equals startAmount.
    fold.endAmount = monoSmoothed.getCurrentValue();
    return fold;
}

void MicChannel::convolve (int numSamples)
{
    if (numSamples <= 0)
        return;

    auto block = firstSamples (buffer, numSamples);
    convolution.process (juce::dsp::ProcessContextReplacing<float> (block));
}

void MicChannel::rightFollowsLeft (const MonoFold& fold, int numSamples)
{
    const auto* left = buffer.getReadPointer (0);
    auto* right = buffer.getWritePointer (1);

    // Not ramping yet engaged means the target is above 0.5 and the ramp is at rest, so the fold
    // is full and the right side becomes a copy of the left.
    if (! fold.ramping)
    {
        juce::FloatVectorOperations::copy (right, left, numSamples);
        return;
    }

    // Within the fold's ramp the right channel blends towards the left by the same amount.
    const float delta = fold.endAmount - fold.startAmount;
    // The jmax keeps the division defined when the chunk is empty.
    const float length = (float) juce::jmax (1, numSamples);

    // The amount rises linearly to endAmount on the last sample. Example: start 0.2, end 0.6 over
    // 4 samples gives 0.3, 0.4, 0.5 and 0.6.
    for (int i = 0; i < numSamples; ++i)
        right[i] = right[i] + (left[i] - right[i]) * (fold.startAmount + (float) (i + 1) * delta / length);
}

void MicChannel::highPass (const MicParamPointers& params, int numSamples, double sampleRate)
{
    const bool on = isOn (params.hpf);

    if (on)
    {
        // Switching on (or a new rate) rebuilds the coefficients; the filter's state carries on.
        if (hpfSampleRate != sampleRate || ! hpfActive)
        {
            using Maker = juce::dsp::IIR::ArrayCoefficients<float>;
            *hpfFilter.state = Maker::makeHighPass (sampleRate, kHighPassHz, kHighPassQ);
            hpfSampleRate = sampleRate;
        }

        runFilter (hpfFilter, buffer, numSamples);
    }

    // While the high-pass is off it neither runs nor keeps its flag, so switching it back on
    // rebuilds the coefficients.
    hpfActive = on;
}

void MicChannel::polarityAndGain (const MicParamPointers& params, int numSamples)
{
    const float sign = isOn (params.polarity) ? -1.0f : 1.0f;

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);

    // A gain at rest holds for the chunk, and the loop runs as vector code.
    if (! gainSmoothed.isSmoothing())
    {
        const float g = gainSmoothed.getTargetValue();
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = left[i] * sign * g;
            right[i] = right[i] * sign * g;
        }
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const float g = gainSmoothed.getNextValue();
        left[i] = left[i] * sign * g;
        right[i] = right[i] * sign * g;
    }
}

void MicChannel::shelves (const MicParamPointers& params, int numSamples, double sampleRate)
{
    updateShelf (bassFilter, lastBassDb, valueOf (params.bass), Shelf::bass, sampleRate);
    updateShelf (trebleFilter, lastTrebleDb, valueOf (params.treble), Shelf::treble, sampleRate);
    updateShelf (brightFilter, lastBrightDb, valueOf (params.bright), Shelf::bright, sampleRate);

    runShelves (bassFilter, trebleFilter, brightFilter, buffer, numSamples);
}

void MicChannel::compress (const MicParamPointers& params, int numSamples, double sampleRate)
{
    const float cd = onePoleCoefficient (sampleRate * kDetectorSeconds);
    const float ca = onePoleCoefficient ((double) valueOf (params.attack) * sampleRate * 0.001);
    const float cr = onePoleCoefficient ((double) valueOf (params.release) * sampleRate * 0.001);
    // Example: a ratio of 4 gives a slope of -0.75. A ratio at or below 1 gives a slope of 0,
    // which leaves only the make-up gain.
    const float slope = -(1.0f - 1.0f / juce::jmax (valueOf (params.ratio), 1.0f));
    const float threshDb = valueOf (params.thresh);
    const float makeupDb = valueOf (params.makeup);

    // Below the threshold the target is the make-up gain alone, the same value every sample.
    const float makeupGain = std::pow (10.0f, makeupDb / 20.0f);
    const bool compressing = slope != 0.0f;

    // One channel's step for one sample: the detector, the target, the smoothed gain.
    const auto step = [&] (float& x, float& env, float& gain)
    {
        env = env + (x * x - env) * cd;

        float target = makeupGain;
        if (compressing)
        {
            // This is the level above the threshold in dB. The 1e-12 floor keeps the log finite on
            // silence, at -120 dB. Example: a level of -10 dB against a -20 dB threshold at ratio
            // 4 gives -7.5 dB plus make-up.
            const float over = 10.0f * std::log10 (env + 1.0e-12f) - threshDb;
            if (over > 0.0f)
                target = std::pow (10.0f, (over * slope + makeupDb) / 20.0f);
        }

        // A bit mask, not a branch: while compressing, the direction changes unpredictably.
        gain = gain + (target - gain) * fastmath::select (target < gain, ca, cr);
        x = x * gain;
    };

    // Unlinked: the two sides share nothing, so they run side by side.
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    // The state is copied into locals for the loop and stored back after it.
    float envL = compEnvL, envR = compEnvR, gainL = compGainL, gainR = compGainR;

    for (int i = 0; i < numSamples; ++i)
    {
        step (left[i], envL, gainL);
        step (right[i], envR, gainR);
    }

    compEnvL = envL;
    compEnvR = envR;
    compGainL = gainL;
    compGainR = gainR;
}

void MicChannel::resetSaturationMemories()
{
    satInMs = satOutMs = 0.0f;
    dcLastIn[0] = dcLastIn[1] = dcLastOut[0] = dcLastOut[1] = 0.0f;
}

void MicChannel::saturate (const MicParamPointers& params, int numSamples, double sampleRate)
{
    const float drive = valueOf (params.satDrive);
    const float mixPercent = valueOf (params.satMix);
    // A missing oversampler means prepare has not run, and the stage stays off.
    const bool engaged = saturationEngaged (drive, mixPercent) && oversampler != nullptr;

    // Every change between engaged and disengaged starts the stage again from silence.
    if (! engaged)
    {
        if (satActive)
        {
            if (oversampler != nullptr)
                oversampler->reset();
            satActive = false;
            resetSaturationMemories();
        }
        return;
    }

    if (! satActive)
    {
        oversampler->reset();
        resetSaturationMemories();
        satActive = true;
    }

    if (numSamples <= 0)
        return;

    // Example: a drive of 50% gives d = 0.5, 0.5^0.7 of about 0.616, 25.9 dB, so g is about 19.6.
    const float d = drive * 0.01f;
    const float g = std::pow (10.0f, kMaxSaturationDriveDb * std::pow (d, 0.7f) / 20.0f);
    // The bias makes the curve asymmetric; subtracting tanh(bias) puts a zero input back at zero.
    const float bias = 0.35f * d;
    const float biasOffset = fastmath::tanh (bias); // the same tanh as below, so silence stays 0
    const float mix = mixPercent * 0.01f;
    const double oversampledRate = 2.0 * sampleRate;
    // At 48 kHz the oversampled rate is 96 kHz, which gives about 0.99935.
    const auto dcCoef = (float) (1.0 - juce::MathConstants<double>::twoPi * kDcBlockerHz / oversampledRate);
    // The level match uses a 150 ms time constant, counted in oversampled samples: 14400 at 96
    // kHz.
    const float lmCoef = onePoleCoefficient (oversampledRate * kLevelMatchSeconds);

    auto block = firstSamples (buffer, numSamples);
    auto up = oversampler->processSamplesUp (block);
    auto* upL = up.getChannelPointer (0);
    auto* upR = up.getChannelPointer (1);

    float msIn = satInMs, msOut = satOutMs;
    float inL = dcLastIn[0], inR = dcLastIn[1];
    float outL = dcLastOut[0], outR = dcLastOut[1];

    // The curve depends on nothing but the sample, so it runs first over a stretch as vector code;
    // the DC blocker and the level match that follow carry state from sample to sample.
    constexpr int kStretch = 256;
    float shapedL[kStretch], shapedR[kStretch];
    // The upsampled block holds twice the chunk's samples.
    const auto total = (int) up.getNumSamples();

    for (int start = 0; start < total; start += kStretch)
    {
        const int length = juce::jmin (kStretch, total - start);
        float* stretchL = upL + start;
        float* stretchR = upR + start;

        for (int i = 0; i < length; ++i)
        {
            shapedL[i] = fastmath::tanh (stretchL[i] * g + bias) - biasOffset;
            shapedR[i] = fastmath::tanh (stretchR[i] * g + bias) - biasOffset;
        }

        for (int i = 0; i < length; ++i)
        {
            const float xL = stretchL[i];
            const float xR = stretchR[i];
            const float yL = shapedL[i];
            const float yR = shapedR[i];

            // 10 Hz DC blocker: the bias leaves an offset that follows the level.
            const float oL = (yL - inL) + outL * dcCoef;
            const float oR = (yR - inR) + outR * dcCoef;
            inL = yL;
            inR = yR;
            outL = oL;
            outR = oR;

            // Level match: the saturated signal is brought back to the input's mean-square level.
            msIn += ((xL * xL + xR * xR) / 2.0f - msIn) * lmCoef;
            msOut += ((oL * oL + oR * oR) / 2.0f - msOut) * lmCoef;
            // The correction is held between 0.005 and 2 (about -46 dB to +6 dB). The epsilons
            // make two silent levels give a ratio of 1.
            const float comp = juce::jlimit (0.005f, 2.0f, std::sqrt ((msIn + 1.0e-10f) / (msOut + 1.0e-10f)));

            // The dry part of the mix is the unshaped oversampled input, so both parts stay
            // aligned in time.
            stretchL[i] = xL * (1.0f - mix) + oL * comp * mix;
            stretchR[i] = xR * (1.0f - mix) + oR * comp * mix;
        }
    }

    satInMs = msIn;
    satOutMs = msOut;
    dcLastIn[0] = inL;
    dcLastIn[1] = inR;
    dcLastOut[0] = outL;
    dcLastOut[1] = outR;

    // Downsampling writes the result back into the strip's buffer through the block.
    oversampler->processSamplesDown (block);
}

void MicChannel::faderPanMetersAndSum (juce::AudioBuffer<float>& mixBus, int numSamples)
{
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);

    if (! faderSmoothed.isSmoothing() && ! panLSmoothed.isSmoothing() && ! panRSmoothed.isSmoothing())
    {
        // At rest the three gains hold for the chunk, and the loop runs as vector code.
        const float f = faderSmoothed.getTargetValue();
        const float gainL = panLSmoothed.getTargetValue();
        const float gainR = panRSmoothed.getTargetValue();
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = left[i] * f * gainL;
            right[i] = right[i] * f * gainR;
        }
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float f = faderSmoothed.getNextValue();
            left[i] = left[i] * f * panLSmoothed.getNextValue();
            right[i] = right[i] * f * panRSmoothed.getNextValue();
        }
    }

    updatePeakMeter (peakL, absolutePeak (left, numSamples));
    updatePeakMeter (peakR, absolutePeak (right, numSamples));

    // The meter shows the stronger of the two sides' reduction, floored at a gain of 0.0001, which
    // is 80 dB. Make-up above unity gives a negative reading, which is clamped to 0. Example: a
    // gain of 0.5 reads 6.02 dB.
    const float weakestGain = juce::jmax (juce::jmin (compGainL, compGainR), 0.0001f);
    gainReductionDb.exchange (juce::jlimit (0.0f, kMaxGainReductionDb, -20.0f * std::log10 (weakestGain)));

    // The strip adds into the bus rather than overwriting it, so the bus sums every strip that
    // runs.
    for (int ch = 0; ch < 2; ++ch)
        mixBus.addFrom (ch, 0, buffer, ch, 0, numSamples);
}

//==============================================================================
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
    // Unlike resetCompressorAndMeters, this also clears the convolution, the oversampler and the
    // saturation memories.
    convolution.reset();
    if (oversampler != nullptr)
        oversampler->reset();
    satActive = false;
    resetSaturationMemories();
    resetCompressorAndMeters();
}

} // namespace tolvane
