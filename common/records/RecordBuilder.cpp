/*
 * Converts Outlook item records into the common record layout and turns single fields of the built
 * records into display text. The four builders follow one path: refuse a null argument before
 * writing anything, copy texts through Put, which bounds each copy by the destination array,
 * translate codes and dates with the small helpers, and stamp SourceType. They write just the
 * fields they map, so the rest of the destination keeps what the caller put there. DateFieldText
 * and TaskFieldText read the common codes the builders stored, while ImportanceText reads the
 * Outlook code directly.
 */
#include "common/records/RecordBuilder.h"

#include "common/misc/CxDateTime.h"
#include "common/misc/TextCut.h"
#include "platform/win32/OleDate.h"

#include <cstring>

namespace {
// Copies at most `limit` bytes of a source field into a destination field.
template <std::size_t N>
void Put(char (&dst)[N], const char* src, std::size_t limit)
{
    // N is deduced from the array, so a plain pointer does not compile here; PutText serves those.
    // A zero N would make the unsigned N - 1 below wrap to a huge limit.
    static_assert(N > 0);
    // The smaller bound wins and one byte stays free for the terminator: a limit of 254 copies at
    // most 254 bytes into a 300-byte field, but at most 99 into a 100-byte one.
    CopyText(dst, src, limit < N ? limit : N - 1);
}

// The common fields hold one byte less than their width, as every fixed-size text does.
template <std::size_t N>
void Put(char (&dst)[N], const char* src)
{
    Put(dst, src, N - 1);
}

// The conversion's result is not checked. Clearing the structure first means that whatever the
// conversion does not write reads as zero instead of leftover data.
void SplitDate(DATE date, SYSTEMTIME* st)
{
    *st = {};
    VariantTimeToSystemTime(date, st);
    st->wMilliseconds = 0;
}

// Needs a capacity of at least 1: at 0 the subtraction gives -1, which the cast turns into an
// enormous limit. Both field text functions reject such capacities before they call this.
void PutText(char* buf, int capacity, const char* text) { CopyText(buf, text, static_cast<std::size_t>(capacity - 1)); }

// Any nonzero value counts as yes, so a flag stored as -1 reads the same as one stored as 1.
const char* YesNo(int value) { return value ? "Yes" : "No"; }

// Outlook's importance code to the common priority: 0 normal, 1 high, 2 low.
int PriorityFromImportance(int importance)
{
    // The two scales run in different orders, so the code cannot be copied across: 2 becomes 1, 0
    // becomes 2, and 1 or an unknown code such as 7 becomes 0.
    switch (importance) {
    case 2:
        return 1;
    case 0:
        return 2;
    default:
        return 0;
    }
}

time_t TimeFromDate(DATE date)
{
    time_t t;
    DateToTimeT(date, &t);
    return t;
}
} // namespace

