#include "platform/portable/PageMemory.h"

#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

// LeakSanitizer looks for live pointers in the heap, the stacks and the globals, not in pages
// mapped here: an object referenced only from a record in such a block would be reported as
// leaked. In a build with it, each block is named to it as a region to scan.
#if defined(__SANITIZE_ADDRESS__)
#define KESTRIN_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRIN_LEAK_CHECKED 1
#endif
#endif
#ifdef KESTRIN_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace {
void* Scanned(void* block, std::size_t size)
{
#ifdef KESTRIN_LEAK_CHECKED
    if (block)
        __lsan_register_root_region(block, size);
#else
    (void)size;
#endif
    return block;
}
} // namespace

void* MapAlignedPages(std::size_t size, std::size_t alignment)
{
    const std::size_t span = size + alignment;
#ifdef _WIN32
    // A reservation cannot be trimmed, so an aligned address inside a larger one is found, the
    // larger one given back and the aligned block reserved there; another thread may take the
    // address in between, and then the search starts again.
    for (int attempt = 0; attempt < 16; ++attempt) {
        void* probe = VirtualAlloc(nullptr, span, MEM_RESERVE, PAGE_NOACCESS);
        if (!probe)
            return nullptr;
        const auto start = reinterpret_cast<std::uintptr_t>(probe);
        const std::uintptr_t aligned = (start + alignment - 1) & ~(std::uintptr_t(alignment) - 1);
        VirtualFree(probe, 0, MEM_RELEASE);
        if (void* block = VirtualAlloc(reinterpret_cast<void*>(aligned), size, MEM_RESERVE | MEM_COMMIT,
                                       PAGE_READWRITE))
            return Scanned(block, size);
    }
    return nullptr;
#else
    void* mapped = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + alignment - 1) & ~(std::uintptr_t(alignment) - 1);
    if (aligned > start)
        ::munmap(mapped, aligned - start);
    if (start + span > aligned + size)
        ::munmap(reinterpret_cast<void*>(aligned + size), start + span - (aligned + size));
    return Scanned(reinterpret_cast<void*>(aligned), size);
#endif
}

void UnmapAlignedPages(void* block, std::size_t size)
{
    if (!block)
        return;
#ifdef KESTRIN_LEAK_CHECKED
    __lsan_unregister_root_region(block, size);
#endif
#ifdef _WIN32
    (void)size;
    VirtualFree(block, 0, MEM_RELEASE);
#else
    ::munmap(block, size);
#endif
}
