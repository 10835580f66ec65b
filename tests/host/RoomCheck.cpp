// tolvane_room_check: makes the click that the end-to-end room tests render through the bundle,
// and measures what comes back.
//
//   tolvane_room_check click   OUT.wav                   a stereo click at 0.1 s, 0.5 s long
//   tolvane_room_check mics    CLOSE MID FAR CORNER      first arrival rises, direct-to-reverberant falls
//   tolvane_room_check rising  FORWARD REVERSED          the reversed room builds up instead of dying away
//   tolvane_room_check tails   PROGRAM...                every program rings, and no two sound alike
//
// The renders are 32-bit float WAVs written by tolvane-host. Exit code 0 when the check holds.
// Plain C++ on purpose: it reads and writes only the simple WAVs involved.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace
{
constexpr int kClickAt = 4800; // 0.1 s at 48 kHz
constexpr double kRate = 48000.0;

struct Audio
{
    int channels = 0;
    double rate = 0.0;
    std::vector<std::vector<float>> samples; // [channel][frame]

    int frames() const { return samples.empty() ? 0 : (int) samples[0].size(); }
};

std::uint32_t readU32 (const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((std::uint32_t) p[3] << 24); }
std::uint16_t readU16 (const unsigned char* p) { return (std::uint16_t) (p[0] | (p[1] << 8)); }

bool readWav (const std::string& path, Audio& audio)
{
    std::ifstream in (path, std::ios::binary);
    std::vector<unsigned char> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());

    if (bytes.size() < 12 || std::memcmp (bytes.data(), "RIFF", 4) != 0 || std::memcmp (bytes.data() + 8, "WAVE", 4) != 0)
        return false;

    int format = 0, bits = 0;
    for (std::size_t pos = 12; pos + 8 <= bytes.size();)
    {
        const auto* chunk = bytes.data() + pos;
        const std::size_t size = readU32 (chunk + 4);
        const std::size_t body = pos + 8;

        if (std::memcmp (chunk, "fmt ", 4) == 0 && size >= 16 && body + size <= bytes.size())
        {
            format = readU16 (bytes.data() + body);
            audio.channels = readU16 (bytes.data() + body + 2);
            audio.rate = readU32 (bytes.data() + body + 4);
            bits = readU16 (bytes.data() + body + 14);
            if (format == 0xfffe && size >= 26)
                format = readU16 (bytes.data() + body + 24); // the sub-format's first two bytes
        }
        else if (std::memcmp (chunk, "data", 4) == 0)
        {
            if (format != 3 || bits != 32 || audio.channels <= 0)
                return false;

            const std::size_t available = std::min (size, bytes.size() - body);
            const std::size_t frames = available / (4u * (std::size_t) audio.channels);
            audio.samples.assign ((std::size_t) audio.channels, std::vector<float> (frames));

            for (std::size_t i = 0; i < frames; ++i)
                for (int ch = 0; ch < audio.channels; ++ch)
                    std::memcpy (&audio.samples[(std::size_t) ch][i], bytes.data() + body + 4 * (i * (std::size_t) audio.channels + (std::size_t) ch), 4);
            return true;
        }

        pos = body + size + (size & 1);
    }
    return false;
}

void putU32 (std::ofstream& out, std::uint32_t v) { out.put ((char) (v & 0xff)).put ((char) ((v >> 8) & 0xff)).put ((char) ((v >> 16) & 0xff)).put ((char) (v >> 24)); }
void putU16 (std::ofstream& out, std::uint16_t v) { out.put ((char) (v & 0xff)).put ((char) (v >> 8)); }

bool writeClick (const std::string& path)
{
    const int frames = 24000;
    std::ofstream out (path, std::ios::binary);
    out.write ("RIFF", 4); putU32 (out, 36 + (std::uint32_t) frames * 8); out.write ("WAVE", 4);
    out.write ("fmt ", 4); putU32 (out, 16); putU16 (out, 3); putU16 (out, 2); putU32 (out, 48000);
    putU32 (out, 48000 * 8); putU16 (out, 8); putU16 (out, 32);
    out.write ("data", 4); putU32 (out, (std::uint32_t) frames * 8);
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < 2; ++ch)
        {
            const float v = i == kClickAt ? 0.25f : 0.0f;
            out.write (reinterpret_cast<const char*> (&v), 4);
        }
    return (bool) out;
}

double energyAt (const Audio& a, int i)
{
    double e = 0.0;
    for (const auto& ch : a.samples)
        e += (double) ch[(std::size_t) i] * ch[(std::size_t) i];
    return e;
}

double energy (const Audio& a, int from, int to)
{
    double e = 0.0;
    for (int i = std::max (0, from); i < std::min (to, a.frames()); ++i)
        e += energyAt (a, i);
    return e;
}

/** First frame after the click whose level reaches a tenth of the loudest frame. */
int firstArrival (const Audio& a)
{
    double peak = 0.0;
    for (int i = kClickAt; i < a.frames(); ++i)
        peak = std::max (peak, energyAt (a, i));
    for (int i = kClickAt; i < a.frames(); ++i)
        if (energyAt (a, i) >= 0.01 * peak) // amplitude a tenth of the peak
            return i;
    return -1;
}

bool load (const char* path, Audio& audio)
{
    if (readWav (path, audio) && audio.frames() > kClickAt)
        return true;
    std::cerr << "tolvane_room_check: cannot read " << path << "\n";
    return false;
}

