#pragma once

#include <juce_dsp/juce_dsp.h>

namespace tolvane
{

/** A second-order IIR filter for two channels that share one coefficient set: the arithmetic of
    juce::dsp::IIR::Filter (transposed direct form II, state snapped to zero after each block),
    sample for sample and bit for bit, but running both channels, and a cascade of filters, in one
    pass. The shelves and the high-pass run on every sample of every strip and of the master; done
    one channel and one filter at a time each sample waits for the previous one, so this is several
    times faster.

    `state` is the shared coefficient set (as in juce::dsp::ProcessorDuplicator): assign new
    coefficients into it, and the filter state carries on. */
class StereoBiquad
{
public:
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    void prepare (const juce::dsp::ProcessSpec&) noexcept { reset(); }

    void reset() noexcept
    {
        for (auto& channel : memory)
            channel = { 0.0f, 0.0f };
    }

    /** Filters the first `numSamples` of both channels in place. */
    void process (float* left, float* right, int numSamples) noexcept
    {
        StereoBiquad* one[] = { this };
        processCascade (one, 1, left, right, numSamples);
    }

    /** Runs both channels through `count` filters in series (filters[0] first), in place. Each
        filter sees exactly the input it would see if the filters ran one after the other. */
    static void processCascade (StereoBiquad* const* filters, int count, float* left, float* right,
                                int numSamples) noexcept
    {
        constexpr int kMaxCascade = 4;
        jassert (count <= kMaxCascade);
        count = juce::jmin (count, kMaxCascade);

        // A filter that passes its input unchanged is left out; the rest keep their order.
        StereoBiquad* running[kMaxCascade];
        int numRunning = 0;
        for (int f = 0; f < count; ++f)
            if (! filters[f]->isIdle())
                running[numRunning++] = filters[f];

        filters = running;
        count = numRunning;

        float b0[kMaxCascade], b1[kMaxCascade], b2[kMaxCascade], a1[kMaxCascade], a2[kMaxCascade];
        float l1[kMaxCascade], l2[kMaxCascade], r1[kMaxCascade], r2[kMaxCascade];

        for (int f = 0; f < count; ++f)
        {
            // A coefficient set that is not second order (never built here) leaves the audio alone.
            const auto& c = filters[f]->state->coefficients;
            const bool secondOrder = c.size() == 5;
            b0[f] = secondOrder ? c[0] : 1.0f;
            b1[f] = secondOrder ? c[1] : 0.0f;
            b2[f] = secondOrder ? c[2] : 0.0f;
            a1[f] = secondOrder ? c[3] : 0.0f;
            a2[f] = secondOrder ? c[4] : 0.0f;
            l1[f] = filters[f]->memory[0][0];
            l2[f] = filters[f]->memory[0][1];
            r1[f] = filters[f]->memory[1][0];
            r2[f] = filters[f]->memory[1][1];
        }

        for (int i = 0; i < numSamples; ++i)
        {
            float x = left[i], y = right[i];

            for (int f = 0; f < count; ++f)
            {
                const float outL = (x * b0[f]) + l1[f];
                l1[f] = (x * b1[f]) - (outL * a1[f]) + l2[f];
                l2[f] = (x * b2[f]) - (outL * a2[f]);
                x = outL;

                const float outR = (y * b0[f]) + r1[f];
                r1[f] = (y * b1[f]) - (outR * a1[f]) + r2[f];
                r2[f] = (y * b2[f]) - (outR * a2[f]);
                y = outR;
            }

            left[i] = x;
            right[i] = y;
        }

        for (int f = 0; f < count; ++f)
        {
            filters[f]->memory[0] = { snapToZero (l1[f]), snapToZero (l2[f]) };
            filters[f]->memory[1] = { snapToZero (r1[f]), snapToZero (r2[f]) };
        }
    }

    Coefficients::Ptr state { new Coefficients() };

    /** True when running this filter would change nothing: its state is zero and its coefficients
        are an exact identity (b0 = 1, b1 = a1, b2 = a2), as a shelf at 0 dB builds them. Then each
        sample gives out = x + 0 and leaves both state values at x * b - x * a = 0, so skipping it
        is exact (a signed zero aside); a shelf only leaves this once its control or state moves. */
    bool isIdle() const noexcept
    {
        const auto& c = state->coefficients;
        if (c.size() != 5 || ! (c[0] == 1.0f && c[1] == c[3] && c[2] == c[4]))
            return false;

        for (const auto& channel : memory)
            if (channel[0] != 0.0f || channel[1] != 0.0f)
                return false;

        return true;
    }

private:
    static float snapToZero (float x) noexcept { return (x < -1.0e-8f || x > 1.0e-8f) ? x : 0.0f; }

    std::array<std::array<float, 2>, 2> memory {}; // [channel][the two state values]
};

} // namespace tolvane
