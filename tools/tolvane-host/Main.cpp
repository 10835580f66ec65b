// tolvane-host: loads Tolvane.vst3 through JUCE's VST3 hosting, as a DAW would.
//
//   tolvane-host info   BUNDLE
//   tolvane-host render BUNDLE --in IN.wav --out OUT.wav [--rate HZ] [--block N] [--set "Name=value"]...
//   tolvane-host demo   BUNDLE --out OUT.wav
//   tolvane-host conformance BUNDLE
//
// Exit code 0 on success, 1 on a failed check or error (with a message on stderr).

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
// default handler would end the process, so note and ignore them.
int ignoreXErrors (Display*, XErrorEvent*) { return 0; }

int commandInfo (juce::AudioPluginInstance& plugin)
{
    const auto desc = plugin.getPluginDescription();
    std::cout << "name: " << desc.name << "\n"
              << "vendor: " << desc.manufacturerName << "\n"
              << "version: " << desc.version << "\n"
              << "category: " << desc.category << "\n"
              << "parameters: " << plugin.getParameters().size() << "\n"
              << "inputBuses: " << plugin.getBusCount (true) << "\n"
              << "outputBuses: " << plugin.getBusCount (false) << "\n"
              << "acceptsMidi: " << (plugin.acceptsMidi() ? 1 : 0) << "\n"
              << "latency: " << plugin.getLatencySamples() << "\n"
              << "tailSeconds: " << plugin.getTailLengthSeconds() << "\n"
              << "hasEditor: " << (plugin.hasEditor() ? 1 : 0) << "\n";
    for (auto* p : plugin.getParameters())
        std::cout << "param: " << p->getName (1024) << " = " << p->getCurrentValueAsText() << "\n";
    return 0;
}

int commandRender (juce::AudioPluginInstance& plugin, const host::Args& args, bool demo)
{
    juce::String error;
    juce::AudioBuffer<float> input;
    double sampleRate = args.get ("rate", "48000").getDoubleValue();

    if (demo)
    {
        input = host::synthesiseDrumGroove (sampleRate);
    }
    else if (! host::readWav (juce::File::getCurrentWorkingDirectory().getChildFile (args.get ("in")), input, sampleRate, error))
    {
        return fail (error);
    }

    const int blockSize = args.get ("block", "512").getIntValue();
    if (blockSize < 1)
        return fail ("block size must be at least 1");

    if (! host::applySettings (plugin, args.getAll ("set"), error))
        return fail (error);

    host::prepareAndSettle (plugin, sampleRate, blockSize, args.get ("settle", "1.5").getDoubleValue());
    const auto output = host::render (plugin, input, sampleRate, blockSize, args.get ("tail", "3").getDoubleValue());
    plugin.releaseResources();

    bool finite = true;
    const float peak = host::peakOf (output, finite);
    if (! finite)
        return fail ("output holds non-finite samples");

    const auto outFile = juce::File::getCurrentWorkingDirectory().getChildFile (args.get ("out", "out.wav"));
    if (! host::writeWav (outFile, output, sampleRate, error))
        return fail (error);

    std::cout << "wrote " << outFile.getFullPathName() << " (" << output.getNumSamples() << " frames, peak "
              << juce::Decibels::toString (juce::Decibels::gainToDecibels (peak)) << ")" << std::endl;
    return 0;
}

int run (int argc, char* argv[])
{
    const auto args = host::Args::parse (argc, argv);
    if (args.positional.size() < 2)
        return fail ("usage: tolvane-host info|render|demo BUNDLE [options]");

    const auto command = args.positional[0];
    juce::String error;
    auto plugin = host::loadPlugin (args.positional[1], 48000.0, 512, error);
    if (plugin == nullptr)
        return fail (error);

    if (command == "info")
        return commandInfo (*plugin);
    if (command == "render")
        return commandRender (*plugin, args, false);
    if (command == "demo")
        return commandRender (*plugin, args, true);
    if (command == "conformance")
        return host::commandConformance (*plugin);

    return fail ("unknown command " + command);
}
} // namespace

int main (int argc, char* argv[])
{
    XSetErrorHandler (ignoreXErrors);
    juce::ScopedJuceInitialiser_GUI juce;
    const int result = run (argc, argv);
    return result;
}
