// Replaces the global operator new and delete (plain, array, sized and
// nothrow forms, all on malloc and free) in every program that uses the probe.
#include "alloc_probe.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

// Atomic because more than one thread of a program may allocate, and constant-initialised, so
// allocations made while other globals are being constructed are counted correctly.
std::atomic<std::size_t> g_largest{0};
std::atomic<std::size_t> g_limit{0};

void *take(std::size_t n)
{
    std::size_t seen = g_largest.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop ends once n is stored or another thread has
    // stored at least as much. With seen 100 and n 300, a rival store of 400 makes seen 400 and
    // leaves the maximum there.
    while (n > seen && !g_largest.compare_exchange_weak(seen, n)) {}
    const std::size_t limit = g_limit.load(std::memory_order_relaxed);
    // Checked after the size is noted; a request of exactly the limit passes.
    if (limit != 0 && n > limit) {
        std::fprintf(stderr,
                     "allocation probe: a request of %zu bytes, more than the limit of %zu\n", n,
                     limit);
        std::abort();
    }
    // malloc(0) may return null, which operator new would report as bad_alloc, so zero bytes
    // become one.
    return std::malloc(n ? n : 1);
}

} // namespace

namespace mvtest {

void ResetLargestAllocation()
{
    g_largest = 0;
}
std::size_t LargestAllocation()
{
    return g_largest;
}
void SetAllocationLimit(std::size_t bytes)
{
    g_limit = bytes;
}

} // namespace mvtest

void *operator new(std::size_t n)
{
    void *p = take(n);
    if (!p) throw std::bad_alloc();
    return p;
}
void *operator new[](std::size_t n)
{
    return operator new(n);
}
void *operator new(std::size_t n, const std::nothrow_t &) noexcept
{
    // A failed malloc comes back as null here, but a request over the limit still aborts.
    return take(n);
}
void *operator new[](std::size_t n, const std::nothrow_t &) noexcept
{
    return take(n);
}
void operator delete(void *p) noexcept
{
    std::free(p);
}
void operator delete[](void *p) noexcept
{
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void *p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void *p, const std::nothrow_t &) noexcept
{
    std::free(p);
}
void operator delete[](void *p, const std::nothrow_t &) noexcept
{
    std::free(p);
}
