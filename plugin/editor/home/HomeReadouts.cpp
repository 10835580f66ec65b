#include "HomeReadouts.h"

#include "PluginProcessor.h"

#include <cmath>

namespace HomeReadouts
{
juce::String missing()
{
    return juce::String::fromUTF8 ("\xe2\x80\x94");
}

juce::String wholeNumber (float value, const char* unit)
{
    // std::lround has no defined result for NaN or infinities.
    if (! std::isfinite (value))
        return missing();

    return juce::String ((juce::int64) std::lround (value)) + unit;
}

juce::String decaySeconds (float decay)
{
    // Single-precision on purpose: the engine maps the control to seconds the same way.
    const float seconds = decay / 100.0f * 9.7f + 0.3f;
    return juce::String ((double) seconds, 2) + " s";
}

juce::String tailChoice (float rawTailType)
{
    // Checked before the conversion to int, which has no defined result for values out of range.
    if (! (rawTailType >= 0.0f && rawTailType < (float) tolvane::kNumTailChoices))
        return missing();

    const auto name = TolvaneProcessor::getTailChoiceName ((int) rawTailType);
    return name.isEmpty() ? missing() : name;
}
} // namespace HomeReadouts
