// The audio thread allocates no memory and takes no lock. This test binary replaces the C
// allocator's entry points (which operator new, juce::HeapBlock and every container go through) and
// pthread_mutex_lock (behind juce::CriticalSection and std::mutex) with counting wrappers; the
// counting is armed only on the thread that runs processBlock, and only while it runs.
//
// Under AddressSanitizer or ThreadSanitizer, which own the allocator themselves, the wrappers are
// left out and the tests are skipped.

#include "SignalRoadTesting.h"

#include <dlfcn.h>
#include <malloc.h>
#include <pthread.h>

#include <atomic>
#include <thread>

#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  #define TOLVANE_OWN_ALLOCATOR_HOOKS 0
 #endif
#endif
#if ! defined(TOLVANE_OWN_ALLOCATOR_HOOKS)
 #if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  #define TOLVANE_OWN_ALLOCATOR_HOOKS 0
 #else
  #define TOLVANE_OWN_ALLOCATOR_HOOKS 1
 #endif
#endif

namespace
{
thread_local bool armed = false;
thread_local long allocations = 0;
thread_local long locks = 0;

/** Counts what the current thread allocates and locks while in scope. */
struct AudioThreadWatch
{
    AudioThreadWatch() { allocations = locks = 0; armed = true; }
    ~AudioThreadWatch() { armed = false; }
};
} // namespace

#if TOLVANE_OWN_ALLOCATOR_HOOKS
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);

void* malloc (size_t size) noexcept
{
    if (armed)
        ++allocations;
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size) noexcept
{
    if (armed)
        ++allocations;
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, size_t size) noexcept
{
    if (armed)
        ++allocations;
    return __libc_realloc (pointer, size);
}

void* memalign (size_t alignment, size_t size) noexcept
{
    if (armed)
        ++allocations;
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (size_t alignment, size_t size) noexcept
{
    if (armed)
        ++allocations;
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, size_t alignment, size_t size) noexcept
{
    if (armed)
        ++allocations;
    if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    *result = __libc_memalign (alignment, size);
    return *result != nullptr ? 0 : ENOMEM;
}

int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
{
    using Lock = int (*) (pthread_mutex_t*);
    static Lock realLock = nullptr;
    if (realLock == nullptr)
        realLock = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));

    if (armed)
        ++locks;
    return realLock (mutex);
}
}
#endif

using namespace testing_road;

namespace
{
constexpr bool kHooksInstalled = TOLVANE_OWN_ALLOCATOR_HOOKS != 0;

/** A processor prepared at 48 kHz / 512 with its impulse responses loaded (when the slots hold
    any), processed until every convolution runs its final engine. */
struct RealtimeHarness
{
    RealtimeHarness()
    {
        processor.prepareToPlay (kRate, kBlock);
        processor.handleUpdateNowIfNeeded();
        process (0, (int) (kRate / kBlock), true); // a second of warm-up, with time for the loaders
    }

    /** Processes `numBlocks` blocks of noise; calls `between` (unwatched) before each block. */
    void process (int firstBlock, int numBlocks, bool warmUp = false, const std::function<void (int)>& between = {})
    {
        juce::AudioBuffer<float> buffer (2, kBlock);
        juce::MidiBuffer midi;
        juce::Random random (firstBlock);

        for (int b = firstBlock; b < firstBlock + numBlocks; ++b)
        {
            if (between)
                between (b);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < kBlock; ++i)
                    buffer.setSample (ch, i, 0.4f * (2.0f * random.nextFloat() - 1.0f));

            if (warmUp)
            {
                processor.processBlock (buffer, midi);
                juce::Thread::sleep (1);
                continue;
            }

            const AudioThreadWatch watch;
            processor.processBlock (buffer, midi);
            totalAllocations += allocations;
            totalLocks += locks;
        }
    }

    void set (const juce::String& id, float value)
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    TolvaneProcessor processor;
    long totalAllocations = 0, totalLocks = 0;
};
} // namespace

TEST (RealtimeSafety, TheWatchSeesAllocationsAndLocks)
{
    if (! kHooksInstalled)
        GTEST_SKIP() << "the sanitizer owns the allocator";
    juce::CriticalSection lock;
    long seenAllocations = 0, seenLocks = 0;
    {
        const AudioThreadWatch watch;
        auto* p = new int (3);
        std::vector<float> v (100);
        juce::HeapBlock<float> block (64);
        lock.enter();
        lock.exit();
        delete p;
        seenAllocations = allocations;
        seenLocks = locks;
    }
    EXPECT_GE (seenAllocations, 3);
    EXPECT_GE (seenLocks, 1);
}

