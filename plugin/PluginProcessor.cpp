#include "PluginProcessor.h"
#include "PluginEditor.h"

#include <algorithm>
#include <cmath>

namespace
{
// The parameters whose change reshapes an impulse response; registered and removed in this order.
const char* const kReloadParameterIds[] = { "attack", "size", "reverse", "decay", "tailType" };

/** Flush-to-zero and denormals-are-zero for one block, restoring the previous mode on return. */
struct ScopedFlushToZero
{
    juce::ScopedNoDenormals noDenormals;
};

template <typename DelayLine>
void prepareDelayLine (DelayLine& line, const juce::dsp::ProcessSpec& spec, int maximumDelay)
{
    line.prepare (spec);
    line.setMaximumDelayInSamples (maximumDelay);
    line.reset();
}

/** Gives a scratch buffer two channels of `numSamples`, reusing its memory when it is large enough. */
void sizeScratch (juce::AudioBuffer<float>& buffer, int numSamples)
{
    buffer.setSize (2, numSamples, false, false, true);
}
} // namespace

//==============================================================================
TolvaneProcessor::TolvaneProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "PARAMETERS", createParameterLayout())
{
    // The slots live in a tree of their own, beside the parameter tree rather than inside it, and
    // join it only in the saved state: a slot written on any thread then never notifies the
    // parameter tree's listeners while the framework's timer updates that tree on the message thread.
    for (int i = 0; i < 4; ++i)
        snapshots.appendChild (juce::ValueTree ("S" + juce::String (i)), nullptr);

    for (auto* id : kReloadParameterIds)
        apvts.addParameterListener (id, this);

    cacheParameterPointers();

    if (juce::MessageManager::existsAndIsCurrentThread())
        messageThread.store (juce::Thread::getCurrentThreadId());

    // 25 ms: a reload asked for by host automation starts within a fraction of a second.
    reloadPoller.startTimer (25);
}

TolvaneProcessor::~TolvaneProcessor()
{
    reloadPoller.stopTimer();
    for (auto* id : kReloadParameterIds)
        apvts.removeParameterListener (id, this);
}

const juce::String TolvaneProcessor::getName() const { return "Tolvane"; }

//==============================================================================
void TolvaneProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const juce::ScopedLock lock (processorLock);

    currentSampleRate = sampleRate;
    preparedBlockSize = juce::jmax (1, samplesPerBlock);

    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) preparedBlockSize, 2 };

    for (auto& mic : mics)
        mic.prepare (spec);

    // 0.6 s as a single-precision constant, multiplied in double precision: at 48 kHz the
    // product lies just above 28800, so the line holds 28801 samples.
    constexpr float kPreDelayMaxSeconds = 0.6f;
    const auto preDelayMax = (int) std::ceil ((double) kPreDelayMaxSeconds * sampleRate);
    for (auto& line : preDelayLines)
        prepareDelayLine (line, spec, preDelayMax);

    for (auto& line : modDelayLines)
        prepareDelayLine (line, spec, 4096);
    modPhase = 0.0f;

    masterBassFilter.prepare (spec);
    masterTrebleFilter.prepare (spec);
    masterBrightnessFilter.prepare (spec);
    lastMasterBassDb = lastMasterTrebleDb = lastMasterBrightnessDb = 1.0e9f;

    for (auto* ramp : { &dryGainSmoothed, &wetGainSmoothed, &outputGainSmoothed, &widthSmoothed })
        ramp->reset (sampleRate, 0.02);
    preDelaySamples.reset (sampleRate, 0.05);
    startRampsAtPresentValues();

    // The time constants are formed in double precision, then exponentiated in single precision.
    duckAttackCoef = 1.0f - std::exp (-1.0f / (float) (0.01 * sampleRate));
    duckReleaseCoef = 1.0f - std::exp (-1.0f / (float) (0.1 * sampleRate));
    duckEnvelope[0] = duckEnvelope[1] = 0.0f;

    const auto ringLength = (int) (2.0 * sampleRate);
    if (freezeBuffer.getNumChannels() != 2 || freezeBuffer.getNumSamples() != ringLength)
        freezeBuffer.setSize (2, ringLength);
    freezeBuffer.clear();
    freezeWritePos = freezeReadPos = freezeLoopStart = freezeLoopLength = 0;
    wasFrozen = freezeFilled = false;
    freezeFade.reset (sampleRate, 0.03);
    freezeFade.setCurrentAndTargetValue (0.0f);

    sizeScratch (dryBuffer, preparedBlockSize);
    sizeScratch (mixBus, preparedBlockSize);
    sizeScratch (duckKeyBuffer, preparedBlockSize);

    // The reverb's own ramps start at the settings they are given before it prepares.
    tailEngine.reverb.setParameters (TailEngine::reverbParameters (globalParams));
    tailEngine.reverb.prepare (spec);
    tailEngine.reverb.reset();
    sizeScratch (tailEngine.buffer, preparedBlockSize);
    tailEngine.loadedTailType.store (-1);
    tailEngine.tailLoaded.store (false);

    // The embedded recordings never change: they are decoded once.
    if (std::any_of (irSlots.begin(), irSlots.end(), [] (const IRSlot& slot) { return slot.ir.getNumSamples() == 0; }))
        initialiseIRSlots (sampleRate);

    // Every response is built here, before the first block, so that no block ever plays a room
    // that is still on its way. What a response depends on and has not changed since it was built
    // (the rate, the shaping parameters, the tail program) is kept as it is: a new activation of
    // the same session rebuilds nothing.
    irDirty.store (false);
    tailDirty.store (false);
    reloadMicResponses();
    reloadTailProgram();

    for (auto& mic : mics)
        mic.convolution.prepare (spec);
    tailEngine.convolution.prepare (spec);
}

