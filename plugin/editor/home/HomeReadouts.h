#pragma once

#include <juce_core/juce_core.h>

/** The texts of the HOME page's value read-outs and of the reverb remote's two displays, computed
    from raw (unnormalised) parameter values. */
namespace HomeReadouts
{
    /** The value rounded to the nearest integer, halves away from zero, then `unit`:
        32.5 -> "33 %", 32.49 -> "32 %". A value that is not finite reads "—". */
    juce::String wholeNumber (float value, const char* unit);

    /** The decay time the "decay" control (0..100) stands for, 0.3 to 10 s, with two decimals:
        0 -> "0.30 s", 27.8 -> "3.00 s", 100 -> "10.00 s". */
    juce::String decaySeconds (float decay);

    /** The name of tail choice `rawTailType` (truncated to an integer), or "—" for a value outside
        the choices or one without a name. */
    juce::String tailChoice (float rawTailType);

    /** The em dash that stands for a value that cannot be shown. */
    juce::String missing();
} // namespace HomeReadouts
