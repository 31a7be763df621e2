/*
 * Replaces the global operator new and delete so every allocation goes through malloc. While
 * StartCountingBytes has counting on, each requested size is added to a shared atomic total, which
 * StopCountingBytes switches off and returns. Frees are never subtracted.
 */
#include "allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> g_bytes{0};
std::atomic<bool> g_counting{false};

void* Allocate(std::size_t size)
{
    if (g_counting) g_bytes += size;
    // A zero-byte request asks malloc for one byte, but the count still adds the requested 0.
    return std::malloc(size != 0 ? size : 1);
}

}  // namespace

void* operator new(std::size_t size)
{
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace vorla::bench {

void StartCountingBytes()
{
    g_bytes = 0;
    g_counting = true;
}

std::size_t StopCountingBytes()
{
    g_counting = false;
    return g_bytes;
}

}  // namespace vorla::bench
