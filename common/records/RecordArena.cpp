#include "common/records/RecordArena.h"

#include "platform/portable/PageMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {
// The coarsest granularity a system maps memory at (Windows reserves in 64 KB steps).
constexpr std::size_t kChunkAlign = std::size_t(64) << 10;
// Large enough that a hundred thousand records take few of them, small enough that a few
// thousand records do not hold much more than they use.
constexpr std::size_t kChunkBytes = std::size_t(32) << 20;
constexpr std::size_t kSlotAlign = 64;

struct Chunk
{
    unsigned char* base = nullptr;
    std::size_t slotSize = 0;
    std::size_t capacity = 0; // slots
    std::size_t used = 0;     // slots handed out at least once, from the start of the chunk
    std::size_t live = 0;     // slots handed out and not given back
    void* freeList = nullptr; // slots given back, linked through their first bytes

    bool HasRoom() const { return freeList || used < capacity; }
};

struct Arena
{
    std::mutex lock;
    std::map<std::uintptr_t, std::unique_ptr<Chunk>> chunks; // by base address
    std::map<std::size_t, std::vector<Chunk*>> pools;        // by slot size, those with room last
};

Arena& TheArena()
{
    static Arena* arena = new Arena; // outlives every static object that may free a record
    return *arena;
}

Chunk* MapChunk(Arena& arena, std::size_t slotSize)
{
    void* mapped = MapAlignedPages(kChunkBytes, kChunkAlign);
    if (!mapped)
        return nullptr;
    const auto aligned = reinterpret_cast<std::uintptr_t>(mapped);

    auto chunk = std::make_unique<Chunk>();
    chunk->base = reinterpret_cast<unsigned char*>(aligned);
    chunk->slotSize = slotSize;
    chunk->capacity = kChunkBytes / slotSize;
    Chunk* made = chunk.get();
    arena.chunks.emplace(aligned, std::move(chunk));
    return made;
}

Chunk* ChunkOf(Arena& arena, const void* block)
{
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    auto after = arena.chunks.upper_bound(address);
    if (after == arena.chunks.begin())
        return nullptr;
    const auto& [base, chunk] = *std::prev(after);
    return address < base + kChunkBytes ? chunk.get() : nullptr;
}

void* TakeSlot(Chunk& chunk)
{
    void* slot;
    if (chunk.freeList) {
        slot = chunk.freeList;
        chunk.freeList = *static_cast<void**>(slot);
        std::memset(slot, 0, chunk.slotSize);
    } else {
        slot = chunk.base + chunk.used++ * chunk.slotSize; // never touched: still zero
    }
    ++chunk.live;
    return slot;
}
} // namespace

void* RecordArena::Allocate(std::size_t size)
{
    if (size < kMinSize)
        return std::calloc(1, size);
    const std::size_t slotSize = (size + kSlotAlign - 1) / kSlotAlign * kSlotAlign;
    if (slotSize > kChunkBytes)
        return std::calloc(1, size);
    Arena& arena = TheArena();
    std::lock_guard<std::mutex> guard(arena.lock);
    std::vector<Chunk*>& pool = arena.pools[slotSize];
    // The chunk with room, if any, is kept last.
    if (pool.empty() || !pool.back()->HasRoom()) {
        auto withRoom = std::find_if(pool.begin(), pool.end(), [](const Chunk* c) { return c->HasRoom(); });
        if (withRoom != pool.end()) {
            std::iter_swap(withRoom, pool.end() - 1);
        } else {
            Chunk* chunk = MapChunk(arena, slotSize);
            if (!chunk)
                return nullptr;
            pool.push_back(chunk);
        }
    }
    return TakeSlot(*pool.back());
}

void RecordArena::Free(void* block)
{
    if (!block)
        return;
    Arena& arena = TheArena();
    std::unique_lock<std::mutex> guard(arena.lock);
    Chunk* chunk = ChunkOf(arena, block);
    if (!chunk) {
        guard.unlock();
        std::free(block);
        return;
    }
    *static_cast<void**>(block) = chunk->freeList;
    chunk->freeList = block;
    if (--chunk->live > 0)
        return;
    // An empty chunk goes back to the system whole.
    std::vector<Chunk*>& pool = arena.pools[chunk->slotSize];
    pool.erase(std::find(pool.begin(), pool.end(), chunk));
    UnmapAlignedPages(chunk->base, kChunkBytes);
    arena.chunks.erase(reinterpret_cast<std::uintptr_t>(chunk->base));
}

bool RecordArena::Owns(const void* block)
{
    Arena& arena = TheArena();
    std::lock_guard<std::mutex> guard(arena.lock);
    return block && ChunkOf(arena, block);
}
