// What a block of the signal road costs, against the bare cost of the convolutions it runs.
//
//   build/tolvane_bench                      (or: ctest -L benchmark --verbose)
//
// At 48 kHz, blocks of 512, stereo: (a) the defaults, (b) a heavy setting (all four strips with
// saturation and high-pass, modulation and drive, a convolution tail program), and (c) the
// juce::dsp::Convolution instances of (a) and (b) alone, with impulse responses of the same
// lengths. Everything around the convolutions must stay cheap: (a) and (b) may each cost at most
// 1.25x their own bare convolutions; the run fails otherwise. "realtime" is the real-time factor:
// seconds of audio processed per second of CPU.

#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <iostream>
#include <map>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kMicIrFrames = 83083;       // each microphone's room response
constexpr int kLongestTailFrames = 190864; // the longest tail program
constexpr int kTailProgram = 2;
constexpr float kMaxCostRatio = 1.25f;

/** Stereo noise with a 60 dB exponential decay and unit energy, like a room's response: the
    output stays at the input's level, so the soft limit is as idle as in real use. */
juce::AudioBuffer<float> decayingNoise (int frames, int seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> ir (2, frames);
    for (int ch = 0; ch < 2; ++ch)
    {
        double energy = 0.0;
        for (int i = 0; i < frames; ++i)
        {
            const float x = (2.0f * random.nextFloat() - 1.0f) * std::exp (-6.9f * (float) i / (float) frames);
            ir.setSample (ch, i, x);
            energy += (double) x * x;
        }
        ir.applyGain (ch, 0, frames, (float) (1.0 / std::sqrt (energy)));
    }
    return ir;
}

juce::AudioBuffer<float> noiseBlock()
{
    juce::Random random (99);
    juce::AudioBuffer<float> block (2, kBlock);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < kBlock; ++i)
            block.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));
    return block;
}

/** Hands `ir` to `convolution` and processes silence until JUCE has swapped in the new engine and
    finished its cross-fade, so that the benchmark measures one engine, not two. */
template <typename ConvolutionType>
void loadAndSettle (ConvolutionType& convolution, juce::AudioBuffer<float> ir)
{
    const int frames = ir.getNumSamples();
    convolution.loadImpulseResponse (std::move (ir), kRate, juce::dsp::Convolution::Stereo::yes,
                                     juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);

    juce::AudioBuffer<float> silence (2, kBlock);
    for (int i = 0; i < 20000 && convolution.getCurrentIRSize() != frames; ++i)
    {
        silence.clear();
        juce::dsp::AudioBlock<float> block (silence);
        convolution.process (juce::dsp::ProcessContextReplacing<float> (block));
        juce::Thread::sleep (1);
    }
    convolution.reset(); // ends the cross-fade
}

void setParameter (TolvaneProcessor& p, const juce::String& id, float value)
{
    auto* parameter = p.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** A processor at 48 kHz / 512 whose convolutions hold impulse responses of the real lengths. */
std::unique_ptr<TolvaneProcessor> makeRoad (bool heavy)
{
    auto p = std::make_unique<TolvaneProcessor>();
    p->prepareToPlay (kRate, kBlock);
    p->cancelPendingUpdate(); // the benchmark loads its own impulse responses

    for (int k = 0; k < TolvaneProcessor::kNumMics; ++k)
    {
        p->irSlots[(size_t) k].numChannels = (k == 0 || k == 3) ? 1 : 2;
        loadAndSettle (p->mics[(size_t) k].convolution, decayingNoise (kMicIrFrames, k));
    }

    if (heavy)
    {
        for (int k = 0; k < TolvaneProcessor::kNumMics; ++k)
        {
            setParameter (*p, TolvaneProcessor::paramID (k, "mute"), 0.0f);
            setParameter (*p, TolvaneProcessor::paramID (k, "satDrive"), 50.0f);
            setParameter (*p, TolvaneProcessor::paramID (k, "hpf"), 1.0f);
        }
        setParameter (*p, "mod", 50.0f);
        setParameter (*p, "drive", 40.0f);
        setParameter (*p, "tailType", (float) kTailProgram);
        p->cancelPendingUpdate();

        loadAndSettle (p->tailEngine.convolution, decayingNoise (kLongestTailFrames, 10));
        p->tailEngine.loadedTailType = kTailProgram;
        p->tailEngine.tailLoaded = true;
    }

    return p;
}

void reportRealtime (benchmark::State& state)
{
    state.counters["realtime"] = benchmark::Counter ((double) state.iterations() * kBlock / kRate, benchmark::Counter::kIsRate);
}

void road (benchmark::State& state, bool heavy)
{
    auto p = makeRoad (heavy);
    const auto input = noiseBlock();
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        p->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportRealtime (state);
}

/** The convolutions of a road alone: each strip's copy of the input through its convolution, and
    the tail's copy of the mix through the tail convolution. */
void bareConvolutions (benchmark::State& state, int numMics, bool withTail)
{
    std::vector<std::unique_ptr<juce::dsp::Convolution>> convolutions;
    const juce::dsp::ProcessSpec spec { kRate, (juce::uint32) kBlock, 2 };

    for (int k = 0; k < numMics + (withTail ? 1 : 0); ++k)
    {
        convolutions.push_back (std::make_unique<juce::dsp::Convolution> (juce::dsp::Convolution::NonUniform { 1024 }));
        convolutions.back()->prepare (spec);
        loadAndSettle (*convolutions.back(), decayingNoise (k < numMics ? kMicIrFrames : kLongestTailFrames, k));
    }

    const auto input = noiseBlock();
    juce::AudioBuffer<float> buffer (2, kBlock);

    for (auto _ : state)
    {
        for (auto& convolution : convolutions)
        {
            buffer.makeCopyOf (input, true);
            juce::dsp::AudioBlock<float> block (buffer);
            convolution->process (juce::dsp::ProcessContextReplacing<float> (block));
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
    }
    reportRealtime (state);
}

// The defaults hear one strip (the mid pair) and no convolution tail.
BENCHMARK_CAPTURE (road, defaults, false)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (bareConvolutions, defaults, 1, false)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (road, heavy, true)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (bareConvolutions, heavy, 4, true)->Unit (benchmark::kMicrosecond);

/** Prints as usual and keeps each run's CPU time per block for the cost ratios. */
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
            cpuPerBlock[run.benchmark_name()] = run.GetAdjustedCPUTime();
    }

    /** CPU time per block of a benchmark: the median of its repetitions when there were any. */
    double timeOf (const std::string& name) const
    {
        for (const auto& key : { name + "_median", name })
            if (const auto found = cpuPerBlock.find (key); found != cpuPerBlock.end())
                return found->second;
        return 0.0;
    }

    std::map<std::string, double> cpuPerBlock;
};
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    bool withinTarget = true;
    for (const char* setting : { "defaults", "heavy" })
    {
        const double road = reporter.timeOf (std::string ("road/") + setting);
        const double bare = reporter.timeOf (std::string ("bareConvolutions/") + setting);
        if (road <= 0.0 || bare <= 0.0)
            continue;

        const double ratio = road / bare;
        std::cout << setting << ": " << juce::String (ratio, 3) << "x the cost of its bare convolutions (target at most "
                  << kMaxCostRatio << "x)" << std::endl;
        withinTarget = withinTarget && ratio <= kMaxCostRatio;
    }

    benchmark::Shutdown();
    return withinTarget ? 0 : 1;
}
