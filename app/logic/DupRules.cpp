/*
 * Finds the duplicates within one item kind and marks all but the newest record of an equal group.
 * Scan clears the old marks, then hands each unmarked record to MarkGroup, which walks the records
 * after it, compares them through Equal and ranks them with IsNewer. Both loops move the data
 * manager's one cursor, so MarkGroup must put it back before it returns. The free functions at the
 * end wrap the templates for each record type.
 */
#include "app/logic/DupRules.h"

#include "app/logic/Apputil.h"
#include "app/logic/DupCriteria.h"
#include "app/logic/KindTraits.h"

#include <cstring>

DupScanSources g_DupScanSources;

namespace {
// The equality of two records' compared fields: texts with CompareText, dates as exact values
// (so a date that is not a number equals nothing), numbers by value.
struct EqualFields
{
    bool caseSensitive;
    bool Text(const char* p, const char* q) const { return CompareText(p, q, caseSensitive) == 0; }
    bool Date(DATE p, DATE q) const { return p == q; }
    bool Number(int p, int q) const { return p == q; }
};

template <class OlRec, class CommRec> OlRec* Reach(CommRec* rec)
{
    if (!rec || !rec->SrcData)
        return nullptr;
    // Seek finds its place through this back link, which First and Next renew for each record they
    // return.
    rec->SrcData->Owner = rec;
    return rec->SrcData;
}

// A tie gives false. Modification times decide first; a p whose modification time is zero enters
// with its creation time instead. With p created at 45000.5 and q modified at 45000.25, the last
// line gives true.
template <class OlRec> bool IsNewerRecord(const OlRec* p, const OlRec* q)
{
    if (p->LastModificationTime > q->LastModificationTime)
        return true;
    if (!IsZeroDate(p->LastModificationTime))
        return false;
    if (IsZeroDate(q->LastModificationTime))
        return p->CreationTime > q->CreationTime;
    return p->CreationTime > q->LastModificationTime;
}
} // namespace

template <class OlRec> OlRec* ReferenceScan<OlRec>::First()
{
    auto* mgr = ScanDataMgr<OlRec>();
    return mgr ? Reach<OlRec>(mgr->GetFirst()) : nullptr;
}

template <class OlRec> OlRec* ReferenceScan<OlRec>::Next()
{
    auto* mgr = ScanDataMgr<OlRec>();
    return mgr ? Reach<OlRec>(mgr->GetNext()) : nullptr;
}

template <class OlRec> void ReferenceScan<OlRec>::Seek(OlRec* rec)
{
    auto* mgr = ScanDataMgr<OlRec>();
    if (mgr && rec && rec->Owner)
        mgr->Seek(rec->Owner);
}

// With no criterion set the snapshot holds no fields, Visit returns true at once, and any two
// non-null records count as equal.
template <class OlRec>
bool ReferenceScan<OlRec>::Equal(const OlRec* p, const OlRec* q, const CriteriaSnapshot<OlRec>& criteria)
{
    EqualFields equal{criteria.CaseSensitive()};
    return p && q && criteria.Visit(*p, *q, equal);
}

// The newest record of the group so far is r, which stays unmarked. For equal records A, B, C
// modified on days 3, 5, 4, A is marked when B arrives, r becomes B, and C is marked against B. On
// equal times the later one in the collection is kept. True does not mean that a duplicate was
// found.
template <class OlRec> bool ReferenceScan<OlRec>::MarkGroup(OlRec* p, const CriteriaSnapshot<OlRec>& criteria)
{
    if (!p || (p->Flags & DupMark))
        return false;
    DupListOf<OlRec> dups(ScanDupList<OlRec>());
    Seek(p);
    OlRec* r = p;
    for (OlRec* q = Next(); q; q = Next()) {
        if ((q->Flags & DupMark) || !Equal(r, q, criteria))
            continue;
        if (IsNewer(r, q)) {
            q->Flags |= DupMark;
            if (dups)
                dups.Add(q);
        } else {
            r->Flags |= DupMark;
            if (dups)
                dups.Add(r);
            r = q;
        }
    }
    // Scan's own loop goes on with Next from here; with the cursor left at the end, it would stop
    // after the first group.
    Seek(p);
    return true;
}

template <class OlRec> bool ReferenceScan<OlRec>::Scan(const CriteriaSnapshot<OlRec>& criteria)
{
    CxList* dups = ScanDupList<OlRec>();
    if (!ScanDataMgr<OlRec>() || !dups)
        return false;
    dups->RemoveAll(false);
    // Marks from an earlier scan must go first, or MarkGroup would pass over those records.
    for (OlRec* p = First(); p; p = Next())
        p->Flags &= ~static_cast<std::uint32_t>(DupMark);
    for (OlRec* p = First(); p; p = Next())
        if (!(p->Flags & DupMark))
            MarkGroup(p, criteria);
    return true;
}

template struct ReferenceScan<OlAddrRec>;
template struct ReferenceScan<OlDateRec>;
template struct ReferenceScan<OlTaskRec>;
template struct ReferenceScan<OlNoteRec>;

