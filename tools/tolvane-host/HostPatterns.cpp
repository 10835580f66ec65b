// `patterns`: what real hosts do to a plug-in over a session, in one run through the VST3 interface of
// the built bundle:
//   - activate and deactivate again and again at every common sample rate and block size (odd sizes
//     too), with mono and stereo inputs, the sidechain switched on and off between activations, every
//     microphone open, tail programs on, and automation arriving while the audio thread runs;
//   - empty blocks (parameter flushes) between normal ones;
//   - bypass switched on and off mid-stream, through the bypass parameter and processBlockBypassed;
//   - a sidechain key that ducks the wet signal;
//   - sessions (and a foreign blob) loaded while the audio thread runs;
//   - two instances processed at once on two audio threads, as a multi-core host runs two tracks;
//   - the editor opened and closed while the audio thread runs (needs a display);
//   - fresh instances loaded, used and destroyed, leaving no thread and no memory behind.
// After every block the output must be finite and within +-4; a bypassed block must give back its
// input (a mono input on both channels). Prepare and release never overlap processing (hosts
// guarantee that); automation, state loads and the editor do. `--only STEP` (repeatable) runs a part:
// activations, flushes, bypass, sidechain, state, parallel, editor, leaks.

#include "Commands.h"
#include "HostSession.h"

#include <malloc.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <mutex>
#include <thread>

