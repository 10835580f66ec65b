// The asynchronous impulse-response reload, driven explicitly on this (the message) thread.

#include "PluginProcessor.h"
#include "engine/IRShaping.h"
#include "engine/TailIRTable.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

class Reload : public ::testing::Test
{
protected:
    void SetUp() override
    {
        p.prepareToPlay (kRate, kBlock);
    }

    void set (const char* id, float value)
    {
        auto* param = p.apvts.getParameter (id);
        ASSERT_NE (param, nullptr) << id;
        param->setValueNotifyingHost (param->convertTo0to1 (value));
    }

    /** Impulse responses handed to microphone `mic`'s convolution so far. */
    int micLoads (int mic = 0) const { return p.mics[(size_t) mic].convolution.getNumLoadsRequested(); }
    int tailLoads() const { return p.tailEngine.convolution.getNumLoadsRequested(); }

    /** Makes the newest handed-over response active (as the next audio block would) and returns
        its length at the prepared rate. */
    template <typename Convolution>
    int activeLength (Convolution& conv)
    {
        conv.prepare ({ kRate, (juce::uint32) kBlock, 2 });
        return conv.getCurrentIRSize();
    }

    TolvaneProcessor p;
};
} // namespace

TEST_F (Reload, PrepareBuildsEveryResponseBeforeItReturns)
{
    for (int mic = 0; mic < 4; ++mic)
    {
        EXPECT_EQ (micLoads (mic), 1) << mic;
        EXPECT_EQ (p.mics[(size_t) mic].convolution.getCurrentIRSize(), p.irSlots[(size_t) mic].ir.getNumSamples());
        EXPECT_FALSE (p.mics[(size_t) mic].convolution.hasParkedImpulseResponse());
    }
    EXPECT_FALSE (p.irDirty.load());
    EXPECT_FALSE (p.tailDirty.load());
    EXPECT_FALSE (p.isUpdatePending());

    // "tailType" is "Off" by default: no program is loaded and the tail stage knows it.
    EXPECT_EQ (tailLoads(), 0);
    EXPECT_FALSE (p.tailEngine.tailLoaded.load());
    EXPECT_EQ (p.tailEngine.loadedTailType.load(), 0);
}

// A new activation that changes nothing a response depends on keeps what the convolutions hold;
// a new rate rebuilds the responses for it, and a new block size only rebuilds the engines.
TEST_F (Reload, ActivationsRebuildOnlyWhatTheRateOrTheParametersChanged)
{
    set ("tailType", 17.0f);
    p.handleUpdateNowIfNeeded();
    ASSERT_EQ (tailLoads(), 1);

    struct Step { const char* label; double rate; int block; int newMicLoads, newTailLoads; int expectedLength; };
    const Step steps[] = {
        { "same rate and size", kRate, kBlock, 0, 0, 83083 },
        { "another block size", kRate, 256, 0, 0, 83083 },
        { "another rate", 96000.0, 256, 1, 1, 166166 },
        { "back to the first", kRate, kBlock, 1, 1, 83083 },
    };

    for (const auto& step : steps)
    {
        const int micsBefore = micLoads(), tailBefore = tailLoads();
        p.releaseResources();
        p.prepareToPlay (step.rate, step.block);

        EXPECT_EQ (micLoads() - micsBefore, step.newMicLoads) << step.label;
        EXPECT_EQ (tailLoads() - tailBefore, step.newTailLoads) << step.label;
        EXPECT_EQ (p.mics[0].convolution.getCurrentIRSize(), step.expectedLength) << step.label;
        EXPECT_TRUE (p.tailEngine.tailLoaded.load()) << step.label;
        EXPECT_EQ (p.tailEngine.loadedTailType.load(), 17) << step.label;
        EXPECT_FALSE (p.isUpdatePending()) << step.label;
    }

    // A shaping parameter changed while the host had the processor inactive: the next activation
    // builds it, and the tail program it does not shape stays.
    p.releaseResources();
    set ("size", 70.0f);
    const int micsBefore = micLoads(), tailBefore = tailLoads();
    p.prepareToPlay (kRate, kBlock);
    EXPECT_EQ (micLoads() - micsBefore, 1);
    EXPECT_EQ (tailLoads() - tailBefore, 0);
    EXPECT_FALSE (p.irDirty.load());
    p.handleUpdateNowIfNeeded();
    EXPECT_EQ (micLoads() - micsBefore, 1) << "the update the change asked for finds nothing left to do";
}

