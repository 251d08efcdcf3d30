#pragma once
// Building common records from Outlook item records, and the field texts of calendar items and
// tasks that the review page, the cleaning log and the viewers show.

#include "common/records/PimRecords.h"

// Which contact fields would fill Custom1 ... Custom9: a table of field numbers, or none.
using CustomFieldMap = const int*;

// Fill the zero-filled `dst` from `src` and set SourceType to SOURCE_OUTLOOK. SrcData and SrcSize
// are left to the caller. False, with nothing written, when an argument is missing.
bool BuildCommAddr(const OlAddrRec* src, CommAddrRec* dst, CustomFieldMap customMap);
bool BuildCommDate(const OlDateRec* src, CommDateRec* dst);
bool BuildCommTask(const OlTaskRec* src, CommTaskRec* dst);
bool BuildCommNote(const OlNoteRec* src, CommNoteRec* dst);

// A column of a list view; only the field number is used.
struct FieldDesc
{
    int nField;
};

// The text of one field, cut to capacity - 1 bytes. False when an argument is missing; an unknown
// field number gives the empty text.
bool DateFieldText(const CommDateRec* rec, const FieldDesc* field, char* buf, int capacity);
int TaskFieldText(const CommTaskRec* rec, const FieldDesc* field, char* buf, int capacity);

// "Low", "Normal" or "High" for a task's Outlook importance code; `buf` holds at least 7 bytes.
bool ImportanceText(const OlTaskRec* rec, char* buf);
