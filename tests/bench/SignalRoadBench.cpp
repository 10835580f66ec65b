// What a block of the signal road costs, against the bare cost of the convolutions it runs.
//
//   build/tolvane_bench [--rounds N] [--blocks N]     (or: ctest -L benchmark --verbose)
//   build/tolvane_bench --instances N [--rounds N]    how alike N instances of the same work run
//   build/tolvane_bench --fft-placements [--rounds N] whether an FFT's speed depends on where its array is
//
// At 48 kHz, blocks of 512, stereo: (a) the defaults, (b) a heavy setting (all four strips with
// saturation and high-pass, modulation and drive, a convolution tail program), and (c) the
// juce::dsp::Convolution instances of (a) and (b) alone, with impulse responses of the same
// lengths. Everything around the convolutions must stay cheap: (a) and (b) may each cost at most
// 1.25x their own bare convolutions; the run fails otherwise.
//
// Each road and its bare convolutions are built once and warmed up. Then, round after round, each
// of the four runs a short slice of blocks in turn (a road and its bare convolutions swapping places
// every other round), on one core where the system allows it: whatever else the machine is doing
// falls on a road and its bare convolutions alike, and each round gives one ratio of their costs. The figures are the
// median cost per block of each side, the median of the rounds' ratios and its interquartile
// range. Costs are the CPU time of the measuring thread, so time spent descheduled does not count.

#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <sched.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kMicIrFrames = 83083;       // each microphone's room response
constexpr int kLongestTailFrames = 190864; // the longest tail program
constexpr int kTailProgram = 2;
constexpr double kMaxCostRatio = 1.25;
constexpr int kWarmUpBlocks = 100;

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

/** Something that processes blocks of 512 stereo frames. */
struct Subject
{
    virtual ~Subject() = default;
    virtual void processBlock() = 0;

    const juce::AudioBuffer<float> input = noiseBlock();
    juce::AudioBuffer<float> buffer { 2, kBlock };
};

/** A processor at 48 kHz / 512 whose convolutions hold impulse responses of the real lengths. */
struct Road final : Subject
{
    explicit Road (bool heavy)
    {
        p.prepareToPlay (kRate, kBlock);
        p.cancelPendingUpdate(); // the benchmark loads its own impulse responses

        for (int k = 0; k < TolvaneProcessor::kNumMics; ++k)
        {
            p.irSlots[(size_t) k].numChannels = (k == 0 || k == 3) ? 1 : 2;
            loadAndSettle (p.mics[(size_t) k].convolution, decayingNoise (kMicIrFrames, k));
        }

        if (heavy)
        {
            for (int k = 0; k < TolvaneProcessor::kNumMics; ++k)
            {
                setParameter (p, TolvaneProcessor::paramID (k, "mute"), 0.0f);
                setParameter (p, TolvaneProcessor::paramID (k, "satDrive"), 50.0f);
                setParameter (p, TolvaneProcessor::paramID (k, "hpf"), 1.0f);
            }
            setParameter (p, "mod", 50.0f);
            setParameter (p, "drive", 40.0f);
            setParameter (p, "tailType", (float) kTailProgram);
            p.cancelPendingUpdate();

            loadAndSettle (p.tailEngine.convolution, decayingNoise (kLongestTailFrames, 10));
            p.tailEngine.loadedTailType = kTailProgram;
            p.tailEngine.tailLoaded = true;
        }
    }

    void processBlock() override
    {
        buffer.makeCopyOf (input, true);
        p.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    TolvaneProcessor p;
    juce::MidiBuffer midi;
};

/** The convolutions of a road alone: each strip's copy of the input through its convolution, and
    the tail's copy of the mix through the tail convolution. */
struct BareConvolutions final : Subject
{
    BareConvolutions (int numMics, bool withTail)
    {
        const juce::dsp::ProcessSpec spec { kRate, (juce::uint32) kBlock, 2 };
        for (int k = 0; k < numMics + (withTail ? 1 : 0); ++k)
        {
            const juce::dsp::Convolution::NonUniform headSize { 1024 };
            convolutions.push_back (std::make_unique<juce::dsp::Convolution> (headSize));
            convolutions.back()->prepare (spec);
            loadAndSettle (*convolutions.back(), decayingNoise (k < numMics ? kMicIrFrames : kLongestTailFrames, k));
        }
    }

