#pragma once
// Memory for the records a collection keeps. A record pair is many kilobytes, and a folder may
// hold a hundred thousand items: taken from the C heap one by one, the records cost two large
// allocations and several first-touch page faults each, and they spread the small blocks of
// everything else across a heap of gigabytes. Here records of one size are carved from large
// blocks of their own, taken from the system's pages directly, so that a hundred thousand record
// pairs cost a few dozen mappings, and a page that only zeros would fill is never touched
// (AllocStoredRecordCopy). A block whose records are all given back is returned to the system at
// once. No huge pages: on a system that compacts memory to grant them, a huge-page fault cost a
// load of 100,000 contacts more than the small-page faults it saved, and it backs the untouched
// pages too.
//
// Used from one thread at a time; a lock keeps two threads from corrupting it all the same.

#include <cstddef>

class RecordArena
{
public:
    // Sizes below this come from the C heap: they are no whole records.
    static constexpr std::size_t kMinSize = 4096;

    // Zero-filled memory of `size` bytes; null when memory has run out.
    static void* Allocate(std::size_t size);
    // Gives back memory from Allocate, or from malloc/calloc: what the arena did not carve goes to
    // free(). A null pointer is ignored.
    static void Free(void* block);
    // Whether `block` was carved here (for tests).
    static bool Owns(const void* block);
};
