#pragma once
// The record collections: one per item kind, each owning its common records (and through them
// their Outlook item record copies) in a CxList. Beside the list each keeps its records in one
// array, in the list's order: a walk over a list must read each node before it knows the next, so
// a scan over a large collection waits for memory at every record; over the array it can ask for
// records long before it reads them.

#include "common/misc/CxList.h"
#include "common/records/PimRecords.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <span>
#include <vector>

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
        if (!KeepInOrder(copy) || !m_pList->Add(copy)) {
            if (!m_records.empty() && m_records.back() == copy)
                m_records.pop_back();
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
        // Searched from the end: the cleaning page removes records in about the order they came.
        const auto at = std::find(m_records.rbegin(), m_records.rend(), rec);
        if (at != m_records.rend())
            m_records.erase(std::next(at).base());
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
        m_records.clear();
    }

    CommRec* GetFirst() { return m_pList ? static_cast<CommRec*>(m_pList->GetFirst()) : nullptr; }
    CommRec* GetNext() { return m_pList ? static_cast<CommRec*>(m_pList->GetNext()) : nullptr; }
    int GetCount() const { return m_pList ? static_cast<int>(m_pList->GetCount()) : 0; }
    bool Seek(CommRec* rec) { return m_pList && m_pList->Seek(rec); }
    // Puts the cursor on the last record (from the list's tail, without a walk); none when empty.
    CommRec* SeekLast()
    {
        return m_pList && m_pList->GetCount() ? static_cast<CommRec*>(m_pList->GetAt(m_pList->GetCount() - 1))
                                              : nullptr;
    }

    // The records in the list's order; valid until the next Add, Remove or Clear.
    std::span<CommRec* const> Records() const { return m_records; }

private:
    // Appends to the array; false when memory has run out.
    bool KeepInOrder(CommRec* rec)
    {
        try {
            m_records.push_back(rec);
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }

    CxList* m_pList;
    std::vector<CommRec*> m_records;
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
