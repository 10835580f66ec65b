// What one full repaint of the editor costs, page by page, at the design size and at the largest.
//
//   build/tolvane_paint_bench [--rounds N]          (or: ctest -L benchmark --verbose)
//
// The editor paints everything (header and the page shown) into an image with the software
// renderer, as the framework does for a window, while a prepared processor plays a drum pattern so
// that every meter moves; between two paints the message loop runs long enough for every 41 ms
// timer to fire, as it does between two frames of a real window. The whole process is pinned to
// one core, a few rounds warm the caches (fonts, faceplates, the photograph), then many rounds
// visit every page and size in turn. Reported per page and size: the median CPU time of one paint
// and its interquartile range. The MIXER page repaints everything every 41 ms, so one repaint at
// 1280 x 860 may cost at most 10 ms (a quarter of a core at that rate); the run fails above it.

#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "editor/mixer/MixerTab.h"

#include <cxxabi.h>

#include <sched.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kWarmUpRounds = 5;
constexpr int kDefaultRounds = 40;
constexpr double kMixerBudgetMs = 10.0;

const char* const kPageNames[] = { "HOME", "MIXER", "SNAPSHOTS", "PREFS" };
const juce::Point<int> kSizes[] = { { 1280, 860 }, { 1920, 1290 } };

double threadCpuMs()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
}

/** The whole process (and every thread it starts later) on one core: the last one it may use. */
int pinToOneCore()
{
    cpu_set_t allowed;
    CPU_ZERO (&allowed);
    if (sched_getaffinity (0, sizeof (allowed), &allowed) != 0)
        return -1;
    size_t core = 0;
    for (size_t c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET (c, &allowed))
            core = c;
    if (const char* wanted = std::getenv ("TOLVANE_BENCH_CPU"))
        core = (size_t) std::atoi (wanted);
    cpu_set_t one;
    CPU_ZERO (&one);
    CPU_SET (core, &one);
    return sched_setaffinity (0, sizeof (one), &one) == 0 ? (int) core : -1;
}

/** A bar of kick, snare and hats at 120 bpm, stereo, repeating. */
class DrumPattern
{
public:
    void fill (juce::AudioBuffer<float>& block)
    {
        const int sixteenth = (int) (kRate * 0.125);
        for (int i = 0; i < block.getNumSamples(); ++i, ++position)
        {
            const int step = (position / sixteenth) % 16, t = position % sixteenth;
            const float seconds = (float) t / (float) kRate;
            float s = 0.0f;
            if (step % 4 == 0)
                s += 0.8f * std::sin (juce::MathConstants<float>::twoPi * 55.0f * seconds) * std::exp (-seconds * 18.0f);
            if (step % 8 == 4)
                s += 0.5f * (random.nextFloat() * 2.0f - 1.0f) * std::exp (-seconds * 25.0f);
            s += 0.12f * (random.nextFloat() * 2.0f - 1.0f) * std::exp (-seconds * 90.0f);
            for (int ch = 0; ch < block.getNumChannels(); ++ch)
                block.setSample (ch, i, s);
        }
    }

private:
    juce::Random random { 7 };
    int position = 0;
};

juce::String className (const juce::Component& c)
{
    int status = 0;
    char* readable = abi::__cxa_demangle (typeid (c).name(), nullptr, nullptr, &status);
    const juce::String name (status == 0 ? readable : typeid (c).name());
    std::free (readable);
    return name.fromLastOccurrenceOf ("::", false, false);
}

struct Series
{
    std::vector<double> ms;

    double quantile (double q) const
    {
        auto sorted = ms;
        std::sort (sorted.begin(), sorted.end());
        const double at = q * (double) (sorted.size() - 1);
        const auto below = (size_t) std::floor (at);
        const auto above = std::min (below + 1, sorted.size() - 1);
        return sorted[below] + (at - (double) below) * (sorted[above] - sorted[below]);
    }
};
} // namespace

