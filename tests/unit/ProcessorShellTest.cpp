/*
 * Exercises the processor as the host sees it: its identity answers, snapshot slots and saved
 * state, the sizes and ramp lengths set up by preparation, which bus layouts it accepts, bypass,
 * release, and how a host block is cut into chunks of the prepared size. Several tests read
 * internal fields such as smoothers, delay lines, meters and compressor state directly rather than
 * listening to audio. The helpers measure a smoother's ramp on a copy, fill buffers with seeded
 * noise and compare buffers sample for sample. Tests that prepare or process end with
 * cancelPendingUpdate, dropping any async update the processor may have queued before it goes out
 * of scope.
 */
#include "PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
/** Steps a copy of a smoother needs to reach a new target: its ramp length. */
int rampSteps (juce::LinearSmoothedValue<float> smoother)
{
    // The smoother is taken by value, so the processor's own smoother is untouched; adding 1 to
    // the target starts a fresh ramp whatever the current value. For a 20 ms ramp at 48 kHz this
    // returns 960.
    smoother.setTargetValue (smoother.getTargetValue() + 1.0f);
    int steps = 0;
    // The cap of a million steps ends the loop even if the smoother never stops smoothing.
    while (smoother.isSmoothing() && steps < 1000000)
    {
        smoother.getNextValue();
        ++steps;
    }
    return steps;
}

void fillNoise (juce::AudioBuffer<float>& buffer, int seed)
{
    juce::Random random (seed);
    // A seeded juce::Random gives values in [-0.5, 0.5) that repeat from run to run, so two
    // buffers filled with the same seed are identical.
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, random.nextFloat() - 0.5f);
}

bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Walks a's channels and samples only, so both buffers must have the same shape; comparison is
    // exact, not within a tolerance.
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (ch, i) != b.getSample (ch, i))
                return false;
    return true;
}
} // namespace

TEST (ProcessorShell, IdentityAndHostAnswers)
{
    TolvaneProcessor p;
    EXPECT_EQ (p.getName(), "Tolvane");
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");
    EXPECT_EQ (p.getLatencySamples(), 0);
    EXPECT_EQ (p.getBusCount (true), 2);
    EXPECT_EQ (p.getBusCount (false), 1);
    // The sidechain is the second input bus and starts disabled, which is why the PREFS page
    // reports it inactive on a fresh processor.
    EXPECT_EQ (p.getBus (true, 1)->getName(), "Sidechain");
    EXPECT_FALSE (p.getBus (true, 1)->isEnabled());
}

