/*
 * Replaces the global operator new and delete with versions over malloc and free that keep counts
 * in atomics: a live count moved by every allocation and free, and an allocation and byte count
 * moved only while counting is on. Every new form, plain, array and nothrow, goes through
 * Allocate, and every delete form, sized or not, goes through Free. A start zeroes the counts that
 * the next stop reads.
 */
#include "allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
std::atomic<std::size_t> g_bytes{0};
std::atomic<long> g_live{0};

void* Allocate(std::size_t size) noexcept
{
    // A zero-size request still asks malloc for one byte, so each successful new returns its own
    // pointer, while the byte count adds 0.
    void* p = std::malloc(size != 0 ? size : 1);
    if (p == nullptr) return nullptr;
    // Counted whether or not counting is on, so LiveAllocations covers the whole program.
    ++g_live;
    if (g_counting) {
        ++g_allocations;
        g_bytes += size;
    }
    return p;
}

void Free(void* p) noexcept
{
    // Deleting null changes no count.
    if (p == nullptr) return;
    --g_live;
    std::free(p);
}

}  // namespace

void* operator new(std::size_t size)
{
    if (void* p = Allocate(size)) return p;
    // Only the throwing forms throw; the nothrow forms return null from Allocate.
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }

namespace vorla::test {

void StartCountingAllocations()
{
    // Zeroed before counting is switched on, so no earlier allocation is counted.
    g_allocations = 0;
    g_bytes = 0;
    g_counting = true;
}

AllocationCount StopCountingAllocations()
{
    g_counting = false;
    return {g_allocations.load(), g_bytes.load()};
}

long LiveAllocations() { return g_live.load(); }

}  // namespace vorla::test
