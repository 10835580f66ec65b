// The microphone impulse-response slots, their shaping, and the asynchronous reload that hands the
// shaped microphone responses and the selected tail program to the convolutions.

#include "../PluginProcessor.h"

#include "IRResampler.h"
#include "IRShaping.h"
#include "MicIRTable.h"
#include "TailIRTable.h"

#include "BinaryData.h"

namespace tolvane
{

const std::array<MicIRSlotEntry, kNumMics> kMicIRSlotTable { {
    //  name                           shortName           fileName                          ch   rt60  len   refl  erWin  tone seed
    { "Drums / Close / Coles 4038",  "Coles 4038 close", "BM_drums_close_coles4038.wav",   1, { 0.7f, 1.2f, 28, 0.03f, -1, 100 } },
    { "Drums / Mid / SM2 XY",        "SM2 XY mid",       "BM_drums_mid_sm2xy.wav",         2, { 1.4f, 2.0f, 20, 0.08f,  0, 200 } },
    { "Drums / Far / C37A ORTF",     "C37A ORTF far",    "BM_drums_far_c37ortf.wav",       2, { 2.4f, 3.0f, 14, 0.15f,  1, 300 } },
    { "Drums / Corner / Altec 633",  "Altec 633 corner", "BM_drums_distant_altec633.wav",  1, { 3.1f, 3.5f,  8, 0.26f,  0, 400 } },
} };

const char* getEmbeddedMicIR (int slot, int& sizeInBytes)
{
    struct Embedded { const char* data; int size; };
    static const Embedded embedded[kNumMics] = {
        { BinaryData::BM_drums_close_coles4038_wav, BinaryData::BM_drums_close_coles4038_wavSize },
        { BinaryData::BM_drums_mid_sm2xy_wav, BinaryData::BM_drums_mid_sm2xy_wavSize },
        { BinaryData::BM_drums_far_c37ortf_wav, BinaryData::BM_drums_far_c37ortf_wavSize },
        { BinaryData::BM_drums_distant_altec633_wav, BinaryData::BM_drums_distant_altec633_wavSize },
    };

    if (! juce::isPositiveAndBelow (slot, kNumMics))
    {
        sizeInBytes = 0;
        return nullptr;
    }

    sizeInBytes = embedded[slot].size;
    return embedded[slot].data;
}

} // namespace tolvane

namespace
{
float rawValue (const juce::AudioProcessorValueTreeState& apvts, const char* id)
{
    return apvts.getRawParameterValue (id)->load();
}

/** Hands a finished response, recorded at `recordedRate`, to a convolution running at `hostRate`.
    It is resampled here first, band-limited, so that the convolution finds it at its own rate and
    never resamples it itself: the convolution's resampler interpolates linearly and takes 0.8 dB
    off 8 kHz and 3.3 dB off 16 kHz on the way from 48 to 44.1 kHz. Everything before this step stays at the recorded rate, so the
    shaping's times hold in seconds whatever the host runs at. So does the normalisation: the
    convolution's rule, applied at the recorded rate and kept through the resampling, so that the
    room is as loud at every rate. */
void loadAtHostRate (tolvane::ReloadableConvolution& convolution, juce::AudioBuffer<float>&& ir, double recordedRate,
                     double hostRate)
{
    // At 48 kHz, as at a rate no host runs at, the response goes as it is, labelled with its own rate.
    const bool resample = tolvane::resamplesBetween (recordedRate, hostRate);
    const double rate = resample ? hostRate : recordedRate;

    convolution.loadImpulseResponse (resample ? tolvane::resampleNormalisedImpulseResponse (std::move (ir), recordedRate, hostRate)
                                              : std::move (ir),
                                     rate, juce::dsp::Convolution::Stereo::yes, juce::dsp::Convolution::Trim::no,
                                     resample ? juce::dsp::Convolution::Normalise::no
                                              : juce::dsp::Convolution::Normalise::yes);
}
} // namespace

//==============================================================================
void TolvaneProcessor::initialiseIRSlots (double)
{
    // Always 48 kHz whatever the host runs at: the responses are shaped at 48 kHz and brought to the
    // host's rate just before they reach the convolutions.
    for (int slot = 0; slot < kNumMics; ++slot)
    {
        const auto& entry = tolvane::kMicIRSlotTable[(size_t) slot];
        int wavSize = 0;
        const char* wav = tolvane::getEmbeddedMicIR (slot, wavSize);

        irSlots[(size_t) slot] = tolvane::buildIRSlot (wav, wavSize, entry.numChannels,
                                                       juce::String::fromUTF8 (entry.name),
                                                       juce::String::fromUTF8 (entry.shortName),
                                                       juce::String::fromUTF8 (entry.fileName),
                                                       entry.standby.rt60Seconds, entry.standby.lengthSeconds,
                                                       entry.standby.reflections, entry.standby.erWindowSeconds,
                                                       entry.standby.tone, entry.standby.seed);
    }
}

