// When the room is ready: from the first block of an activation, and in an offline render at the
// very block a change belongs to, however the loader threads and the message thread are scheduled.

#include "PluginProcessor.h"
#include "SameBits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <set>
#include <string>
#include <thread>

namespace
{
using testing_bits::sameBits;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

void set (TolvaneProcessor& p, const juce::String& id, float value)
{
    auto* param = p.apvts.getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

/** A session as a host restores it: all four microphones, the largest convolution tail program and
    settings away from every default that ramps. */
juce::MemoryBlock restoredSession()
{
    TolvaneProcessor p;
    for (int k = 0; k < TolvaneProcessor::kNumMics; ++k)
        set (p, TolvaneProcessor::paramID (k, "mute"), 0.0f);
    set (p, TolvaneProcessor::paramID (2, "gain"), -6.0f);
    set (p, TolvaneProcessor::paramID (3, "pan"), 40.0f);
    set (p, "tailType", 17.0f); // "Church · Large"
    set (p, "tailMix", 40.0f);
    set (p, "predelay", 31.0f);
    set (p, "width", 70.0f);
    set (p, "drywet", 60.0f);

    juce::MemoryBlock state;
    p.getStateInformation (state);
    return state;
}

/** A second of a kick-and-snare pattern, then silence for the room to ring out. */
juce::AudioBuffer<float> drums()
{
    const int length = (int) (1.6 * kRate);
    juce::AudioBuffer<float> out (2, length);
    out.clear();
    juce::Random random (11);
    for (int hit = 0; hit < 4; ++hit)
    {
        const int start = (int) (hit * 0.25 * kRate);
        for (int i = 0; i < (int) (0.2 * kRate); ++i)
        {
            const double t = i / kRate;
            const float kick = (float) (0.8 * std::sin (juce::MathConstants<double>::twoPi * 55.0 * t) * std::exp (-t * 18.0));
            const float snare = (random.nextFloat() - 0.5f) * (float) std::exp (-t * 30.0);
            const float s = hit % 2 == 0 ? kick : snare;
            out.addSample (0, start + i, s);
            out.addSample (1, start + i, 0.9f * s);
        }
    }
    return out;
}

/** Processes `input` in host blocks; `beforeBlock (index)` runs before each block, as a host's
    automation would. */
juce::AudioBuffer<float> render (TolvaneProcessor& p, const juce::AudioBuffer<float>& input,
                                 const std::function<void (int)>& beforeBlock = {})
{
    auto output = input;
    juce::MidiBuffer midi;
    for (int start = 0, index = 0; start < output.getNumSamples(); start += kBlock, ++index)
    {
        if (beforeBlock)
            beforeBlock (index);
        juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), 2, start,
                                       juce::jmin (kBlock, output.getNumSamples() - start));
        p.processBlock (view, midi);
    }
    return output;
}

/** Runs `work` on a thread of its own while this, the message thread, dispatches messages, as a
    host rendering offline does. */
juce::AudioBuffer<float> onRenderThread (const std::function<juce::AudioBuffer<float>()>& work)
{
    juce::AudioBuffer<float> result;
    std::atomic<bool> done { false };
    std::thread thread ([&]
    {
        result = work();
        done = true;
    });
    while (! done.load())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    thread.join();
    return result;
}

/** The first sample at which the two differ, or -1. */
int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int i = 0; i < juce::jmin (a.getNumSamples(), b.getNumSamples()); ++i)
        for (int ch = 0; ch < 2; ++ch)
            if (a.getSample (ch, i) != b.getSample (ch, i))
                return i;
    return -1;
}

int loadsSoFar (const TolvaneProcessor& p)
{
    int loads = p.tailEngine.convolution.getNumLoadsRequested();
    for (const auto& mic : p.mics)
        loads += mic.convolution.getNumLoadsRequested();
    return loads;
}

/** The IDs of this process's threads. */
std::set<std::string> threadsOfThisProcess()
{
    std::set<std::string> ids;
    if (auto* dir = opendir ("/proc/self/task"))
    {
        while (auto* entry = readdir (dir))
            if (entry->d_name[0] != '.')
                ids.insert (entry->d_name);
        closedir (dir);
    }
    return ids;
}

std::set<std::string> startedSince (const std::set<std::string>& before)
{
    std::set<std::string> started;
    for (const auto& id : threadsOfThisProcess())
        if (before.count (id) == 0)
            started.insert (id);
    return started;
}
} // namespace