TEST_F (Reload, EachParameterMarksOnlyWhatItShapes)
{
    struct Case
    {
        const char* label;
        float tailType; // selected before the change (and its update) is made
        const char* id;
        float value;
        bool micsDirty, tailDirty;
    };
    const Case cases[] = {
        { "attack", 0, "attack", 80.0f, true, false },
        { "size", 0, "size", 20.0f, true, false },
        { "reverse", 0, "reverse", 1.0f, true, false },
        { "tailType", 0, "tailType", 5.0f, false, true },
        { "decay, tail off", 0, "decay", 60.0f, true, false },
        { "decay, algorithmic", 1, "decay", 61.0f, true, false },
        { "decay, program", 17, "decay", 62.0f, true, true },
        { "tailType to Off", 17, "tailType", 0.0f, false, true },
    };

    for (const auto& c : cases)
    {
        set ("tailType", c.tailType);
        p.handleUpdateNowIfNeeded();
        ASSERT_FALSE (p.irDirty.load() || p.tailDirty.load());

        set (c.id, c.value);
        EXPECT_EQ (p.irDirty.load(), c.micsDirty) << c.label;
        EXPECT_EQ (p.tailDirty.load(), c.tailDirty) << c.label;
        EXPECT_TRUE (p.isUpdatePending()) << c.label;

        const int before = micLoads();
        p.handleUpdateNowIfNeeded();
        EXPECT_EQ (micLoads() - before, c.micsDirty ? 1 : 0) << c.label;
        EXPECT_FALSE (p.irDirty.load() || p.tailDirty.load());
    }
}

TEST_F (Reload, ManyChangesBeforeTheUpdateGiveOneRebuildWithTheLatestValue)
{
    const int before = micLoads();
    for (int i = 0; i <= 20; ++i)
        set ("size", 100.0f - 5.0f * (float) i); // ends at size 0

    p.handleUpdateNowIfNeeded();
    for (int mic = 0; mic < 4; ++mic)
    {
        EXPECT_EQ (micLoads (mic) - before, 1) << mic;
        const int sourceLength = p.irSlots[(size_t) mic].ir.getNumSamples();
        EXPECT_EQ (activeLength (p.mics[(size_t) mic].convolution),
                   tolvane::stretchedLength (sourceLength, 0.0f, 48000.0)) << mic;
    }

    // Nothing dirty: the update does nothing at all.
    p.handleAsyncUpdate();
    EXPECT_EQ (micLoads() - before, 1);
}