// A text too long for its destination is cut without notice and the result is still true; false
// means only that a record pointer was null.
bool BuildCommAddr(const OlAddrRec* src, CommAddrRec* dst, CustomFieldMap /*customMap*/)
{
    if (!src || !dst)
        return false;
    Put(dst->FirstName, src->FirstName);
    Put(dst->LastName, src->LastName);
    Put(dst->MiddleName, src->MiddleName);
    Put(dst->Initials, src->Initials);
    Put(dst->Suffix, src->Suffix);
    Put(dst->NickName, src->NickName);
    // Taken from the source's own full name, not assembled from the name parts copied above, so
    // the two can differ.
    Put(dst->DisplayName, src->FullName);
    Put(dst->WorkStreet, src->BusinessAddressStreet);
    Put(dst->WorkCity, src->BusinessAddressCity);
    Put(dst->WorkState, src->BusinessAddressState);
    Put(dst->WorkPostal, src->BusinessAddressPostalCode);
    Put(dst->WorkCountry, src->BusinessAddressCountry);
    Put(dst->HomeStreet, src->HomeAddressStreet);
    Put(dst->HomeCity, src->HomeAddressCity);
    Put(dst->HomeState, src->HomeAddressState);
    Put(dst->HomePostal, src->HomeAddressPostalCode);
    Put(dst->HomeCountry, src->HomeAddressCountry);
    Put(dst->OtherStreet, src->OtherAddressStreet);
    Put(dst->OtherCity, src->OtherAddressCity);
    Put(dst->OtherState, src->OtherAddressState);
    Put(dst->OtherPostal, src->OtherAddressPostalCode);
    Put(dst->OtherCountry, src->OtherAddressCountry);
    Put(dst->HomePhone, src->HomeTelephoneNumber);
    Put(dst->WorkPhone, src->BusinessTelephoneNumber);
    Put(dst->MobilePhone, src->MobileTelephoneNumber);
    Put(dst->PrimaryPhone, src->PrimaryTelephoneNumber);
    Put(dst->OtherPhone, src->OtherTelephoneNumber);
    Put(dst->CallbackPhone, src->CallbackTelephoneNumber);
    Put(dst->RadioPhone, src->RadioTelephoneNumber);
    Put(dst->CarPhone, src->CarTelephoneNumber);
    Put(dst->WorkFax, src->BusinessFaxNumber);
    Put(dst->HomeFax, src->HomeFaxNumber);
    Put(dst->Email, src->Email1Address);
    Put(dst->Email2, src->Email2Address);
    Put(dst->Email3, src->Email3Address);
    Put(dst->WorkHomePage, src->BusinessHomePage);
    Put(dst->PersonalHomePage, src->PersonalHomePage);
    Put(dst->FTPSite, src->FTPSite);
    Put(dst->Note, src->Body);
    // Custom1 ... Custom9 would come from the custom-field map; no map is ever set, so they stay empty.
    Put(dst->Company, src->CompanyName);
    Put(dst->Title, src->JobTitle);
    Put(dst->Department, src->Department);
    Put(dst->IM1, src->IMAddress);
    Put(dst->ManagerName, src->ManagerName);
    Put(dst->AssistantName, src->AssistantName);
    Put(dst->AssistantPhone, src->AssistantTelephoneNumber);
    Put(dst->SpouseName, src->Spouse);
    Put(dst->Profession, src->Profession);
    Put(dst->Hobby, src->Hobby);
    Put(dst->Account, src->Account);
    // Assigned directly, with neither SplitDate nor TimeFromDate, so a missing date gets no
    // special treatment here.
    dst->Birthday = src->Birthday;
    dst->Anniversary = src->Anniversary;
    Put(dst->Language, src->Language);
    Put(dst->CustomerID, src->CustomerID);
    Put(dst->Category, src->Categories);
    dst->CreationTime = src->CreationTime;
    dst->LastModificationTime = src->LastModificationTime;
    dst->SourceType = SOURCE_OUTLOOK;
    return true;
}

