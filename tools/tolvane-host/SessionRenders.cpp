// A session rendered the way a host renders it, from a new instance set up before its first preparation:
//
//   save-state: the state a host saves for a configured instance, written to a file (a session on disk).
//   offline:    a host's offline bounce. The new instance is switched to offline processing and prepared
//               on the message thread; its blocks then run as fast as possible on a thread of their own
//               while the message loop runs. "--played SECONDS" first plays it live (blocks paced in real
//               time) and then re-activates it for the bounce, as a host does when the user bounces a
//               project that was playing; "--automate id=value@SECONDS" moves a parameter from the
//               rendering thread when the render reaches that time, as automation reaches a plug-in.
//   live-check: the session played live from its first activation, blocks paced in real time, measured
//               window by window against the settled render of the same session: no window may be
//               louder than the settled one.

#include "Commands.h"
#include "HostSession.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

namespace host
{
namespace
{
int fail (const juce::String& message)
{
    std::cerr << "tolvane-host: " << message << std::endl;
    return 1;
}

juce::File fileArg (const Args& args, const juce::String& key)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (args.get (key));
}

/** Sets up a new instance as a host restoring a session does, before the first preparation: the
    saved state of "--state FILE" (as the host saved it), then the "--set" settings, and the bus
    layout for the input. */
bool restoreSession (juce::AudioPluginInstance& plugin, const Args& args, int inputChannels, juce::String& error)
{
    if (! setLayout (plugin, inputChannels, 0))
    {
        error = "the plug-in refused the bus layout for this input";
        return false;
    }

    if (args.has ("state"))
    {
        const auto file = fileArg (args, "state");
        juce::MemoryBlock state;
        if (! file.loadFileAsData (state) || pluginStateOf (state) == nullptr)
        {
            error = "not a session saved by save-state: " + file.getFullPathName();
            return false;
        }
        plugin.setStateInformation (state.getData(), (int) state.getSize());
    }
    return applySettings (plugin, args.getAll ("set"), error);
}

/** A parameter move that reaches the plug-in at a point of the render. */
struct AutomationPoint
{
    juce::String setting;
    juce::AudioProcessorParameter* parameter = nullptr;
    float normalised = 0.0f;
    int sample = 0;        // due here
    int appliedAt = -1;    // the first sample of the block it was sent before
};

/** Reads "id=value@SECONDS" moves, in the order they fall due. */
bool parseAutomation (juce::AudioPluginInstance& plugin, const juce::StringArray& items, double sampleRate,
                      std::vector<AutomationPoint>& points, juce::String& error)
{
    for (const auto& item : items)
    {
        const auto setting = item.upToLastOccurrenceOf ("@", false, false).trim();
        const auto when = item.fromLastOccurrenceOf ("@", false, false).trim();
        const auto key = setting.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto text = setting.fromFirstOccurrenceOf ("=", false, false).trim();
        if (! item.contains ("@") || ! setting.contains ("=") || when.isEmpty() || ! when.containsOnly ("0123456789."))
        {
            error = "automation reads id=value@SECONDS, got \"" + item + "\"";
            return false;
        }

        AutomationPoint point;
        point.setting = setting;
        point.parameter = findParameter (plugin, key);
        if (point.parameter == nullptr)
        {
            error = "unknown parameter \"" + key + "\"";
            return false;
        }
        if (! parseParameterValue (*point.parameter, text, point.normalised))
        {
            error = "value \"" + text + "\" is outside the range of " + key;
            return false;
        }
        point.sample = (int) std::lround (when.getDoubleValue() * sampleRate);
        points.push_back (point);
    }
    std::stable_sort (points.begin(), points.end(), [] (const auto& a, const auto& b) { return a.sample < b.sample; });
    return true;
}

/** `input` repeated for `seconds`. */
juce::AudioBuffer<float> looped (const juce::AudioBuffer<float>& input, double seconds, double sampleRate)
{
    juce::AudioBuffer<float> out (input.getNumChannels(), juce::jmax (1, (int) (seconds * sampleRate)));
    for (int start = 0; start < out.getNumSamples(); start += input.getNumSamples())
        for (int ch = 0; ch < out.getNumChannels(); ++ch)
            out.copyFrom (ch, start, input, ch, 0, juce::jmin (input.getNumSamples(), out.getNumSamples() - start));
    return out;
}

bool writeRender (const Args& args, const juce::AudioBuffer<float>& output, double sampleRate, juce::String& error)
{
    bool finite = true;
    const float peak = peakOf (output, finite);
    if (! finite)
    {
        error = "output holds non-finite samples";
        return false;
    }
    const auto outFile = fileArg (args, "out");
    if (! writeWav (outFile, output, sampleRate, error))
        return false;
    std::cout << "wrote " << outFile.getFullPathName() << " (" << output.getNumSamples() << " frames at " << sampleRate
              << " Hz, peak " << juce::Decibels::toString (juce::Decibels::gainToDecibels (peak)) << ")" << std::endl;
    return true;
}

double toDb (double power) { return 10.0 * std::log10 (juce::jmax (power, 1.0e-30)); }

/** Mean square of both channels over consecutive windows of `window` samples (the last may be shorter). */
std::vector<double> windowPowers (const juce::AudioBuffer<float>& buffer, int window)
{
    std::vector<double> powers;
    for (int start = 0; start < buffer.getNumSamples(); start += window)
    {
        const int n = juce::jmin (window, buffer.getNumSamples() - start);
        double sum = 0.0;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = start; i < start + n; ++i)
                sum += (double) buffer.getSample (ch, i) * buffer.getSample (ch, i);
        powers.push_back (sum / (double) (n * buffer.getNumChannels()));
    }
    return powers;
}
} // namespace

