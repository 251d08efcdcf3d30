#pragma once
// The duplicate scans the running program calls: the same result as ScanAddr, ScanDate, ScanTask and
// ScanNote (every record's DupMark, the duplicate list's entries and their order, each walked
// record's Owner) in expected linear time instead of quadratic.
//
// The criteria are those set when the scan starts. Records are grouped by a hash of the fields the
// set criteria compare; each group of equal records is then replayed in walk order with IsNewer,
// groups in the order of their first record. The scans
// reach their collection and duplicate list through g_DupScanSources, as the reference scans do,
// and call each hook once.
//
// A walked record has its DupMark cleared and its Owner set; records after a common record without
// SrcData are not walked and keep their flags. The collection's cursor is left where the reference
// scan leaves it: on the common record without SrcData that ended the walk, else on the last record.
// Should the scan's working memory (at most 44 bytes per record) not be available, the kind is
// scanned by the reference scan instead.

// Rebuild a kind's duplicate list and DupMark flags; false, changing nothing, when the kind's
// collection or duplicate list does not exist.
bool FastScanAddr();
bool FastScanDate();
bool FastScanTask();
bool FastScanNote();

// The same for the kind whose Outlook item record is OlRec; instantiated for the four kinds.
template <class OlRec> bool FastScan();
