#include "common/records/RecordArena.h"
#include "common/records/PimRecords.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {
bool AllZero(const void* block, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(block);
    for (std::size_t i = 0; i < size; ++i)
        if (bytes[i])
            return false;
    return true;
}
} // namespace

// Every record size, and enough records of each to fill more than one of the arena's blocks: each
// comes zero-filled and apart from the others, also where it reuses a record given back.
TEST(RecordArena, RecordsComeZeroFilledAndApartAlsoWhenReused)
{
    for (const std::size_t size : {sizeof(OlAddrRec), sizeof(CommAddrRec), sizeof(OlDateRec), sizeof(CommDateRec),
                                   sizeof(OlTaskRec), sizeof(CommTaskRec), sizeof(OlNoteRec), sizeof(CommNoteRec)}) {
        SCOPED_TRACE(size);
        const std::size_t count = (std::size_t(40) << 20) / size;
        std::vector<void*> blocks;
        std::set<const char*> starts;
        for (std::size_t i = 0; i < count; ++i) {
            void* block = RecordArena::Allocate(size);
            ASSERT_NE(block, nullptr);
            ASSERT_TRUE(RecordArena::Owns(block));
            blocks.push_back(block);
            starts.insert(static_cast<const char*>(block));
        }
        EXPECT_EQ(starts.size(), count);
        const char* previous = nullptr; // records do not overlap
        for (const char* start : starts) {
            if (previous) {
                EXPECT_GE(std::size_t(start - previous), size);
            }
            previous = start;
        }
        // Every other record, written all over, given back and taken again: zero-filled once more.
        for (void* block : blocks)
            std::memset(block, 0xA5, size);
        for (std::size_t i = 0; i < count; i += 2)
            RecordArena::Free(blocks[i]);
        for (std::size_t i = 0; i < count; i += 2) {
            blocks[i] = RecordArena::Allocate(size);
            ASSERT_NE(blocks[i], nullptr);
            EXPECT_TRUE(AllZero(blocks[i], size));
        }
        for (void* block : blocks)
            RecordArena::Free(block);
        // With all records given back, their memory has gone back to the system.
        for (void* block : blocks)
            EXPECT_FALSE(RecordArena::Owns(block));
    }
}

// What is no whole record, and memory from the C heap, is given back to the C heap.
TEST(RecordArena, SmallBlocksAndHeapMemoryGoToTheCHeap)
{
    void* small = RecordArena::Allocate(16);
    ASSERT_NE(small, nullptr);
    EXPECT_FALSE(RecordArena::Owns(small));
    EXPECT_TRUE(AllZero(small, 16));
    RecordArena::Free(small);
    void* heap = std::calloc(1, sizeof(OlAddrRec));
    EXPECT_FALSE(RecordArena::Owns(heap));
    RecordArena::Free(heap);
    RecordArena::Free(nullptr);
}

// A stored copy equals its source byte for byte, whatever stretches of zeros the source holds and
// wherever the copy lands, also in memory that held another record before.
TEST(RecordArena, StoredCopiesEqualTheirSources)
{
    struct Pattern
    {
        const char* name;
        std::vector<std::pair<std::size_t, std::size_t>> filled; // [begin, end) fractions in 1/16
    };
    const Pattern patterns[] = {
        {"empty", {}},
        {"full", {{0, 16}}},
        {"ends only", {{0, 1}, {15, 16}}},
        {"middle only", {{7, 9}}},
        {"scattered", {{0, 2}, {5, 6}, {11, 12}}},
    };
    for (const std::size_t size : {sizeof(CommAddrRec), sizeof(OlAddrRec), sizeof(OlDateRec)}) {
        for (const Pattern& pattern : patterns) {
            SCOPED_TRACE(std::string(pattern.name) + " " + std::to_string(size));
            std::vector<unsigned char> source(size, 0);
            for (const auto& [begin, end] : pattern.filled)
                for (std::size_t i = size * begin / 16; i < size * end / 16; ++i)
                    source[i] = static_cast<unsigned char>(i % 251 + 1);
            // The memory of a copy of something else, given back first, may be taken again.
            std::vector<unsigned char> other(size, 0xEE);
            FreeRecordBlock(AllocStoredRecordCopy(other.data(), size));
            std::vector<void*> copies;
            for (int i = 0; i < 5; ++i) {
                copies.push_back(AllocStoredRecordCopy(source.data(), size));
                ASSERT_NE(copies.back(), nullptr);
                EXPECT_EQ(std::memcmp(copies.back(), source.data(), size), 0);
            }
            for (void* copy : copies)
                FreeRecordBlock(copy);
        }
    }
}
