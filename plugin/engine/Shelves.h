#pragma once

#include "Levels.h"
#include "StereoBiquad.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace tolvane
{

/** A stereo IIR filter whose two channels share one coefficient set. */
using StereoFilter = StereoBiquad;

/** The tone shelves of the strips and of the master EQ: a 200 Hz low shelf and high shelves at
    5 kHz and 1 kHz, all with Q 0.707. */
enum class Shelf
{
    bass,   // low shelf, 200 Hz
    treble, // high shelf, 5 kHz
    bright  // high shelf, 1 kHz
};

constexpr float kShelfQ = 0.707f;

/** A shelf's control must move by at least this much before its coefficients are rebuilt. */
constexpr float kShelfRebuildDb = 0.0001f;

/** Rebuilds `filter`'s coefficients for `gainDb` when that moved by at least 0.0001 dB from `lastDb`.
    The coefficients (JUCE's cookbook shelves) are written into the filter's existing shared set,
    which keeps the filter state and allocates nothing on the audio thread. */
inline void updateShelf (StereoFilter& filter, float& lastDb, float gainDb, Shelf shelf, double sampleRate)
{
    if (! (std::abs (gainDb - lastDb) >= kShelfRebuildDb))
        return;

    using Maker = juce::dsp::IIR::ArrayCoefficients<float>;
    const float gainFactor = gainFromDb (gainDb);

    switch (shelf)
    {
        case Shelf::bass:   *filter.state = Maker::makeLowShelf (sampleRate, 200.0f, kShelfQ, gainFactor); break;
        case Shelf::treble: *filter.state = Maker::makeHighShelf (sampleRate, 5000.0f, kShelfQ, gainFactor); break;
        case Shelf::bright: *filter.state = Maker::makeHighShelf (sampleRate, 1000.0f, kShelfQ, gainFactor); break;
    }

    lastDb = gainDb;
}

/** Runs the first `numSamples` of a stereo buffer through `filter` in place. */
inline void runFilter (StereoFilter& filter, juce::AudioBuffer<float>& buffer, int numSamples)
{
    if (numSamples > 0)
        filter.process (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);
}

/** Runs the first `numSamples` of a stereo buffer through the bass, treble and bright shelves in
    that order, in place. */
inline void runShelves (StereoFilter& bass, StereoFilter& treble, StereoFilter& bright,
                        juce::AudioBuffer<float>& buffer, int numSamples)
{
    if (numSamples <= 0)
        return;

    StereoFilter* const cascade[] = { &bass, &treble, &bright };
    StereoFilter::processCascade (cascade, 3, buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);
}

} // namespace tolvane
