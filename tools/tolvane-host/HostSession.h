#pragma once

// What a host's session is made of, shared by the commands that run one: the audio thread that
// plays a drum signal through the plug-in and checks what comes back, the host's message loop, the
// editor in a window of the host's, and the checks that collect failures from any thread.

#include "HostCommon.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <mutex>
#include <thread>

namespace host
{
/** The largest output sample a working plug-in gives for any of the host's inputs. */
constexpr float kOutputBound = 4.0f;

inline void sleepMs (int ms) { std::this_thread::sleep_for (std::chrono::milliseconds (ms)); }

/** Failed checks from any thread; the first few dozen are printed as they happen. */
class Checker
{
public:
    bool expect (bool condition, const juce::String& what)
    {
        if (! condition)
            fail (what);
        return condition;
    }

    void fail (const juce::String& what)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        if (++failures <= 40)
            std::cerr << "FAILED: " << what << std::endl;
    }

    int count() const { return failures.load(); }

private:
    std::mutex mutex;
    std::atomic<int> failures { 0 };
};

//==============================================================================
enum class Signal
{
    groove,  // the drum groove
    noise,   // white noise at -12 dBFS
    hot,     // the groove 12 dB up, peaks well above full scale
    hostile, // the groove with stray NaNs, infinities and huge values, as a broken upstream plug-in sends
};

/** The audio a host feeds: the programme on the main input, a key on the sidechain. */
class Feed
{
public:
    Feed (double sampleRate, Signal kind, int seed)
        : groove (synthesiseDrumGroove (sampleRate)), signal (kind), random (seed),
          position (random.nextInt (groove.getNumSamples())), keyPosition (random.nextInt (groove.getNumSamples()))
    {
    }

    /** Fills channels [0, main) with the programme and [main, main + side) with the key, n samples. */
    void fill (juce::AudioBuffer<float>& block, int n, int mainChannels, int sideChannels)
    {
        for (int i = 0; i < n; ++i)
        {
            const int g = (position + i) % groove.getNumSamples();
            const int k = (keyPosition + i) % groove.getNumSamples();
            for (int ch = 0; ch < mainChannels; ++ch)
                block.setSample (ch, i, programme (ch, g));
            for (int ch = 0; ch < sideChannels; ++ch)
                block.setSample (mainChannels + ch, i, 1.4f * groove.getSample (ch, k));
        }
        position = (position + n) % groove.getNumSamples();
        keyPosition = (keyPosition + n) % groove.getNumSamples();
    }

private:
    float programme (int channel, int index)
    {
        const float g = groove.getSample (juce::jmin (channel, 1), index);
        switch (signal)
        {
            case Signal::groove: return g;
            case Signal::noise: return 0.25f * (random.nextFloat() * 2.0f - 1.0f);
            case Signal::hot: return 4.0f * g;
            case Signal::hostile:
            {
                const int r = random.nextInt (4000);
                if (r == 0) return std::numeric_limits<float>::quiet_NaN();
                if (r == 1) return std::numeric_limits<float>::infinity();
                if (r == 2) return -std::numeric_limits<float>::infinity();
                if (r == 3) return 1.0e30f;
                return g;
            }
        }
        return g;
    }

    juce::AudioBuffer<float> groove;
    Signal signal;
    juce::Random random;
    int position, keyPosition;
};

//==============================================================================
/** One host's audio callback for the current activation: fills a block, hands it to the plug-in and
    checks what comes back. Used by one thread at a time. */
class Player
{
public:
    Player (juce::AudioPluginInstance& p, Checker& c) : plugin (p), check (c) {}

    /** Sets up for the activation just prepared; allocates, so it runs before the audio starts. */
    void start (double sampleRate, int maxBlock, Signal signal, int seed)
    {
        mainChannels = plugin.getChannelCountOfBus (true, 0);
        sideChannels = plugin.getBusCount (true) > 1 ? plugin.getChannelCountOfBus (true, 1) : 0;
        channels = juce::jmax (2, mainChannels + sideChannels, plugin.getTotalNumOutputChannels());
        block.setSize (channels, maxBlock);
        input.setSize (2, maxBlock);
        feed = std::make_unique<Feed> (sampleRate, signal, seed);
        rate = sampleRate;
    }

    enum class Call
    {
        process,         // processBlock
        bypassed,        // processBlockBypassed (the host bypasses the plug-in)
        processBypassed, // processBlock while the bypass parameter is on
    };

    /** One host block of n samples (0 is a parameter flush). Returns whether the output equals the
        input on both channels (a mono input on both). */
    bool run (int n, Call call, const char* step)
    {
        block.setSize (channels, n, false, false, true);
        block.clear();
        feed->fill (block, n, mainChannels, sideChannels);
        for (int ch = 0; ch < 2; ++ch)
            input.copyFrom (ch, 0, block, juce::jmin (ch, mainChannels - 1), 0, n);

        if (call == Call::bypassed)
            plugin.processBlockBypassed (block, midi);
        else
            plugin.processBlock (block, midi);
        ++blocksProcessed;
        samplesProcessed += n;

        const bool passedThrough = equalsInput (n);
        if (call != Call::process)
            check.expect (passedThrough, juce::String (step) + ": a bypassed block of " + juce::String (n)
                                             + " samples gives back its input ("
                                             + juce::String (mainChannels == 1 ? "mono input on both channels" : "stereo")
                                             + ")");
        else
            checkOutput (n, step);
        return passedThrough;
    }

