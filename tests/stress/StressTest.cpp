// Everything a host and a user do at once, for a bounded few seconds: the audio thread processing
// blocks of random sizes, in real time and offline by turns and re-activating now and then, a thread
// automating every parameter, a thread saving and loading the state and snapshots, and the message
// thread running the reloads and an open editor's timers.
// Built normally and under ThreadSanitizer; any data race, crash or non-finite sample fails it.

#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <random>
#include <thread>

namespace
{
double stressSeconds()
{
    if (const char* env = std::getenv ("TOLVANE_STRESS_SECONDS"))
        return juce::jlimit (0.5, 600.0, std::atof (env));
    return 4.0;
}
} // namespace

TEST (Stress, AudioAutomationStateAndEditorAtOnce)
{
    constexpr int preparedBlock = 512;
    TolvaneProcessor processor;

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (processor.setBusesLayout (layout));
    processor.setRateAndBufferSizeDetails (48000.0, preparedBlock);
    processor.prepareToPlay (48000.0, preparedBlock);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (editor, nullptr);

    std::atomic<bool> running { true };
    std::atomic<int> nonFinite { 0 };
    std::atomic<long> blocks { 0 }, automations { 0 }, stateRounds { 0 }, activations { 0 };

    std::thread audio ([&]
    {
        std::mt19937 rng (1);
        juce::AudioBuffer<float> buffer (4, 2 * preparedBlock);
        juce::MidiBuffer midi;
        while (running.load())
        {
            const int n = (int) (rng() % (2 * preparedBlock + 1));
            buffer.setSize (4, n, false, false, true);
            for (int ch = 0; ch < 4; ++ch)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (ch, i, (float) ((int) (rng() % 2001) - 1000) * 0.0008f);

            // A host switches between playing and bouncing offline, and re-activates the plug-in
            // now and then on this thread (never during a block), while the reloads, the state
            // loads and the editor go on elsewhere.
            // An offline block finishes every reload still on its way first, which takes a while
            // under the sanitizer: a few of them in every 50 keep the test to its time.
            const long block = blocks.load();
            processor.setNonRealtime (block % 50 >= 47);
            if (block % 100 == 99)
            {
                processor.releaseResources();
                processor.prepareToPlay (48000.0, preparedBlock);
                activations.fetch_add (1);
            }

            processor.processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        nonFinite.fetch_add (1);
            blocks.fetch_add (1);
        }
    });

    // Every parameter moves at a few kHz, as dense host automation does; the five that reshape
    // an impulse response move at 20 Hz, like a user dragging a knob (each of their changes asks
    // for a full rebuild on the message thread, which coalesces them).
    std::thread automation ([&]
    {
        std::mt19937 rng (2);
        juce::Array<juce::AudioProcessorParameter*> plain, reloading;
        for (auto* p : processor.getParameters())
        {
            const auto id = dynamic_cast<juce::RangedAudioParameter*> (p)->getParameterID();
            (juce::StringArray { "attack", "size", "reverse", "decay", "tailType" }.contains (id) ? reloading : plain).add (p);
        }

        auto nextReload = std::chrono::steady_clock::now();
        while (running.load())
        {
            plain[(int) (rng() % (unsigned) plain.size())]->setValueNotifyingHost ((float) (rng() % 10001) / 10000.0f);
            if (std::chrono::steady_clock::now() >= nextReload)
            {
                reloading[(int) (rng() % (unsigned) reloading.size())]->setValueNotifyingHost ((float) (rng() % 10001) / 10000.0f);
                nextReload += std::chrono::milliseconds (50);
            }
            automations.fetch_add (1);
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    std::thread state ([&]
    {
        std::mt19937 rng (3);
        while (running.load())
        {
            juce::MemoryBlock blob;
            processor.getStateInformation (blob);
            processor.saveSnapshot ((int) (rng() % 4));
            juce::ignoreUnused (processor.getSnapshotName ((int) (rng() % 4)));
            processor.setStateInformation (blob.getData(), (int) blob.getSize());
            stateRounds.fetch_add (1);
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    });

    const auto end = juce::Time::getMillisecondCounterHiRes() + stressSeconds() * 1000.0;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    running = false;
    audio.join();
    automation.join();
    state.join();

    processor.editorBeingDeleted (editor.get());
    editor.reset();
    processor.releaseResources();

    EXPECT_EQ (nonFinite.load(), 0);
    EXPECT_GT (blocks.load(), 10);
    EXPECT_GT (automations.load(), 10);
    EXPECT_GT (stateRounds.load(), 2);
    std::printf ("stress: %ld blocks, %ld parameter changes, %ld state rounds, %ld re-activations\n", blocks.load(),
                 automations.load(), stateRounds.load(), activations.load());
}
