#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tolvane
{

/** Whether resampleImpulseResponse converts between the two rates: both finite and positive, not
    equal, and at most 64 times apart (no host runs that far from 48 kHz; a kernel for rates further
    apart would grow without bound). */
bool resamplesBetween (double fromRate, double toRate) noexcept;

/** Brings an impulse response recorded at `fromRate` to `toRate` with a band-limited windowed-sinc
    resampler, so that the convolutions get it at the rate they run at and never resample it
    themselves (their own resampler interpolates linearly and dulls the top octave).

    The low-pass sits below the Nyquist frequency of the lower of the two rates: flat (within
    0.001 dB) to 91 % of it and at least 110 dB down from it on, so that downsampling folds nothing
    back and upsampling adds no images. Output sample j is the source at time j / toRate, so the
    response keeps its timing; the length is round(length × toRate / fromRate), at least 1, as the
    convolution's own resampler makes it. Amplitudes are kept (a sine in the pass band comes out
    as loud as it went in).

    A pair of rates it does not convert between, or an empty buffer, returns the buffer unchanged. Never
    runs on the real-time audio thread (it builds responses for a preparation, the message thread's
    reload and an offline render's): it allocates, and resamples the channels after the first on helper
    threads that it joins before it returns. */
juce::AudioBuffer<float> resampleImpulseResponse (juce::AudioBuffer<float> source, double fromRate, double toRate);

/** An impulse response recorded at `fromRate`, normalised there as the convolution normalises one
    (0.125 over the square root of the largest channel's sum of squares, summed in single precision;
    unscaled when that sum is below 1e-8), then brought to `toRate` by resampleImpulseResponse and
    scaled by fromRate / toRate. It then has the normalised recording's transfer function, in the
    band both rates carry, and sounds as loud at `toRate` as the recording does at its own rate: hand
    it to the convolution as a response at `toRate`, without normalisation.

    Normalised after resampling instead, a response at twice the rate, twice as many samples for the
    same sound, would come out 3 dB louder. The convolutions keep two channels at most, as many as
    our responses hold, so the largest channel here is the largest one they see. A pair of rates
    that resampleImpulseResponse does not convert between returns the response normalised and at
    its own rate. Never runs on the real-time audio thread: it allocates. */
juce::AudioBuffer<float> resampleNormalisedImpulseResponse (juce::AudioBuffer<float> source, double fromRate,
                                                            double toRate);

} // namespace tolvane