int checkMicrophones (int count, char** paths)
{
    if (count != 4)
        return 2;

    const char* names[] = { "close", "mid", "far", "corner" };
    double lastDelayMs = -1.0, lastDrr = 1.0e9;
    bool ok = true;

    for (int m = 0; m < 4; ++m)
    {
        Audio a;
        if (! load (paths[m], a))
            return 1;

        const int arrival = firstArrival (a);
        if (arrival < 0)
        {
            std::cerr << names[m] << ": silent\n";
            return 1;
        }

        // Direct sound: 2.5 ms from the first arrival; everything after it is the room.
        const int directEnd = arrival + (int) (0.0025 * kRate);
        const double drr = 10.0 * std::log10 (energy (a, arrival, directEnd) / std::max (1.0e-30, energy (a, directEnd, a.frames())));
        const double delayMs = (arrival - kClickAt) * 1000.0 / kRate;

        std::cout << names[m] << ": first arrival " << delayMs << " ms, direct-to-reverberant " << drr << " dB\n";

        if (delayMs <= lastDelayMs || drr >= lastDrr)
            ok = false;
        lastDelayMs = delayMs;
        lastDrr = drr;
    }

    if (! ok)
        std::cerr << "tolvane_room_check: the microphones are not in the order close < mid < far < corner\n";
    return ok ? 0 : 1;
}

/** Energy over the room's span in eight equal windows from the click on. */
std::vector<double> envelope (const Audio& a, int span)
{
    std::vector<double> windows (8);
    for (int w = 0; w < 8; ++w)
        windows[(std::size_t) w] = energy (a, kClickAt + w * span / 8, kClickAt + (w + 1) * span / 8);
    return windows;
}

int checkRising (int count, char** paths)
{
    if (count != 2)
        return 2;

    Audio forward, reversed;
    if (! load (paths[0], forward) || ! load (paths[1], reversed))
        return 1;

    const int span = (int) (1.6 * kRate); // the recorded rooms are 1.73 s long
    const auto f = envelope (forward, span);
    const auto r = envelope (reversed, span);

    for (std::size_t w = 0; w < f.size(); ++w)
        std::cout << "window " << w << ": forward " << 10.0 * std::log10 (f[w] + 1e-30) << " dB, reversed "
                  << 10.0 * std::log10 (r[w] + 1e-30) << " dB\n";

    // Forward the room dies away; reversed its energy rises towards the (old) onset at the end.
    const bool forwardFalls = f[0] > f[6];
    const bool reversedRises = r[6] > r[1] && r[7] > r[0];
    if (! forwardFalls || ! reversedRises)
    {
        std::cerr << "tolvane_room_check: the reversed room does not build up\n";
        return 1;
    }
    return 0;
}

int checkTails (int count, char** paths)
{
    std::vector<Audio> tails ((std::size_t) count);
    for (int t = 0; t < count; ++t)
        if (! load (paths[t], tails[(std::size_t) t]))
            return 1;

    bool ok = true;
    for (int t = 0; t < count; ++t)
    {
        // With "tailMix" at 100 the output is the tail alone: a program that did not load would
        // leave it exactly silent. (A one-sample click spread over two normalised rooms peaks
        // around -60 dBFS here.)
        const auto& a = tails[(std::size_t) t];
        double peak = 0.0;
        for (int i = kClickAt; i < a.frames(); ++i)
            peak = std::max (peak, std::sqrt (energyAt (a, i)));
        const double peakDb = 20.0 * std::log10 (peak + 1e-30);
        const double late = energy (a, kClickAt + 24000, a.frames());
        const double lateShare = 10.0 * std::log10 (late / std::max (1.0e-30, energy (a, kClickAt, a.frames())) + 1e-30);
        std::cout << paths[t] << ": peak " << peakDb << " dBFS, energy after 0.5 s " << lateShare << " dB of the whole\n";
        if (! (peakDb > -100.0))
        {
            std::cerr << paths[t] << ": silent tail\n";
            ok = false;
        }
    }

    for (int a = 0; a < count; ++a)
        for (int b = a + 1; b < count; ++b)
        {
            const auto& x = tails[(std::size_t) a];
            const auto& y = tails[(std::size_t) b];
            const int n = std::min (x.frames(), y.frames());
            double diff = 0.0, ex = 0.0, ey = 0.0;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = kClickAt; i < n; ++i)
                {
                    const double u = x.samples[(std::size_t) ch][(std::size_t) i], v = y.samples[(std::size_t) ch][(std::size_t) i];
                    diff += (u - v) * (u - v);
                    ex += u * u;
                    ey += v * v;
                }
            // Different programs: the difference carries a real part of the energy.
            if (diff < 0.05 * std::max (ex, ey))
            {
                std::cerr << paths[a] << " and " << paths[b] << " sound alike\n";
                ok = false;
            }
        }

    return ok ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: tolvane_room_check click|mics|rising|tails FILE...\n";
        return 2;
    }

    const std::string command = argv[1];
    if (command == "click")
        return writeClick (argv[2]) ? 0 : 1;
    if (command == "mics")
        return checkMicrophones (argc - 2, argv + 2);
    if (command == "rising")
        return checkRising (argc - 2, argv + 2);
    if (command == "tails")
        return checkTails (argc - 2, argv + 2);

    std::cerr << "tolvane_room_check: unknown command " << command << "\n";
    return 2;
}
