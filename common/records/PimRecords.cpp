#include "common/records/PimRecords.h"

#include "common/records/RecordArena.h"

#include <cstdlib>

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

void FreeRecordBlock(void* block)
{
    RecordArena::Free(block);
}

void LimitRecordAllocationsForTesting(int allowed)
{
    g_recordsAllowed = allowed;
}
