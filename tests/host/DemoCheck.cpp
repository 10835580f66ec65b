// tolvane_democheck WET.wav DRY.wav TAIL_SECONDS
//
// Checks a render of the demo loop through the plug-in (WET) against the same loop rendered fully
// dry (DRY, which is the input), both followed by TAIL_SECONDS of silence in: the render sounds,
// differs from the input, rings on after the input stops, holds only finite samples and peaks
// below 4. Prints what it measured; exit code 0 when every check holds.

#include "WavRead.h"

#include <cmath>
#include <iostream>

namespace
{
double rms (const juce::AudioBuffer<float>& buffer, int start, int end)
{
    double sum = 0.0;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = start; i < end; ++i)
            sum += (double) buffer.getSample (ch, i) * buffer.getSample (ch, i);
    return std::sqrt (sum / juce::jmax (1, (end - start) * buffer.getNumChannels()));
}

bool check (bool condition, const juce::String& what)
{
    std::cout << (condition ? "ok:   " : "FAIL: ") << what << std::endl;
    return condition;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 4)
    {
        std::cerr << "usage: tolvane_democheck WET.wav DRY.wav TAIL_SECONDS" << std::endl;
        return 2;
    }

    juce::AudioBuffer<float> wet, dry;
    double rate = 0.0, dryRate = 0.0;
    if (! readRender (juce::File (argv[1]), wet, rate) || ! readRender (juce::File (argv[2]), dry, dryRate))
    {
        std::cerr << "tolvane_democheck: cannot read the renders" << std::endl;
        return 2;
    }

    const int length = wet.getNumSamples();
    const int inputEnd = length - (int) (std::atof (argv[3]) * rate);

    bool finite = true;
    float peak = 0.0f, largestDifference = 0.0f;
    for (int ch = 0; ch < wet.getNumChannels(); ++ch)
        for (int i = 0; i < length; ++i)
        {
            const float y = wet.getSample (ch, i);
            finite = finite && std::isfinite (y);
            peak = juce::jmax (peak, std::abs (y));
            if (i < dry.getNumSamples() && ch < dry.getNumChannels())
                largestDifference = juce::jmax (largestDifference, std::abs (y - dry.getSample (ch, i)));
        }

    // The room's tail: from 50 ms to 500 ms after the input's last sound (its last sample above
    // -60 dBFS), against the dry render's same stretch, where only the loop's own hits fade out.
    int lastSound = 0;
    for (int ch = 0; ch < dry.getNumChannels(); ++ch)
        for (int i = 0; i < juce::jmin (inputEnd, dry.getNumSamples()); ++i)
            if (std::abs (dry.getSample (ch, i)) > 1.0e-3f)
                lastSound = juce::jmax (lastSound, i);

    const int tailStart = juce::jmin (length, lastSound + (int) (0.05 * rate));
    const int tailEnd = juce::jmin (length, lastSound + (int) (0.5 * rate));
    const double tailRms = rms (wet, tailStart, tailEnd);
    const double dryTailRms = rms (dry, tailStart, juce::jmin (tailEnd, dry.getNumSamples()));
    const double inputRms = rms (dry, 0, inputEnd);

    std::cout << "frames " << length << ", input ends at " << inputEnd << ", last sounds at " << lastSound << ", peak " << peak << ", input RMS "
              << inputRms << ", tail RMS " << tailRms << " (dry " << dryTailRms << "), largest difference from the input "
              << largestDifference << std::endl;

    bool ok = true;
    ok = check (dry.getNumSamples() == length && rate == dryRate, "both renders have the same length and rate") && ok;
    ok = check (finite, "every sample is finite") && ok;
    ok = check (peak < 4.0f, "peaks below 4") && ok;
    ok = check (peak > 0.01f, "not silent") && ok;
    ok = check (largestDifference > 0.05f, "differs from the input") && ok;
    ok = check (tailRms > 2.0 * dryTailRms && tailRms > 1.0e-5, "a tail rings on after the input stops") && ok;
    return ok ? 0 : 1;
}