void TolvaneProcessor::rebuildImpulseResponseForSlot (int slot)
{
    if (! juce::isPositiveAndBelow (slot, kNumMics))
        return;

    const auto& source = irSlots[(size_t) slot];

    // A slot that holds nothing leaves its convolution with whatever it had.
    if (source.ir.getNumSamples() == 0 || source.ir.getNumChannels() == 0)
        return;

    tolvane::IRShape shape;
    shape.size = rawValue (apvts, "size");
    shape.reverse = rawValue (apvts, "reverse");
    shape.attackMs = rawValue (apvts, "attack");
    shape.decay = rawValue (apvts, "decay");

    auto shaped = tolvane::shapeMicImpulseResponse (source.ir, source.sampleRate, shape);

    loadAtHostRate (mics[(size_t) slot].convolution, std::move (shaped), source.sampleRate, currentSampleRate);
}

tolvane::IRSlotInfo TolvaneProcessor::getIRSlotInfo (int slot) const
{
    if (! juce::isPositiveAndBelow (slot, kNumMics))
        return {};

    const juce::ScopedLock lock (processorLock);
    return irSlots[(size_t) slot]; // the texts and counts, without the samples
}

//==============================================================================
// Runs on whatever thread changed the parameter, the audio thread included: atomics and the update
// request only. Requests made before the update runs merge into one.
void TolvaneProcessor::parameterChanged (const juce::String& parameterID, float)
{
    if (parameterID == "tailType")
    {
        tailDirty.exchange (true);
    }
    else
    {
        // The tail envelope follows "decay" too, but only a convolution program (choice 2 and up)
        // has one to rebuild.
        if (parameterID == "decay" && (int) tolvane::valueOf (globalParams.tailType) >= 2)
            tailDirty.exchange (true);

        irDirty.exchange (true);
    }

    requestReload();
}

void TolvaneProcessor::requestReload()
{
    // Which thread this is, compared with the message thread's ID kept here: the framework's own
    // question takes a lock, and this runs on the audio thread for every automated change.
    if (juce::Thread::getCurrentThreadId() == messageThread.load (std::memory_order_acquire))
        triggerAsyncUpdate();
    else
        reloadRequested.store (true);
}

void TolvaneProcessor::ReloadPoller::timerCallback()
{
    owner.messageThread.store (juce::Thread::getCurrentThreadId(), std::memory_order_release);

    if (owner.reloadRequested.exchange (false))
        owner.triggerAsyncUpdate();
}

// Message thread. Holds processorLock throughout, so it never interleaves with prepareToPlay
// (which refills the slots and prepares the convolutions) or releaseResources.
void TolvaneProcessor::handleAsyncUpdate()
{
    const juce::ScopedLock lock (processorLock);

    // Before the first preparation there is no rate to build for; the preparation builds from
    // whatever the parameters hold by then.
    if (preparedBlockSize == 0)
    {
        irDirty.store (false);
        tailDirty.store (false);
        return;
    }

    reloadDirtyResponses();
}

void TolvaneProcessor::reloadDirtyResponses()
{
    if (irDirty.exchange (false))
        reloadMicResponses();

    if (tailDirty.exchange (false))
        reloadTailProgram();
}

void TolvaneProcessor::reloadMicResponses()
{
    const MicResponseKey key { currentSampleRate, rawValue (apvts, "size"), rawValue (apvts, "reverse"),
                               rawValue (apvts, "attack"), rawValue (apvts, "decay") };
    if (micResponsesHeld == key)
        return;

    for (int slot = 0; slot < kNumMics; ++slot)
        rebuildImpulseResponseForSlot (slot);

    micResponsesHeld = key;
}

void TolvaneProcessor::reloadTailProgram()
{
    const int tailType = (int) rawValue (apvts, "tailType");

    if (tailType < 2)
    {
        // Off or algorithmic: the convolution keeps its last program but the tail stage ignores it.
        // A program built for another rate is not worth keeping; silence takes its place.
        tailEngine.tailLoaded.store (false);
        tailEngine.loadedTailType.store (tailType);
        if (tailProgramHeld.has_value() && tailProgramHeld->hostRate != currentSampleRate)
        {
            tailEngine.convolution.loadSilence();
            tailProgramHeld.reset();
        }
        return;
    }

    if (tailType >= 2 + tolvane::kNumTailPrograms)
        return;

    // "decay" is read now, after the program was chosen; the envelope comes on top of the
    // recorded decay.
    const TailResponseKey key { currentSampleRate, tailType, rawValue (apvts, "decay") };

    if (! (tailProgramHeld == key))
    {
        const auto& program = tolvane::kTailIRTable[(size_t) (tailType - 2)];
        double fileRate = 0.0;
        auto ir = tolvane::decodeWav (program.data, program.sizeInBytes, &fileRate);

        // A program that cannot be decoded leaves the tail as it was.
        if (ir.getNumSamples() == 0)
            return;

        tolvane::applyDecayEnvelope (ir, fileRate, tolvane::tailDecaySeconds (key.decay));
        loadAtHostRate (tailEngine.convolution, std::move (ir), fileRate, currentSampleRate);
        tailProgramHeld = key;
    }

    tailEngine.loadedTailType.store (tailType);
    tailEngine.tailLoaded.store (true);
}

void TolvaneProcessor::finishReloadBeforeBlock()
{
    const juce::ScopedLock lock (processorLock);

    reloadDirtyResponses();

    for (auto& mic : mics)
        mic.convolution.finishLoading();
    tailEngine.convolution.finishLoading();
}