    /** Blocks of n samples for `seconds` of audio, paced to real time (`pace` 1) or faster. */
    void runFor (double seconds, int n, double pace, const std::atomic<bool>& stop, const char* step)
    {
        const auto started = std::chrono::steady_clock::now();
        double audioSeconds = 0.0;
        while (audioSeconds < seconds && ! stop.load())
        {
            run (n, Call::process, step);
            audioSeconds += n / rate;
            if (pace > 0.0)
                std::this_thread::sleep_until (started + std::chrono::microseconds ((juce::int64) (audioSeconds / pace * 1.0e6)));
        }
    }

    /** The peak of channels 0 and 1 over the last block. */
    float lastPeak() const
    {
        float peak = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block.getNumSamples(); ++i)
                peak = juce::jmax (peak, std::abs (block.getSample (ch, i)));
        return peak;
    }

    juce::int64 blocksProcessed = 0, samplesProcessed = 0;

private:
    void checkOutput (int n, const char* step)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
            {
                const float s = block.getSample (ch, i);
                if (! std::isfinite (s) || std::abs (s) > kOutputBound)
                {
                    check.fail (juce::String (step) + ": output sample " + juce::String (i) + " of channel "
                                + juce::String (ch) + " in a block of " + juce::String (n) + " is " + juce::String (s)
                                + " (at " + juce::String (rate) + " Hz, main " + juce::String (mainChannels)
                                + " ch, sidechain " + juce::String (sideChannels) + " ch)");
                    return;
                }
            }
    }

    bool equalsInput (int n) const
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
            {
                const float in = input.getSample (ch, i), out = block.getSample (ch, i);
                if (! (in == out || (std::isnan (in) && std::isnan (out))))
                    return false;
            }
        return true;
    }

    juce::AudioPluginInstance& plugin;
    Checker& check;
    juce::AudioBuffer<float> block, input;
    juce::MidiBuffer midi;
    std::unique_ptr<Feed> feed;
    int mainChannels = 2, sideChannels = 0, channels = 2;
    double rate = 48000.0;
};

/** A host's audio thread: runs `body` until it returns or stop() is called; the caller goes on. */
class AudioThread
{
public:
    explicit AudioThread (std::function<void (const std::atomic<bool>& stop)> body)
        : thread ([this, b = std::move (body)]
                  {
                      b (stopFlag);
                      done = true;
                  })
    {
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        stopFlag = true;
        if (thread.joinable())
            thread.join();
    }

    bool isDone() const { return done.load(); }

private:
    std::atomic<bool> stopFlag { false }, done { false };
    std::thread thread;
};

//==============================================================================
/** Runs the host's message loop (its UI thread) for `ms`: timers, the plug-in's messages while its
    editor is open, the parameter hand-over to the edit controller. */
inline void pumpFor (int ms)
{
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && mm->isThisTheMessageThread())
        mm->runDispatchLoopUntil (ms);
    else
        sleepMs (ms);
}

/** The state the host saves for the plug-in (its own XML wrapper around the plug-in's blob). */
inline juce::MemoryBlock stateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

/** The host's state holds the plug-in's own state blob as base64 text in its "IComponent" child. */
inline juce::MemoryBlock componentStateOf (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock component;
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* child = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (child->getAllSubText());
    return component;
}

/** The plug-in's own state (the parameter tree with its slots) as XML. */
inline std::unique_ptr<juce::XmlElement> pluginStateOf (const juce::MemoryBlock& hostState)
{
    const auto component = componentStateOf (hostState);
    return juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
}

//==============================================================================
inline bool haveDisplay()
{
    const char* display = std::getenv ("DISPLAY");
    return display != nullptr && *display != 0;
}

/** The plug-in's editor in a window of the host's, as a DAW shows it. Closing deletes the window,
    then the editor, telling the plug-in first. */
class EditorWindow
{
public:
    explicit EditorWindow (juce::AudioPluginInstance& p) : plugin (p)
    {
        editor = plugin.createEditorIfNeeded();
        if (editor == nullptr)
            return;
        window = std::make_unique<juce::DocumentWindow> ("Tolvane", juce::Colours::black, juce::DocumentWindow::closeButton);
        window->setContentNonOwned (editor, true);
        window->setTopLeftPosition (20, 20);
        window->setVisible (true);
    }

    ~EditorWindow()
    {
        window.reset();
        if (editor != nullptr)
        {
            plugin.editorBeingDeleted (editor);
            delete editor;
        }
    }

    juce::AudioProcessorEditor* get() const { return editor; }
    juce::DocumentWindow* getWindow() const { return window.get(); }

private:
    juce::AudioPluginInstance& plugin;
    juce::AudioProcessorEditor* editor = nullptr;
    std::unique_ptr<juce::DocumentWindow> window;
};

} // namespace host
