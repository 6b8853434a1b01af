// Replaces the program's operator new and delete to count the heap that the
// engine holds; malloc_usable_size gives each block's size on release.
#include "heap_meter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> g_held{0};
std::atomic<std::size_t> g_peak{0};
std::atomic<std::size_t> g_failingSize{0};

void* Counted(std::size_t size) {
    if (size != 0 && size == g_failingSize.load()) throw std::bad_alloc();
    // Asks for at least one byte, since malloc(0) may give null, which would be taken for running
    // out.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (!p) throw std::bad_alloc();
    // Counts the usable size, which may exceed size. fetch_add returns the old total, so adding
    // again gives the new one.
    const std::size_t held = g_held.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
    std::size_t peak = g_peak.load();
    // A failed exchange reloads peak, so the loop ends once the stored peak reaches held, even
    // when another thread raised it.
    while (held > peak && !g_peak.compare_exchange_weak(peak, held)) {
    }
    return p;
}

void Release(void* p) {
    if (!p) return;
    // Subtracts the same usable size the block was counted with.
    g_held.fetch_sub(malloc_usable_size(p));
    std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return Counted(size); }
void* operator new[](std::size_t size) { return Counted(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }

namespace heapmeter {

std::size_t HeldBytes() { return g_held.load(); }
void ResetPeak() { g_peak.store(g_held.load()); }
std::size_t PeakBytes() { return g_peak.load(); }
void FailAllocationsOf(std::size_t size) { g_failingSize.store(size); }

}  // namespace heapmeter