namespace host
{
namespace
{
juce::AudioProcessorParameter& param (juce::AudioPluginInstance& plugin, const juce::String& id)
{
    auto* p = findParameter (plugin, id);
    if (p == nullptr)
    {
        std::cerr << "tolvane-host: the plug-in has no parameter " << id << std::endl;
        std::exit (1);
    }
    return *p;
}

/** The host's own settings, as its UI thread makes them. JUCE's VST3 hosting queues parameter
    changes made on other threads (automation on the audio thread, the plug-in's echo of them) for
    the edit controller and hands them over on the message thread later, while a change made on the
    message thread goes over at once; a queued older value handed over afterwards would overwrite the
    newer one in the plug-in (its controller passes values on to the processor while not playing).
    A host's UI thread never sits still for long, so the queue is delivered first. */
void set (juce::AudioPluginInstance& plugin, Checker& check, const juce::StringArray& settings)
{
    pumpFor (60);
    juce::String error;
    check.expect (applySettings (plugin, settings, error), "settings " + settings.joinIntoString (", ") + ": " + error);
}

juce::StringArray allMicsOpen()
{
    juce::StringArray s;
    for (int k = 0; k < 4; ++k)
        s.add ("m" + juce::String (k) + "_mute=0");
    return s;
}

/** Parameters a session moves while audio runs (the reloading "decay" and "size" among them), with
    the range of normalised values automation sweeps. The mutes stay open. */
struct Automated
{
    const char* id;
    float low, high;
};
const Automated kAutomated[] = {
    { "predelay", 0.0f, 1.0f }, { "drywet", 0.0f, 1.0f },  { "width", 0.0f, 1.0f },     { "drive", 0.0f, 1.0f },
    { "mod", 0.0f, 1.0f },      { "bass", 0.0f, 1.0f },    { "treble", 0.0f, 1.0f },    { "eqOn", 0.0f, 1.0f },
    { "freeze", 0.0f, 1.0f },   { "output", 0.0f, 1.0f },  { "tailMix", 0.0f, 1.0f },   { "tailDamping", 0.0f, 1.0f },
    { "decay", 0.0f, 1.0f },    { "size", 0.0f, 1.0f },    { "m0_gain", 0.5f, 1.0f },   { "m0_satDrive", 0.0f, 1.0f },
    { "m1_thresh", 0.0f, 1.0f }, { "m1_ratio", 0.0f, 1.0f }, { "m2_pan", 0.0f, 1.0f },  { "m2_hpf", 0.0f, 1.0f },
    { "m3_polarity", 0.0f, 1.0f }, { "m3_makeup", 0.0f, 1.0f }, { "m3_fader", 0.5f, 1.0f }, { "m1_bright", 0.0f, 1.0f },
    { "m2_solo", 0.0f, 1.0f },
};

/** Host-side parameter handles for the automated set, looked up once on the main thread. */
std::vector<std::pair<juce::AudioProcessorParameter*, Automated>> automationTargets (juce::AudioPluginInstance& plugin)
{
    std::vector<std::pair<juce::AudioProcessorParameter*, Automated>> targets;
    for (const auto& a : kAutomated)
        targets.emplace_back (&param (plugin, a.id), a);
    return targets;
}

void automateOnce (const std::vector<std::pair<juce::AudioProcessorParameter*, Automated>>& targets, juce::Random& random)
{
    const auto& [p, a] = targets[(size_t) random.nextInt ((int) targets.size())];
    p->setValueNotifyingHost (a.low + (a.high - a.low) * random.nextFloat());
}


//==============================================================================
struct Activation
{
    double rate;
    int block, mainChannels, sideChannels, tailType;
    Signal signal;
};

/** Every rate and block size at least once, rates twice, mono and stereo, the sidechain off, mono and
    stereo, the tail off, algorithmic and several programs. */
const Activation kActivations[] = {
    { 44100.0, 512, 2, 0, 0, Signal::groove },  { 22050.0, 1, 1, 0, 1, Signal::groove },
    { 48000.0, 16, 2, 2, 2, Signal::noise },    { 88200.0, 64, 1, 1, 0, Signal::groove },
    { 96000.0, 256, 2, 0, 24, Signal::hot },    { 176400.0, 512, 2, 1, 1, Signal::groove },
    { 192000.0, 1024, 1, 2, 12, Signal::noise }, { 44100.0, 4096, 2, 0, 0, Signal::groove },
    { 48000.0, 37, 1, 0, 5, Signal::groove },   { 96000.0, 1000, 2, 2, 1, Signal::hostile },
    { 22050.0, 4096, 1, 1, 0, Signal::noise },  { 192000.0, 1, 2, 0, 3, Signal::groove },
    { 176400.0, 37, 1, 2, 0, Signal::groove },  { 88200.0, 1000, 2, 1, 17, Signal::hot },
    { 48000.0, 512, 1, 0, 1, Signal::hostile }, { 44100.0, 64, 2, 2, 8, Signal::groove },
};

/** The block sizes a host delivers within one activation: mostly the full size, sometimes less, and
    empty blocks that only flush parameters. */
int hostBlockSize (int maxBlock, int index)
{
    switch (index % 10)
    {
        case 1: case 6: return 0;
        case 3: return juce::jmax (1, maxBlock / 3) | 1;
        case 5: return 1;
        case 8: return juce::jmax (1, maxBlock - 1);
        default: return maxBlock;
    }
}

void activations (juce::AudioPluginInstance& plugin, Checker& check)
{
    Player player (plugin, check);
    const auto targets = automationTargets (plugin);
    juce::Random random (42);
    int round = 0;

    for (const auto& a : kActivations)
    {
        const juce::String where = "activation " + juce::String (round) + " (" + juce::String (a.rate) + " Hz, block "
                                   + juce::String (a.block) + ", main " + juce::String (a.mainChannels) + " ch, sidechain "
                                   + juce::String (a.sideChannels) + " ch, tail " + juce::String (a.tailType) + ")";

        // Hosts change the layout and the rate only while the plug-in is inactive.
        plugin.releaseResources();
        if (! check.expect (setLayout (plugin, a.mainChannels, a.sideChannels), where + ": the layout is accepted"))
            continue;

        auto settings = allMicsOpen();
        settings.add ("tailType=" + juce::String (a.tailType));
        settings.add (a.sideChannels > 0 ? "duck=90" : "duck=40");
        set (plugin, check, settings);

        // Some hosts prepare twice without releasing in between, the second time with the real settings.
        if (round % 5 == 2)
            plugin.prepareToPlay (a.rate == 48000.0 ? 44100.0 : 48000.0, 2 * a.block);
        // An offline bounce now and then.
        plugin.setNonRealtime (round % 4 == 3);
        plugin.prepareToPlay (a.rate, a.block);
        player.start (a.rate, a.block, a.signal, 1000 + round);

        // About a fifth of a second of audio, or at most 2500 host calls for the smallest blocks.
        const int calls = juce::jlimit (12, 2500, (int) std::ceil (0.2 * a.rate / a.block) * 10 / 7);
        const auto step = where.toStdString();
        AudioThread audio ([&] (const std::atomic<bool>& stop)
                           {
                               for (int i = 0; i < calls && ! stop.load(); ++i)
                                   player.run (hostBlockSize (a.block, i), Player::Call::process, step.c_str());
                           });

        // Automation from the host's side meanwhile, as a user moving controls would send it, and the
        // tail length, which hosts ask for whenever they like.
        while (! audio.isDone())
        {
            automateOnce (targets, random);
            const double tail = plugin.getTailLengthSeconds();
            check.expect (tail >= 3.99 && tail <= 12.01, where + ": a tail of 4 to 12 s, got " + juce::String (tail));
            pumpFor (2);
        }
        audio.stop();
        plugin.setNonRealtime (false);
        ++round;
    }

    plugin.releaseResources();
    std::cout << "patterns: " << round << " activations, " << player.blocksProcessed << " blocks ("
              << player.samplesProcessed << " samples)" << std::endl;
}

/** Parameter changes delivered through empty blocks between normal ones, as hosts flush automation
    while the transport is stopped; the reloading parameters among them. */
void flushes (juce::AudioPluginInstance& plugin, Checker& check)
{
    plugin.releaseResources();
    check.expect (setLayout (plugin, 2, 0), "flushes: stereo layout accepted");
    plugin.prepareToPlay (48000.0, 128);
    Player player (plugin, check);
    player.start (48000.0, 128, Signal::groove, 7);

    auto& tailType = param (plugin, "tailType");
    auto& decay = param (plugin, "decay");
    const auto targets = automationTargets (plugin);

    AudioThread audio ([&] (const std::atomic<bool>&)
                       {
                           juce::Random random (8);
                           for (int i = 0; i < 400; ++i)
                           {
                               automateOnce (targets, random);
                               if (i % 7 == 0)
                                   tailType.setValueNotifyingHost ((float) random.nextInt (25) / 24.0f);
                               if (i % 11 == 0)
                                   decay.setValueNotifyingHost (random.nextFloat());
                               if (i % 50 == 0)
                                   plugin.setCurrentProgram (0); // hosts with a program list send this
                               player.run (0, Player::Call::process, "flushes");
                               player.run (0, Player::Call::process, "flushes");
                               player.run (i % 3 == 0 ? 128 : 37, Player::Call::process, "flushes");
                           }
                       });
    audio.stop();
    plugin.releaseResources();
    std::cout << "patterns: 800 parameter flushes between " << player.blocksProcessed - 800 << " blocks" << std::endl;
}

/** Bypass switched on and off mid-stream, by the bypass parameter and by processBlockBypassed, with
    mono and stereo inputs and with the sidechain on. */
void bypass (juce::AudioPluginInstance& plugin, Checker& check)
{
    auto* bypassParam = plugin.getBypassParameter();
    if (! check.expect (bypassParam != nullptr, "bypass: the plug-in offers the host a bypass parameter"))
        return;

    struct Case { int mainChannels, sideChannels; };
    for (const auto c : { Case { 1, 0 }, Case { 2, 0 }, Case { 1, 2 }, Case { 2, 1 } })
    {
        const auto where = "bypass (main " + juce::String (c.mainChannels) + " ch, sidechain "
                           + juce::String (c.sideChannels) + " ch)";
        plugin.releaseResources();
        if (! check.expect (setLayout (plugin, c.mainChannels, c.sideChannels), where + ": layout accepted"))
            continue;
        set (plugin, check, allMicsOpen());
        plugin.prepareToPlay (48000.0, 256);
        Player player (plugin, check);
        player.start (48000.0, 256, Signal::groove, c.mainChannels * 10 + c.sideChannels);
        const auto step = where.toStdString();

        AudioThread audio ([&] (const std::atomic<bool>&)
                           {
                               using Call = Player::Call;
                               const auto blocks = [&] (int count, Call call)
                               {
                                   bool allThrough = true;
                                   for (int i = 0; i < count; ++i)
                                       allThrough = player.run (hostBlockSize (256, i), call, step.c_str()) && allThrough;
                                   return allThrough;
                               };

                               blocks (12, Call::process);
                               bypassParam->setValueNotifyingHost (1.0f);
                               blocks (12, Call::processBypassed);
                               bypassParam->setValueNotifyingHost (0.0f);
                               check.expect (! blocks (12, Call::process), where + ": processing resumes after the bypass parameter is switched off");
                               blocks (12, Call::bypassed);
                               check.expect (! blocks (12, Call::process), where + ": processing resumes after processBlockBypassed");

                               // A user clicking the bypass button quickly.
                               for (int i = 0; i < 24; ++i)
                               {
                                   const bool on = (i / 2) % 2 == 0;
                                   bypassParam->setValueNotifyingHost (on ? 1.0f : 0.0f);
                                   player.run (256, on ? Call::processBypassed : Call::process, step.c_str());
                               }
                               bypassParam->setValueNotifyingHost (0.0f);
                               blocks (4, Call::process);
                           });
        audio.stop();
    }
    plugin.releaseResources();
    std::cout << "patterns: bypass on and off mid-stream, mono and stereo, with and without sidechain" << std::endl;
}

/** The wet road's level from `input` with the sidechain key `key`. */
float wetRms (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& key)
{
    const auto out = render (plugin, input, key, 512, 48000.0, 0.0);
    const int from = 9600; // after the envelope has followed the key
    double sum = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = from; i < out.getNumSamples(); ++i)
            sum += (double) out.getSample (ch, i) * out.getSample (ch, i);
    return (float) std::sqrt (sum / (2.0 * juce::jmax (1, out.getNumSamples() - from)));
}

/** A sidechain key ducks the wet road, stereo and mono keys alike, and switching the sidechain off
    again leaves a working plug-in. */
void sidechainDucking (juce::AudioPluginInstance& plugin, Checker& check)
{
    juce::Random random (99);
    juce::AudioBuffer<float> input (2, 24000), silentKey (2, 24000), loudKey (2, 24000);
    silentKey.clear();
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            input.setSample (ch, i, 0.25f * (random.nextFloat() * 2.0f - 1.0f));
            loudKey.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
        }

