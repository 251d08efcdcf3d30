#include "common/records/PimRecords.h"

#include "common/records/RecordArena.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
// Records still allowed before AllocRecord fails; negative: no limit.
int g_recordsAllowed = -1;

template <class CommRec> void FreeCommRecord(CommRec* rec)
{
    if (!rec)
        return;
    if (rec->SrcData && rec->SrcSize) {
        // Only a whole Outlook item record carries the item's reference.
        if (static_cast<std::size_t>(rec->SrcSize) >= sizeof(*rec->SrcData) && rec->SrcData->ItemDisp)
            rec->SrcData->ItemDisp->Release();
        RecordArena::Free(rec->SrcData);
    }
    RecordArena::Free(rec);
}
} // namespace

void FreeRecord(CommAddrRec* rec)
{
    FreeCommRecord(rec);
}
void FreeRecord(CommDateRec* rec)
{
    FreeCommRecord(rec);
}
void FreeRecord(CommTaskRec* rec)
{
    FreeCommRecord(rec);
}
void FreeRecord(CommNoteRec* rec)
{
    FreeCommRecord(rec);
}

namespace {
bool RecordAllowed()
{
    if (g_recordsAllowed == 0)
        return false;
    if (g_recordsAllowed > 0)
        --g_recordsAllowed;
    return true;
}
} // namespace

void* AllocRecord(std::size_t size)
{
    return RecordAllowed() ? std::calloc(1, size) : nullptr;
}

void* AllocStoredRecord(std::size_t size)
{
    return RecordAllowed() ? RecordArena::Allocate(size) : nullptr;
}

void* AllocStoredRecordCopy(const void* source, std::size_t size)
{
    constexpr std::size_t kPage = 4096;
    static const unsigned char kZeros[kPage] = {};
    auto* copy = static_cast<unsigned char*>(AllocStoredRecord(size));
    if (!copy)
        return nullptr;
    const auto* from = static_cast<const unsigned char*>(source);
    const auto start = reinterpret_cast<std::uintptr_t>(copy);
    // Page by page of the copy: the memory is zero-filled, so a page that would take only zeros
    // needs no write.
    for (std::size_t offset = 0; offset < size;) {
        const std::size_t end = std::min(size, (start + offset) / kPage * kPage + kPage - start);
        if (std::memcmp(from + offset, kZeros, end - offset) != 0)
            std::memcpy(copy + offset, from + offset, end - offset);
        offset = end;
    }
    return copy;
}

void FreeRecordBlock(void* block)
{
    RecordArena::Free(block);
}

void LimitRecordAllocationsForTesting(int allowed)
{
    g_recordsAllowed = allowed;
}
