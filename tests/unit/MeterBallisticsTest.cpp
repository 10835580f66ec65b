#include "editor/mixer/MeterBallistics.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Meter
{
    float level = -100.0f, hold = -100.0f;
    int ticks = 0;

    void tick (float levelDb) { MeterBallistics::tick (levelDb, level, hold, ticks); }
};
} // namespace

TEST (MeterBallistics, PeakToDbHasAFloor)
{
    struct Case { float peak, db; };
    const std::vector<Case> cases { { 1.0f, 0.0f }, { 0.5f, -6.0206f }, { 1.0e-6f, -100.0f }, { 1.0e-7f, -100.0f },
                                    { 0.0f, -100.0f }, { -1.0f, -100.0f }, { std::nanf (""), -100.0f } };
    for (const auto& c : cases)
        EXPECT_NEAR (MeterBallistics::peakToDb (c.peak), c.db, 1.0e-3f) << "peak " << c.peak;
}

// A full-scale peak, then silence: the hold stays for 35 further ticks, then falls 1.2 dB a tick
// to the floor; the level falls 0.9 dB a tick.
TEST (MeterBallistics, HoldThenFall)
{
    Meter m;
    m.tick (0.0f);
    EXPECT_FLOAT_EQ (m.level, 0.0f);
    EXPECT_FLOAT_EQ (m.hold, 0.0f);

    struct Row { int tick; float level, hold; };
    const std::vector<Row> rows {
        { 1, -0.9f, 0.0f }, { 10, -9.0f, 0.0f }, { 35, -31.5f, 0.0f }, // held through tick 35
        { 36, -32.4f, -1.2f }, { 37, -33.3f, -2.4f },                    // then falling
        { 110, -99.0f, -90.0f }, { 111, -99.9f, -91.2f }, { 112, -100.0f, -92.4f }, { 200, -100.0f, -100.0f },
    };
    int done = 0;
    for (const auto& r : rows)
    {
        while (done < r.tick)
        {
            m.tick (-100.0f);
            ++done;
        }
        EXPECT_NEAR (m.level, r.level, 1.0e-3f) << "tick " << r.tick;
        EXPECT_NEAR (m.hold, r.hold, 1.0e-3f) << "tick " << r.tick;
    }
}

TEST (MeterBallistics, RisesAtOnceAndANewPeakRestartsTheHold)
{
    Meter m;
    for (int i = 0; i < 40; ++i)
        m.tick (-6.0f);
    EXPECT_FLOAT_EQ (m.level, -6.0f);
    EXPECT_FLOAT_EQ (m.hold, -6.0f); // a steady level keeps renewing its own hold

    m.tick (-3.0f);
    EXPECT_FLOAT_EQ (m.level, -3.0f);
    EXPECT_FLOAT_EQ (m.hold, -3.0f);
    EXPECT_EQ (m.ticks, 36);

    m.tick (-3.5f); // a fall smaller than one tick's step lands on the new level
    EXPECT_FLOAT_EQ (m.level, -3.5f);
    EXPECT_FLOAT_EQ (m.hold, -3.0f);
}