    for (const int sideChannels : { 2, 1 })
    {
        const auto where = "sidechain ducking (" + juce::String (sideChannels) + " ch key)";
        plugin.releaseResources();
        if (! check.expect (setLayout (plugin, 2, sideChannels), where + ": layout accepted"))
            continue;
        auto settings = allMicsOpen();
        settings.addArray ({ "duck=100", "drywet=100", "tailType=0", "freeze=0", "output=0", "drive=0" });
        set (plugin, check, settings);
        activate (plugin, 48000.0, 512);

        const float open = wetRms (plugin, input, silentKey);
        const float ducked = wetRms (plugin, input, loudKey);
        check.expect (open > 1.0e-4f, where + ": the wet road sounds with a silent key, rms " + juce::String (open));
        check.expect (ducked < 0.5f * open, where + ": a loud key ducks the wet road by more than 6 dB (rms "
                                                + juce::String (open) + " -> " + juce::String (ducked) + ")");
        std::cout << "patterns: " << where << ": wet rms " << open << " -> " << ducked << std::endl;
    }

    // Sidechain off again: the dry input keys the ducking, and audio still flows.
    plugin.releaseResources();
    check.expect (setLayout (plugin, 2, 0), "sidechain switched off: layout accepted");
    plugin.prepareToPlay (48000.0, 512);
    const auto out = render (plugin, input, {}, 512, 48000.0, 0.1);
    bool finite = true;
    const float peak = peakOf (out, finite);
    check.expect (finite && peak <= kOutputBound, "sidechain switched off: output finite and bounded");
    plugin.releaseResources();
    set (plugin, check, { "duck=0", "drywet=32" });
}

