// Freeze: the two-second ring, the loop cut from it with its seam crossfaded, the 30 ms crossfades
// in and out, and an edge that finds nothing newly recorded keeping the previous loop.

#include "SignalRoadTesting.h"

using namespace testing_road;

namespace
{
constexpr int kRing = 96000;         // two seconds at 48 kHz
constexpr int kSeam = 2400;          // 50 ms
constexpr int kLoop = kRing - kSeam; // 93600
constexpr int kFade = 1440;          // 30 ms

/** A transparent road, fully wet: the output is the master signal that the ring records. */
struct FreezeHarness : Harness
{
    FreezeHarness() { isolateMic (1); }

    void freeze (bool on) { set ("freeze", on ? 1.0f : 0.0f); }

    juce::AudioBuffer<float> play (int numSamples, const std::function<float (int, int)>& f)
    {
        auto buffer = makeSignal (2, numSamples, [&] (int ch, int i) { return f (ch, played + i); });
        run (buffer);
        played += numSamples;
        return buffer;
    }

    juce::AudioBuffer<float> playSilence (int numSamples) { return play (numSamples, [] (int, int) { return 0.0f; }); }

    int played = 0;
};

float recordedSine (int ch, int i) { return sine (ch == 0 ? 437.0 : 291.0, i); }
} // namespace

TEST (Freeze, TheRingHoldsTwoSecondsAndTheLoopIsTheRingLessItsSeam)
{
    FreezeHarness h;
    auto& p = h.processor;
    EXPECT_EQ (p.freezeBuffer.getNumSamples(), kRing);

    h.play (kRing + 3 * kBlock, recordedSine);
    const int writeAtEdge = p.freezeWritePos;
    h.freeze (true);
    h.playSilence (kBlock);

    EXPECT_EQ (p.freezeLoopLength, kLoop);
    EXPECT_EQ (p.freezeLoopStart, writeAtEdge);
    EXPECT_EQ (p.freezeReadPos, kBlock);
    EXPECT_EQ (p.freezeWritePos, writeAtEdge) << "nothing is recorded while frozen";
    EXPECT_FALSE (p.freezeFilled);
}

TEST (Freeze, TheLoopRepeatsTheRecordingWithoutAStepAtItsSeam)
{
    FreezeHarness h;
    h.play (kRing + 5000, recordedSine);
    h.freeze (true);

    // The live input turns silent: after the fade only the loop is heard.
    const auto out = h.playSilence (kFade + 2 * kLoop + 10);

    float largestStep = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = kFade; i + kLoop < out.getNumSamples(); ++i)
        {
            ASSERT_EQ (out.getSample (ch, i), out.getSample (ch, i + kLoop)) << ch << " " << i;
            largestStep = juce::jmax (largestStep, std::abs (out.getSample (ch, i + 1) - out.getSample (ch, i)));
        }

    // The recorded sines move by at most 2 pi f / rate x 0.5 per sample (0.029 for 437 Hz); a loop
    // without its seam crossfade would jump by up to the whole amplitude where it wraps.
    EXPECT_LT (largestStep, 0.035f);
    EXPECT_GT (rms (out, 0, kFade, kFade + kLoop), 0.3f);
}

TEST (Freeze, CrossfadesInAndOutOverThirtyMilliseconds)
{
    FreezeHarness h;
    auto& p = h.processor;
    h.play (kRing, recordedSine);

    h.freeze (true);
    h.playSilence (kBlock);
    EXPECT_NEAR (p.freezeFade.getCurrentValue(), (float) kBlock / kFade, 1.0e-5f);
    h.playSilence (2 * kBlock);
    EXPECT_EQ (p.freezeFade.getCurrentValue(), 1.0f);

    // Released: the live signal fades back in and recording waits until the fade has reached 0.
    h.freeze (false);
    const int write = p.freezeWritePos;
    const auto fadingOut = h.playSilence (kBlock);
    EXPECT_NEAR (p.freezeFade.getCurrentValue(), 1.0f - (float) kBlock / kFade, 1.0e-5f);
    EXPECT_EQ (p.freezeWritePos, write);
    EXPECT_GT (rms (fadingOut, 0, 0, kBlock), 0.1f) << "the loop is still heard while fading out";

    h.playSilence (2 * kBlock);
    EXPECT_EQ (p.freezeFade.getCurrentValue(), 0.0f);
    const auto live = h.playSilence (kBlock);
    EXPECT_EQ (p.freezeWritePos, (write + kBlock) % kRing);
    EXPECT_TRUE (p.freezeFilled);
    EXPECT_EQ (live.getMagnitude (0, kBlock), 0.0f) << "only the silent live signal is left";
}

TEST (Freeze, ReengagingBeforeAnythingNewWasRecordedKeepsThePreviousLoop)
{
    FreezeHarness h;
    auto& p = h.processor;
    h.play (kRing, recordedSine);

    h.freeze (true);
    h.playSilence (4 * kBlock);
    const int start = p.freezeLoopStart, length = p.freezeLoopLength, read = p.freezeReadPos;

    h.freeze (false);
    h.playSilence (kBlock); // the fade-out has not ended: nothing recorded
    ASSERT_GT (p.freezeFade.getCurrentValue(), 0.0f);
    ASSERT_FALSE (p.freezeFilled);

    h.freeze (true);
    h.playSilence (kBlock);
    EXPECT_EQ (p.freezeLoopStart, start);
    EXPECT_EQ (p.freezeLoopLength, length);
    EXPECT_EQ (p.freezeReadPos, read + 2 * kBlock) << "the loop plays on instead of restarting";
}

TEST (Freeze, OnFromTheFirstChunkHasNoLoopAndPassesTheLiveSignal)
{
    FreezeHarness h;
    h.freeze (true);
    const auto out = h.play (4 * kBlock, recordedSine);

    EXPECT_EQ (h.processor.freezeLoopLength, 0);
    for (int i = 2 * kBlock; i < 4 * kBlock; ++i)
        ASSERT_NEAR (out.getSample (0, i), recordedSine (0, i), 1.0e-5f) << i;
}
