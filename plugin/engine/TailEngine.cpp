/*
 * Mixes a reverb tail into the stereo mix bus, either JUCE's algorithmic reverb or a convolution
 * with one of the embedded programs, chosen by "tailType". process() copies the first samples of
 * the mix into the engine's work buffer, runs the chosen reverb over that copy, then crossfades
 * the copy back into the mix by "tailMix". The convolution is used only when the flags
 * `tailLoaded` and `loadedTailType` say that the program it holds is the chosen one.
 * reverbParameters() turns the decay and damping controls into the reverb's settings.
 */
#include "TailEngine.h"

namespace tolvane
{

namespace
{
constexpr float kProgramGain = 3.981072f; // +12 dB: the programs' impulse responses are quiet
} // namespace

juce::dsp::Reverb::Parameters TailEngine::reverbParameters (const GlobalParamPointers& params)
{
    juce::dsp::Reverb::Parameters reverbParams;
    // Decay 0..100 maps linearly onto room size 0.2..0.95; for example, 100 * 0.75 / 100 + 0.2 =
    // 0.95.
    reverbParams.roomSize = valueOf (params.decay) * 0.75f / 100.0f + 0.2f;
    reverbParams.damping = juce::jlimit (0.0f, 1.0f, valueOf (params.tailDamping) * 0.01f);
    reverbParams.wetLevel = 1.0f;
    reverbParams.dryLevel = 0.0f;
    reverbParams.width = 1.0f;
    reverbParams.freezeMode = 0.0f;
    return reverbParams;
}

void TailEngine::process (juce::AudioBuffer<float>& mix, int numSamples, const GlobalParamPointers& params)
{
    const int tailType = (int) valueOf (params.tailType);
    if (tailType <= 0)
        return;

    // Clamped so that the copies and the block never run past the work buffer's length.
    const int n = juce::jlimit (0, buffer.getNumSamples(), numSamples);
    const float t = juce::jlimit (0.0f, 1.0f, valueOf (params.tailMix) * 0.01f);

    for (int ch = 0; ch < 2; ++ch)
        buffer.copyFrom (ch, 0, mix, ch, 0, n);

    auto block = juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (0, 2).getSubBlock (0, (size_t) n);
    const juce::dsp::ProcessContextReplacing<float> context (block);

    if (tailType == 1)
    {
        // The parameters are set on every block, even an empty one, so the reverb follows the
        // controls as they move.
        reverb.setParameters (reverbParameters (params));

        if (n > 0)
            reverb.process (context);
    }
    else if (tailLoaded.load() && loadedTailType.load() == tailType)
    {
        if (n > 0)
            convolution.process (context);
        buffer.applyGain (0, n, kProgramGain);
    }
    else
    {
        // The blend below still runs: with t = 0.4, a mix sample of 1.0 becomes 0.6, because the
        // silent tail adds nothing.
        buffer.clear (0, n);
    }

    for (int ch = 0; ch < 2; ++ch)
    {
        auto* m = mix.getWritePointer (ch);
        const auto* tail = buffer.getReadPointer (ch);
        // A linear crossfade per sample: t = 0 leaves the mix unchanged, and t = 1 replaces it
        // with the tail.
        for (int i = 0; i < n; ++i)
            m[i] = m[i] * (1.0f - t) + tail[i] * t;
    }
}

} // namespace tolvane