TEST_F (Reload, TheListenerNeverTakesTheProcessorLock)
{
    // Automation can arrive on the audio thread while the message thread holds the lock for a
    // reload: the listener must neither block nor do the work itself.
    std::atomic<bool> returned { false };
    std::thread automation;
    bool returnedWhileLocked = false;
    {
        const juce::ScopedLock heldByTheReload (p.processorLock);
        automation = std::thread ([&]
        {
            p.parameterChanged ("decay", 40.0f);
            returned = true;
        });
        for (int i = 0; i < 2000 && ! returned.load(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        returnedWhileLocked = returned.load();
    }
    automation.join();
    EXPECT_TRUE (returnedWhileLocked);
    EXPECT_TRUE (p.irDirty.load());
    EXPECT_EQ (micLoads(), 1);
}

TEST_F (Reload, ProgramToOffAndBack)
{
    set ("tailType", 17.0f);
    p.handleUpdateNowIfNeeded();
    EXPECT_EQ (tailLoads(), 1);
    EXPECT_TRUE (p.tailEngine.tailLoaded.load());
    EXPECT_EQ (p.tailEngine.loadedTailType.load(), 17);

    set ("tailType", 0.0f);
    p.handleUpdateNowIfNeeded();
    EXPECT_EQ (tailLoads(), 1);
    EXPECT_FALSE (p.tailEngine.tailLoaded.load());
    EXPECT_EQ (p.tailEngine.loadedTailType.load(), 0);

    // The convolution still holds the program with the same envelope: it plays again at once.
    set ("tailType", 17.0f);
    p.handleUpdateNowIfNeeded();
    EXPECT_EQ (tailLoads(), 1);
    EXPECT_TRUE (p.tailEngine.tailLoaded.load());
    EXPECT_EQ (p.tailEngine.loadedTailType.load(), 17);

    // Another program is decoded and loaded.
    set ("tailType", 5.0f);
    p.handleUpdateNowIfNeeded();
    EXPECT_EQ (tailLoads(), 2);
    EXPECT_EQ (p.tailEngine.loadedTailType.load(), 5);

    // "decay" with a program selected reloads the program as well as the microphones.
    const int micsBefore = micLoads();
    set ("decay", 50.0f);
    p.handleUpdateNowIfNeeded();
    EXPECT_EQ (tailLoads(), 3);
    EXPECT_EQ (micLoads() - micsBefore, 1);

    // "attack" does not touch it.
    set ("attack", 5.0f);
    p.handleUpdateNowIfNeeded();
    EXPECT_EQ (tailLoads(), 3);
}

TEST_F (Reload, Choice17LoadsChurchLargeWithTheDefaultDecayEnvelope)
{
    EXPECT_EQ (TolvaneProcessor::getTailChoiceName (17), juce::String::fromUTF8 ("Church \xc2\xb7 Large"));
    ASSERT_FLOAT_EQ (p.apvts.getRawParameterValue ("decay")->load(), 27.8f);

    set ("tailType", 17.0f);
    p.handleUpdateNowIfNeeded();
    ASSERT_EQ (p.tailEngine.loadedTailType.load(), 17);

    auto& conv = p.tailEngine.convolution;
    ASSERT_EQ (activeLength (conv), 190864);

    // Play a click through the loaded program: the output is the program times its envelope (and
    // the normalisation). Dividing by the raw recording leaves the envelope, which must fall
    // with the 2.9966 s decay time over the first second.
    const auto& row = tolvane::kTailIRTable[15];
    const auto raw = tolvane::decodeWav (row.data, row.sizeInBytes);
    ASSERT_EQ (raw.getNumSamples(), 190864);

    constexpr int length = 60000;
    juce::AudioBuffer<float> response (2, length);
    response.clear();
    response.setSample (0, 0, 1.0f);
    response.setSample (1, 0, 1.0f);
    for (int start = 0; start < length; start += kBlock)
    {
        auto block = juce::dsp::AudioBlock<float> (response).getSubBlock ((size_t) start,
                                                                           (size_t) juce::jmin (kBlock, length - start));
        conv.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    const auto loudestNear = [&] (int centre)
    {
        int best = centre;
        for (int i = centre - 200; i < centre + 200; ++i)
            if (std::abs (raw.getSample (0, i)) > std::abs (raw.getSample (0, best)))
                best = i;
        return best;
    };
    const int early = loudestNear (2000);
    const int late = loudestNear (50000);
    const double gainEarly = response.getSample (0, early) / raw.getSample (0, early);
    const double gainLate = response.getSample (0, late) / raw.getSample (0, late);
    const double expected = std::exp (-(late - early) / 48000.0 * 6.908 / 2.9966);
    EXPECT_NEAR (gainLate / gainEarly, expected, 0.01 * expected);
}
