#include "common/records/PimRecords.h"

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
        std::free(rec->SrcData);
    }
    std::free(rec);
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

void* AllocRecord(std::size_t size)
{
    if (g_recordsAllowed == 0)
        return nullptr;
    if (g_recordsAllowed > 0)
        --g_recordsAllowed;
    return std::calloc(1, size);
}

void LimitRecordAllocationsForTesting(int allowed)
{
    g_recordsAllowed = allowed;
}