int CompareText(const char* a, const char* b)
{
    return CompareText(a, b, g_AppOption.CaseSensitive);
}

int CompareText(const char* a, const char* b, bool caseSensitive)
{
    if (caseSensitive)
        return std::strcmp(a, b);
    // Only a to z fold, as stricmp does in the "C" locale.
    auto upper = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    // Both strings ending together gives 0. For "ab" against "ABC" the first two pairs fold to
    // equal, then 0 - 67 returns -67.
    for (;; ++x, ++y) {
        int cx = upper(*x);
        int cy = upper(*y);
        if (cx != cy || cx == 0)
            return cx - cy;
    }
}

// Each call builds a fresh snapshot of g_AppOption, so a changed setting counts from the next call
// on.
bool EqualAddr(const OlAddrRec* p, const OlAddrRec* q)
{
    return ReferenceScan<OlAddrRec>::Equal(p, q, CriteriaSnapshot<OlAddrRec>());
}
bool EqualDate(const OlDateRec* p, const OlDateRec* q)
{
    return ReferenceScan<OlDateRec>::Equal(p, q, CriteriaSnapshot<OlDateRec>());
}
bool EqualTask(const OlTaskRec* p, const OlTaskRec* q)
{
    return ReferenceScan<OlTaskRec>::Equal(p, q, CriteriaSnapshot<OlTaskRec>());
}
bool EqualNote(const OlNoteRec* p, const OlNoteRec* q)
{
    return ReferenceScan<OlNoteRec>::Equal(p, q, CriteriaSnapshot<OlNoteRec>());
}

bool IsZeroDate(DATE date)
{
    // The bound is the single-precision value nearest to 0.00001.
    constexpr double bound = static_cast<double>(0.00001f);
    // In days, the unit of DATE, the bound is about 0.86 seconds on either side of zero.
    return date > -bound && date < bound;
}

bool IsNewer(const OlAddrRec* p, const OlAddrRec* q)
{
    return IsNewerRecord(p, q);
}
bool IsNewer(const OlDateRec* p, const OlDateRec* q)
{
    return IsNewerRecord(p, q);
}
bool IsNewer(const OlTaskRec* p, const OlTaskRec* q)
{
    return IsNewerRecord(p, q);
}
bool IsNewer(const OlNoteRec* p, const OlNoteRec* q)
{
    return IsNewerRecord(p, q);
}

OlAddrRec* FirstAddr()
{
    return ReferenceScan<OlAddrRec>::First();
}
OlAddrRec* NextAddr()
{
    return ReferenceScan<OlAddrRec>::Next();
}
void SeekAddr(OlAddrRec* rec)
{
    ReferenceScan<OlAddrRec>::Seek(rec);
}
OlDateRec* FirstDate()
{
    return ReferenceScan<OlDateRec>::First();
}
OlDateRec* NextDate()
{
    return ReferenceScan<OlDateRec>::Next();
}
void SeekDate(OlDateRec* rec)
{
    ReferenceScan<OlDateRec>::Seek(rec);
}
OlTaskRec* FirstTask()
{
    return ReferenceScan<OlTaskRec>::First();
}
OlTaskRec* NextTask()
{
    return ReferenceScan<OlTaskRec>::Next();
}
void SeekTask(OlTaskRec* rec)
{
    ReferenceScan<OlTaskRec>::Seek(rec);
}
OlNoteRec* FirstNote()
{
    return ReferenceScan<OlNoteRec>::First();
}
OlNoteRec* NextNote()
{
    return ReferenceScan<OlNoteRec>::Next();
}
void SeekNote(OlNoteRec* rec)
{
    ReferenceScan<OlNoteRec>::Seek(rec);
}

// Unlike Scan, this clears neither the old marks nor the duplicate list, so its results add to
// what is there.
bool MarkGroup(OlAddrRec* p)
{
    return ReferenceScan<OlAddrRec>::MarkGroup(p, CriteriaSnapshot<OlAddrRec>());
}
bool MarkGroup(OlDateRec* p)
{
    return ReferenceScan<OlDateRec>::MarkGroup(p, CriteriaSnapshot<OlDateRec>());
}
bool MarkGroup(OlTaskRec* p)
{
    return ReferenceScan<OlTaskRec>::MarkGroup(p, CriteriaSnapshot<OlTaskRec>());
}
bool MarkGroup(OlNoteRec* p)
{
    return ReferenceScan<OlNoteRec>::MarkGroup(p, CriteriaSnapshot<OlNoteRec>());
}

// The temporary snapshot lasts for the whole call, so one set of criteria holds from the first
// comparison to the last.
bool ScanAddr()
{
    return ReferenceScan<OlAddrRec>::Scan(CriteriaSnapshot<OlAddrRec>());
}
bool ScanDate()
{
    return ReferenceScan<OlDateRec>::Scan(CriteriaSnapshot<OlDateRec>());
}
bool ScanTask()
{
    return ReferenceScan<OlTaskRec>::Scan(CriteriaSnapshot<OlTaskRec>());
}
bool ScanNote()
{
    return ReferenceScan<OlNoteRec>::Scan(CriteriaSnapshot<OlNoteRec>());
}