TEST (RealtimeSafety, DefaultsAllocateNothingAndTakeNoLock)
{
    if (! kHooksInstalled)
        GTEST_SKIP() << "the sanitizer owns the allocator";
    RealtimeHarness h;
    h.process (1000, 400);
    EXPECT_EQ (h.totalAllocations, 0);
    EXPECT_EQ (h.totalLocks, 0);
}

TEST (RealtimeSafety, HeavySettingsWithFreezeCyclingAllocateNothingAndTakeNoLock)
{
    if (! kHooksInstalled)
        GTEST_SKIP() << "the sanitizer owns the allocator";
    RealtimeHarness h;
    for (int k = 0; k < TolvaneProcessor::kNumMics; ++k)
    {
        h.set (TolvaneProcessor::paramID (k, "mute"), 0.0f);
        h.set (TolvaneProcessor::paramID (k, "hpf"), 1.0f);
        h.set (TolvaneProcessor::paramID (k, "thresh"), -24.0f);
        h.set (TolvaneProcessor::paramID (k, "ratio"), 4.0f);
        h.set (TolvaneProcessor::paramID (k, "satDrive"), 70.0f);
    }
    h.set ("mod", 80.0f);
    h.set ("drive", 40.0f);
    h.set ("duck", 50.0f);
    h.set ("tailType", 1.0f);

    // Freeze switches every 40 blocks and a shelf moves every 7: each cut loop, crossfade and
    // coefficient rebuild happens on the watched thread.
    h.process (2000, 600, false, [&h] (int block)
    {
        if (block % 40 == 0)
            h.set ("freeze", (block / 40) % 2 == 0 ? 1.0f : 0.0f);
        if (block % 7 == 0)
            h.set (TolvaneProcessor::paramID (block % 4, "bass"), (float) (block % 24 - 12));
    });

    EXPECT_EQ (h.totalAllocations, 0);
    EXPECT_EQ (h.totalLocks, 0);
}

// Reloads while the audio runs: automation of the shaping parameters and the tail program arrives
// on the audio thread, the message thread rebuilds the responses, and they reach the audio thread
// (collected, handed to the loader, swapped in with a cross-fade) without an allocation or a lock
// there.
TEST (RealtimeSafety, ReloadsDuringPlaybackAllocateNothingAndTakeNoLockOnTheAudioThread)
{
    if (! kHooksInstalled)
        GTEST_SKIP() << "the sanitizer owns the allocator";
    RealtimeHarness h;
    for (int k = 0; k < TolvaneProcessor::kNumMics; ++k)
        h.set (TolvaneProcessor::paramID (k, "mute"), 0.0f);

    auto& p = h.processor;
    const int micLoadsBefore = p.mics[0].convolution.getNumLoadsRequested();
    const int tailLoadsBefore = p.tailEngine.convolution.getNumLoadsRequested();
    auto* size = p.apvts.getParameter ("size");
    auto* tailType = p.apvts.getParameter ("tailType");
    const juce::String sizeId ("size"), tailTypeId ("tailType");
    constexpr int kChanges = 4, kBlocksPerChange = 60;
    std::atomic<bool> done { false };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, kBlock);
        juce::MidiBuffer midi;
        for (int b = 0; b < kChanges * kBlocksPerChange; ++b)
        {
            buffer.clear();
            buffer.setSample (0, 0, 0.5f);
            // The framework's own automation path locks its listener lists; what is watched is the
            // processor's part: its listener and the block.
            const bool change = b % kBlocksPerChange == 0;
            if (change)
            {
                size->setValueNotifyingHost (size->convertTo0to1 ((float) (20 + b / 6)));
                tailType->setValueNotifyingHost (tailType->convertTo0to1 ((float) (2 + b / kBlocksPerChange)));
            }
            {
                const AudioThreadWatch watch;
                if (change)
                {
                    p.parameterChanged (sizeId, 0.0f);
                    p.parameterChanged (tailTypeId, 0.0f);
                }
                p.processBlock (buffer, midi);
                h.totalAllocations += allocations;
                h.totalLocks += locks;
            }
            // Paced, so that each reload has time to arrive before the next change.
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        done = true;
    });

    while (! done.load())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    audio.join();

    EXPECT_EQ (p.mics[0].convolution.getNumLoadsRequested() - micLoadsBefore, kChanges);
    EXPECT_EQ (p.tailEngine.convolution.getNumLoadsRequested() - tailLoadsBefore, kChanges);
    EXPECT_FALSE (p.mics[0].convolution.hasParkedImpulseResponse());
    EXPECT_EQ (h.totalAllocations, 0);
    EXPECT_EQ (h.totalLocks, 0);
}
