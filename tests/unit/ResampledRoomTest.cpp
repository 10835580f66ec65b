// The room heard at other sample rates: a click rendered through each microphone, and through a
// tail program, at 44.1, 88.2 and 96 kHz keeps the octave-band balance, the decay time and the
// first arrival of the 48 kHz render. The recordings are 48 kHz, so everything here hinges on
// how their impulse responses reach the convolutions at the host's rate.

#include "PluginProcessor.h"
#include "engine/ReloadableConvolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <map>
#include <sstream>
#include <vector>

namespace
{
constexpr int kBlock = 512;
constexpr double kReferenceRate = 48000.0;
constexpr double kClickSeconds = 0.05;
constexpr double kRenderSeconds = 2.5;
constexpr float kClick = 0.5f;

constexpr double kBandCentresHz[] = { 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0, 16000.0 };
constexpr int kNumBands = (int) std::size (kBandCentresHz);

/** Which sound a render listens to: one microphone alone, or a tail program on its own. */
struct Listen
{
    int mic = -1;     // 0..3, soloed; -1 for the tail
    int tailType = 0; // a program's choice, 2..24, when mic is -1

    std::string label() const
    {
        return mic >= 0 ? "mic " + std::to_string (mic) : "tail program " + std::to_string (tailType);
    }
};

void set (TolvaneProcessor& p, const juce::String& id, float value)
{
    auto* param = p.apvts.getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

/** Renders a click of 0.5 on both channels, wet only, with nothing that moves over time, after
    every convolution concerned has swapped in its impulse response and every ramp has settled. */
juce::AudioBuffer<float> renderClick (double rate, const Listen& listen)
{
    TolvaneProcessor p;
    set (p, "drywet", 100.0f);
    set (p, "predelay", 0.0f);
    set (p, "mod", 0.0f);

    // A microphone alone; the tail listens to the strips as they are by default (the mid pair).
    const int heardMic = listen.mic >= 0 ? listen.mic : 1;
    std::vector<tolvane::ReloadableConvolution*> heard { &p.mics[(size_t) heardMic].convolution };

    if (listen.mic >= 0)
    {
        set (p, TolvaneProcessor::paramID (listen.mic, "mute"), 0.0f);
        set (p, TolvaneProcessor::paramID (listen.mic, "solo"), 1.0f);
    }
    else
    {
        set (p, "tailType", (float) listen.tailType);
        set (p, "tailMix", 100.0f);
        heard.push_back (&p.tailEngine.convolution);
    }

    p.prepareToPlay (rate, kBlock);

    // The preparation has installed every response at this rate, and every ramp starts at its
    // setting: the heard convolutions hold the room from the first block.
    for (auto* convolution : heard)
        EXPECT_TRUE (! convolution->hasParkedImpulseResponse() && convolution->getCurrentIRSize() >= 4096)
            << listen.label() << " at " << rate;

    juce::AudioBuffer<float> block (2, kBlock);
    juce::MidiBuffer midi;

    // A microphone is heard through the whole road. A program is heard on its own, straight from
    // the tail's convolution, so that the comparison is the program's alone: in the road it follows
    // a microphone's convolution.
    auto& tail = p.tailEngine.convolution;

    const int clickAt = (int) (kClickSeconds * rate);
    const int length = (int) (kRenderSeconds * rate);
    juce::AudioBuffer<float> out (2, length);

    for (int start = 0; start < length; start += kBlock)
    {
        const int n = juce::jmin (kBlock, length - start);
        block.setSize (2, n, false, false, true);
        block.clear();
        if (clickAt >= start && clickAt < start + n)
            for (int ch = 0; ch < 2; ++ch)
                block.setSample (ch, clickAt - start, kClick);

        if (listen.mic >= 0)
        {
            p.processBlock (block, midi);
        }
        else
        {
            juce::dsp::AudioBlock<float> audio (block);
            tail.process (juce::dsp::ProcessContextReplacing<float> (audio));
        }

        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, start, block, ch, 0, n);
    }

    p.releaseResources();
    return out;
}

struct Measures
{
    double bandDb[kNumBands] {};
    double arrivalMs = 0.0;
    double decaySeconds = 0.0; // T20 of the Schroeder curve, extrapolated to 60 dB
};

/** Energy per octave band, summed over both channels, as the band's power spectrum summed over its
    frequencies in hertz: for a click of one sample through the same room it is the same at every
    rate (the sum of squared samples is not: at twice the rate the room's response holds twice as
    many samples of half the height). And the summed energy per sample of the render with everything
    above `topHz` taken out, so that both renders are compared within the band they both carry. */
void analyse (const juce::AudioBuffer<float>& render, double rate, double topHz, double* bandDb,
              std::vector<double>& energy)
{
    const int order = juce::roundToInt (std::ceil (std::log2 ((double) render.getNumSamples())));
    const int size = 1 << order;
    const auto hz = [&] (int bin) { return bin * rate / size; };
    juce::dsp::FFT fft (order);
    std::vector<double> power ((size_t) size / 2 + 1, 0.0);
    std::vector<float> work ((size_t) size * 2);
    energy.assign ((size_t) render.getNumSamples(), 0.0);

    for (int ch = 0; ch < render.getNumChannels(); ++ch)
    {
        std::fill (work.begin(), work.end(), 0.0f);
        std::copy (render.getReadPointer (ch), render.getReadPointer (ch) + render.getNumSamples(), work.begin());
        fft.performRealOnlyForwardTransform (work.data(), true);

        for (int k = 0; k <= size / 2; ++k)
        {
            auto* bin = work.data() + 2 * k;
            power[(size_t) k] += 2.0 * ((double) bin[0] * bin[0] + (double) bin[1] * bin[1]) / size; // Parseval, both halves
            if (hz (k) >= topHz)
                bin[0] = bin[1] = 0.0f;
        }

        fft.performRealOnlyInverseTransform (work.data());
        for (int i = 0; i < render.getNumSamples(); ++i)
            energy[(size_t) i] += (double) work[(size_t) i] * work[(size_t) i];
    }

    for (int b = 0; b < kNumBands; ++b)
    {
        const double low = kBandCentresHz[b] / std::sqrt (2.0);
        const double high = juce::jmin (kBandCentresHz[b] * std::sqrt (2.0), topHz);
        double sum = 0.0;

        for (int k = 1; k <= size / 2; ++k)
            if (hz (k) >= low && hz (k) < high)
                sum += power[(size_t) k];

        bandDb[b] = 10.0 * std::log10 (sum * rate + 1.0e-30);
    }
}

Measures measure (const juce::AudioBuffer<float>& render, double rate, double topHz)
{
    Measures m;
    std::vector<double> energy;
    analyse (render, rate, topHz, m.bandDb, energy);

    const int clickAt = (int) (kClickSeconds * rate);
    const int n = render.getNumSamples();
    double peak = 0.0;
    for (int i = clickAt; i < n; ++i)
        peak = juce::jmax (peak, energy[(size_t) i]);

    // First arrival: the first sample whose amplitude reaches a tenth of the loudest one.
    int arrival = clickAt;
    while (arrival < n && energy[(size_t) arrival] < 0.01 * peak)
        ++arrival;
    m.arrivalMs = (arrival - clickAt) * 1000.0 / rate;

    // Schroeder's backward integral from the click on; the decay time from its fall from -5 to -25 dB.
    std::vector<double> remaining ((size_t) n + 1, 0.0);
    for (int i = n - 1; i >= clickAt; --i)
        remaining[(size_t) i] = remaining[(size_t) i + 1] + energy[(size_t) i];

    const auto timeAt = [&] (double db)
    {
        const double threshold = remaining[(size_t) clickAt] * std::pow (10.0, db / 10.0);
        int i = clickAt;
        while (i < n && remaining[(size_t) i] > threshold)
            ++i;
        return (i - clickAt) / rate;
    };
    m.decaySeconds = 3.0 * (timeAt (-25.0) - timeAt (-5.0));
    return m;
}

/** The top band reaches as far as both rates carry it, and never past 20 kHz. */
double topOfBands (double rate) { return juce::jmin (20000.0, 0.5 * rate * 0.91, 0.5 * kReferenceRate * 0.91); }

std::string describe (const Measures& m, const Measures& reference)
{
    std::ostringstream s;
    s << std::fixed << std::setprecision (2) << "bands (dB vs 48 kHz):";
    for (int b = 0; b < kNumBands; ++b)
        s << ' ' << std::showpos << m.bandDb[b] - reference.bandDb[b] << std::noshowpos;
    s << std::setprecision (3) << "; arrival " << m.arrivalMs << " ms (" << reference.arrivalMs << ")"
      << "; decay " << m.decaySeconds << " s (" << reference.decaySeconds << ")";
    return s.str();
}

/** Checks the renders at the other rates against the 48 kHz one; prints each comparison, since the
    figures are what a listener would notice first. */
void expectSameRoomAtEveryRate (const Listen& listen)
{
    const auto reference = renderClick (kReferenceRate, listen);

    for (const double rate : { 44100.0, 88200.0, 96000.0 })
    {
        const double top = topOfBands (rate);
        const auto expected = measure (reference, kReferenceRate, top);
        const auto m = measure (renderClick (rate, listen), rate, top);
        std::cout << "  " << listen.label() << " at " << rate << " Hz: " << describe (m, expected) << "\n";

        const auto where = listen.label() + " at " + std::to_string ((int) rate) + " Hz";

        for (int b = 0; b < kNumBands; ++b)
        {
            // The 16 kHz octave reaches 11.3 to 20 kHz here; its top edge is where the low-pass starts.
            const double tolerance = kBandCentresHz[b] > 10000.0 ? 0.5 : 0.3;
            EXPECT_NEAR (m.bandDb[b], expected.bandDb[b], tolerance) << where << ", " << kBandCentresHz[b] << " Hz octave";
        }

        EXPECT_NEAR (m.arrivalMs, expected.arrivalMs, 0.1) << where;
        EXPECT_NEAR (m.decaySeconds / expected.decaySeconds, 1.0, 0.02) << where;
    }
}
} // namespace

TEST (ResampledRoom, EveryMicrophoneSoundsAtOtherRatesAsAt48k)
{
    for (int mic = 0; mic < 4; ++mic)
        expectSameRoomAtEveryRate ({ mic, 0 });
}

TEST (ResampledRoom, TailProgramsSoundAtOtherRatesAsAt48k)
{
    // A hall, and a plate whose recording is bright up to 24 kHz, beyond what 44.1 kHz carries: it
    // keeps its level there all the same, since it is normalised at its recorded rate.
    expectSameRoomAtEveryRate ({ -1, 15 });
    expectSameRoomAtEveryRate ({ -1, 2 });
}