bool BuildCommDate(const OlDateRec* src, CommDateRec* dst)
{
    if (!src || !dst)
        return false;
    Put(dst->Subject, src->Subject);
    dst->AllDayEvent = src->AllDayEvent ? 1 : 0;
    SplitDate(src->Start, &dst->Start);
    SplitDate(src->End, &dst->End);
    Put(dst->Note, src->Body);
    Put(dst->Location, src->Location);

    // Zero already means daily, so a negative type is what marks an item that does not recur. For
    // such an item none of the repeat fields below is written.
    if (src->RecurrenceType >= 0) {
        // The kinds are renumbered, not shifted. The source numbers the date form before the
        // weekday form, the common record the other way round: monthly 2 and 3 become 4 and 3,
        // yearly 5 and 6 become 6 and 5. Each case copies only the fields its pattern uses.
        switch (src->RecurrenceType) {
        case 0: // daily
            dst->RepeatKind = 1;
            dst->Interval = src->Interval;
            dst->DayOfWeekMask = src->DayOfWeekMask;
            break;
        case 1: // weekly
            dst->RepeatKind = 2;
            dst->Interval = src->Interval;
            dst->DayOfWeekMask = src->DayOfWeekMask;
            break;
        case 2: // monthly on a day of the month
            dst->RepeatKind = 4;
            dst->Interval = src->Interval;
            dst->DayOfMonth = src->DayOfMonth;
            break;
        case 3: // monthly on the n-th weekday
            dst->RepeatKind = 3;
            // Instance and the weekday mask work as a pair: instance 2 with a mask of Tuesday
            // means the second Tuesday.
            dst->Instance = src->Instance;
            dst->Interval = src->Interval;
            dst->DayOfWeekMask = src->DayOfWeekMask;
            break;
        case 5: // yearly on a date: every year, whatever the pattern's interval
            dst->RepeatKind = 6;
            dst->Interval = 1;
            dst->MonthOfYear = src->MonthOfYear;
            dst->DayOfMonth = src->DayOfMonth;
            break;
        case 6: // yearly on the n-th weekday of a month
            dst->RepeatKind = 5;
            dst->Interval = src->Interval;
            dst->MonthOfYear = src->MonthOfYear;
            dst->Instance = src->Instance;
            dst->DayOfWeekMask = src->DayOfWeekMask;
            break;
        default:
            // A type with no case, such as 4, is stored as kind 0 but still goes through the end
            // date step below.
            dst->RepeatKind = 0;
            break;
        }
        // A DATE counts days, and an unset one is 0, so values up to and including 1.0 are taken
        // as no end. A value such as 45000.0 sets the flag and is split.
        if (src->PatternEndDate > 1.0) {
            dst->HasEndDate = 1;
            SplitDate(src->PatternEndDate, &dst->PatternEnd);
        } else {
            // PatternEnd is not written on this path, so readers must look at HasEndDate before
            // using it.
            dst->HasEndDate = 0;
        }
    }

    Put(dst->Category, src->Categories);
    dst->CreationTime = src->CreationTime;
    dst->LastModificationTime = src->LastModificationTime;
    dst->SourceType = SOURCE_OUTLOOK;
    return true;
}

bool BuildCommTask(const OlTaskRec* src, CommTaskRec* dst)
{
    if (!src || !dst)
        return false;
    Put(dst->Subject, src->Subject);
    Put(dst->Note, src->Body);
    // The explicit limit caps the text at 254 bytes even if the field is wider; in a narrower
    // field the clamp inside Put applies instead.
    Put(dst->Category, src->Categories, 254);
    dst->Priority = PriorityFromImportance(src->Importance);
    dst->Completed = src->Complete;
    // A stored value of -1 is what TaskFieldText later shows as "N/A".
    dst->DueDate = TimeFromDate(src->DueDate);
    // The same source flag fills both Alarm and ReminderSet; TaskFieldText reads Alarm, so the two
    // must be kept equal.
    dst->Alarm = src->ReminderSet;
    // Only 1 to 3 count as private. The same test decides the Sensitivity stored below, so the two
    // fields agree: 2 gives Private 1 and Sensitivity 2, while 7 gives 0 and 0.
    bool isPrivate = src->Sensitivity >= 1 && src->Sensitivity <= 3;
    dst->Private = isPrivate ? 1 : 0;
    dst->ReminderSet = src->ReminderSet;
    dst->ReminderOverrideDefault = src->ReminderOverrideDefault;
    dst->ReminderPlaySound = src->ReminderPlaySound;
    Put(dst->ReminderSoundFile, src->ReminderSoundFile);
    dst->ReminderTime = TimeFromDate(src->ReminderTime);
    Put(dst->Role, src->Role);
    Put(dst->EntryID, src->EntryID);
    Put(dst->Mileage, src->Mileage);
    Put(dst->CardData, src->CardData, 254);
    dst->Ordinal = src->Ordinal;
    dst->TeamTask = src->TeamTask;
    dst->TotalWork = src->TotalWork;
    dst->PercentComplete = src->PercentComplete;
    dst->IsRecurring = src->IsRecurring;
    dst->StartDate = TimeFromDate(src->StartDate);
    dst->Sensitivity = isPrivate ? src->Sensitivity : 0;
    dst->CreationTime = src->CreationTime;
    dst->LastModificationTime = src->LastModificationTime;
    dst->SourceType = SOURCE_OUTLOOK;
    return true;
}

bool BuildCommNote(const OlNoteRec* src, CommNoteRec* dst)
{
    if (!src || !dst)
        return false;
    dst->Color = src->Color;
    Put(dst->Subject, src->Subject, 254);
    Put(dst->Note, src->Body, 20478);
    Put(dst->Category, src->Categories, 254);
    dst->CreationTime = src->CreationTime;
    dst->LastModificationTime = src->LastModificationTime;
    dst->SourceType = SOURCE_OUTLOOK;
    Put(dst->EntryID, src->EntryID, 30);
    return true;
}

