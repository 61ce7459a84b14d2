/*
 * Replaces the global operator new and delete so that memory use can be measured and capped
 * between arm() and disarm(). The replaced operators all go through allocate() and release(),
 * which share the atomic counters below, so several threads may allocate at once. While disarmed,
 * requests pass straight on to malloc and free.
 */
#include "allocationguard.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> g_armed{false};
std::atomic<std::size_t> g_refuseAbove{0};
std::atomic<std::size_t> g_largest{0};
// Signed, because a block taken before arm() and freed while armed is subtracted without ever
// having been added.
std::atomic<long long> g_live{0};
std::atomic<long long> g_peak{0};

void *allocate(std::size_t n)
{
    if (g_armed.load(std::memory_order_relaxed)) {
        std::size_t seen = g_largest.load();
        // A failed exchange reloads seen, so the loop ends once n or something larger is stored. A
        // request refused just below is therefore still recorded as the largest.
        while (n > seen && !g_largest.compare_exchange_weak(seen, n)) {
        }
        if (n > g_refuseAbove.load())
            return nullptr;
    }
    // malloc(0) may return null, which operator new would report as memory running out.
    void *p = std::malloc(n ? n : 1);
    if (p && g_armed.load(std::memory_order_relaxed)) {
        const long long live = g_live += static_cast<long long>(malloc_usable_size(p));
        long long peak = g_peak.load();
        while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
        }
    }
    return p;
}

void release(void *p)
{
    if (p && g_armed.load(std::memory_order_relaxed))
        g_live -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}
}  // namespace

namespace allocationguard {

void arm(std::size_t refuseAbove)
{
    g_largest = 0;
    g_live = 0;
    g_peak = 0;
    g_refuseAbove = refuseAbove;
    // Armed last, so that counting starts from cleared counters and the new limit.
    g_armed = true;
}

Usage disarm()
{
    g_armed = false;
    Usage u;
    u.largest = g_largest.load();
    u.peak = g_peak.load();
    return u;
}

}  // namespace allocationguard

void *operator new(std::size_t n)
{
    if (void *p = allocate(n))
        return p;
    throw std::bad_alloc();
}

void *operator new[](std::size_t n)
{
    if (void *p = allocate(n))
        return p;
    throw std::bad_alloc();
}

void *operator new(std::size_t n, const std::nothrow_t &) noexcept
{
    return allocate(n);
}

void *operator new[](std::size_t n, const std::nothrow_t &) noexcept
{
    return allocate(n);
}

void operator delete(void *p) noexcept
{
    release(p);
}

void operator delete[](void *p) noexcept
{
    release(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    release(p);
}

void operator delete[](void *p, std::size_t) noexcept
{
    release(p);
}
