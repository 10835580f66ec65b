// The master section on the summed strips: drive, EQ, modulation and width.

#include "../PluginProcessor.h"
#include "FastMath.h"
#include "Levels.h"

#include <cmath>

namespace
{
constexpr double kModDepthSeconds = 0.003;      // each side swings up to 3 ms...
constexpr double kModCentreSeconds = 0.006;     // ...around 6 ms
constexpr double kModRateHz = 0.3;

/** Tape-style drive: pushes into tanh and trims back by a little over half the push. */
void applyDrive (juce::AudioBuffer<float>& mix, int numSamples, float drive)
{
    const float driveDb = drive * 0.18f; // up to 18 dB
    const float gainIn = tolvane::gainFromDb (driveDb);
    const float gainOut = tolvane::gainFromDb (-0.55f * driveDb);

    for (int ch = 0; ch < 2; ++ch)
    {
        auto* x = mix.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
            x[i] = tolvane::fastmath::tanh (x[i] * gainIn * 1.5f) * 0.667f * gainOut;
    }
}

/** Mid/side width: 0 folds to mono, 1 leaves the image as it is. */
void applyWidth (juce::AudioBuffer<float>& mix, int numSamples, juce::LinearSmoothedValue<float>& width)
{
    auto* left = mix.getWritePointer (0);
    auto* right = mix.getWritePointer (1);

    // A width at rest holds for the chunk, and the loop runs as vector code.
    if (! width.isSmoothing())
    {
        const float g = width.getTargetValue();
        for (int i = 0; i < numSamples; ++i)
        {
            const float mid = (left[i] + right[i]) / 2.0f;
            const float side = (left[i] - right[i]) / 2.0f * g;
            left[i] = mid + side;
            right[i] = mid - side;
        }
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const float g = width.getNextValue();
        const float mid = (left[i] + right[i]) / 2.0f;
        const float side = (left[i] - right[i]) / 2.0f * g;
        left[i] = mid + side;
        right[i] = mid - side;
    }
}
} // namespace

float TolvaneProcessor::widthTarget() const
{
    return tolvane::valueOf (globalParams.width) / 100.0f;
}

void TolvaneProcessor::processMasterSection (int numSamples)
{
    using tolvane::isOn;
    using tolvane::valueOf;
    const int n = numSamples;

    const float drive = valueOf (globalParams.drive);
    if (drive > 0.01f)
        applyDrive (mixBus, n, drive);

    // EQ: while switched off the shelves neither run nor follow their controls.
    if (isOn (globalParams.eqOn))
    {
        using tolvane::Shelf;
        using tolvane::updateShelf;
        const double rate = currentSampleRate;
        updateShelf (masterBassFilter, lastMasterBassDb, valueOf (globalParams.bass), Shelf::bass, rate);
        updateShelf (masterTrebleFilter, lastMasterTrebleDb, valueOf (globalParams.treble), Shelf::treble, rate);
        updateShelf (masterBrightnessFilter, lastMasterBrightnessDb, valueOf (globalParams.brightness), Shelf::bright,
                     rate);

        tolvane::runShelves (masterBassFilter, masterTrebleFilter, masterBrightnessFilter, mixBus, n);
    }

    // Modulation: a 0.3 Hz sine moves the two sides' delays in opposite directions (fully wet).
    // Off, the lines are neither fed nor read and the phase stands still.
    const float mod = valueOf (globalParams.mod);
    if (mod > 0.01f)
    {
        const auto depth = (float) ((double) mod / 100.0 * kModDepthSeconds * currentSampleRate);
        const auto centre = (float) (kModCentreSeconds * currentSampleRate);
        const auto increment = (float) (kModRateHz / currentSampleRate);

        auto* left = mixBus.getWritePointer (0);
        auto* right = mixBus.getWritePointer (1);

        // The two lines' delays for a stretch of samples, then each line runs that stretch at once.
        constexpr int kStretch = 256;
        float delaysL[kStretch], delaysR[kStretch];

        for (int start = 0; start < n; start += kStretch)
        {
            const int length = juce::jmin (kStretch, n - start);

            // The phase runs from sample to sample; the sine and the delays then run as vector code.
            for (int i = 0; i < length; ++i)
            {
                modPhase += increment;
                if (modPhase >= 1.0f)
                    modPhase -= 1.0f;
                delaysL[i] = modPhase;
            }

            for (int i = 0; i < length; ++i)
            {
                const float s = tolvane::fastmath::sin (juce::MathConstants<float>::twoPi * delaysL[i]);
                delaysL[i] = juce::jmax (1.0f, centre + s * depth);
                delaysR[i] = juce::jmax (1.0f, centre - s * depth);
            }

            modDelayLines[0].process (0, left + start, delaysL, length);
            modDelayLines[1].process (0, right + start, delaysR, length);
        }
    }

    widthSmoothed.setTargetValue (widthTarget());
    applyWidth (mixBus, n, widthSmoothed);
}