TEST (ProcessorShell, ConstructionMakesFourEmptySnapshotSlotsThatTheStateCarriesLast)
{
    TolvaneProcessor p;
    // A fresh processor holds four snapshot slots named S0 to S3, each with no properties.
    ASSERT_EQ (p.snapshots.getNumChildren(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (p.snapshots.getChild (i).getType().toString(), "S" + juce::String (i));
        EXPECT_EQ (p.snapshots.getChild (i).getNumProperties(), 0);
    }

    // In the saved state the slots are the last child of the parameter tree.
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    ASSERT_NE (xml, nullptr);
    const auto state = juce::ValueTree::fromXml (*xml);
    // The snapshot tree is appended after the parameter tree's own children, so it is read back as
    // the last child.
    const auto last = state.getChild (state.getNumChildren() - 1);
    EXPECT_EQ (last.getType().toString(), "snapshots");
    ASSERT_EQ (last.getNumChildren(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (last.getChild (i).getType().toString(), "S" + juce::String (i));

    // Before preparation the impulse responses are marked as needing a build, the tail is not, and
    // loadedTailType is -1, the same value release returns it to.
    EXPECT_TRUE (p.irDirty.load());
    EXPECT_FALSE (p.tailDirty.load());
    EXPECT_EQ (p.tailEngine.loadedTailType.load(), -1);
    EXPECT_EQ (p.preparedBlockSize, 0);
}

TEST (ProcessorShell, SlotWritesNeverTouchTheParameterTree)
{
    // The framework's timer writes the parameter tree on the message thread; slot writes from any
    // thread must not notify that tree's listeners at the same time.
    struct Counter : juce::ValueTree::Listener
    {
        int changes = 0;
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++changes; }
        void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { ++changes; }
    } counter;

    TolvaneProcessor p;
    // Counts property changes and child additions on the parameter tree during the two slot
    // writes; the count must stay 0, and the snapshots must not be a child of that tree outside
    // getStateInformation.
    p.apvts.state.addListener (&counter);
    p.saveSnapshot (2);
    p.setSnapshotName (2, "Verse");
    p.apvts.state.removeListener (&counter);

    EXPECT_EQ (counter.changes, 0);
    EXPECT_EQ (p.getSnapshotName (2), "Verse");
    EXPECT_FALSE (p.apvts.state.getChildWithName ("snapshots").isValid());
}

TEST (ProcessorShell, BlocksBeforePreparationPassUntouched)
{
    TolvaneProcessor p;
    juce::AudioBuffer<float> buffer (2, 256), original (2, 256);
    fillNoise (buffer, 1);
    original.makeCopyOf (buffer);
    juce::MidiBuffer midi;
    // Without prepareToPlay the block comes back exactly as it went in.
    p.processBlock (buffer, midi);
    EXPECT_TRUE (sameSamples (buffer, original));
}

TEST (ProcessorShell, PreparationSizesAndRamps)
{
    // Sizes follow the rate: predelayMax is 0.6 s plus one sample (28800 + 1 at 48 kHz, 26460 + 1
    // at 44.1 kHz), the freeze ring is 2 s, and the ramps are 20, 30 and 50 ms (960, 1440, 2400
    // steps at 48 kHz).
    struct Case { double rate; int predelayMax; int ring; int ramp20; int ramp30; int ramp50; };
    const Case cases[] = {
        { 48000.0, 28801, 96000, 960, 1440, 2400 },
        { 44100.0, 26461, 88200, 882, 1323, 2205 },
    };
    for (const auto& c : cases)
    {
        TolvaneProcessor p;
        p.prepareToPlay (c.rate, 512);
        SCOPED_TRACE (c.rate);
        EXPECT_EQ (p.preparedBlockSize, 512);
        EXPECT_EQ (p.preDelayLines[0].getMaximumDelayInSamples(), c.predelayMax);
        // The modulation delay lines are sized to 4096 samples at both rates.
        EXPECT_EQ (p.modDelayLines[1].getMaximumDelayInSamples(), 4096);
        EXPECT_EQ (p.freezeBuffer.getNumChannels(), 2);
        EXPECT_EQ (p.freezeBuffer.getNumSamples(), c.ring);
        EXPECT_EQ (p.dryBuffer.getNumSamples(), 512);
        EXPECT_EQ (p.mixBus.getNumSamples(), 512);
        EXPECT_EQ (p.tailEngine.buffer.getNumSamples(), 512);
        EXPECT_EQ (rampSteps (p.dryGainSmoothed), c.ramp20);
        EXPECT_EQ (rampSteps (p.widthSmoothed), c.ramp20);
        EXPECT_EQ (rampSteps (p.freezeFade), c.ramp30);
        EXPECT_EQ (rampSteps (p.preDelaySamples), c.ramp50);
        // The responses were built in the preparation: nothing is left for a later update.
        EXPECT_FALSE (p.irDirty.load() || p.tailDirty.load());
        EXPECT_FALSE (p.isUpdatePending());
    }

    TolvaneProcessor p;
    p.prepareToPlay (48000.0, 512);
    // These coefficients equal 1 - exp(-1/480) and 1 - exp(-1/4800) within the tolerances, i.e.
    // 480- and 4800-sample time constants at 48 kHz.
    EXPECT_NEAR (p.duckAttackCoef, 0.0020812f, 1.0e-7f);
    EXPECT_NEAR (p.duckReleaseCoef, 0.00020832f, 1.0e-8f);
    p.cancelPendingUpdate();
}

TEST (ProcessorShell, BlockSizeBelowOneIsTakenAsOne)
{
    TolvaneProcessor p;
    // A requested block size of 0 is clamped to 1, so the 64-sample block below runs as 64
    // one-sample chunks.
    p.prepareToPlay (44100.0, 0);
    EXPECT_EQ (p.preparedBlockSize, 1);
    EXPECT_EQ (p.dryBuffer.getNumSamples(), 1);

    juce::AudioBuffer<float> buffer (2, 64);
    fillNoise (buffer, 2);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi); // 64 chunks of one sample: must not overrun anything
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            EXPECT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    p.cancelPendingUpdate();
}

TEST (ProcessorShell, TailLengthFollowsTailTypeAndDecay)
{
    struct Case { int tailType; float decay; double seconds; };
    // Tail type 0 gives 4 s whatever the decay; type 1 grows with decay (27.8 gives 4 s, 50 gives
    // 6.15 s, 100 gives 11 s); types 2, 17 and 24 give 12 s at any decay.
    const Case cases[] = {
        { 0, 0.0f, 4.0 },   { 0, 100.0f, 4.0 },  { 1, 27.8f, 4.0 },  { 1, 50.0f, 6.15 },
        { 1, 100.0f, 11.0 }, { 2, 0.0f, 12.0 },  { 17, 100.0f, 12.0 }, { 24, 27.8f, 12.0 },
    };
    TolvaneProcessor p;
    for (const auto& c : cases)
    {
        auto* tail = p.apvts.getParameter ("tailType");
        auto* decay = p.apvts.getParameter ("decay");
        // setValueNotifyingHost takes a normalised value, so the real tail type and decay are
        // first mapped with convertTo0to1.
        tail->setValueNotifyingHost (tail->convertTo0to1 ((float) c.tailType));
        decay->setValueNotifyingHost (decay->convertTo0to1 (c.decay));
        EXPECT_NEAR (p.getTailLengthSeconds(), c.seconds, 1.0e-5) << "tailType " << c.tailType << " decay " << c.decay;
    }
    p.cancelPendingUpdate();
}

TEST (ProcessorShell, AcceptedBusLayouts)
{
    using Set = juce::AudioChannelSet;
    const auto layout = [] (Set in, Set out, bool withSidechain, Set sidechain)
    {
        juce::AudioProcessor::BusesLayout l;
        // The main bus is left out only when it is disabled and no sidechain is asked for;
        // otherwise it is added first so the sidechain always lands as the second input bus.
        if (! in.isDisabled() || withSidechain)
            l.inputBuses.add (in);
        if (withSidechain)
            l.inputBuses.add (sidechain);
        l.outputBuses.add (out);
        return l;
    };

    struct Case { const char* what; juce::AudioProcessor::BusesLayout layout; bool accepted; };
    // Accepted: mono or stereo main input, stereo output, and a sidechain that is absent,
    // disabled, mono or stereo; mono output, 5.1 on either input, or no main input bus is refused.
    const Case cases[] = {
        { "mono in, no sidechain bus", layout (Set::mono(), Set::stereo(), false, {}), true },
        { "stereo in, stereo sidechain", layout (Set::stereo(), Set::stereo(), true, Set::stereo()), true },
        { "stereo in, mono sidechain", layout (Set::stereo(), Set::stereo(), true, Set::mono()), true },
        { "stereo in, disabled sidechain", layout (Set::stereo(), Set::stereo(), true, Set::disabled()), true },
        { "mono out", layout (Set::stereo(), Set::mono(), false, {}), false },
        { "5.1 main input", layout (Set::create5point1(), Set::stereo(), false, {}), false },
        { "5.1 sidechain", layout (Set::stereo(), Set::stereo(), true, Set::create5point1()), false },
        { "no main input bus", layout (Set::disabled(), Set::stereo(), false, {}), false },
    };

    TolvaneProcessor p;
    for (const auto& c : cases)
        EXPECT_EQ (p.isBusesLayoutSupported (c.layout), c.accepted) << c.what;
}

TEST (ProcessorShell, BypassCopiesMonoInputAndClearsMetersAndEnvelopes)
{
    TolvaneProcessor p;
    juce::AudioProcessor::BusesLayout monoIn;
    monoIn.inputBuses.add (juce::AudioChannelSet::mono());
    monoIn.inputBuses.add (juce::AudioChannelSet::disabled());
    monoIn.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (p.setBusesLayout (monoIn));
    p.prepareToPlay (48000.0, 256);

    p.inputPeak = 0.7f;
    p.outputPeak = 0.6f;
    p.duckEnvelope[0] = p.duckEnvelope[1] = 0.5f;
    for (auto& mic : p.mics)
    {
        mic.peakL = 0.4f;
        mic.gainReductionDb = 6.0f;
        mic.compGainL = mic.compGainR = 0.5f;
        mic.compEnvL = 0.3f;
    }

    juce::AudioBuffer<float> buffer (2, 256);
    fillNoise (buffer, 3);
    // Sample 17 of channel 0 is saved before bypass; with a mono main input bypass must copy it
    // into channel 1 as well.
    const auto input = buffer.getReadPointer (0)[17];
    juce::MidiBuffer midi;
    p.processBlockBypassed (buffer, midi);

    EXPECT_EQ (buffer.getSample (0, 17), input);
    EXPECT_EQ (buffer.getSample (1, 17), input);
    // Besides copying audio, bypass zeroes the meters and duck envelope and returns each strip's
    // compressor to unity gain and a zero envelope.
    EXPECT_EQ (p.inputPeak.load(), 0.0f);
    EXPECT_EQ (p.outputPeak.load(), 0.0f);
    EXPECT_EQ (p.duckEnvelope[0], 0.0f);
    for (auto& mic : p.mics)
    {
        EXPECT_EQ (mic.peakL.load(), 0.0f);
        EXPECT_EQ (mic.gainReductionDb.load(), 0.0f);
        EXPECT_EQ (mic.compGainL, 1.0f);
        EXPECT_EQ (mic.compEnvL, 0.0f);
    }
    p.cancelPendingUpdate();
}

TEST (ProcessorShell, BypassWorksBeforePreparation)
{
    TolvaneProcessor p;
    juce::AudioBuffer<float> buffer (2, 32), original (2, 32);
    fillNoise (buffer, 4);
    original.makeCopyOf (buffer);
    juce::MidiBuffer midi;
    p.processBlockBypassed (buffer, midi);
    // With the default stereo layout and no preparation, bypass leaves both channels as they were.
    EXPECT_TRUE (sameSamples (buffer, original));
}

TEST (ProcessorShell, ReleaseZeroesStripMetersButKeepsMasterMeters)
{
    TolvaneProcessor p;
    p.prepareToPlay (48000.0, 128);
    p.inputPeak = 0.5f;
    p.outputPeak = 0.25f;
    for (auto& mic : p.mics)
    {
        mic.peakR = 0.3f;
        mic.gainReductionDb = 3.0f;
    }
    // Set to 5 so the test can see release put it back to -1.
    p.tailEngine.loadedTailType = 5;

    p.releaseResources();

    EXPECT_EQ (p.inputPeak.load(), 0.5f);
    EXPECT_EQ (p.outputPeak.load(), 0.25f);
    for (auto& mic : p.mics)
    {
        EXPECT_EQ (mic.peakR.load(), 0.0f);
        EXPECT_EQ (mic.gainReductionDb.load(), 0.0f);
    }
    EXPECT_EQ (p.tailEngine.loadedTailType.load(), -1);
    // Release clears meters and the tail marker but keeps the buffers at their prepared size.
    EXPECT_EQ (p.dryBuffer.getNumSamples(), 128); // no memory is freed
    p.cancelPendingUpdate();
}

// Every chunk lets a quiet meter fall once by 0.88, so the input meter counts the chunks of a block.
TEST (ProcessorShell, HostBlocksAreCutIntoChunksOfThePreparedSize)
{
    struct Case { int prepared; int block; int chunks; };
    // 1200 samples at 512 run as 512 + 512 + 176, three chunks; an empty block still counts as one
    // chunk; prepared size 0 is clamped to 1, giving 64; 257 at 256 gives two.
    const Case cases[] = { { 512, 1200, 3 }, { 512, 512, 1 }, { 512, 0, 1 }, { 0, 64, 64 }, { 256, 257, 2 } };

    for (const auto& c : cases)
    {
        TolvaneProcessor p;
        p.prepareToPlay (48000.0, c.prepared);
        // The buffer is silent, so the meter only falls, once per chunk, ending at 0.88 to the
        // power of the chunk count.
        p.inputPeak = 1.0f;

        juce::AudioBuffer<float> buffer (2, c.block);
        buffer.clear();
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);

        float expected = 1.0f;
        for (int i = 0; i < c.chunks; ++i)
            expected *= 0.88f;
        EXPECT_FLOAT_EQ (p.inputPeak.load(), expected) << "prepared " << c.prepared << ", block " << c.block;
        p.cancelPendingUpdate();
    }
}

TEST (ProcessorShell, ChunksSeeTheHostSamplesInOrder)
{
    // A loud sample late in a long block must reach the meter through the last chunk's view.
    TolvaneProcessor p;
    p.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 1200);
    buffer.clear();
    // Sample 1100 lies in the third chunk (samples 1024 to 1199 at 512), so a peak of exactly 0.5
    // shows that chunk read its own part of the host buffer.
    buffer.setSample (0, 1100, 0.5f);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    EXPECT_FLOAT_EQ (p.inputPeak.load(), 0.5f);
    p.cancelPendingUpdate();
}
