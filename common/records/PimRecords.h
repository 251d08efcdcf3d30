#pragma once
// The in-memory form of every item read from Outlook: an Outlook item record (the item's property
// values as the adapter read them, then a bookkeeping block) and a common record (the same item in
// the kind-neutral layout), which owns a heap copy of its Outlook item record in SrcData.
//
// Texts are NUL-terminated UTF-8 in fixed buffers; an empty text means the item has no value.
// Dates are OLE Automation dates, 0 meaning no date. Records are plain structures, zero-filled
// before they are filled.

#include "platform/com/Dispatch.h"
#include "platform/win32/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <ctime>

using FlagByte = std::uint8_t;

// Bits of the bookkeeping block's Flags.
enum RecordFlag : std::uint32_t
{
    DupMark = 1,  // the duplicate scan judged the record a duplicate of another
    Selected = 2, // the user left the review page with the record ticked
};

// What a common record's SourceType says of every record this program reads.
constexpr int SOURCE_OUTLOOK = 3;

struct CommAddrRec;
struct CommDateRec;
struct CommTaskRec;
struct CommNoteRec;

struct OlAddrRec
{
    char Account[32];
    DATE Anniversary;
    char AssistantName[64];
    char AssistantTelephoneNumber[24];
    DATE Birthday;
    char Business2TelephoneNumber[24];
    char BusinessAddressCity[24];
    char BusinessAddressCountry[24];
    char BusinessAddressPostalCode[12];
    char BusinessAddressPostOfficeBox[12];
    char BusinessAddressState[24];
    char BusinessAddressStreet[128];
    char BusinessFaxNumber[24];
    char BusinessHomePage[256];
    char BusinessTelephoneNumber[24];
    char CallbackTelephoneNumber[24];
    char CarTelephoneNumber[24];
    char CompanyMainTelephoneNumber[24];
    char CompanyName[64];
    char ComputerNetworkName[32];
    char CustomerID[24];
    char Department[32];
    char Email1Address[64];
    char Email1AddressType[16];
    char Email1DisplayName[64];
    char Email2Address[64];
    char Email2AddressType[16];
    char Email2DisplayName[64];
    char Email3Address[64];
    char Email3AddressType[16];
    char Email3DisplayName[64];
    char FirstName[64];
    char FTPSite[256];
    char FullName[64];
    int Gender; // Outlook code: 0 unspecified, 1 female, 2 male
    char Hobby[128];
    char Home2TelephoneNumber[24];
    char HomeAddressCity[24];
    char HomeAddressCountry[24];
    char HomeAddressPostalCode[12];
    char HomeAddressPostOfficeBox[12];
    char HomeAddressState[24];
    char HomeAddressStreet[128];
    char HomeFaxNumber[24];
    char HomeTelephoneNumber[24];
    char IMAddress[32];
    char Initials[8];
    char ISDNNumber[24];
    char JobTitle[32];
    char Language[8];
    char LastName[64];
    char MailingAddressCity[24];
    char MailingAddressCountry[24];
    char MailingAddressPostalCode[12];
    char MailingAddressPostOfficeBox[12];
    char MailingAddressState[24];
    char MailingAddressStreet[128];
    char ManagerName[64];
    char MiddleName[64];
    char MobileTelephoneNumber[24];
    char NickName[64];
    char OtherAddressCity[24];
    char OtherAddressCountry[24];
    char OtherAddressPostalCode[12];
    char OtherAddressPostOfficeBox[12];
    char OtherAddressState[24];
    char OtherAddressStreet[128];
    char OtherTelephoneNumber[24];
    char PagerNumber[24];
    char PersonalHomePage[256];
    char PrimaryTelephoneNumber[24];
    char Profession[32];
    char RadioTelephoneNumber[24];
    char Spouse[64];
    char Suffix[8]; // never read from Outlook
    char WebPage[256];
    char Body[2048];
    char FolderName[32]; // the folder the item was read from
    char Categories[256];