//==============================================================================
/** The host's state with the plug-in's own blob replaced by bytes that are not a state at all. */
juce::MemoryBlock withForeignComponentState (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock junk (700);
    juce::Random random (5);
    for (size_t i = 0; i < junk.getSize(); ++i)
        junk[i] = (char) random.nextInt (256);

    juce::MemoryBlock result;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* child = xml->getChildByName ("IComponent"))
        {
            child->deleteAllChildElements();
            child->addTextElement (junk.toBase64Encoding());
            juce::AudioProcessor::copyXmlToBinary (*xml, result);
        }
    return result;
}

std::vector<float> valuesOf (juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;
    for (auto* p : plugin.getParameters())
        values.push_back (p->getValue());
    return values;
}

/** The first parameter whose value means something else than in `expected`, or an empty string. A
    switch or choice compares by its step: automation may leave a switch at 0.66, which is "on" as
    much as 1 is, and a loaded "on" then rightly changes nothing. */
juce::String firstDifference (juce::AudioPluginInstance& plugin, const std::vector<float>& expected)
{
    const auto values = valuesOf (plugin);
    if (values.size() != expected.size())
        return "a different number of parameters";
    for (size_t i = 0; i < values.size(); ++i)
    {
        auto* p = plugin.getParameters()[(int) i];
        const int steps = p->getNumSteps();
        const bool same = steps > 1 && steps < 1000
                              ? juce::roundToInt (values[i] * (float) (steps - 1)) == juce::roundToInt (expected[i] * (float) (steps - 1))
                              : std::abs (values[i] - expected[i]) <= 1.0e-6f;
        if (! same)
            return p->getName (64) + " is " + juce::String (values[i]) + ", expected " + juce::String (expected[i]);
    }
    return {};
}