//==============================================================================
int commandSaveState (juce::AudioPluginInstance& plugin, const Args& args)
{
    if (! args.has ("out"))
        return fail ("save-state needs --out FILE");
    juce::String error;
    if (! applySettings (plugin, args.getAll ("set"), error))
        return fail (error);

    const auto state = stateOf (plugin);
    const auto file = fileArg (args, "out");
    file.getParentDirectory().createDirectory();
    if (state.isEmpty() || ! file.replaceWithData (state.getData(), state.getSize()))
        return fail ("cannot write " + file.getFullPathName());
    std::cout << "wrote " << file.getFullPathName() << " (a session of " << state.getSize() << " bytes, "
              << args.getAll ("set").size() << " settings)" << std::endl;
    return 0;
}

int commandOffline (juce::AudioPluginInstance& plugin, const Args& args)
{
    juce::String error;
    juce::AudioBuffer<float> input;
    double sampleRate = 48000.0;
    if (! readInput (args, args.has ("demo"), input, sampleRate, error))
        return fail (error);
    if (! args.has ("out"))
        return fail ("offline needs --out OUT.wav");

    const int blockSize = args.get ("block", "512").getIntValue();
    const double tailSeconds = args.get ("tail", "3").getDoubleValue();
    const double playedSeconds = args.get ("played", "0").getDoubleValue();
    if (blockSize < 1)
        return fail ("the block size must be at least 1");

    if (! restoreSession (plugin, args, input.getNumChannels(), error))
        return fail (error);
    std::vector<AutomationPoint> automation;
    if (! parseAutomation (plugin, args.getAll ("automate"), sampleRate, automation, error))
        return fail (error);

    if (playedSeconds > 0.0)
    {
        std::cout << "offline: playing " << playedSeconds << " s live first (blocks paced in real time)" << std::endl;
        plugin.setNonRealtime (false);
        activate (plugin, sampleRate, blockSize);
        renderOnThread (plugin, looped (input, playedSeconds, sampleRate), {}, blockSize, sampleRate, 0.0,
                        Pace::realTime);
        // A host switching a playing instance to an offline bounce.
        plugin.releaseResources();
    }

    plugin.setNonRealtime (true);
    activate (plugin, sampleRate, blockSize);

    size_t next = 0;
    const BetweenBlocks automate = [&] (int firstSample)
    {
        for (; next < automation.size() && automation[next].sample <= firstSample; ++next)
        {
            automation[next].parameter->setValueNotifyingHost (automation[next].normalised);
            automation[next].appliedAt = firstSample;
        }
    };

    std::cout << "offline: rendering " << juce::String (input.getNumSamples() / sampleRate + tailSeconds, 2)
              << " s as fast as possible from the first block after the preparation" << std::endl;
    double processingSeconds = 0.0;
    const auto output = renderOnThread (plugin, input, {}, blockSize, sampleRate, tailSeconds, Pace::asFastAsPossible,
                                        automate, &processingSeconds);
    plugin.releaseResources();
    plugin.setNonRealtime (false);

    for (const auto& point : automation)
    {
        if (point.appliedAt < 0)
            return fail ("the render ended before the automation " + point.setting + " was due");
        std::cout << "offline: automation " << point.setting << " sent before the block at sample " << point.appliedAt
                  << " (" << juce::String (point.appliedAt / sampleRate, 3) << " s)" << std::endl;
    }
    const double audioSeconds = output.getNumSamples() / sampleRate;
    std::cout << "offline: " << juce::String (audioSeconds / juce::jmax (1.0e-9, processingSeconds), 1)
              << "x faster than real time" << std::endl;
    return writeRender (args, output, sampleRate, error) ? 0 : fail (error);
}