    DATE CreationTime;
    DATE LastModificationTime;
    IDispatch* ItemDisp; // the item's automation object; the record holds one reference
    std::uint32_t Flags;
    CommAddrRec* Owner; // the common record holding this record
};

struct OlDateRec
{
    FlagByte AllDayEvent;
    int Duration; // minutes
    DATE End;
    FlagByte IsRecurring;
    char Location[256];
    DATE Start;
    char Subject[256];
    char Body[20480];
    int RecurrenceType; // Outlook code; -1 when the item does not recur
    int Interval;
    int DayOfWeekMask;
    int DayOfMonth;
    int Instance;
    int MonthOfYear;
    DATE PatternEndDate;
    char FolderName[32];
    char Categories[256];

    DATE CreationTime;
    DATE LastModificationTime;
    IDispatch* ItemDisp;
    std::uint32_t Flags;
    CommDateRec* Owner;
};

struct OlTaskRec
{
    char Body[20480];
    char CardData[256];
    FlagByte Complete;
    DATE DueDate;
    char EntryID[32];
    int Importance; // Outlook code: 0 low, 1 normal, 2 high
    FlagByte IsRecurring;
    char Mileage[256];
    int Ordinal;
    int PercentComplete;
    FlagByte ReminderOverrideDefault;
    FlagByte ReminderPlaySound;
    FlagByte ReminderSet;
    char ReminderSoundFile[260];
    DATE ReminderTime;
    int ResponseState;
    char Role[32];
    int Sensitivity; // Outlook code: 0 normal, 1 personal, 2 private, 3 confidential
    DATE StartDate;
    int Status;
    char Subject[256];
    FlagByte TeamTask;
    int TotalWork;
    char FolderName[32];
    char Categories[256];

    DATE CreationTime;
    DATE LastModificationTime;
    IDispatch* ItemDisp;
    std::uint32_t Flags;
    CommTaskRec* Owner;
};

struct OlNoteRec
{
    char FolderName[32];
    char Categories[256];
    char EntryID[32];
    char Subject[256];
    char Body[20480];

    DATE CreationTime;
    DATE LastModificationTime;
    FlagByte Saved;
    int Color; // Outlook code: 0 blue, 1 green, 2 pink, 3 yellow, 4 white
    IDispatch* ItemDisp;
    std::uint32_t Flags;
    CommNoteRec* Owner;
};

struct CommAddrRec
{
    char FirstName[32];
    char LastName[32];
    char MiddleName[32];
    char Initials[32];
    char Suffix[32];
    char NickName[32];
    char DisplayName[32];
    char WorkStreet[256];
    char WorkCity[32];
    char WorkState[32];
    char WorkPostal[16];
    char WorkCountry[32];
    char HomeStreet[256];
    char HomeCity[32];
    char HomeState[32];
    char HomePostal[16];
    char HomeCountry[32];
    char OtherStreet[256];
    char OtherCity[32];
    char OtherState[32];
    char OtherPostal[16];
    char OtherCountry[32];
    char HomePhone[24];
    char WorkPhone[24];
    char MobilePhone[24];
    char PrimaryPhone[24];
    char OtherPhone[24];
    char CallbackPhone[24];
    char RadioPhone[24];
    char CarPhone[24];
    char WorkFax[24];
    char HomeFax[24];
    char Pager[24];
    char Email[64];
    char Email2[64];
    char Email3[64];
    char WorkHomePage[256];
    char PersonalHomePage[256];
    char FTPSite[256];
    char Note[8192];
    char Custom1[64];
    char Custom2[64];
    char Custom3[64];
    char Custom4[64];
    char Custom5[64];
    char Custom6[64];
    char Custom7[64];
    char Custom8[64];
    char Custom9[64];
    char Company[64];
    char Title[32];
    char Department[32];
    char IM1[32];
    char IM2[32];
    char ManagerName[32];
    char AssistantName[32];
    char AssistantPhone[24];
    char SpouseName[32];
    char Profession[64];
    char Hobby[64];
    char Account[32];
    DATE Birthday;
    DATE Anniversary;
    char Language[64];
    char CustomerID[32];
    char Category[256];
    DATE CreationTime;
    DATE LastModificationTime;
    int SourceType;
    int Private;
    OlAddrRec* SrcData; // owned copy of the Outlook item record, or none
    int SrcSize;
};

