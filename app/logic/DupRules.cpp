#include "app/logic/DupRules.h"

#include "app/logic/Apputil.h"
#include "app/logic/DupCriteria.h"

#include <cstring>

DupScanSources g_DupScanSources;

namespace {
template <class OlRec>
using Kind = DupKind<OlRec>;

// The equality of two records' compared fields: texts with CompareText, dates as exact values
// (so a date that is not a number equals nothing), numbers by value.
struct EqualFields
{
    bool Text(const char* p, const char* q) const { return CompareText(p, q) == 0; }
    bool Date(DATE p, DATE q) const { return p == q; }
    bool Number(int p, int q) const { return p == q; }
};

template <class OlRec>
bool EqualRecords(const OlRec* p, const OlRec* q)
{
    EqualFields equal;
    return p && q && Kind<OlRec>::VisitCriteria(*p, *q, equal);
}

template <class OlRec, class CommRec>
OlRec* Reach(CommRec* rec)
{
    if (!rec || !rec->SrcData)
        return nullptr;
    rec->SrcData->Owner = rec;
    return rec->SrcData;
}

template <class OlRec>
OlRec* First()
{
    auto* mgr = Kind<OlRec>::DataMgr();
    return mgr ? Reach<OlRec>(mgr->GetFirst()) : nullptr;
}

template <class OlRec>
OlRec* Next()
{
    auto* mgr = Kind<OlRec>::DataMgr();
    return mgr ? Reach<OlRec>(mgr->GetNext()) : nullptr;
}

template <class OlRec>
void Seek(OlRec* rec)
{
    auto* mgr = Kind<OlRec>::DataMgr();
    if (mgr && rec && rec->Owner)
        mgr->Seek(rec->Owner);
}

template <class OlRec>
bool IsNewerRecord(const OlRec* p, const OlRec* q)
{
    if (p->LastModificationTime > q->LastModificationTime)
        return true;
    if (!IsZeroDate(p->LastModificationTime))
        return false;
    if (IsZeroDate(q->LastModificationTime))
        return p->CreationTime > q->CreationTime;
    return p->CreationTime > q->LastModificationTime;
}

template <class OlRec>
bool MarkGroupOf(OlRec* p)
{
    if (!p || (p->Flags & DupMark))
        return false;
    CxList* dups = Kind<OlRec>::DupList();
    Seek(p);
    OlRec* r = p;
    for (OlRec* q = Next<OlRec>(); q; q = Next<OlRec>()) {
        if ((q->Flags & DupMark) || !EqualRecords(r, q))
            continue;
        if (IsNewer(r, q)) {
            q->Flags |= DupMark;
            if (dups)
                dups->Add(q);
        } else {
            r->Flags |= DupMark;
            if (dups)
                dups->Add(r);
            r = q;
        }
    }
    Seek(p);
    return true;
}

template <class OlRec>
bool Scan()
{
    CxList* dups = Kind<OlRec>::DupList();
    if (!Kind<OlRec>::DataMgr() || !dups)
        return false;
    dups->RemoveAll(false);
    for (OlRec* p = First<OlRec>(); p; p = Next<OlRec>())
        p->Flags &= ~static_cast<std::uint32_t>(DupMark);
    for (OlRec* p = First<OlRec>(); p; p = Next<OlRec>())
        if (!(p->Flags & DupMark))
            MarkGroup(p);
    return true;
}

} // namespace

int CompareText(const char* a, const char* b)
{
    if (g_AppOption.CaseSensitive)
        return std::strcmp(a, b);
    // Only a to z fold, as stricmp does in the "C" locale.
    auto upper = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    for (;; ++x, ++y) {
        int cx = upper(*x);
        int cy = upper(*y);
        if (cx != cy || cx == 0)
            return cx - cy;
    }
}

bool EqualAddr(const OlAddrRec* p, const OlAddrRec* q) { return EqualRecords(p, q); }
bool EqualDate(const OlDateRec* p, const OlDateRec* q) { return EqualRecords(p, q); }
bool EqualTask(const OlTaskRec* p, const OlTaskRec* q) { return EqualRecords(p, q); }
bool EqualNote(const OlNoteRec* p, const OlNoteRec* q) { return EqualRecords(p, q); }

bool IsZeroDate(DATE date)
{
    // The bound is the single-precision value nearest to 0.00001.
    constexpr double bound = static_cast<double>(0.00001f);
    return date > -bound && date < bound;
}

bool IsNewer(const OlAddrRec* p, const OlAddrRec* q) { return IsNewerRecord(p, q); }
bool IsNewer(const OlDateRec* p, const OlDateRec* q) { return IsNewerRecord(p, q); }
bool IsNewer(const OlTaskRec* p, const OlTaskRec* q) { return IsNewerRecord(p, q); }
bool IsNewer(const OlNoteRec* p, const OlNoteRec* q) { return IsNewerRecord(p, q); }

OlAddrRec* FirstAddr() { return First<OlAddrRec>(); }
OlAddrRec* NextAddr() { return Next<OlAddrRec>(); }
void SeekAddr(OlAddrRec* rec) { Seek(rec); }
OlDateRec* FirstDate() { return First<OlDateRec>(); }
OlDateRec* NextDate() { return Next<OlDateRec>(); }
void SeekDate(OlDateRec* rec) { Seek(rec); }
OlTaskRec* FirstTask() { return First<OlTaskRec>(); }
OlTaskRec* NextTask() { return Next<OlTaskRec>(); }
void SeekTask(OlTaskRec* rec) { Seek(rec); }
OlNoteRec* FirstNote() { return First<OlNoteRec>(); }
OlNoteRec* NextNote() { return Next<OlNoteRec>(); }
void SeekNote(OlNoteRec* rec) { Seek(rec); }

bool MarkGroup(OlAddrRec* p) { return MarkGroupOf(p); }
bool MarkGroup(OlDateRec* p) { return MarkGroupOf(p); }
bool MarkGroup(OlTaskRec* p) { return MarkGroupOf(p); }
bool MarkGroup(OlNoteRec* p) { return MarkGroupOf(p); }

bool ScanAddr() { return Scan<OlAddrRec>(); }
bool ScanDate() { return Scan<OlDateRec>(); }
bool ScanTask() { return Scan<OlTaskRec>(); }
bool ScanNote() { return Scan<OlNoteRec>(); }
