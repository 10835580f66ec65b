// tolvane-host: loads Tolvane.vst3 through JUCE's VST3 hosting, as a DAW would.
//
//   tolvane-host info        BUNDLE
//   tolvane-host render      BUNDLE --in IN.wav --out OUT.wav [options]
//   tolvane-host demo        BUNDLE --out OUT.wav [options]
//   tolvane-host save-state  BUNDLE --out SESSION [--set id=value ...]
//   tolvane-host offline     BUNDLE --in IN.wav|--demo --out OUT.wav [--state SESSION] [--set id=value ...]
//                            [--played SECONDS] [--automate id=value@SECONDS ...]   (see SessionRenders.cpp)
//   tolvane-host live-check  BUNDLE --in IN.wav|--demo [--state SESSION] [--set id=value ...] [--reference SETTLED.wav]
//                            [--window SECONDS] [--tolerance DB] [--floor DB] [--out LIVE.wav]
//   tolvane-host conformance BUNDLE
//   tolvane-host state-roundtrip BUNDLE
//   tolvane-host patterns    BUNDLE [--only STEP ...]   (host call patterns; see HostPatterns.cpp)
//   tolvane-host ui-walk     BUNDLE [--scale S] [--shots DIR]   (the editor driven by real input; see UiWalk.cpp)
//
// Render options: --set id=value (repeatable; "decay=60", "m0_mute=0", "tailType=17"), --rate HZ
// (the input file's rate by default; 48000 for the demo), --block N (the prepared block size),
// --host-block N (the blocks actually delivered; may exceed --block), --sidechain KEY.wav,
// --tail SECONDS (extra output after the input), --length SECONDS (demo only). render and demo render
// from the first block after the preparation and check the render with a second activation, which
// must give the same output bit for bit. offline and live-check take --rate, --block, --tail and
// --length (with --demo) too.
// Output is a 32-bit float WAV; the real-time factor of the render is printed.
//
// Exit code 0 on success, 1 on a failed check or an error (with a message on stderr).

#include "Commands.h"

#include <X11/Xlib.h>

#include <iostream>

namespace
{
int fail (const juce::String& message)
{
    std::cerr << "tolvane-host: " << message << std::endl;
    return 1;
}

// Without a window manager Xvfb answers some of JUCE's requests with errors (BadAtom); Xlib's
// default handler would end the process, so ignore them.
int ignoreXErrors (Display*, XErrorEvent*) { return 0; }

juce::File fileArg (const host::Args& args, const juce::String& key)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (args.get (key));
}

int commandInfo (juce::AudioPluginInstance& plugin)
{
    const auto desc = plugin.getPluginDescription();
    std::cout << "name: " << desc.name << "\n"
              << "vendor: " << desc.manufacturerName << "\n"
              << "version: " << desc.version << "\n"
              << "category: " << desc.category << "\n"
              << "acceptsMidi: " << (plugin.acceptsMidi() ? 1 : 0) << "\n"
              << "latency: " << plugin.getLatencySamples() << "\n"
              << "tailSeconds: " << plugin.getTailLengthSeconds() << "\n"
              << "hasEditor: " << (plugin.hasEditor() ? 1 : 0) << "\n";

    for (const bool isInput : { true, false })
        for (int b = 0; b < plugin.getBusCount (isInput); ++b)
        {
            const auto* bus = plugin.getBus (isInput, b);
            std::cout << (isInput ? "input bus: " : "output bus: ") << bus->getName() << " ("
                      << bus->getCurrentLayout().getDescription() << (bus->isEnabled() ? "" : ", disabled") << ")\n";
        }

    // The layouts a host proposes in practice (a disabled main bus is the host's own business).
    using Set = juce::AudioChannelSet;
    const std::pair<const char*, Set> mains[] = { { "mono", Set::mono() }, { "stereo", Set::stereo() }, { "5.1", Set::create5point1() } };
    const std::pair<const char*, Set> sides[] = { { "off", Set::disabled() }, { "mono", Set::mono() }, { "stereo", Set::stereo() } };
    const std::pair<const char*, Set> outs[] = { { "mono", Set::mono() }, { "stereo", Set::stereo() } };
    for (const auto& in : mains)
        for (const auto& side : sides)
            for (const auto& out : outs)
            {
                juce::AudioProcessor::BusesLayout layout;
                layout.inputBuses.add (in.second);
                layout.inputBuses.add (side.second);
                layout.outputBuses.add (out.second);
                std::cout << "layout " << (plugin.checkBusesLayoutSupported (layout) ? "accepted" : "refused")
                          << ": in " << in.first << ", sidechain " << side.first << ", out " << out.first << "\n";
            }

    int count = 0;
    for (auto* p : plugin.getParameters())
    {
        const bool isBypass = p == plugin.getBypassParameter();
        count += isBypass ? 0 : 1;
        const auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p);
        std::cout << "param: vst3id=" << (hosted != nullptr ? hosted->getParameterID() : juce::String())
                  << " name=\"" << p->getName (1024) << "\" default=" << p->getText (p->getDefaultValue(), 64)
                  << " range=" << p->getText (0.0f, 64) << ".." << p->getText (1.0f, 64)
                  << (isBypass ? " (host bypass)" : "") << "\n";
    }
    std::cout << "parameters: " << count << " (besides the host's bypass)" << std::endl;
    return 0;
}