struct CommDateRec
{
    char Subject[256];
    int AllDayEvent;
    SYSTEMTIME Start;
    SYSTEMTIME End;
    int Alarm;
    char Note[8192];
    char Location[256];
    // Recurrence block: read as one unit by the calendar viewer.
    int RepeatKind;
    FlagByte HasEndDate;
    SYSTEMTIME PatternStart;
    SYSTEMTIME PatternEnd;
    int Interval;
    int DayOfWeekMask;
    int DayOfMonth;
    int MonthOfYear;
    int Instance;
    int Private;
    char Category[64];
    DATE CreationTime;
    DATE LastModificationTime;
    int SourceType;
    OlDateRec* SrcData;
    int SrcSize;
};

struct CommTaskRec
{
    char Subject[256];
    char Note[8192];
    char Category[256];
    int Priority; // 0 normal, 1 high, 2 low
    FlagByte Completed;
    time_t DueDate; // -1 when there is none
    FlagByte Alarm;
    FlagByte Private;
    FlagByte ReminderSet;
    FlagByte ReminderOverrideDefault;
    FlagByte ReminderPlaySound;
    char ReminderSoundFile[260];
    time_t ReminderTime;
    char Role[32];
    char EntryID[32];
    char Mileage[32];
    char CardData[256];
    int Ordinal;
    FlagByte TeamTask;
    int TotalWork;
    int PercentComplete;
    FlagByte IsRecurring;
    time_t StartDate;
    int Sensitivity;
    DATE CreationTime;
    DATE LastModificationTime;
    int SourceType;
    OlTaskRec* SrcData;
    int SrcSize;
};

struct CommNoteRec
{
    int Color;
    char Subject[256];
    char Note[20480];
    char Category[256];
    DATE CreationTime;
    DATE LastModificationTime;
    int SourceType;
    char EntryID[32];
    OlNoteRec* SrcData;
    int SrcSize;
};

// Memory for a record, zero-filled; null when memory has run out. It comes from the C heap, so
// that a record being filled is given back with free(). All records come from here or from
// AllocStoredRecord, so that a test can make memory run out at any record.
void* AllocRecord(std::size_t size);
// Memory for a record copy that a collection keeps, zero-filled; null when memory has run out.
// Large copies come from the record arena (RecordArena.h); give such memory back with FreeRecord
// or FreeRecordBlock, never with free().
void* AllocStoredRecord(std::size_t size);
// A copy of `size` bytes at `source` in memory from AllocStoredRecord. Whole pages of the copy that
// would hold only zeros (the empty part of a long text field) are left untouched, so the system
// never has to back them: they read as zeros all the same.
void* AllocStoredRecordCopy(const void* source, std::size_t size);
// Gives back memory from either allocator, or from malloc/calloc, without looking inside it.
void FreeRecordBlock(void* block);
// For tests only: after `allowed` more records every AllocRecord, AllocStoredRecord and
// AllocStoredRecordCopy returns null, until it is called again; a negative number lifts the limit.
void LimitRecordAllocationsForTesting(int allowed);

// Free a common record allocated with malloc/calloc or AllocStoredRecord, its SrcData copy when
// both SrcData and SrcSize are set, and the automation reference that copy holds. A null record is
// ignored.
void FreeRecord(CommAddrRec* rec);
void FreeRecord(CommDateRec* rec);
void FreeRecord(CommTaskRec* rec);
void FreeRecord(CommNoteRec* rec);
