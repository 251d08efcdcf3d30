#pragma once
// The duplicate rules: which records of one kind are equal under the user's criteria, and the scan
// that keeps the most recently changed record of every group and lists the others as duplicates.
//
// This is the reference scan, built over the collection's cursor exactly as the rules describe it;
// it is quadratic and serves as the oracle for faster scans.

#include "common/misc/CxList.h"
#include "common/records/PimRecords.h"
#include "common/records/RecordMgr.h"

// Where a kind's scan finds its collection and its duplicate list. The Outlook objects point these
// at the adapters' collections and their duplicate lists; a hook that is unset or returns none
// means the adapter (or the list) does not exist.
struct DupScanSources
{
    CommAddrMgr* (*AddrMgr)() = nullptr;
    CommDateMgr* (*DateMgr)() = nullptr;
    CommTaskMgr* (*TaskMgr)() = nullptr;
    CommNoteMgr* (*NoteMgr)() = nullptr;
    CxList* (*AddrDupList)() = nullptr;
    CxList* (*DateDupList)() = nullptr;
    CxList* (*TaskDupList)() = nullptr;
    CxList* (*NoteDupList)() = nullptr;
};

extern DupScanSources g_DupScanSources;

// 0 when the texts are equal: byte-wise when g_AppOption.CaseSensitive (or `caseSensitive`) is
// set, else with only the letters a to z folded to upper case.
int CompareText(const char* a, const char* b);
int CompareText(const char* a, const char* b, bool caseSensitive);

bool EqualAddr(const OlAddrRec* p, const OlAddrRec* q);
bool EqualDate(const OlDateRec* p, const OlDateRec* q);
bool EqualTask(const OlTaskRec* p, const OlTaskRec* q);
bool EqualNote(const OlNoteRec* p, const OlNoteRec* q);

bool IsZeroDate(DATE date);

// True when p is the newer of two equal records, so q is the duplicate.
bool IsNewer(const OlAddrRec* p, const OlAddrRec* q);
bool IsNewer(const OlDateRec* p, const OlDateRec* q);
bool IsNewer(const OlTaskRec* p, const OlTaskRec* q);
bool IsNewer(const OlNoteRec* p, const OlNoteRec* q);

// The walk over a kind's collection. First/Next return the Outlook item record of the common record
// reached and set its Owner; none at the end or at a common record without SrcData.
OlAddrRec* FirstAddr();
OlAddrRec* NextAddr();
void SeekAddr(OlAddrRec* rec);
OlDateRec* FirstDate();
OlDateRec* NextDate();
void SeekDate(OlDateRec* rec);
OlTaskRec* FirstTask();
OlTaskRec* NextTask();
void SeekTask(OlTaskRec* rec);
OlNoteRec* FirstNote();
OlNoteRec* NextNote();
void SeekNote(OlNoteRec* rec);

// One group pass from p; called by the scans.
bool MarkGroup(OlAddrRec* p);
bool MarkGroup(OlDateRec* p);
bool MarkGroup(OlTaskRec* p);
bool MarkGroup(OlNoteRec* p);

// Rebuild a kind's duplicate list and DupMark flags under the criteria set when called; false,
// changing nothing, when the kind's adapter or duplicate list does not exist.
bool ScanAddr();
bool ScanDate();
bool ScanTask();
bool ScanNote();

// The same rules written once for every kind, for the scans and pages that are templates over the
// Outlook item record type; the functions above are these for one kind. Instantiated for the four
// Outlook item record types.
template <class OlRec> class CriteriaSnapshot;

template <class OlRec> struct ReferenceScan
{
    static OlRec* First();
    static OlRec* Next();
    static void Seek(OlRec* rec);
    // Equal under the criteria of `criteria`; false when either record is missing.
    static bool Equal(const OlRec* p, const OlRec* q, const CriteriaSnapshot<OlRec>& criteria);
    static bool MarkGroup(OlRec* p, const CriteriaSnapshot<OlRec>& criteria);
    static bool Scan(const CriteriaSnapshot<OlRec>& criteria);
};
