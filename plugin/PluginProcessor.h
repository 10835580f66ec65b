#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "engine/DelayLine.h"
#include "engine/IRSlot.h"
#include "engine/MicChannel.h"
#include "engine/Parameters.h"
#include "engine/TailEngine.h"

#include <array>
#include <atomic>
#include <optional>

/** Tolvane's audio processor: buses, lifecycle, chunking of host blocks, the bypass path and the
    plug-in state. The signal road itself lives in engine/.

    Threads: the host's audio thread runs processBlock/processBlockBypassed and takes no lock;
    prepareToPlay, releaseResources and the asynchronous impulse-response reload serialise on
    processorLock; parameter listeners only set atomic flags and post the reload. */
class TolvaneProcessor : public juce::AudioProcessor,
                         public juce::AudioProcessorValueTreeState::Listener,
                         public juce::AsyncUpdater
{
public:
    using MicChannel = tolvane::MicChannel;
    using IRSlot = tolvane::IRSlot;
    using TailEngine = tolvane::TailEngine;
    using MicParamPointers = tolvane::MicParamPointers;
    using GlobalParamPointers = tolvane::GlobalParamPointers;
    using Smoothed = juce::LinearSmoothedValue<float>;
    using PreDelayLine = tolvane::DelayLine<juce::dsp::DelayLineInterpolationTypes::Linear>;
    using ModDelayLine = tolvane::DelayLine<juce::dsp::DelayLineInterpolationTypes::Lagrange3rd>;

    static constexpr int kNumMics = tolvane::kNumMics;

    TolvaneProcessor();
    ~TolvaneProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;

    using AudioProcessor::processBlock;
    using AudioProcessor::processBlockBypassed;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void handleAsyncUpdate() override;

    //==============================================================================
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    static juce::String paramID (int mic, const juce::String& suffix);
    static juce::String getTailChoiceName (int choice);

    /** Stores every parameter's normalised value into snapshot slot `slot` (0..3). */
    void saveSnapshot (int slot);
    /** The stored name of snapshot slot `slot`, or an empty string. */
    juce::String getSnapshotName (int slot) const;
    /** Sets the name of snapshot slot `slot`; a slot the state does not have is left alone. */
    void setSnapshotName (int slot, const juce::String& name);
    /** Whether snapshot slot `slot` holds saved values; false for a slot the state does not have. */
    bool isSnapshotPopulated (int slot) const;
    /** Recalls snapshot slot `slot`: a populated slot sets every stored parameter (each change
        notifying the host) and becomes active; an empty slot is saved into instead. */
    void recallSnapshot (int slot);

    /** One chunk of the signal road; n never exceeds dryBuffer's sample count. */
    void processChunk (juce::AudioBuffer<float>& chunk);

    void initialiseIRSlots (double sampleRate);
    void rebuildImpulseResponseForSlot (int slot);

    /** The texts and channel count of microphone slot `slot` (empty outside 0..3). The editor reads
        the slots through this: prepareToPlay may refill them on the host's thread while the editor
        paints, so the copy is taken under processorLock. */
    tolvane::IRSlotInfo getIRSlotInfo (int slot) const;

    //==============================================================================
    juce::AudioProcessorValueTreeState apvts;
    int preparedBlockSize = 0;
    std::array<MicParamPointers, kNumMics> micParams {};
    GlobalParamPointers globalParams {};
    std::atomic<float> inputPeak { 0.0f };
    std::atomic<float> outputPeak { 0.0f };
    std::atomic<bool> tailDirty { false };
    /** The one background thread that builds the convolution engines of this instance: declared
        before the convolutions, which queue their work on it. */
    tolvane::ConvolutionLoader convolutionLoader;
    std::array<MicChannel, kNumMics> mics { { MicChannel (convolutionLoader), MicChannel (convolutionLoader),
                                              MicChannel (convolutionLoader), MicChannel (convolutionLoader) } };
    std::array<IRSlot, kNumMics> irSlots;
    std::atomic<bool> irDirty { true };
    juce::CriticalSection processorLock;
    std::array<PreDelayLine, 2> preDelayLines { { PreDelayLine (96000), PreDelayLine (96000) } };
    Smoothed preDelaySamples { 0.0f };
    std::array<ModDelayLine, 2> modDelayLines { { ModDelayLine (4096), ModDelayLine (4096) } };
    float modPhase = 0.0f;
    MicChannel::Filter masterBassFilter, masterTrebleFilter, masterBrightnessFilter;
    float lastMasterBassDb = 1.0e9f, lastMasterTrebleDb = 1.0e9f, lastMasterBrightnessDb = 1.0e9f;
    Smoothed dryGainSmoothed { 0.68f };
    Smoothed wetGainSmoothed { 0.32f };
    Smoothed outputGainSmoothed { 1.0f };
    Smoothed widthSmoothed { 0.9f };
    float duckEnvelope[2] { 0.0f, 0.0f };
    float duckAttackCoef = 0.0f;
    float duckReleaseCoef = 0.0f;
    TailEngine tailEngine { convolutionLoader };
    juce::AudioBuffer<float> freezeBuffer;
    int freezeWritePos = 0;
    int freezeReadPos = 0;
    int freezeLoopStart = 0;
    int freezeLoopLength = 0;
    bool wasFrozen = false;
    bool freezeFilled = false;
    Smoothed freezeFade { 0.0f };
    juce::AudioBuffer<float> dryBuffer;
    juce::AudioBuffer<float> mixBus;
    juce::AudioBuffer<float> duckKeyBuffer; // the sidechain key, kept before the chunk's channels are overwritten
    /** Guards `snapshots` (the handle and the slot trees) and the replacement of the parameter
        state. The host saves and loads the state on a thread of its own while the editor reads
        and writes the slots on the message thread, so the editor goes through the snapshot
        accessors above instead of touching `snapshots` directly. Never taken on the audio thread. */
    juce::CriticalSection stateLock;
    juce::ValueTree snapshots { "snapshots" };
    std::atomic<int> activeSnapshot { 0 };
    double currentSampleRate = 44100.0;

private:
    void cacheParameterPointers();

    /** Asks for the impulse-response reload. On the message thread the request goes straight to the
        asynchronous updater; any other thread (the audio thread, for host automation) only raises
        `reloadRequested`, which `reloadPoller` hands on from the message thread, because posting a
        message takes the message queue's lock and makes a system call. The check itself takes no
        lock. */
    void requestReload();

    /** Under processorLock: rebuilds what the dirty flags ask for and hands the results to the
        convolutions. A response whose inputs have not changed since it was built is kept. */
    void reloadDirtyResponses();
    void reloadMicResponses();
    void reloadTailProgram();

    /** An offline render, before each block: a response change still on its way (a parameter
        change whose reload has not run, a response not yet collected or not yet built) is finished
        now, so that it reaches the block it belongs to whatever the machine's load. */
    void finishReloadBeforeBlock();

    /** What the four shaped microphone responses were built from, and what the tail program was. */
    struct MicResponseKey
    {
        double hostRate;
        float size, reverse, attack, decay;
        bool operator== (const MicResponseKey& o) const
        {
            return hostRate == o.hostRate && size == o.size && reverse == o.reverse && attack == o.attack && decay == o.decay;
        }
    };

    struct TailResponseKey
    {
        double hostRate;
        int tailType;
        float decay;
        bool operator== (const TailResponseKey& o) const
        {
            return hostRate == o.hostRate && tailType == o.tailType && decay == o.decay;
        }
    };

    // What the convolutions hold (handed over, collected or not); under processorLock.
    std::optional<MicResponseKey> micResponsesHeld;
    std::optional<TailResponseKey> tailProgramHeld;

    struct ReloadPoller : juce::Timer
    {
        explicit ReloadPoller (TolvaneProcessor& p) : owner (p) {}
        void timerCallback() override;
        TolvaneProcessor& owner;
    };

    std::atomic<bool> reloadRequested { false };
    /** The message thread, once known (at construction when that runs on it, else from the first
        timer tick); until then every request goes through `reloadRequested`. */
    std::atomic<juce::Thread::ThreadID> messageThread { nullptr };
    ReloadPoller reloadPoller { *this }; // last: stops before anything it hands requests to goes

    /** Sets every parameter ramp to the value its parameter asks for, without ramping. */
    void startRampsAtPresentValues();
    float preDelayTarget() const;
    float widthTarget() const;
    void setOutputRampTargets();

    // The stages of processChunk, in road order (engine/ProcessChunk.cpp and the files it names).
    bool processInput (juce::AudioBuffer<float>& chunk, int numIn, int numOut, int numSamples);
    void processStrips (int numSamples);
    void processMasterSection (int numSamples);
    void processFreeze (int numSamples);
    void processOutput (juce::AudioBuffer<float>& chunk, bool keyFromSidechain, int numSamples);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TolvaneProcessor)
};
