// Real-time scratch memory for FFTW.
//
// JUCE's FFT runs on FFTW here (it makes every convolution much cheaper), and JUCE plans its
// transforms in place. For in-place transforms FFTW picks "buffered" algorithms, which allocate a
// work buffer of about four times the transform size on every execution (and free it before
// returning). On the audio thread that would be an allocation per transform, per block.
//
// So the linker routes FFTW's own allocator and JUCE's calls into FFTW through the functions below
// (--wrap, set up in cmake/Plugin.cmake):
//  - planning a transform (never on the audio thread) makes sure a few scratch blocks large enough
//    for its execution buffer are waiting in a pool;
//  - while a thread executes a transform, FFTW's allocations of a pooled size class are served from
//    that pool, wait-free, and given back to it when FFTW frees them;
//  - every other allocation (plans, twiddle tables, anything while planning) goes to FFTW's own
//    allocator as before.
// A pool that is momentarily empty (many threads executing large transforms at once) falls back to
// FFTW's allocator: correct, only not allocation-free for that one call.

#include <juce_core/juce_core.h>

#include <pthread.h>

#include <array>
#include <atomic>
#include <cstddef>

extern "C"
{
void* __real_fftwf_kernel_malloc (size_t);
void __real_fftwf_kernel_free (void*);

void __real_fftwf_execute_dft (void*, void*, void*);
void __real_fftwf_execute_dft_r2c (void*, void*, void*);
void __real_fftwf_execute_dft_c2r (void*, void*, void*);

void* __real_fftwf_plan_dft_1d (int, void*, void*, int, unsigned);
void* __real_fftwf_plan_dft_r2c_1d (int, void*, void*, unsigned);
void* __real_fftwf_plan_dft_c2r_1d (int, void*, void*, unsigned);
}

namespace
{
constexpr int kSmallestClassLog2 = 12; // 4 KiB
constexpr int kNumClasses = 10;        // up to 2 MiB: transforms of up to 2^18 points
constexpr int kBlocksPerClass = 16;    // executions of one size that may run at the same time
constexpr int kMaxArenas = 64;
constexpr int kMaxExecutingThreads = 32;

size_t classBytes (int sizeClass) { return (size_t) 1 << (kSmallestClassLog2 + sizeClass); }

/** The smallest class whose blocks hold `bytes`, or -1 when none does. */
int classFor (size_t bytes)
{
    for (int c = 0; c < kNumClasses; ++c)
        if (bytes <= classBytes (c))
            return c;
    return -1;
}

/** A free-list of one size class: a slot holds a free block or nothing. Taking and giving back are
    single atomic exchanges, so no thread ever waits for another. */
struct SizeClass
{
    std::array<std::atomic<void*>, kBlocksPerClass> slots {};
    int provisioned = 0; // written only while planning, under JUCE's planning lock

    void* take()
    {
        for (auto& slot : slots)
            if (slot.load (std::memory_order_relaxed) != nullptr)
                if (auto* block = slot.exchange (nullptr, std::memory_order_acquire))
                    return block;
        return nullptr;
    }

    void giveBack (void* block)
    {
        for (;;)
            for (auto& slot : slots)
            {
                void* expected = nullptr;
                if (slot.compare_exchange_strong (expected, block, std::memory_order_release,
                                                  std::memory_order_relaxed))
                    return;
            }
    }
};

/** One contiguous allocation cut into blocks of one class; never freed. */
struct Arena
{
    std::atomic<const char*> begin { nullptr };
    const char* end = nullptr;
    int sizeClass = 0;
};

struct Pool
{
    std::array<SizeClass, kNumClasses> classes;
    std::array<Arena, kMaxArenas> arenas;
    std::atomic<int> numArenas { 0 };
    std::array<std::atomic<pthread_t>, kMaxExecutingThreads> executing {};

    /** Planning: ensures that `bytes` can be served from the pool kBlocksPerClass times at once. */
    void provision (size_t bytes)
    {
        const int c = classFor (bytes);
        if (c < 0 || classes[(size_t) c].provisioned >= kBlocksPerClass)
            return;

        const int index = numArenas.load (std::memory_order_relaxed);
        if (index >= kMaxArenas)
            return;

        auto& sizeClass = classes[(size_t) c];
        const int count = kBlocksPerClass - sizeClass.provisioned;
        auto* memory = static_cast<char*> (__real_fftwf_kernel_malloc (classBytes (c) * (size_t) count));
        if (memory == nullptr)
            return;

        auto& arena = arenas[(size_t) index];
        arena.end = memory + classBytes (c) * (size_t) count;
        arena.sizeClass = c;
        arena.begin.store (memory, std::memory_order_release);
        numArenas.store (index + 1, std::memory_order_release);

        for (int i = 0; i < count; ++i)
            sizeClass.giveBack (memory + classBytes (c) * (size_t) i);
        sizeClass.provisioned += count;
    }

