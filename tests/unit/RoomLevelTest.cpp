// The room's level does not depend on the host's rate: the same pink noise through each microphone
// alone, and through tail programs alone, comes out as loud at 44.1, 88.2, 96 and 192 kHz as at
// 48 kHz. The responses are recorded at 48 kHz and reach the convolutions at the host's rate, so
// their loudness hinges on how they are scaled on the way.

#include "RoomRendering.h"

#include <iomanip>
#include <iostream>
#include <sstream>

using namespace testing_room;

namespace
{
constexpr double kNoiseSeconds = 0.6;
constexpr double kMeasureFromSeconds = 0.2; // once the early sound of each room is in
constexpr float kNoiseDb = -12.0f;
constexpr double kRates[] = { 44100.0, 88200.0, 96000.0, 192000.0 };

struct Case
{
    const char* name;
    Listen listen;
};

void PrintTo (const Case& c, std::ostream* os) { *os << c.name; }

// Each microphone alone through the whole road, wet only; and three programs alone, one of them a
// plate whose recording is bright up to 24 kHz, beyond what 44.1 kHz carries.
const Case kCases[] = {
    { "Mic0", { { 0 } } },
    { "Mic1", { { 1 } } },
    { "Mic2", { { 2 } } },
    { "Mic3", { { 3 } } },
    { "PlateAPlate", { {}, 2 } },
    { "HallJazz", { {}, 13 } },
    { "ChurchLarge", { {}, 17 } },
};

double renderedLevelDb (double rate, const Listen& listen)
{
    Room room (rate, listen, { { "drywet", 100.0f } });
    const auto out = room.render (pinkNoise (rate, kNoiseSeconds, kNoiseDb, 7));
    return levelDb (out, rate, kMeasureFromSeconds, kNoiseSeconds);
}

class RoomLevel : public ::testing::TestWithParam<Case>
{
};
} // namespace

TEST_P (RoomLevel, IsTheSameAtEveryRate)
{
    const auto& c = GetParam();
    const double reference = renderedLevelDb (kReferenceRate, c.listen);
    std::ostringstream figures;
    figures << std::fixed << std::setprecision (3) << std::showpos;

    for (const double rate : kRates)
    {
        const double difference = renderedLevelDb (rate, c.listen) - reference;
        figures << "  " << rate / 1000.0 << " kHz: " << difference << " dB";
        EXPECT_NEAR (difference, 0.0, 0.1) << c.name << " at " << rate << " Hz";
    }

    std::cout << "  " << c.name << " against 48 kHz:" << figures.str() << "\n";
}

INSTANTIATE_TEST_SUITE_P (Alone, RoomLevel, ::testing::ValuesIn (kCases),
                          [] (const ::testing::TestParamInfo<Case>& param) { return std::string (param.param.name); });