/** A session from elsewhere: another instance with moved parameters, saved by the host. */
struct Session
{
    juce::MemoryBlock state;
    std::vector<float> values;
};

Session otherSession (const juce::String& bundlePath, Checker& check)
{
    juce::String error;
    auto other = loadPlugin (bundlePath, 48000.0, 512, error);
    if (! check.expect (other != nullptr, "a second instance loads: " + error))
        return {};
    set (*other, check,
         { "decay=71.5", "size=33", "tailType=9", "tailMix=80", "drywet=55", "width=40", "predelay=80", "reverse=1",
           "m0_mute=0", "m2_mute=0", "m1_gain=-3", "m2_pan=-40", "m3_satDrive=60", "duck=25", "mod=30" });
    return { stateOf (*other), valuesOf (*other) };
}

/** Sessions loaded while the audio thread runs: the host's own earlier state, another session and a
    foreign blob, which must change nothing. */
void stateWhileProcessing (juce::AudioPluginInstance& plugin, const juce::String& bundlePath, Checker& check)
{
    const auto other = otherSession (bundlePath, check);
    if (other.state.isEmpty())
        return;

    plugin.releaseResources();
    check.expect (setLayout (plugin, 2, 1), "state: layout accepted");
    set (plugin, check, allMicsOpen());
    const auto own = stateOf (plugin);
    plugin.prepareToPlay (48000.0, 512);

    Player player (plugin, check);
    player.start (48000.0, 512, Signal::groove, 3);
    AudioThread audio ([&] (const std::atomic<bool>& stop) { player.runFor (30.0, 512, 1.5, stop, "state loaded while processing"); });

    // Loads, and the autosaves hosts make during playback.
    for (int i = 0; i < 8; ++i)
    {
        const auto& state = i % 2 == 0 ? other.state : own;
        plugin.setStateInformation (state.getData(), (int) state.getSize());
        pumpFor (20);
        check.expect (stateOf (plugin).getSize() > 1000, "state: a state saved while processing");
        pumpFor (20);
    }
    plugin.setStateInformation (other.state.getData(), (int) other.state.getSize());
    pumpFor (60);
    const auto loaded = firstDifference (plugin, other.values);
    check.expect (loaded.isEmpty(), "state: the other session's parameters are in force after loading it while processing: " + loaded);

    const auto foreign = withForeignComponentState (own);
    check.expect (! foreign.isEmpty(), "state: a foreign blob to load");
    plugin.setStateInformation (foreign.getData(), (int) foreign.getSize());
    pumpFor (60);
    const auto unchanged = firstDifference (plugin, other.values);
    check.expect (unchanged.isEmpty(), "state: a foreign blob loaded while processing changes nothing: " + unchanged);

    audio.stop();
    plugin.releaseResources();
    plugin.setStateInformation (own.getData(), (int) own.getSize());
    std::cout << "patterns: 10 state loads and 8 saves while processing (" << player.blocksProcessed << " blocks)" << std::endl;
}

//==============================================================================
/** With a convolution tail program fully wet, the output sounds only once the program has been loaded
    on the plug-in's message thread: whether that thread does its work. */