int commandLiveCheck (juce::AudioPluginInstance& plugin, const juce::String& bundlePath, const Args& args)
{
    juce::String error;
    juce::AudioBuffer<float> input;
    double sampleRate = 48000.0;
    if (! readInput (args, args.has ("demo"), input, sampleRate, error))
        return fail (error);

    const int blockSize = args.get ("block", "512").getIntValue();
    const double tailSeconds = args.get ("tail", "3").getDoubleValue();
    const double windowSeconds = args.get ("window", "0.05").getDoubleValue();
    const double toleranceDb = args.get ("tolerance", "0.5").getDoubleValue();
    const double floorDb = args.get ("floor", "60").getDoubleValue();
    if (blockSize < 1 || windowSeconds <= 0.0)
        return fail ("the block size and the window must be positive");

    // Live: the restored session plays from the first block after its first preparation.
    if (! restoreSession (plugin, args, input.getNumChannels(), error))
        return fail (error);
    std::cout << "live-check: playing " << juce::String (input.getNumSamples() / sampleRate + tailSeconds, 2)
              << " s live from the first activation (blocks paced in real time)" << std::endl;
    plugin.setNonRealtime (false);
    activate (plugin, sampleRate, blockSize);
    const auto live = renderOnThread (plugin, input, {}, blockSize, sampleRate, tailSeconds, Pace::realTime);
    plugin.releaseResources();
    if (args.has ("out") && ! writeRender (args, live, sampleRate, error))
        return fail (error);

    // The settled render of the same session, in another new instance set up the same way.
    juce::AudioBuffer<float> settled;
    if (args.has ("reference"))
    {
        double referenceRate = 0.0;
        if (! readWav (fileArg (args, "reference"), settled, referenceRate, error))
            return fail (error);
    }
    else
    {
        std::cout << "live-check: the settled render of the same session" << std::endl;
        auto other = loadPlugin (bundlePath, sampleRate, blockSize, error);
        if (other == nullptr)
            return fail ("a second instance did not load: " + error);
        if (! restoreSession (*other, args, input.getNumChannels(), error))
            return fail (error);
        settled = renderSettled (*other, input, {}, sampleRate, blockSize, blockSize, tailSeconds, error);
        other->releaseResources();
        if (settled.getNumSamples() == 0)
            return fail ("the settled render failed: " + error);
    }
    if (settled.getNumSamples() != live.getNumSamples() || settled.getNumChannels() != live.getNumChannels())
        return fail ("the settled render is not as long as the live one");

    // Window by window, both channels together. Where the settled render is nearly silent (more
    // than `floorDb` below its loudest window) a level says little and a ratio of two tiny levels
    // says less, so both levels are raised to that floor: a window the settled render leaves
    // silent still fails when the live render is loud in it.
    const int window = juce::jmax (1, (int) std::lround (windowSeconds * sampleRate));
    const auto livePowers = windowPowers (live, window);
    const auto settledPowers = windowPowers (settled, window);
    const double loudest = *std::max_element (settledPowers.begin(), settledPowers.end());
    const double floorPower = loudest * std::pow (10.0, -floorDb / 10.0);

    size_t worst = 0, quietest = 0;
    int atFloor = 0;
    std::vector<double> excess (livePowers.size());
    for (size_t w = 0; w < livePowers.size(); ++w)
    {
        excess[w] = toDb (juce::jmax (livePowers[w], floorPower)) - toDb (juce::jmax (settledPowers[w], floorPower));
        atFloor += settledPowers[w] < floorPower ? 1 : 0;
        worst = excess[w] > excess[worst] ? w : worst;
        quietest = excess[w] < excess[quietest] ? w : quietest;
    }

    const auto describe = [&] (size_t w)
    {
        return juce::String (w * window / sampleRate, 2) + " s: live " + juce::String (toDb (livePowers[w]), 1)
               + " dB, settled " + juce::String (toDb (settledPowers[w]), 1) + " dB ("
               + (excess[w] >= 0.0 ? "+" : "") + juce::String (excess[w], 2) + " dB)";
    };
    const auto difference = differenceBetween (live, settled, sampleRate);
    std::cout << "live-check: " << livePowers.size() << " windows of " << juce::roundToInt (windowSeconds * 1000.0)
              << " ms, " << atFloor << " of them where the settled render lies more than " << floorDb
              << " dB below its loudest window\n"
              << "live-check: the loudest window against the settled render at " << describe (worst) << "\n"
              << "live-check: the quietest at " << describe (quietest) << "\n"
              << "live-check: live against settled: "
              << (difference.isEmpty() ? juce::String ("identical") : difference) << std::endl;

    if (excess[worst] > toleranceDb)
    {
        std::cerr << "FAILED: the live render is louder than the settled render by more than " << toleranceDb
                  << " dB in the window at " << describe (worst) << std::endl;
        return 1;
    }
    std::cout << "live-check: no window louder than the settled render by more than " << toleranceDb << " dB"
              << std::endl;
    return 0;
}

} // namespace host
