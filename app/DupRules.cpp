/*
 * Decides which records of one kind are duplicates and which copy of a group stays unmarked. A
 * scan walks the kind's data manager, compares pairs by the fields switched on in g_AppOption,
 * marks the older copies with DupMark and adds them to the kind's duplicate list. Templates hold
 * the shared logic, and the plain functions at the end expose it per record type. Walks of one
 * kind share the manager's cursor, so a nested walk has to put it back.
 */
#include "app/DupRules.h"

#include "app/Apputil.h"

#include <cstring>

DupScanSources g_DupScanSources;

namespace {
// The pieces that differ between the kinds; the walk, the group pass and the scan are shared.
template <class OlRec>
struct Kind;

// Ties a record type to its manager, list and equality rule; an empty callback in g_DupScanSources
// reads as null.
template <>
struct Kind<OlAddrRec>
{
    using Mgr = CommAddrMgr;
    static Mgr* DataMgr() { return g_DupScanSources.AddrMgr ? g_DupScanSources.AddrMgr() : nullptr; }
    static CxList* DupList() { return g_DupScanSources.AddrDupList ? g_DupScanSources.AddrDupList() : nullptr; }
    static bool Equal(const OlAddrRec* p, const OlAddrRec* q) { return EqualAddr(p, q); }
};

template <>
struct Kind<OlDateRec>
{
    using Mgr = CommDateMgr;
    static Mgr* DataMgr() { return g_DupScanSources.DateMgr ? g_DupScanSources.DateMgr() : nullptr; }
    static CxList* DupList() { return g_DupScanSources.DateDupList ? g_DupScanSources.DateDupList() : nullptr; }
    static bool Equal(const OlDateRec* p, const OlDateRec* q) { return EqualDate(p, q); }
};

template <>
struct Kind<OlTaskRec>
{
    using Mgr = CommTaskMgr;
    static Mgr* DataMgr() { return g_DupScanSources.TaskMgr ? g_DupScanSources.TaskMgr() : nullptr; }
    static CxList* DupList() { return g_DupScanSources.TaskDupList ? g_DupScanSources.TaskDupList() : nullptr; }
    static bool Equal(const OlTaskRec* p, const OlTaskRec* q) { return EqualTask(p, q); }
};

template <>
struct Kind<OlNoteRec>
{
    using Mgr = CommNoteMgr;
    static Mgr* DataMgr() { return g_DupScanSources.NoteMgr ? g_DupScanSources.NoteMgr() : nullptr; }
    static CxList* DupList() { return g_DupScanSources.NoteDupList ? g_DupScanSources.NoteDupList() : nullptr; }
    static bool Equal(const OlNoteRec* p, const OlNoteRec* q) { return EqualNote(p, q); }
};

// Goes from a common record to its source record and sets the back pointer that Seek needs. A null
// record, or one without SrcData, gives null, which the walking loops take as the end.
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

// Tells whether `p` is strictly newer. Modification time decides first; when p's is zero, its
// creation time is used instead, against q's modification time or, if that is zero too, q's
// creation time. Example: p never modified and created at 45000.5 beats q modified at 45000.25.
// Equal times give false both ways.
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

// Marks all but one of the records that match `p`, looking only at unmarked records after it. `r`
// is the copy kept so far, and the loser of each comparison is marked and listed. With matches
// modified on days 1, 3 and 2, the first loses to the second, then the third loses to it too, so
// the first and third are listed. False means `p` was null or already marked.
template <class OlRec>
bool MarkGroupOf(OlRec* p)
{
    if (!p || (p->Flags & DupMark))
        return false;
    CxList* dups = Kind<OlRec>::DupList();
    Seek(p);
    OlRec* r = p;
    for (OlRec* q = Next<OlRec>(); q; q = Next<OlRec>()) {
        if ((q->Flags & DupMark) || !Kind<OlRec>::Equal(r, q))
            continue;
        if (IsNewer(r, q)) {
            q->Flags |= DupMark;
            if (dups)
                dups->Add(q);
        } else {
            // On a tie IsNewer gives false, so the record later in the walk is the one kept.
            r->Flags |= DupMark;
            if (dups)
                dups->Add(r);
            r = q;
        }
    }
    // Puts the cursor back on `p`: the outer loop in Scan calls Next right after this and would
    // otherwise end after the first group.
    Seek(p);
    return true;
}

// Rebuilds one kind's duplicate list. Each unmarked record starts a walk over those after it, so
// with few duplicates the work grows with the square of the record count.
template <class OlRec>
bool Scan()
{
    CxList* dups = Kind<OlRec>::DupList();
    if (!Kind<OlRec>::DataMgr() || !dups)
        return false;
    dups->RemoveAll(false);
    // Marks are cleared in a pass of their own, because MarkGroupOf skips marked records and would
    // miss those marked by an earlier scan. Other flags stay as they are.
    for (OlRec* p = First<OlRec>(); p; p = Next<OlRec>())
        p->Flags &= ~static_cast<std::uint32_t>(DupMark);
    for (OlRec* p = First<OlRec>(); p; p = Next<OlRec>())
        if (!(p->Flags & DupMark))
            MarkGroup(p);
    return true;
}

bool Same(const char* a, const char* b) { return CompareText(a, b) == 0; }
} // namespace

// Returns a negative, zero or positive value, as strcmp does. Without case sensitivity "abc" and
// "ABD" agree on two letters, then C (67) against D (68) gives -1. Neither pointer may be null.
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

