// tolvane-resource-generator [output-dir]
// Writes every embedded resource (microphone impulse responses, tail programs, logo, room
// photograph) into output-dir, by default the repository's resources/ folder.

#include "Generator.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

int main (int argc, char* argv[])
{
    // The picture writer draws with JUCE's graphics classes, which expect an initialised JUCE.
    juce::ScopedJuceInitialiser_GUI juceInit;

    const juce::File dir = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                    : juce::File (TOLVANE_RESOURCE_DIR);
    if (! dir.createDirectory())
    {
        std::cerr << "cannot create " << dir.getFullPathName() << "\n";
        return 1;
    }

    std::cout << "writing resources into " << dir.getFullPathName() << "\n";
    const auto started = juce::Time::getMillisecondCounterHiRes();

    bool ok = gen::writeMicrophoneIRs (dir);
    ok = gen::writeTailPrograms (dir) && ok;
    ok = gen::writePictures (dir) && ok;

    std::cout << (ok ? "done" : "FAILED") << " in "
              << juce::String ((juce::Time::getMillisecondCounterHiRes() - started) / 1000.0, 1) << " s\n";
    return ok ? 0 : 1;
}