int main (int argc, char* argv[])
{
    const int core = pinToOneCore();
    int rounds = kDefaultRounds;
    for (int i = 1; i + 1 < argc; ++i)
        if (juce::String (argv[i]) == "--rounds")
            rounds = juce::jmax (5, juce::String (argv[i + 1]).getIntValue());

    juce::ScopedJuceInitialiser_GUI gui;
    auto* messages = juce::MessageManager::getInstance();

    TolvaneProcessor processor;
    for (int mic = 0; mic < 4; ++mic)
        if (auto* mute = processor.apvts.getParameter (TolvaneProcessor::paramID (mic, "mute")))
            mute->setValueNotifyingHost (0.0f); // every card's meter moves
    processor.setPlayConfigDetails (2, 2, kRate, kBlock);
    processor.prepareToPlay (kRate, kBlock);

    DrumPattern drums;
    juce::AudioBuffer<float> block (2, kBlock);
    juce::MidiBuffer midi;
    const auto play = [&] (int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            drums.fill (block);
            processor.processBlock (block, midi);
        }
    };
    // The impulse responses load on the message thread after the preparation.
    for (int i = 0; i < 40; ++i)
    {
        play (4);
        messages->runDispatchLoopUntil (40);
    }

    std::unique_ptr<TolvaneEditor> editor (dynamic_cast<TolvaneEditor*> (processor.createEditorIfNeeded()));
    if (editor == nullptr)
    {
        std::fprintf (stderr, "paint bench: the processor made no editor\n");
        return 1;
    }

    std::vector<juce::Image> canvases;
    for (const auto size : kSizes)
        canvases.emplace_back (juce::Image::ARGB, size.x, size.y, true);
    Series cost[2][4], wall[2][4];

    // One paint of page `page` at size `s`, after the audio and the timers of one frame.
    const auto paintOnce = [&] (size_t s, int page, bool record)
    {
        if (editor->getWidth() != kSizes[s].x)
            editor->setSize (kSizes[s].x, kSizes[s].y);
        if (editor->activeTab != page)
            editor->setActiveTab (page);
        play (4);                               // 43 ms of audio: the meters' peaks move
        messages->runDispatchLoopUntil (45);    // every 41 ms timer fires once

        juce::Graphics g (canvases[s]);
        const auto wallFrom = juce::Time::getMillisecondCounterHiRes();
        const auto from = threadCpuMs();
        editor->paintEntireComponent (g, true);
        const auto took = threadCpuMs() - from;
        if (record)
        {
            cost[s][page].ms.push_back (took);
            wall[s][page].ms.push_back (juce::Time::getMillisecondCounterHiRes() - wallFrom);
        }
    };

    for (int round = 0; round < kWarmUpRounds + rounds; ++round)
        for (size_t s = 0; s < 2; ++s)
            for (int k = 0; k < 4; ++k)
                paintOnce ((s + (size_t) round) % 2, (k + round) % 4, round >= kWarmUpRounds); // interleaved, rotating order

    // Where the MIXER page's time goes at the design size: the editor's own painting (background and
    // header) and each part of the page with its children.
    std::vector<std::pair<juce::String, Series>> parts;
    {
        editor->setSize (kSizes[0].x, kSizes[0].y);
        editor->setActiveTab (1);
        juce::Graphics g (canvases[0]);
        std::vector<juce::Component*> pieces { editor.get() };
        for (auto* child : editor->mixerTab->getChildren())
            pieces.push_back (child);
        parts.resize (pieces.size());
        for (int round = 0; round < rounds; ++round)
        {
            play (4);
            messages->runDispatchLoopUntil (45);
            for (size_t i = 0; i < pieces.size(); ++i)
            {
                const auto from = threadCpuMs();
                if (i == 0)
                    editor->paint (g);
                else
                    pieces[i]->paintEntireComponent (g, true);
                parts[i].second.ms.push_back (threadCpuMs() - from);
            }
        }
        for (size_t i = 0; i < pieces.size(); ++i)
            parts[i].first = i == 0 ? juce::String ("editor background and header") : className (*pieces[i]);
    }

    editor->processor.editorBeingDeleted (editor.get());
    editor.reset();
    processor.releaseResources();

    std::printf ("One full repaint of the editor (CPU time on core %d, %d rounds, live meters):\n\n", core, rounds);
    std::printf ("| page      | 1280 x 860: median (IQR)  | 1920 x 1290: median (IQR) |\n");
    std::printf ("|-----------|---------------------------|---------------------------|\n");
    for (int page = 0; page < 4; ++page)
    {
        std::printf ("| %-9s |", kPageNames[page]);
        for (size_t s = 0; s < 2; ++s)
            std::printf (" %6.2f ms (%5.2f - %5.2f)  |", cost[s][page].quantile (0.5), cost[s][page].quantile (0.25),
                         cost[s][page].quantile (0.75));
        std::printf ("\n");
    }
    std::printf ("\nWall-clock medians (other load on the machine shows here):");
    for (int page = 0; page < 4; ++page)
        std::printf (" %s %.2f / %.2f ms;", kPageNames[page], wall[0][page].quantile (0.5), wall[1][page].quantile (0.5));
    std::printf ("\n");

    std::printf ("\nThe MIXER page at 1280 x 860, part by part (median CPU time):");
    for (const auto& [name, series] : parts)
        std::printf ("\n  %-30s %6.2f ms", name.toRawUTF8(), series.quantile (0.5));
    std::printf ("\n\n");

    const double mixer = cost[0][1].quantile (0.5);
    if (mixer > kMixerBudgetMs)
    {
        std::printf ("FAILED: the MIXER page's full repaint at 1280 x 860 costs %.2f ms, more than %.0f ms\n", mixer, kMixerBudgetMs);
        return 1;
    }
    std::printf ("The MIXER page's full repaint at 1280 x 860: %.2f ms, within %.0f ms (%.0f %% of one core at 41 ms)\n", mixer,
                 kMixerBudgetMs, 100.0 * mixer / 41.0);
    return 0;
}
