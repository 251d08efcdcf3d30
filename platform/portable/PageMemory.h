#pragma once
// Large blocks of memory taken from the system's pages directly, aligned beyond what malloc
// gives: the record arena's chunks.

#include <cstddef>

// `size` bytes, zero-filled, readable and writable, whose address is a multiple of `alignment` (a
// power of two, at least the page size). The system backs each page when it is first touched, so a
// page never written costs no memory. Null when the system has none left.
void* MapAlignedPages(std::size_t size, std::size_t alignment);

// Gives a block of MapAlignedPages back to the system whole; `size` is the size it was mapped with.
void UnmapAlignedPages(void* block, std::size_t size);