    /** The class of the arena that holds `pointer`, or -1 when the pool did not hand it out. */
    int classOwning (const void* pointer) const
    {
        const auto* p = static_cast<const char*> (pointer);
        const int n = numArenas.load (std::memory_order_acquire);
        for (int i = 0; i < n; ++i)
        {
            const auto* begin = arenas[(size_t) i].begin.load (std::memory_order_acquire);
            if (begin != nullptr && p >= begin && p < arenas[(size_t) i].end)
                return arenas[(size_t) i].sizeClass;
        }
        return -1;
    }

    bool isExecuting (pthread_t self) const
    {
        for (const auto& slot : executing)
            if (pthread_equal (slot.load (std::memory_order_relaxed), self))
                return true;
        return false;
    }
};

Pool& pool()
{
    static Pool instance;
    return instance;
}

/** Marks the calling thread as executing a transform for its lifetime. */
class ScopedExecution
{
public:
    ScopedExecution()
    {
        auto& slots = pool().executing;
        const auto self = pthread_self();
        for (size_t i = 0; i < slots.size(); ++i)
        {
            pthread_t expected {};
            if (slots[i].compare_exchange_strong (expected, self, std::memory_order_acquire, std::memory_order_relaxed))
            {
                slot = (int) i;
                return;
            }
        }
    }

    ~ScopedExecution()
    {
        if (slot >= 0)
            pool().executing[(size_t) slot].store (pthread_t {}, std::memory_order_release);
    }

private:
    int slot = -1;
};

/** Room for the work buffer of an execution of an n-point transform, with FFTW's padding: a
    complex transform needs twice a real one's. */
size_t executionBytes (int n, bool complex) { return (size_t) juce::jmax (1, n) * (complex ? 8u : 4u) + 512u; }
} // namespace

extern "C"
{
void* __wrap_fftwf_kernel_malloc (size_t bytes)
{
    auto& p = pool();
    if (p.isExecuting (pthread_self()))
    {
        const int c = classFor (bytes);
        if (c >= 0)
            if (auto* block = p.classes[(size_t) c].take())
                return block;
    }
    return __real_fftwf_kernel_malloc (bytes);
}

void __wrap_fftwf_kernel_free (void* pointer)
{
    if (pointer == nullptr)
        return;

    auto& p = pool();
    const int c = p.classOwning (pointer);
    if (c >= 0)
        p.classes[(size_t) c].giveBack (pointer);
    else
        __real_fftwf_kernel_free (pointer);
}

void __wrap_fftwf_execute_dft (void* plan, void* in, void* out)
{
    const ScopedExecution execution;
    __real_fftwf_execute_dft (plan, in, out);
}

void __wrap_fftwf_execute_dft_r2c (void* plan, void* in, void* out)
{
    const ScopedExecution execution;
    __real_fftwf_execute_dft_r2c (plan, in, out);
}

void __wrap_fftwf_execute_dft_c2r (void* plan, void* in, void* out)
{
    const ScopedExecution execution;
    __real_fftwf_execute_dft_c2r (plan, in, out);
}

// JUCE plans under its own lock, so provisioning never runs on two threads at once.
void* __wrap_fftwf_plan_dft_1d (int n, void* in, void* out, int sign, unsigned flags)
{
    pool().provision (executionBytes (n, true));
    return __real_fftwf_plan_dft_1d (n, in, out, sign, flags);
}

void* __wrap_fftwf_plan_dft_r2c_1d (int n, void* in, void* out, unsigned flags)
{
    pool().provision (executionBytes (n, false));
    return __real_fftwf_plan_dft_r2c_1d (n, in, out, flags);
}

void* __wrap_fftwf_plan_dft_c2r_1d (int n, void* in, void* out, unsigned flags)
{
    pool().provision (executionBytes (n, false));
    return __real_fftwf_plan_dft_c2r_1d (n, in, out, flags);
}
}