bool tailProgramLoads (juce::AudioPluginInstance& plugin, Checker& check, const char* step)
{
    plugin.releaseResources();
    check.expect (setLayout (plugin, 2, 0), juce::String (step) + ": layout accepted");
    auto settings = allMicsOpen();
    settings.addArray ({ "tailType=6", "tailMix=100", "drywet=100", "freeze=0", "duck=0", "output=0" });
    set (plugin, check, settings);
    plugin.prepareToPlay (48000.0, 512);

    Player player (plugin, check);
    player.start (48000.0, 512, Signal::groove, 11);
    std::atomic<bool> stop { false };
    player.runFor (0.1, 512, 0.0, stop, step); // the dry signal's 20 ms fade-out after the preparation
    bool sounded = false;
    const auto deadline = juce::Time::getMillisecondCounter() + 8000;
    while (! sounded && juce::Time::getMillisecondCounter() < deadline)
    {
        player.runFor (0.05, 512, 0.0, stop, step);
        sounded = player.lastPeak() > 1.0e-4f;
        pumpFor (10);
    }
    plugin.releaseResources();
    set (plugin, check, { "tailType=0", "tailMix=60", "drywet=32" });
    return sounded;
}

/** The editor opened and closed while the audio thread runs, with automation, a state load and a
    new activation at another rate while it is open. */
void editorWhileProcessing (juce::AudioPluginInstance& plugin, const juce::String& bundlePath, Checker& check)
{
    if (! haveDisplay())
    {
        std::cout << "patterns: SKIPPED the editor pattern: no display (DISPLAY is not set; run under xvfb-run)" << std::endl;
        return;
    }

    check.expect (tailProgramLoads (plugin, check, "editor: before opening"),
                  "editor: the tail program loads before the editor was ever opened");

    const auto other = otherSession (bundlePath, check);
    const auto own = stateOf (plugin);
    const auto targets = automationTargets (plugin);
    juce::Random random (77);

    plugin.releaseResources();
    check.expect (setLayout (plugin, 1, 2), "editor: layout accepted");
    set (plugin, check, allMicsOpen());
    double rate = 48000.0;
    int blockSize = 512;
    plugin.prepareToPlay (rate, blockSize);
    Player player (plugin, check);
    player.start (rate, blockSize, Signal::groove, 21);

    const auto startAudio = [&]
    {
        return std::make_unique<AudioThread> ([&] (const std::atomic<bool>& stop)
                                              { player.runFor (60.0, blockSize, 1.0, stop, "editor open while processing"); });
    };
    auto audio = startAudio();

    constexpr int kOpenings = 4;
    juce::String viewSize;
    for (int opening = 0; opening < kOpenings; ++opening)
    {
        {
            EditorWindow window (plugin);
            if (! check.expect (window.get() != nullptr, "editor: the plug-in creates its editor"))
                break;

            for (int slice = 0; slice < 6; ++slice)
            {
                pumpFor (50);
                automateOnce (targets, random);
            }
            viewSize = juce::String (window.get()->getWidth()) + " x " + juce::String (window.get()->getHeight());
            check.expect (window.get()->getWidth() >= 320 && window.get()->getHeight() >= 200,
                          "editor: the plug-in's view has a real size, got " + juce::String (window.get()->getWidth())
                              + " x " + juce::String (window.get()->getHeight()));

            if (opening == 1 && ! other.state.isEmpty())
            {
                plugin.setStateInformation (other.state.getData(), (int) other.state.getSize());
                pumpFor (100);
                const auto loaded = firstDifference (plugin, other.values);
                check.expect (loaded.isEmpty(), "editor: a session loaded with the editor open is in force: " + loaded);
            }

            if (opening == 2)
            {
                // The host changes its sample rate and the inputs while the window stays open.
                audio->stop();
                plugin.releaseResources();
                check.expect (setLayout (plugin, 2, 0), "editor: layout changed with the editor open");
                rate = 96000.0;
                blockSize = 256;
                plugin.prepareToPlay (rate, blockSize);
                player.start (rate, blockSize, Signal::noise, 22);
                audio = startAudio();
                pumpFor (300);
            }
        }
        check.expect (plugin.getActiveEditor() == nullptr, "editor: no active editor after closing it");
        pumpFor (100);
    }

    audio->stop();
    plugin.releaseResources();
    plugin.setStateInformation (own.getData(), (int) own.getSize());

    // Closing the editor hands the plug-in's messages back to its own thread.
    check.expect (tailProgramLoads (plugin, check, "editor: after closing"),
                  "editor: the tail program still loads after the editor was opened and closed");
    std::cout << "patterns: editor (" << viewSize << ") opened and closed " << kOpenings << " times while processing ("
              << player.blocksProcessed << " blocks)" << std::endl;
}