int commandRender (juce::AudioPluginInstance& plugin, const host::Args& args, bool demo)
{
    juce::String error;
    juce::AudioBuffer<float> input, sidechain;
    double sampleRate = 48000.0;
    if (! host::readInput (args, demo, input, sampleRate, error))
        return fail (error);

    if (args.has ("sidechain"))
    {
        double keyRate = 0.0;
        if (! host::readWav (fileArg (args, "sidechain"), sidechain, keyRate, error))
            return fail (error);
    }

    const int blockSize = args.get ("block", "512").getIntValue();
    const int hostBlock = args.get ("host-block", juce::String (blockSize)).getIntValue();
    if (blockSize < 1 || hostBlock < 1)
        return fail ("block sizes must be at least 1");

    if (! host::setLayout (plugin, input.getNumChannels(), sidechain.getNumChannels()))
        return fail ("the plug-in refused the bus layout for this input");

    if (! host::applySettings (plugin, args.getAll ("set"), error))
        return fail (error);

    double elapsedSeconds = 0.0;
    const auto output = host::renderSettled (plugin, input, sidechain, sampleRate, blockSize, hostBlock,
                                             args.get ("tail", "3").getDoubleValue(), error, &elapsedSeconds);
    plugin.releaseResources();
    if (output.getNumSamples() == 0)
        return fail (error);

    bool finite = true;
    const float peak = host::peakOf (output, finite);
    if (! finite)
        return fail ("output holds non-finite samples");

    const auto outFile = juce::File::getCurrentWorkingDirectory().getChildFile (args.get ("out", "out.wav"));
    if (! host::writeWav (outFile, output, sampleRate, error))
        return fail (error);

    const double audioSeconds = output.getNumSamples() / sampleRate;
    std::cout << "wrote " << outFile.getFullPathName() << " (" << output.getNumSamples() << " frames at "
              << sampleRate << " Hz, peak " << juce::Decibels::toString (juce::Decibels::gainToDecibels (peak)) << ")\n"
              << "real-time factor: " << juce::String (elapsedSeconds / audioSeconds, 4) << " ("
              << juce::String (audioSeconds / juce::jmax (1.0e-9, elapsedSeconds), 1) << "x faster than real time)"
              << std::endl;
    return 0;
}

int run (int argc, char* argv[])
{
    const auto args = host::Args::parse (argc, argv);
    if (args.positional.size() < 2)
        return fail ("usage: tolvane-host info|render|demo|save-state|offline|live-check|conformance|state-roundtrip|patterns|ui-walk BUNDLE [options]");

    const auto command = args.positional[0];
    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (args.positional[1]);
    if (! bundle.exists())
        return fail ("no such bundle: " + bundle.getFullPathName());

    juce::String error;
    auto plugin = host::loadPlugin (bundle.getFullPathName(), 48000.0, 512, error);
    if (plugin == nullptr)
        return fail ("the bundle did not load: " + error);

    if (command == "info")
        return commandInfo (*plugin);
    if (command == "render")
        return commandRender (*plugin, args, false);
    if (command == "demo")
        return commandRender (*plugin, args, true);
    if (command == "conformance")
        return host::commandConformance (*plugin);
    if (command == "state-roundtrip")
        return host::commandStateRoundTrip (*plugin, args.positional[1]);
    if (command == "patterns")
        return host::commandPatterns (*plugin, args.positional[1], args);
    if (command == "ui-walk")
        return host::commandUiWalk (*plugin, args);
    if (command == "save-state")
        return host::commandSaveState (*plugin, args);
    if (command == "offline")
        return host::commandOffline (*plugin, args);
    if (command == "live-check")
        return host::commandLiveCheck (*plugin, args.positional[1], args);

    return fail ("unknown command " + command);
}
} // namespace

int main (int argc, char* argv[])
{
    XSetErrorHandler (ignoreXErrors);
    juce::ScopedJuceInitialiser_GUI juce;
    return run (argc, argv);
}