// Field numbers start at 1 here but at 0 in TaskFieldText, so a number is meaningful only together
// with its record kind.
bool DateFieldText(const CommDateRec* rec, const FieldDesc* field, char* buf, int capacity)
{
    if (!rec || !field || !buf || capacity <= 0)
        return false;
    // Emptied first, so that a field number without text still leaves a valid empty string and the
    // function can return true.
    buf[0] = '\0';
    // Times are formatted here in full and then cut to the caller's capacity, so a small buffer
    // shortens the text without affecting the formatting.
    char text[64];
    switch (field->nField) {
    case 1:
        PutText(buf, capacity, rec->Subject);
        break;
    case 2:
        CxDateTime().SetSysTime(&rec->Start).FormatTime(text, sizeof(text));
        PutText(buf, capacity, text);
        break;
    case 3:
        CxDateTime().SetSysTime(&rec->End).FormatTime(text, sizeof(text));
        PutText(buf, capacity, text);
        break;
    case 4:
        CxDateTime().SetSysTime(&rec->Start).FormatDateTime(text, sizeof(text));
        PutText(buf, capacity, text);
        break;
    case 5:
        CxDateTime().SetSysTime(&rec->End).FormatDateTime(text, sizeof(text));
        PutText(buf, capacity, text);
        break;
    case 6:
        CxDateTime().SetSysTime(&rec->Start).FormatDate(text, sizeof(text));
        PutText(buf, capacity, text);
        break;
    case 7:
        PutText(buf, capacity, rec->Note);
        break;
    case 8:
        PutText(buf, capacity, YesNo(rec->Private));
        break;
    case 9:
        PutText(buf, capacity, rec->Location);
        break;
    case 11:
        PutText(buf, capacity, rec->Category);
        break;
    case 12:
        PutText(buf, capacity, YesNo(rec->Alarm));
        break;
    case 13:
        PutText(buf, capacity, YesNo(rec->AllDayEvent));
        break;
    case 14:
        // A fixed label, shown whether or not the item repeats.
        PutText(buf, capacity, "Repeat Info");
        break;
    default: // 10 (importance) and unknown fields have no text
        break;
    }
    return true;
}

int TaskFieldText(const CommTaskRec* rec, const FieldDesc* field, char* buf, int capacity)
{
    if (!rec || !field || !buf || capacity <= 0)
        return 0;
    buf[0] = '\0';
    char text[64];
    switch (field->nField) {
    case 0:
        PutText(buf, capacity, rec->Subject);
        break;
    case 1:
        PutText(buf, capacity, rec->Note);
        break;
    case 2:
        // These are the common codes set by PriorityFromImportance, not Outlook's: importance 0
        // was stored as 2 and so shows "Low".
        PutText(buf, capacity, rec->Priority == 1 ? "High" : rec->Priority == 2 ? "Low" : "Normal");
        break;
    case 3:
        PutText(buf, capacity, YesNo(rec->Completed));
        break;
    case 4:
        // A task without a due date shows "N/A"; every real due date shows as a date.
        if (rec->DueDate == -1) {
            PutText(buf, capacity, "N/A");
        } else {
            CxDateTime().SetTimeT(&rec->DueDate).FormatDate(text, sizeof(text));
            PutText(buf, capacity, text);
        }
        break;
    case 5:
        PutText(buf, capacity, YesNo(rec->Alarm));
        break;
    case 6:
        PutText(buf, capacity, YesNo(rec->Private));
        break;
    case 7:
        PutText(buf, capacity, rec->Category);
        break;
    default:
        break;
    }
    return 1;
}

bool ImportanceText(const OlTaskRec* rec, char* buf)
{
    if (!rec || !buf)
        return false;
    // No capacity is passed, so the caller must provide room for the longest word: "Normal" takes
    // 6 characters plus the terminator.
    std::strcpy(buf, rec->Importance == 0 ? "Low" : rec->Importance == 2 ? "High" : "Normal");
    return true;
}