//==============================================================================
/** Two instances processed at the same time on two audio threads, as a multi-core host runs two
    tracks: whatever the instances share inside the bundle must not let one disturb the other. Set
    up alike and rendering from their first activations, they must render the same input to the same
    output bit for bit; then both run on with automation and reloads. */
void parallelInstances (juce::AudioPluginInstance& plugin, const juce::String& bundlePath, Checker& check)
{
    juce::String error;
    auto other = loadPlugin (bundlePath, 48000.0, 512, error);
    if (! check.expect (other != nullptr, "parallel: a second instance loads: " + error))
        return;

    plugin.releaseResources();
    // The same session in both: the main instance's state, with a tail program.
    auto settings = allMicsOpen();
    settings.addArray ({ "tailType=10", "tailMix=50", "drywet=60", "freeze=0", "m2_solo=0", "duck=0", "predelay=20" });
    set (plugin, check, settings);
    const auto session = stateOf (plugin);
    other->setStateInformation (session.getData(), (int) session.getSize());

    juce::AudioPluginInstance* instances[] = { &plugin, other.get() };
    for (auto* instance : instances)
        check.expect (setLayout (*instance, 2, 0), "parallel: layout accepted");
    // Both render from the first block after their preparation, as a host starts playing.
    const auto input = synthesiseDrumGroove (48000.0);
    juce::AudioBuffer<float> outputs[2];
    for (auto* instance : instances)
        activate (*instance, 48000.0, 512);
    std::thread first ([&] { outputs[0] = render (plugin, input, {}, 512, 48000.0, 0.5); });
    std::thread second ([&] { outputs[1] = render (*other, input, {}, 512, 48000.0, 0.5); });
    first.join();
    second.join();
    const auto difference = differenceBetween (outputs[0], outputs[1], 48000.0);
    check.expect (difference.isEmpty(), "parallel: two instances render alike at the same time: " + difference);
    for (const auto& out : outputs)
    {
        bool finite = true;
        const float peak = peakOf (out, finite);
        check.expect (finite && peak <= kOutputBound && peak > 1.0e-3f, "parallel: the renders sound, finite and bounded");
    }

    // On, with each instance automated on its own and reloading while the other processes.
    Player players[] = { Player (plugin, check), Player (*other, check) };
    for (auto& player : players)
        player.start (48000.0, 512, Signal::noise, 50);
    {
        AudioThread first ([&] (const std::atomic<bool>& stop) { players[0].runFor (1.5, 512, 0.0, stop, "parallel"); });
        AudioThread second ([&] (const std::atomic<bool>& stop) { players[1].runFor (1.5, 512, 0.0, stop, "parallel"); });
        const auto targets = { automationTargets (plugin), automationTargets (*other) };
        juce::Random random (123);
        while (! first.isDone() || ! second.isDone())
        {
            for (const auto& t : targets)
                automateOnce (t, random);
            pumpFor (3);
        }
    }

    for (auto* instance : instances)
        instance->releaseResources();
    std::cout << "patterns: two instances on two audio threads: renders " << (difference.isEmpty() ? "identical" : "differ")
              << ", then " << players[0].blocksProcessed + players[1].blocksProcessed << " blocks with automation" << std::endl;
}

//==============================================================================
int countThreads()
{
    return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
}