// A restored session heard from the first block of its first activation: exactly what a later
// activation renders, after the loaders have had all the time they want.
TEST (Activation, TheFirstBlockOfARestoredSessionIsAlreadyTheSettledRoom)
{
    const auto session = restoredSession();
    const auto input = drums();

    TolvaneProcessor p;
    p.setStateInformation (session.getData(), (int) session.getSize());
    p.prepareToPlay (kRate, kBlock);
    const int loadsAfterPreparing = loadsSoFar (p);
    const auto first = render (p, input);

    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    p.releaseResources();
    p.prepareToPlay (kRate, kBlock);
    const auto later = render (p, input);

    EXPECT_TRUE (sameBits (first, later)) << "first difference at sample " << firstDifference (first, later);
    EXPECT_EQ (loadsSoFar (p), loadsAfterPreparing) << "a new activation of the same session rebuilt a response";

    // And it is the room: the church rings on long after the last hit.
    const float ringing = first.getMagnitude (0, (int) (1.3 * kRate), (int) (0.3 * kRate));
    EXPECT_GT (ringing, 1.0e-3f);
}

// An offline render meets automation of a shaping parameter and of the tail program half-way:
// two renders agree bit for bit though the second one's host dawdles between blocks, and each
// change is heard from the block it was made before.
TEST (Activation, AnOfflineRenderIsTheSameEveryTimeAndChangesLandOnTheirBlock)
{
    const auto session = restoredSession();
    const auto input = drums();
    constexpr int sizeAt = 30, tailAt = 60;

    const auto offline = [&] (bool automate, bool slowHost)
    {
        TolvaneProcessor p;
        p.setStateInformation (session.getData(), (int) session.getSize());
        p.setNonRealtime (true);
        p.prepareToPlay (kRate, kBlock);

        return onRenderThread ([&]
        {
            return render (p, input, [&] (int block)
            {
                if (automate && block == sizeAt)
                    set (p, "size", 80.0f);
                if (automate && block == tailAt)
                    set (p, "tailType", 6.0f);
                if (slowHost)
                    std::this_thread::sleep_for (std::chrono::milliseconds (block % 3));
            });
        });
    };

    const auto once = offline (true, false);
    const auto again = offline (true, true);
    EXPECT_TRUE (sameBits (once, again)) << "first difference at sample " << firstDifference (once, again);

    const auto unchanged = offline (false, false);
    const int changedAt = firstDifference (once, unchanged);
    EXPECT_GE (changedAt, sizeAt * kBlock);
    EXPECT_LT (changedAt, (sizeAt + 1) * kBlock);
}

// A host that has played an instance in real time switches to offline rendering: it deactivates,
// goes non-realtime and activates again, then renders at once. The render is the one a new
// instance with the same settings gives, whatever the playing left on its way.
TEST (Activation, ReactivatedForAnOfflineRenderItSoundsAsANewInstance)
{
    const auto session = restoredSession();
    const auto input = drums();

    const auto afterPlaying = [&]
    {
        TolvaneProcessor p;
        p.setStateInformation (session.getData(), (int) session.getSize());
        p.prepareToPlay (kRate, kBlock);

        // Played in real time: a change of "decay" reloads every response while the audio runs.
        juce::AudioBuffer<float> block (2, kBlock);
        juce::MidiBuffer midi;
        for (int b = 0; b < 40; ++b)
        {
            if (b == 20)
                set (p, "decay", 45.0f);
            block.clear();
            p.processBlock (block, midi);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }

        p.releaseResources();
        p.setNonRealtime (true);
        p.prepareToPlay (kRate, kBlock);
        return onRenderThread ([&] { return render (p, input); });
    };

    TolvaneProcessor fresh;
    fresh.setStateInformation (session.getData(), (int) session.getSize());
    set (fresh, "decay", 45.0f);
    fresh.setNonRealtime (true);
    fresh.prepareToPlay (kRate, kBlock);
    const auto expected = render (fresh, input);

    for (int attempt = 0; attempt < 2; ++attempt)
    {
        const auto output = afterPlaying();
        EXPECT_TRUE (sameBits (output, expected)) << "attempt " << attempt << ": first difference at sample "
                                                  << firstDifference (output, expected);
    }
}

// The five convolutions of one instance share one loader thread (the framework's default is one
// each, every one of them waking every 10 ms).
TEST (Activation, AnInstanceStartsOneThread)
{
    TolvaneProcessor warmUp; // the first instance of a process also starts the framework's timer thread
    const auto before = threadsOfThisProcess();
    {
        TolvaneProcessor p;
        set (p, "tailType", 17.0f);
        p.prepareToPlay (kRate, kBlock);
        EXPECT_EQ (startedSince (before).size(), 1u);
    }
    // A joined thread can stay listed for a moment while the kernel finishes it off.
    for (int waited = 0; ! startedSince (before).empty() && waited < 5000; waited += 5)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    EXPECT_TRUE (startedSince (before).empty()) << "the thread outlived its instance";
}
