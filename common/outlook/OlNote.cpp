/*
 * Reads a note through one property table and instantiates the notes adapter that calls it for
 * each item.
 */
#include "common/outlook/OlNote.h"

#include "common/outlook/OlProperty.h"

namespace {
// Texts keep width - 1 bytes.
const OlProperty kNoteProperties[] = {
    OL_TEXT(OlNoteRec, EntryID, 32),
    OL_TEXT(OlNoteRec, Subject, 256),
    OL_TEXT(OlNoteRec, Body, 20480),
    OL_TEXT(OlNoteRec, Categories, 256),
    OL_DATE(OlNoteRec, CreationTime),
    OL_DATE(OlNoteRec, LastModificationTime),
    OL_BOOL(OlNoteRec, Saved),
    OL_LONG(OlNoteRec, Color),
};
} // namespace

// The leading :: is needed: an unqualified name would find this two-parameter member and not
// compile.
void NoteKind::ReadProperties(CDispCmd& item, OlNoteRec* rec) { ::ReadProperties(item, kNoteProperties, rec); }

// The adapter is compiled once, here.
template class OlItemUtil<NoteKind>;