// Compares only the fields whose option is on, so each further option can only narrow the matches;
// with none on, two non-null records match. Two empty fields count as equal, and null never
// matches.
bool EqualAddr(const OlAddrRec* p, const OlAddrRec* q)
{
    if (!p || !q)
        return false;
    const AppOption& o = g_AppOption;
    if (o.AddrFirstName && !Same(p->FirstName, q->FirstName))
        return false;
    if (o.AddrMiddleName && !Same(p->MiddleName, q->MiddleName))
        return false;
    if (o.AddrLastName && !Same(p->LastName, q->LastName))
        return false;
    if (o.AddrEmail1 && !Same(p->Email1Address, q->Email1Address))
        return false;
    if (o.AddrEmail2 && !Same(p->Email2Address, q->Email2Address))
        return false;
    if (o.AddrEmail3 && !Same(p->Email3Address, q->Email3Address))
        return false;
    if (o.AddrBusiPhone && !Same(p->BusinessTelephoneNumber, q->BusinessTelephoneNumber))
        return false;
    // One option covers both home numbers, compared slot by slot: the same number in the other
    // slot does not match.
    if (o.AddrHomePhone && (!Same(p->HomeTelephoneNumber, q->HomeTelephoneNumber) ||
                            !Same(p->Home2TelephoneNumber, q->Home2TelephoneNumber)))
        return false;
    if (o.AddrBusiAddr &&
        (!Same(p->BusinessAddressCountry, q->BusinessAddressCountry) ||
         !Same(p->BusinessAddressState, q->BusinessAddressState) ||
         !Same(p->BusinessAddressCity, q->BusinessAddressCity) ||
         !Same(p->BusinessAddressStreet, q->BusinessAddressStreet) ||
         !Same(p->BusinessAddressPostalCode, q->BusinessAddressPostalCode) ||
         !Same(p->BusinessAddressPostOfficeBox, q->BusinessAddressPostOfficeBox)))
        return false;
    if (o.AddrHomeAddr &&
        (!Same(p->HomeAddressCountry, q->HomeAddressCountry) || !Same(p->HomeAddressState, q->HomeAddressState) ||
         !Same(p->HomeAddressCity, q->HomeAddressCity) || !Same(p->HomeAddressStreet, q->HomeAddressStreet) ||
         !Same(p->HomeAddressPostalCode, q->HomeAddressPostalCode) ||
         !Same(p->HomeAddressPostOfficeBox, q->HomeAddressPostOfficeBox)))
        return false;
    if (o.AddrMobilePhone && !Same(p->MobileTelephoneNumber, q->MobileTelephoneNumber))
        return false;
    if (o.AddrCompany && !Same(p->CompanyName, q->CompanyName))
        return false;
    if (o.AddrTitle && !Same(p->JobTitle, q->JobTitle))
        return false;
    if (o.AddrFax && (!Same(p->BusinessFaxNumber, q->BusinessFaxNumber) || !Same(p->HomeFaxNumber, q->HomeFaxNumber)))
        return false;
    return true;
}

bool EqualDate(const OlDateRec* p, const OlDateRec* q)
{
    if (!p || !q)
        return false;
    const AppOption& o = g_AppOption;
    if (o.DateDesc && !Same(p->Subject, q->Subject))
        return false;
    if (o.DateStartTime && p->Start != q->Start)
        return false;
    if (o.DateEndTime && p->End != q->End)
        return false;
    if (o.DateAllDayEvent && p->AllDayEvent != q->AllDayEvent)
        return false;
    if (o.DateLocation && !Same(p->Location, q->Location))
        return false;
    if (o.DateNotes && !Same(p->Body, q->Body))
        return false;
    // The day of the month is not part of the repeat rule's comparison.
    if (o.DateRepeat &&
        (p->RecurrenceType != q->RecurrenceType || p->Interval != q->Interval ||
         p->DayOfWeekMask != q->DayOfWeekMask || p->Instance != q->Instance || p->MonthOfYear != q->MonthOfYear ||
         p->PatternEndDate != q->PatternEndDate))
        return false;
    return true;
}

bool EqualTask(const OlTaskRec* p, const OlTaskRec* q)
{
    if (!p || !q)
        return false;
    const AppOption& o = g_AppOption;
    if (o.TodoDesc && !Same(p->Subject, q->Subject))
        return false;
    if (o.TodoPriority && p->Importance != q->Importance)
        return false;
    if (o.TodoDueDate && p->DueDate != q->DueDate)
        return false;
    if (o.TodoNotes && !Same(p->Body, q->Body))
        return false;
    return true;
}

bool EqualNote(const OlNoteRec* p, const OlNoteRec* q)
{
    if (!p || !q)
        return false;
    const AppOption& o = g_AppOption;
    if (o.MemoDesc && !Same(p->Subject, q->Subject))
        return false;
    if (o.MemoNotes && !Same(p->Body, q->Body))
        return false;
    return true;
}

// A DATE counts days, so the bound is about 0.86 seconds either side of zero; such dates are
// treated as not set.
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

// Each kind has one cursor. MarkGroup can be called inside a First/Next loop because it seeks
// back, but a second loop over the same kind would lose the place.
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

// False means that the kind's manager or duplicate list was missing, not that no duplicates were
// found.
bool ScanAddr() { return Scan<OlAddrRec>(); }
bool ScanDate() { return Scan<OlDateRec>(); }
bool ScanTask() { return Scan<OlTaskRec>(); }
bool ScanNote() { return Scan<OlNoteRec>(); }
