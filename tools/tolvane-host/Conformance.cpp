// `conformance`: what any VST3 host checks first — identity, buses and layouts, parameters, latency,
// tail, and that audio runs through blocks longer than the prepared size.

#include "Commands.h"

#include <iostream>

namespace host
{
namespace
{
// Records each failed expectation and keeps going, so one run reports every mismatch. Only the
// count reaches the exit status.
struct Checker
{
    int failures = 0;

    void expect (bool condition, const juce::String& what)
    {
        if (! condition)
        {
            ++failures;
            std::cerr << "FAILED: " << what << std::endl;
        }
    }
};

// Input bus 0 is the main input and bus 1 the sidechain; a disabled set stands for an unused
// sidechain.
juce::AudioProcessor::BusesLayout makeLayout (juce::AudioChannelSet in, juce::AudioChannelSet sidechain,
                                              juce::AudioChannelSet out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.inputBuses.add (sidechain);
    layout.outputBuses.add (out);
    return layout;
}
} // namespace

int commandConformance (juce::AudioPluginInstance& plugin)
{
    Checker check;
    const auto desc = plugin.getPluginDescription();

    // The identity checks compare the reported description with fixed strings, and each message
    // shows what the plug-in reported.
    check.expect (desc.name == "Tolvane", "name is Tolvane, got " + desc.name);
    check.expect (desc.manufacturerName == "Brenmoor Recording Studios LLC", "vendor, got " + desc.manufacturerName);
    check.expect (desc.version == "1.3.2", "version 1.3.2, got " + desc.version);
    check.expect (desc.category.contains ("Fx"), "category Fx, got " + desc.category);
    check.expect (! desc.isInstrument, "not an instrument");
    check.expect (! plugin.acceptsMidi() && ! plugin.producesMidi(), "no MIDI");
    check.expect (plugin.getLatencySamples() == 0, "no latency");
    check.expect (plugin.hasEditor(), "has an editor");

    // The host's bypass parameter is left out, so the expected 93 counts only the plug-in's own
    // parameters.
    int ownParameters = 0;
    for (auto* p : plugin.getParameters())
        if (p != plugin.getBypassParameter())
            ++ownParameters;
    check.expect (ownParameters == 93, "93 parameters besides the host's bypass, got " + juce::String (ownParameters));
    check.expect (plugin.getBypassParameter() != nullptr, "a bypass parameter for the host");
    check.expect (plugin.getParameters().getFirst()->getName (64) == "Decay", "first parameter is Decay");

    check.expect (plugin.getBusCount (true) == 2 && plugin.getBusCount (false) == 1, "two input buses, one output bus");
    // Compared within a tolerance because the tail length is a double.
    check.expect (std::abs (plugin.getTailLengthSeconds() - 4.0) < 1.0e-6, "tail of 4 s with the tail off");

    using Set = juce::AudioChannelSet;
    struct LayoutCase { const char* what; juce::AudioProcessor::BusesLayout layout; bool accepted; };
    // Each case states whether the layout must be accepted or refused; a wrong answer either way
    // counts as a failure.
    const LayoutCase layouts[] = {
        { "mono in, stereo out", makeLayout (Set::mono(), Set::disabled(), Set::stereo()), true },
        { "stereo in, stereo sidechain", makeLayout (Set::stereo(), Set::stereo(), Set::stereo()), true },
        { "stereo in, mono sidechain", makeLayout (Set::stereo(), Set::mono(), Set::stereo()), true },
        { "stereo in, no sidechain", makeLayout (Set::stereo(), Set::disabled(), Set::stereo()), true },
        { "mono out", makeLayout (Set::stereo(), Set::disabled(), Set::mono()), false },
        { "5.1 main input", makeLayout (Set::create5point1(), Set::disabled(), Set::stereo()), false },
        { "5.1 sidechain", makeLayout (Set::stereo(), Set::create5point1(), Set::stereo()), false },
    };
    for (const auto& c : layouts)
        check.expect (plugin.checkBusesLayoutSupported (c.layout) == c.accepted,
                      juce::String ("layout ") + c.what + (c.accepted ? " accepted" : " refused"));

    // Blocks longer than the announced size are split inside the plug-in; output stays finite.
    activate (plugin, 48000.0, 512);
    // At least two channels, even if the plug-in reports fewer inputs. 1200 samples against a
    // prepared 512 makes each call span more than two prepared blocks.
    juce::AudioBuffer<float> block (juce::jmax (2, plugin.getTotalNumInputChannels()), 1200);
    // A fixed seed feeds the same noise on every run.
    juce::Random random (7);
    juce::MidiBuffer midi;
    // processBlock works in place, so the noise is rewritten before each of the 20 passes.
    for (int pass = 0; pass < 20; ++pass)
    {
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            for (int i = 0; i < block.getNumSamples(); ++i)
                block.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);
        plugin.processBlock (block, midi);
    }
    bool finite = true;
    // Only the last pass's output is inspected, and the peak itself is discarded.
    peakOf (block, finite);
    check.expect (finite, "output finite with 1200-sample blocks at a prepared size of 512");
    // Undoes the activate above before the result is reported.
    plugin.releaseResources();

    std::cout << (check.failures == 0 ? "conformance: all checks passed" : "conformance: checks failed") << std::endl;
    // Exit status: 0 when every check passed, 1 otherwise.
    return check.failures == 0 ? 0 : 1;
}

} // namespace host
