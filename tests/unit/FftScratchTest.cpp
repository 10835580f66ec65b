// JUCE's FFT on FFTW, whose execution buffers come from a pool shared by every thread: transforms
// of many sizes, run on many threads at once, still give their input back after a round trip.

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST (FftScratch, TransformsRoundTripOnManyThreadsAtOnce)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 200;
    std::atomic<int> failures { 0 };
    std::vector<std::thread> threads;

    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back ([t, &failures]
        {
            const int order = 8 + t % 7; // 256 to 16384 points
            const juce::dsp::FFT fft (order);
            const int size = fft.getSize();
            std::vector<float> original ((size_t) size), data ((size_t) size * 2);
            juce::Random random (t);

            for (int round = 0; round < kRounds; ++round)
            {
                for (auto& x : original)
                    x = 2.0f * random.nextFloat() - 1.0f;
                std::copy (original.begin(), original.end(), data.begin());

                fft.performRealOnlyForwardTransform (data.data());
                fft.performRealOnlyInverseTransform (data.data());

                for (int i = 0; i < size; ++i)
                    if (std::abs (data[(size_t) i] - original[(size_t) i]) > 1.0e-4f)
                    {
                        ++failures;
                        return;
                    }
            }
        });

    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (failures.load(), 0);
}