void TolvaneProcessor::startRampsAtPresentValues()
{
    // An activation starts where the parameters stand, so that the first block of a new instance
    // (or of a session restored before its first activation) sounds as every later one does,
    // instead of sweeping from the values the processor was built with: the pre-delay alone would
    // glide from 0 to 24 ms over the first 50 ms.
    preDelaySamples.setCurrentAndTargetValue (preDelayTarget());
    widthSmoothed.setCurrentAndTargetValue (widthTarget());
    setOutputRampTargets();
    for (auto* ramp : { &dryGainSmoothed, &wetGainSmoothed, &outputGainSmoothed })
        ramp->setCurrentAndTargetValue (ramp->getTargetValue());

    for (int k = 0; k < kNumMics; ++k)
        mics[(size_t) k].startRampsAt (micParams[(size_t) k]);
}

void TolvaneProcessor::releaseResources()
{
    const juce::ScopedLock lock (processorLock);

    for (auto& mic : mics)
        mic.resetForRelease();

    for (auto& line : preDelayLines)
        line.reset();
    for (auto& line : modDelayLines)
        line.reset();

    tailEngine.reverb.reset();
    tailEngine.convolution.reset();
    tailEngine.loadedTailType.store (-1);
}

//==============================================================================
void TolvaneProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const ScopedFlushToZero ftz;

    const int limit = dryBuffer.getNumSamples();
    if (limit == 0)
        return;

    // An offline render runs as fast as it can, so nothing may land "a little later" there: a
    // response change still on its way is finished before the block. In real time it arrives
    // asynchronously, and the audio thread never waits for it.
    if (isNonRealtime())
        finishReloadBeforeBlock();

    const int chunk = juce::jmin (limit, preparedBlockSize);
    const int n = buffer.getNumSamples();

    if (n <= chunk)
    {
        processChunk (buffer);
        return;
    }

    for (int start = 0; start < n; start += chunk)
    {
        // A view onto the host's own sample memory: nothing is copied, and with at most four
        // channels the view keeps its channel list inside itself (no allocation).
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(),
                                       start, juce::jmin (n - start, chunk));
        processChunk (view);
    }
}

void TolvaneProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const ScopedFlushToZero ftz;

    const auto* mainIn = getBus (true, 0);
    const auto* mainOut = getBus (false, 0);
    const int inCh = mainIn != nullptr ? mainIn->getNumberOfChannels() : 0;

    if (mainOut != nullptr)
    {
        const int outCh = juce::jmin (mainOut->getNumberOfChannels(), buffer.getNumChannels());

        if (inCh == 1 && outCh >= 2 && buffer.getNumSamples() > 0)
            buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());

        for (int ch = juce::jmax (2, inCh); ch < outCh; ++ch)
            buffer.clear (ch, 0, buffer.getNumSamples());
    }

    for (auto& mic : mics)
        mic.resetCompressorAndMeters();

    duckEnvelope[0] = duckEnvelope[1] = 0.0f;
    inputPeak.exchange (0.0f);
    outputPeak.exchange (0.0f);
}

//==============================================================================
double TolvaneProcessor::getTailLengthSeconds() const
{
    const float decay = apvts.getRawParameterValue ("decay")->load();
    const int tailType = (int) apvts.getRawParameterValue ("tailType")->load();
    const float x = decay / 100.0f * 9.7f + 0.3f;

    if (tailType == 1)
        return juce::jmax ((double) x + 1.0, 4.0);
    if (tailType >= 2)
        return juce::jmax (12.0, juce::jmax ((double) x + 2.0, 4.0));
    return 4.0;
}

bool TolvaneProcessor::acceptsMidi() const { return false; }
bool TolvaneProcessor::producesMidi() const { return false; }
bool TolvaneProcessor::isMidiEffect() const { return false; }

bool TolvaneProcessor::hasEditor() const { return true; }

juce::AudioProcessorEditor* TolvaneProcessor::createEditor()
{
    return new TolvaneEditor (*this);
}

int TolvaneProcessor::getNumPrograms() { return 1; }
int TolvaneProcessor::getCurrentProgram() { return 0; }
void TolvaneProcessor::setCurrentProgram (int) {}
// Hosts and validators refuse a program list entry without a name, so the single program has one.
const juce::String TolvaneProcessor::getProgramName (int) { return "Default"; }
void TolvaneProcessor::changeProgramName (int, const juce::String&) {}

bool TolvaneProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto mono = juce::AudioChannelSet::mono();

    if (layouts.getMainOutputChannelSet() != stereo)
        return false;

    const auto mainIn = layouts.getMainInputChannelSet();
    if (mainIn != mono && mainIn != stereo)
        return false;

    if (layouts.inputBuses.size() > 1)
    {
        const auto& sidechain = layouts.inputBuses.getReference (1);
        if (! sidechain.isDisabled() && sidechain != mono && sidechain != stereo)
            return false;
    }

    return true;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TolvaneProcessor();
}
