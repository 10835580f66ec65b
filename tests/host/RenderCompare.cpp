// tolvane_render_compare: compares two renders of the same input written by tolvane-host.
//
//   tolvane_render_compare same    A.wav B.wav                the two are the same bit for bit
//   tolvane_render_compare settled RENDER.wav SETTLED.wav DB  the same bit for bit, or within DB of
//                                                             signal-to-noise ratio of the settled render
//   tolvane_render_compare until   A.wav B.wav SECONDS        the same bit for bit before SECONDS and
//                                                             different within 0.1 s after it (a change
//                                                             heard when it was due, not later)
//
// Prints what it measured: where the renders first differ, the largest difference, the
// signal-to-noise ratio of A against B, their level difference and their loudest 50 ms window
// against B's. Exit code 0 when the check holds, 1 when not, 2 on bad arguments or files.

#include "WavRead.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <vector>

namespace
{
double toDb (double power) { return 10.0 * std::log10 (std::max (power, 1.0e-30)); }

struct Comparison
{
    int firstDifference = -1; // -1: the same bit for bit
    float largest = 0.0f;
    double snrDb = 0.0, levelDb = 0.0;
    double loudestWindowDb = 0.0, loudestWindowAt = 0.0;
};

/** A against B, both of `channels` x `frames`. */
Comparison compare (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, double rate)
{
    Comparison c;
    double signal = 0.0, noise = 0.0, levelA = 0.0;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const float x = a.getSample (ch, i), y = b.getSample (ch, i);
            if (std::memcmp (&x, &y, sizeof (float)) != 0 && (c.firstDifference < 0 || i < c.firstDifference))
                c.firstDifference = i;
            c.largest = std::max (c.largest, std::abs (x - y));
            signal += (double) y * y;
            noise += ((double) x - y) * ((double) x - y);
            levelA += (double) x * x;
        }
    c.snrDb = noise > 0.0 ? toDb (signal) - toDb (noise) : 999.0;
    c.levelDb = toDb (levelA) - toDb (signal);

    // The loudest 50 ms window of A against B's same window; windows of B more than 60 dB below its
    // loudest are raised to that floor, as the live check does.
    const int window = std::max (1, (int) std::lround (0.05 * rate));
    std::vector<std::pair<double, double>> powers;
    double loudestB = 0.0;
    for (int start = 0; start < a.getNumSamples(); start += window)
    {
        const int n = std::min (window, a.getNumSamples() - start);
        double pa = 0.0, pb = 0.0;
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = start; i < start + n; ++i)
            {
                pa += (double) a.getSample (ch, i) * a.getSample (ch, i);
                pb += (double) b.getSample (ch, i) * b.getSample (ch, i);
            }
        powers.emplace_back (pa / n, pb / n);
        loudestB = std::max (loudestB, pb / n);
    }
    const double floor = loudestB * 1.0e-6;
    c.loudestWindowDb = -999.0;
    for (size_t w = 0; w < powers.size(); ++w)
    {
        const double excess = toDb (std::max (powers[w].first, floor)) - toDb (std::max (powers[w].second, floor));
        if (excess > c.loudestWindowDb)
        {
            c.loudestWindowDb = excess;
            c.loudestWindowAt = (double) w * window / rate;
        }
    }
    return c;
}

bool check (bool condition, const juce::String& what)
{
    std::cout << (condition ? "ok:   " : "FAIL: ") << what << std::endl;
    return condition;
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::String mode (argc > 1 ? argv[1] : "");
    const bool withArgument = mode == "settled" || mode == "until";
    if ((mode != "same" && ! withArgument) || argc != (withArgument ? 5 : 4))
    {
        std::cerr << "usage: tolvane_render_compare same A.wav B.wav | settled RENDER.wav SETTLED.wav DB"
                  << " | until A.wav B.wav SECONDS" << std::endl;
        return 2;
    }

    juce::AudioBuffer<float> a, b;
    double rateA = 0.0, rateB = 0.0;
    if (! readRender (juce::File (argv[2]), a, rateA) || ! readRender (juce::File (argv[3]), b, rateB))
    {
        std::cerr << "tolvane_render_compare: cannot read " << argv[2] << " or " << argv[3] << std::endl;
        return 2;
    }
    const auto nameA = juce::File (argv[2]).getFileName(), nameB = juce::File (argv[3]).getFileName();
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples() || rateA != rateB)
    {
        check (false, nameA + " and " + nameB + " have the same channels, length and rate");
        return 1;
    }

    const auto c = compare (a, b, rateA);
    std::cout << nameA << " against " << nameB << ": "
              << (c.firstDifference < 0 ? juce::String ("the same bit for bit")
                                        : "first difference at sample " + juce::String (c.firstDifference) + " ("
                                              + juce::String (c.firstDifference / rateA, 3) + " s), largest "
                                              + juce::String (c.largest) + ", SNR " + juce::String (c.snrDb, 1)
                                              + " dB, level " + juce::String (c.levelDb, 2)
                                              + " dB, loudest 50 ms window " + juce::String (c.loudestWindowDb, 2)
                                              + " dB at " + juce::String (c.loudestWindowAt, 2) + " s")
              << std::endl;

    if (mode == "same")
        return check (c.firstDifference < 0, nameA + " and " + nameB + " are the same bit for bit") ? 0 : 1;

    if (mode == "settled")
    {
        const double minimum = std::atof (argv[4]);
        const auto measured = c.firstDifference < 0 ? juce::String ("identical") : juce::String (c.snrDb, 1) + " dB";
        return check (c.firstDifference < 0 || c.snrDb >= minimum,
                      nameA + " equals the settled render " + nameB + " bit for bit or within "
                          + juce::String (minimum, 1) + " dB SNR (" + measured + ")")
                   ? 0
                   : 1;
    }

    const int due = (int) std::lround (std::atof (argv[4]) * rateA);
    const int heard = std::min (a.getNumSamples(), due + (int) std::lround (0.1 * rateA));
    bool differsWhenDue = false;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = std::max (0, due); i < heard && ! differsWhenDue; ++i)
            differsWhenDue = a.getSample (ch, i) != b.getSample (ch, i);

    bool ok = check (c.firstDifference < 0 || c.firstDifference >= due,
                     nameA + " and " + nameB + " are the same before sample " + juce::String (due));
    ok = check (differsWhenDue, nameA + " and " + nameB + " differ between samples " + juce::String (due) + " and "
                                    + juce::String (heard))
         && ok;
    return ok ? 0 : 1;
}
