#pragma once
// The record collections: one per item kind, each owning its common records (and through them
// their Outlook item record copies) in a CxList.

#include "common/misc/CxList.h"
#include "common/records/PimRecords.h"

#include <cstdlib>
#include <cstring>

template <class CommRec> class CommRecordMgr
{
public:
    CommRecordMgr() : m_pList(new CxList) {}
    ~CommRecordMgr()
    {
        Clear();
        delete m_pList;
    }
    CommRecordMgr(const CommRecordMgr&) = delete;
    CommRecordMgr& operator=(const CommRecordMgr&) = delete;

    // Stores a copy of `rec` and of its Outlook item record; returns the collection's copy. The
    // caller keeps its argument and the argument's SrcData block, but the automation reference in
    // that block now belongs to the collection's copy. Null when the copy cannot be made (memory
    // has run out): then nothing is stored and the reference is still the caller's.
    CommRec* Add(const CommRec* rec)
    {
        if (!rec || !m_pList)
            return nullptr;
        auto* copy = static_cast<CommRec*>(AllocStoredRecordCopy(rec, sizeof(CommRec)));
        if (!copy)
            return nullptr;
        copy->SrcData = nullptr;
        if (rec->SrcData && rec->SrcSize > 0) {
            auto* block = static_cast<decltype(copy->SrcData)>(
                AllocStoredRecordCopy(rec->SrcData, static_cast<std::size_t>(rec->SrcSize)));
            if (!block) {
                FreeRecordBlock(copy);
                return nullptr;
            }
            copy->SrcData = block;
        }
        if (!m_pList->Add(copy)) {
            // The copy gives up its block without the reference, which stays the caller's.
            FreeRecordBlock(copy->SrcData);
            FreeRecordBlock(copy);
            return nullptr;
        }
        return copy;
    }

    // Unlinks one of the collection's records, then frees it; 1 when it was in the collection.
    int Remove(CommRec* rec)
    {
        if (!rec || !m_pList)
            return 0;
        if (!m_pList->Remove(rec, false))
            return 0;
        FreeRecord(rec);
        return 1;
    }

    void Clear()
    {
        if (!m_pList)
            return;
        for (void* rec = m_pList->GetFirst(); rec; rec = m_pList->GetNext())
            FreeRecord(static_cast<CommRec*>(rec));
        m_pList->RemoveAll(false);
    }

    CommRec* GetFirst() { return m_pList ? static_cast<CommRec*>(m_pList->GetFirst()) : nullptr; }
    CommRec* GetNext() { return m_pList ? static_cast<CommRec*>(m_pList->GetNext()) : nullptr; }
    int GetCount() const { return m_pList ? static_cast<int>(m_pList->GetCount()) : 0; }
    bool Seek(CommRec* rec) { return m_pList && m_pList->Seek(rec); }

private:
    CxList* m_pList;
};

class CommAddrMgr : public CommRecordMgr<CommAddrRec>
{
};

class CommDateMgr : public CommRecordMgr<CommDateRec>
{
};

// The tasks and notes collections are destroyed through their virtual destructor.
class CommTaskMgr : public CommRecordMgr<CommTaskRec>
{
public:
    virtual ~CommTaskMgr() = default;
};

class CommNoteMgr : public CommRecordMgr<CommNoteRec>
{
public:
    virtual ~CommNoteMgr() = default;
};
