/*
 * Reads a task's properties through one table and instantiates the tasks adapter. The inherited
 * ReadItem hands TaskKind::ReadProperties a zero-filled record, and TaskKind::Build then works
 * from whatever was filled in.
 */
#include "common/outlook/OlTask.h"

#include "common/outlook/OlProperty.h"

namespace {
// Texts keep width - 2 bytes: the buffer sizes are one less than the fields.
const OlProperty kTaskProperties[] = {
    OL_TEXT(OlTaskRec, Body, 20479),
    OL_TEXT(OlTaskRec, CardData, 255),
    OL_BOOL(OlTaskRec, Complete),
    OL_DATE(OlTaskRec, DueDate),
    OL_TEXT(OlTaskRec, EntryID, 31),
    OL_LONG(OlTaskRec, Importance),
    OL_BOOL(OlTaskRec, IsRecurring),
    OL_TEXT(OlTaskRec, Mileage, 255),
    OL_LONG(OlTaskRec, Ordinal),
    OL_LONG(OlTaskRec, PercentComplete),
    OL_BOOL(OlTaskRec, ReminderOverrideDefault),
    OL_BOOL(OlTaskRec, ReminderPlaySound),
    OL_BOOL(OlTaskRec, ReminderSet),
    OL_TEXT(OlTaskRec, ReminderSoundFile, 259),
    OL_DATE(OlTaskRec, ReminderTime),
    OL_LONG(OlTaskRec, ResponseState),
    OL_TEXT(OlTaskRec, Role, 31),
    OL_LONG(OlTaskRec, Sensitivity),
    OL_DATE(OlTaskRec, StartDate),
    OL_LONG(OlTaskRec, Status),
    OL_TEXT(OlTaskRec, Subject, 255),
    OL_BOOL(OlTaskRec, TeamTask),
    OL_LONG(OlTaskRec, TotalWork),
    OL_TEXT(OlTaskRec, Categories, 255),
    OL_DATE(OlTaskRec, CreationTime),
    OL_DATE(OlTaskRec, LastModificationTime),
};
} // namespace

// One pass is enough, as no task property decides whether another is read. FolderName and ItemDisp
// are not in the table: AddItem sets the first before this call and the second after Build.
void TaskKind::ReadProperties(CDispCmd& item, OlTaskRec* rec) { ::ReadProperties(item, kTaskProperties, rec); }

// The adapter is compiled once, here.
template class OlItemUtil<TaskKind>;