/** Bytes the process holds on the heap (0 under a sanitizer's allocator, which has its own checks). */
size_t heapInUse()
{
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

/** A whole short life of a fresh instance: load, prepare, play, editor, state, release, and a last
    preparation that ends in destruction before its reload has run. */
void instanceLife (const juce::String& bundlePath, Checker& check, int life)
{
    juce::String error;
    auto plugin = loadPlugin (bundlePath, 48000.0, 512, error);
    if (! check.expect (plugin != nullptr, "leaks: an instance loads: " + error))
        return;

    check.expect (setLayout (*plugin, 1, 1), "leaks: layout accepted");

    // Hosts often show the editor as soon as the plug-in is inserted, before any activation.
    if (haveDisplay() && life % 2 == 1)
    {
        EditorWindow window (*plugin);
        check.expect (window.get() != nullptr, "leaks: the editor opens before the first activation");
        pumpFor (150);
    }

    set (*plugin, check, allMicsOpen());
    set (*plugin, check, { "tailType=" + juce::String (2 + life) });
    plugin->prepareToPlay (48000.0, 512);
    Player player (*plugin, check);
    player.start (48000.0, 512, Signal::groove, 30 + life);
    {
        AudioThread audio ([&] (const std::atomic<bool>& stop) { player.runFor (0.4, 512, 2.0, stop, "leaks"); });
        if (haveDisplay())
        {
            EditorWindow window (*plugin);
            pumpFor (150);
        }
        const auto state = stateOf (*plugin);
        plugin->setStateInformation (state.getData(), (int) state.getSize());
        while (! audio.isDone())
            pumpFor (20);
    }
    pumpFor (200); // the tail program's reload, which the instance's preparation requested

    // A user who removes the plug-in at once: released and destroyed while the reload that a new
    // preparation requested is still pending or running on the plug-in's message thread.
    plugin->releaseResources();
    set (*plugin, check, { "tailType=" + juce::String (3 + life), "decay=" + juce::String (20 * life) });
    plugin->prepareToPlay (44100.0, 256);
    plugin->releaseResources();
    plugin.reset();
    pumpFor (300);
}

/** Fresh instances, each used and destroyed, leave no thread and no memory behind: the threads and
    the heap after the third life are those after the first. */
void leaks (const juce::String& bundlePath, Checker& check)
{
    instanceLife (bundlePath, check, 0);
    const int threadsAfterFirst = countThreads();
    const auto heapAfterFirst = heapInUse();

    for (int life = 1; life <= 3; ++life)
        instanceLife (bundlePath, check, life);
    const int threadsAfterLast = countThreads();
    const auto heapAfterLast = heapInUse();

    const auto growth = (double) heapAfterLast - (double) heapAfterFirst;
    check.expect (threadsAfterLast == threadsAfterFirst, "leaks: every instance's threads end with it ("
                                                             + juce::String (threadsAfterFirst) + " threads after the first life, "
                                                             + juce::String (threadsAfterLast) + " after the fourth)");
    constexpr double kHeapSlack = 1024.0 * 1024.0;
    check.expect (growth < kHeapSlack, "leaks: three more instance lives leave the heap as it was (grew by "
                                           + juce::String (growth / 1024.0, 1) + " KiB)");
    std::cout << "patterns: 4 instance lives; threads " << threadsAfterFirst << " -> " << threadsAfterLast << ", heap "
              << juce::String (heapAfterFirst / 1024.0 / 1024.0, 2) << " -> " << juce::String (heapAfterLast / 1024.0 / 1024.0, 2)
              << " MiB" << std::endl;
}
} // namespace

//==============================================================================
int commandPatterns (juce::AudioPluginInstance& plugin, const juce::String& bundlePath, const Args& args)
{
    Checker check;
    const auto only = args.getAll ("only");
    const auto wanted = [&only] (const char* name) { return only.isEmpty() || only.contains (name); };
    const auto timed = [] (const char* name, auto&& step)
    {
        const auto started = juce::Time::getMillisecondCounterHiRes();
        step();
        std::cout << "patterns: " << name << " took " << juce::String ((juce::Time::getMillisecondCounterHiRes() - started) / 1000.0, 1)
                  << " s" << std::endl;
    };

    if (wanted ("activations")) timed ("activations", [&] { activations (plugin, check); });
    if (wanted ("flushes")) timed ("flushes", [&] { flushes (plugin, check); });
    if (wanted ("bypass")) timed ("bypass", [&] { bypass (plugin, check); });
    if (wanted ("sidechain")) timed ("sidechain", [&] { sidechainDucking (plugin, check); });
    if (wanted ("state")) timed ("state", [&] { stateWhileProcessing (plugin, bundlePath, check); });
    if (wanted ("parallel")) timed ("parallel", [&] { parallelInstances (plugin, bundlePath, check); });
    if (wanted ("editor")) timed ("editor", [&] { editorWhileProcessing (plugin, bundlePath, check); });
    if (wanted ("leaks")) timed ("leaks", [&] { leaks (bundlePath, check); });

    plugin.releaseResources();
    std::cout << (check.count() == 0 ? "patterns: all checks passed"
                                     : "patterns: " + juce::String (check.count()) + " checks failed")
              << std::endl;
    return check.count() == 0 ? 0 : 1;
}

} // namespace host
