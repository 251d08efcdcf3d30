#pragma once
// What the cleaner knows about each item kind, in one place per kind: its record types, its AppFlag
// bit, its place in the pages, the adapter and duplicate list of the connection, and where the scans
// find their collection and list. The scans and the pages are written once as templates over the
// Outlook item record type and read these traits (and KindCriteria, KindPages), so that a kind's
// row cannot name another kind's record: the record types are part of the types.

#include "app/logic/Apputil.h"
#include "app/logic/DupRules.h"
#include "common/misc/CxList.h"
#include "common/records/PimRecords.h"
#include "common/records/RecordMgr.h"

#include <cstddef>

template <class OlRec> struct KindTraits;

template <> struct KindTraits<OlAddrRec>
{
    using CommRec = CommAddrRec;
    using DataMgr = CommAddrMgr;
    using Adapter = OlAddrUtil;
    static constexpr int kIndex = 0;
    static constexpr int kAppFlag = APP_CONTACTS;
    static Adapter*& Util() { return g_pAddrUtil; }
    static CxList*& Dups() { return g_pAddrDupList; }
    static constexpr auto kScanMgr = &DupScanSources::AddrMgr;
    static constexpr auto kScanDupList = &DupScanSources::AddrDupList;
};

template <> struct KindTraits<OlDateRec>
{
    using CommRec = CommDateRec;
    using DataMgr = CommDateMgr;
    using Adapter = OlDateUtil;
    static constexpr int kIndex = 1;
    static constexpr int kAppFlag = APP_CALENDAR;
    static Adapter*& Util() { return g_pDateUtil; }
    static CxList*& Dups() { return g_pDateDupList; }
    static constexpr auto kScanMgr = &DupScanSources::DateMgr;
    static constexpr auto kScanDupList = &DupScanSources::DateDupList;
};

template <> struct KindTraits<OlTaskRec>
{
    using CommRec = CommTaskRec;
    using DataMgr = CommTaskMgr;
    using Adapter = OlTaskUtil;
    static constexpr int kIndex = 2;
    static constexpr int kAppFlag = APP_TASKS;
    static Adapter*& Util() { return g_pTaskUtil; }
    static CxList*& Dups() { return g_pTaskDupList; }
    static constexpr auto kScanMgr = &DupScanSources::TaskMgr;
    static constexpr auto kScanDupList = &DupScanSources::TaskDupList;
};

template <> struct KindTraits<OlNoteRec>
{
    using CommRec = CommNoteRec;
    using DataMgr = CommNoteMgr;
    using Adapter = OlNoteUtil;
    static constexpr int kIndex = 3;
    static constexpr int kAppFlag = APP_NOTES;
    static Adapter*& Util() { return g_pNoteUtil; }
    static CxList*& Dups() { return g_pNoteDupList; }
    static constexpr auto kScanMgr = &DupScanSources::NoteMgr;
    static constexpr auto kScanDupList = &DupScanSources::NoteDupList;
};

constexpr int kKindCount = 4;

// Calls f.template operator()<OlRec>() for each kind in the pages' order: contacts, calendar, tasks,
// notes. With a template lambda: ForEachKind([&]<class OlRec>() { ... });
template <class F> void ForEachKind(F&& f)
{
    f.template operator()<OlAddrRec>();
    f.template operator()<OlDateRec>();
    f.template operator()<OlTaskRec>();
    f.template operator()<OlNoteRec>();
}

// Calls f for the kind at `index` of the pages' order; nothing for another index.
template <class F> void WithKind(int index, F&& f)
{
    ForEachKind([&]<class OlRec>() {
        if (KindTraits<OlRec>::kIndex == index)
            f.template operator()<OlRec>();
    });
}

// Where the scans find a kind's collection and duplicate list: through g_DupScanSources, so that
// they see the objects of the current connection (or a test's). Null when the hook is unset or
// the object does not exist.
template <class OlRec> typename KindTraits<OlRec>::DataMgr* ScanDataMgr()
{
    auto hook = g_DupScanSources.*KindTraits<OlRec>::kScanMgr;
    return hook ? hook() : nullptr;
}

template <class OlRec> CxList* ScanDupList()
{
    auto hook = g_DupScanSources.*KindTraits<OlRec>::kScanDupList;
    return hook ? hook() : nullptr;
}

// A kind's duplicate list read as what it holds: the kind's Outlook item records.
template <class OlRec> class DupListOf
{
public:
    explicit DupListOf(CxList* list) : m_list(list) {}
    explicit operator bool() const { return m_list != nullptr; }
    std::size_t Count() const { return m_list->GetCount(); }
    OlRec* First() const { return static_cast<OlRec*>(m_list->GetFirst()); }
    OlRec* Next() const { return static_cast<OlRec*>(m_list->GetNext()); }
    bool Add(OlRec* rec) const { return m_list->Add(rec); }

private:
    CxList* m_list;
};