    void processBlock() override
    {
        for (auto& convolution : convolutions)
        {
            buffer.makeCopyOf (input, true);
            juce::dsp::AudioBlock<float> block (buffer);
            convolution->process (juce::dsp::ProcessContextReplacing<float> (block));
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
    }

    std::vector<std::unique_ptr<juce::dsp::Convolution>> convolutions;
};

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

/** CPU time per block, in microseconds, of `blocks` blocks of `subject`. */
double timeSlice (Subject& subject, int blocks)
{
    const double start = threadCpuSeconds();
    for (int i = 0; i < blocks; ++i)
        subject.processBlock();
    return 1.0e6 * (threadCpuSeconds() - start) / blocks;
}

/** The q-quantile of `values`, interpolating between neighbours. */
double quantile (std::vector<double> values, double q)
{
    std::sort (values.begin(), values.end());
    const double position = q * (double) (values.size() - 1);
    const auto below = (size_t) std::floor (position);
    const auto above = std::min (below + 1, values.size() - 1);
    return values[below] + (position - (double) below) * (values[above] - values[below]);
}

struct Spread
{
    double median, q1, q3;
};

Spread spreadOf (const std::vector<double>& values)
{
    return { quantile (values, 0.5), quantile (values, 0.25), quantile (values, 0.75) };
}

/** Pins the calling thread to the core it runs on, so that it is not moved between caches. */
std::string pinToOneCore()
{
    const int core = sched_getcpu();
    cpu_set_t set;
    CPU_ZERO (&set);
    CPU_SET ((size_t) core, &set);
    if (core < 0 || sched_setaffinity (0, sizeof (set), &set) != 0)
        return std::string ("not pinned to a core (") + std::strerror (errno) + ")";
    return "pinned to core " + std::to_string (core);
}

struct Options
{
    int rounds = 200;
    int blocksPerSlice = 16;
    int instances = 0;
    bool fftPlacements = false;
};

Options parse (int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i)
    {
        const std::string name = argv[i];
        const auto value = [&] { return i + 1 < argc ? std::max (1, std::atoi (argv[++i])) : 1; };
        if (name == "--rounds")
            options.rounds = value();
        else if (name == "--blocks")
            options.blocksPerSlice = value();
        else if (name == "--instances")
            options.instances = value();
        else if (name == "--fft-placements")
            options.fftPlacements = true;
        else
            std::fprintf (stderr, "unknown option %s\n", name.c_str());
    }
    return options;
}

/** Warms every subject up, then runs each for a slice per round, in the order `orderOf` gives for
    the round; the CPU time per block of each slice, per subject. */
template <typename Order>
std::vector<std::vector<double>> interleave (const std::vector<Subject*>& subjects, const Options& options,
                                             Order orderOf)
{
    for (auto* subject : subjects)
        for (int i = 0; i < kWarmUpBlocks; ++i)
            subject->processBlock();

    std::vector<std::vector<double>> costs (subjects.size());
    for (int round = 0; round < options.rounds; ++round)
        for (size_t k = 0; k < subjects.size(); ++k)
        {
            const size_t index = orderOf (round, k);
            costs[index].push_back (timeSlice (*subjects[index], options.blocksPerSlice));
        }
    return costs;
}

int compareRoadsWithBareConvolutions (const Options& options)
{
    struct Setting
    {
        const char* name;
        std::unique_ptr<Subject> road, bare;
    };

    // The defaults hear one strip (the mid pair) and no convolution tail.
    Setting settings[] = {
        { "defaults", std::make_unique<Road> (false), std::make_unique<BareConvolutions> (1, false) },
        { "heavy", std::make_unique<Road> (true), std::make_unique<BareConvolutions> (4, true) },
    };

    const auto pinning = pinToOneCore();
    std::vector<Subject*> subjects;
    for (auto& setting : settings)
        subjects.insert (subjects.end(), { setting.road.get(), setting.bare.get() });
    // Subjects come in pairs (a road, then its bare convolutions); every other round swaps the two
    // of each pair. No subject ever runs twice in a row, which would find its data still in the
    // caches, and each side of a pair goes first as often as the other.
    const auto costs = interleave (subjects, options, [] (int round, size_t k) { return round % 2 == 0 ? k : k ^ 1u; });

    std::printf ("%d rounds of %d blocks a side, CPU time of the measuring thread, %s\n", options.rounds,
                 options.blocksPerSlice, pinning.c_str());
    std::printf ("%-9s %23s %23s %24s %10s\n", "setting", "road us/block (IQR)", "bare us/block (IQR)",
                 "road/bare (IQR)", "real time");

    bool withinTarget = true;
    for (size_t s = 0; s < std::size (settings); ++s)
    {
        const auto& roadCosts = costs[2 * s];
        const auto& bareCosts = costs[2 * s + 1];
        std::vector<double> ratios;
        for (size_t round = 0; round < roadCosts.size(); ++round)
            ratios.push_back (roadCosts[round] / bareCosts[round]);

        const auto road = spreadOf (roadCosts), bare = spreadOf (bareCosts), ratio = spreadOf (ratios);
        std::printf ("%-9s %7.0f (%5.0f-%5.0f)     %7.0f (%5.0f-%5.0f)     %5.3fx (%5.3f-%5.3f)   %8.1fx\n",
                     settings[s].name, road.median, road.q1, road.q3, bare.median, bare.q1, bare.q3, ratio.median,
                     ratio.q1, ratio.q3, 1.0e6 * kBlock / kRate / road.median);
        withinTarget = withinTarget && ratio.median <= kMaxCostRatio;
    }

    std::printf ("target: a median ratio of at most %.2fx for each setting: %s\n", kMaxCostRatio,
                 withinTarget ? "met" : "NOT MET");
    return withinTarget ? 0 : 1;
}

/** Instances of one kind of work should cost the same; where one lands in memory must not decide
    its speed. Times `count` sets of the heavy setting's bare convolutions side by side. */
int compareInstances (const Options& options)
{
    std::vector<std::unique_ptr<Subject>> instances;
    std::vector<Subject*> subjects;
    for (int i = 0; i < options.instances; ++i)
    {
        instances.push_back (std::make_unique<BareConvolutions> (4, true));
        subjects.push_back (instances.back().get());
    }

    // Round robin, each round starting one further on: no instance runs twice in a row.
    const auto pinning = pinToOneCore();
    const auto costs = interleave (subjects, options,
                                   [&] (int round, size_t k) { return (k + (size_t) round) % subjects.size(); });

    std::printf ("%d instances of the heavy setting's bare convolutions, %d rounds of %d blocks each, %s\n",
                 options.instances, options.rounds, options.blocksPerSlice, pinning.c_str());
    double fastest = 1.0e300, slowest = 0.0;
    for (size_t i = 0; i < costs.size(); ++i)
    {
        const auto cost = spreadOf (costs[i]);
        std::printf ("instance %2zu: %7.0f us/block (IQR %5.0f-%5.0f)\n", i, cost.median, cost.q1, cost.q3);
        fastest = std::min (fastest, cost.median);
        slowest = std::max (slowest, cost.median);
    }
    std::printf ("slowest / fastest: %.3fx\n", slowest / fastest);
    return 0;
}

/** JUCE's FFT on arrays that start at different offsets within a memory page, side by side. JUCE
    plans FFTW's transforms for unaligned arrays (no SIMD on the caller's data), and FFTW's scratch
    comes from our pool at one fixed page offset: where an array landed should change nothing. */
int compareFftPlacements (const Options& options)
{
    const std::vector<int> offsets { 0, 16, 32, 64, 96, 128, 256, 512, 1024, 2048, 3072, 4080 };
    const auto pinning = pinToOneCore();
    std::printf ("JUCE's FFT, forward and inverse in place, %d rounds, %s\n", options.rounds, pinning.c_str());

    for (int order : { 10, 11, 12 })
    {
        const juce::dsp::FFT fft (order);
        const int size = fft.getSize();
        const int transformsPerSlice = (1 << 20) / size; // a few milliseconds
        std::vector<std::unique_ptr<char[]>> storage;
        std::vector<float*> arrays;
        for (int offset : offsets)
        {
            storage.push_back (std::make_unique<char[]> ((size_t) size * 8 + 8192));
            const auto page = ((uintptr_t) storage.back().get() + 4095) & ~(uintptr_t) 4095;
            arrays.push_back (reinterpret_cast<float*> (page + (uintptr_t) offset));
            std::fill (arrays.back(), arrays.back() + 2 * size, 0.25f);
        }

        std::vector<std::vector<double>> costs (offsets.size());
        for (int round = 0; round < options.rounds; ++round)
            for (size_t k = 0; k < offsets.size(); ++k)
            {
                const size_t index = (k + (size_t) round) % offsets.size();
                const double start = threadCpuSeconds();
                for (int i = 0; i < transformsPerSlice; ++i)
                {
                    fft.performRealOnlyForwardTransform (arrays[index], true);
                    fft.performRealOnlyInverseTransform (arrays[index]);
                }
                costs[index].push_back (1.0e9 * (threadCpuSeconds() - start) / transformsPerSlice);
            }

        double fastest = 1.0e300, slowest = 0.0;
        std::printf ("%5d points:", size);
        for (size_t k = 0; k < offsets.size(); ++k)
        {
            const double median = quantile (costs[k], 0.5);
            std::printf (" %d:%.0f", offsets[k], median);
            fastest = std::min (fastest, median);
            slowest = std::max (slowest, median);
        }
        std::printf (" (offset:ns)  slowest / fastest %.3fx\n", slowest / fastest);
    }
    return 0;
}
} // namespace

int main (int argc, char** argv)
{

    juce::ScopedJuceInitialiser_GUI juce;
    const auto options = parse (argc, argv);
    if (options.fftPlacements)
        return compareFftPlacements (options);
    return options.instances > 0 ? compareInstances (options) : compareRoadsWithBareConvolutions (options);
}
