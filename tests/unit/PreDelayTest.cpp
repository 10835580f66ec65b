// The pre-delay only delays: the room's octave bands do not depend on where the pre-delay knob
// stops, nor, through the default pre-delay, on the host's rate.

#include "RoomRendering.h"

#include <iomanip>
#include <iostream>
#include <sstream>

using namespace testing_room;

namespace
{
constexpr double kRenderSeconds = 2.0;
constexpr double kClickSeconds = 0.05;

/** The bands reach as far as 44.1 kHz carries them, and never past 20 kHz. */
constexpr double kTopHz = 20000.0;

/** The click's octave bands through all four microphones, wet only, with the pre-delay at
    `preDelayMs` (or at its default) and the modulation off; the rest as it comes. The modulation's
    lines sweep, so they read between samples all the time, by design: that dulls the 16 kHz octave
    at 48 kHz by about 1 dB more than at 88.2 or 96 kHz, and by a little more or less wherever the
    sweep happens to be when the sound passes. */
std::vector<double> renderedBands (double rate, float preDelayMs = -1.0f)
{
    std::vector<Setting> settings { { "drywet", 100.0f }, { "mod", 0.0f } };
    if (preDelayMs >= 0.0f)
        settings.push_back ({ "predelay", preDelayMs });

    Room room (rate, { { 0, 1, 2, 3 } }, settings);
    const auto bands = octaveBandsDb (room.render (click (rate, kRenderSeconds, kClickSeconds)), rate, kTopHz);

    // At rest the lines read a whole number of samples, at most half a sample from the set time.
    const double setSamples = (double) room.processor.apvts.getRawParameterValue ("predelay")->load() * 0.001 * rate;
    const float delay = room.processor.preDelayLines[0].getDelay();
    EXPECT_EQ (delay, std::floor (delay)) << "at " << rate << " Hz";
    EXPECT_LE (std::abs (delay - setSamples), 0.5) << "at " << rate << " Hz";

    return bands;
}

std::string describe (const std::vector<double>& bands, const std::vector<double>& reference)
{
    std::ostringstream s;
    s << std::fixed << std::setprecision (2) << std::showpos;
    for (int b = 0; b < kNumBands; ++b)
        s << ' ' << bands[(size_t) b] - reference[(size_t) b];
    return s.str();
}
} // namespace

TEST (PreDelay, SettingsBetweenSamplesLeaveTheRoomsToneAlone)
{
    // 24 ms is 1152 samples; the others fall 0.8, 0.6 and 0.4 of a sample past a whole one.
    const auto reference = renderedBands (kReferenceRate, 24.0f);

    for (const float ms : { 24.1f, 24.2f, 30.3f })
    {
        const auto bands = renderedBands (kReferenceRate, ms);
        std::cout << "  " << ms << " ms, octave bands against 24 ms (dB):" << describe (bands, reference) << "\n";

        for (int b = 0; b < kNumBands; ++b)
            EXPECT_NEAR (bands[(size_t) b], reference[(size_t) b], 0.1)
                << ms << " ms, " << kBandCentresHz[b] << " Hz octave";
    }
}

TEST (PreDelay, DefaultSoundsTheSameAtOtherRates)
{
    // The default 24 ms is a whole number of samples at 48 and 96 kHz, but not at 44.1 (1058.4) or
    // 88.2 kHz (2116.8).
    const auto reference = renderedBands (kReferenceRate);

    for (const double rate : { 44100.0, 88200.0, 96000.0 })
    {
        const auto bands = renderedBands (rate);
        std::cout << "  " << rate << " Hz, octave bands against 48 kHz (dB):" << describe (bands, reference) << "\n";

        for (int b = 0; b < kNumBands; ++b)
        {
            // The 16 kHz octave reaches 11.3 to 20 kHz; its top edge is where the resampler's low-pass starts.
            const double tolerance = kBandCentresHz[b] > 10000.0 ? 0.5 : 0.3;
            EXPECT_NEAR (bands[(size_t) b], reference[(size_t) b], tolerance)
                << rate << " Hz, " << kBandCentresHz[b] << " Hz octave";
        }
    }
}
