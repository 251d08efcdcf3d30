#pragma once
// The cleaner's application globals: the settings record, shared by every page and dialog, and
// the Outlook objects the pages share while connected.

// Item kinds to check (AppOption::AppFlag).
constexpr int APP_CONTACTS = 1;
constexpr int APP_CALENDAR = 2;
constexpr int APP_TASKS = 4;
constexpr int APP_NOTES = 8;

struct AppOption
{
    bool CaseSensitive;
    int AppFlag;
    char ProfileName[256]; // this run's profile; never stored
    char Password[256];    // that profile's password; never stored
    bool AddrAll;
    bool DateAll;
    bool TaskAll;
    bool NoteAll;

    // Duplicate criteria, in the order they are tested.
    bool AddrFirstName;
    bool AddrMiddleName;
    bool AddrLastName;
    bool AddrEmail1;
    bool AddrEmail2;
    bool AddrEmail3;
    bool AddrBusiPhone;
    bool AddrHomePhone;
    bool AddrBusiAddr;
    bool AddrHomeAddr;
    bool AddrMobilePhone;
    bool AddrCompany;
    bool AddrTitle;
    bool AddrFax;

    bool DateDesc;
    bool DateStartTime;
    bool DateEndTime;
    bool DateAllDayEvent;
    bool DateLocation;
    bool DateNotes;
    bool DateRepeat;

    bool TodoDesc;
    bool TodoPriority;
    bool TodoDueDate;
    bool TodoNotes;

    bool MemoDesc;
    bool MemoNotes;

    bool QuitRemind;
    bool EnableDebug;
    int LogLevel;
    bool SubFolder;
};

extern AppOption g_AppOption;

// ---- Settings: the section "OLKestroOption" of the settings file, and the data folder --------

// Sets the whole record to zero, then reads every stored field from the settings file (g_IniUtil)
// in the record's order; a missing key or an empty value gives the field's default. The profile
// name and password stay empty.
void LoadAppOption();

// Writes every stored field in the same order: bools as 0 or 1, integers in decimal. The profile
// name and password are never written. Other keys and sections of the file stay as they are.
void SaveAppOption();

// Copies the data folder, <user data folder>/quorvel/OL-Kestro/ with its trailing "/", into
// `szPath` (MAX_PATH bytes), creating each missing level with mode 0700. False, with nothing
// copied, for a null buffer, when a level cannot be made, or when the path would be longer than
// 259 characters. Both programs find their data folder through GetProgramDataFolder
// (common/misc/DataFolder.h).
bool GetDataFolder(char* szPath);

// ---- Outlook objects: the four adapters and the four duplicate lists the pages share --------

class OlAddrUtil;
class OlDateUtil;
class OlTaskUtil;
class OlNoteUtil;
class CxList;

// Either all eight exist or none does; all are null while the program is not connected.
extern OlAddrUtil* g_pAddrUtil;
extern OlDateUtil* g_pDateUtil;
extern OlTaskUtil* g_pTaskUtil;
extern OlNoteUtil* g_pNoteUtil;
extern CxList* g_pAddrDupList;
extern CxList* g_pDateDupList;
extern CxList* g_pTaskDupList;
extern CxList* g_pNoteDupList;

// ---- Program start and end: the automation runtime ---------------------------------------------

// Enters the automation runtime on the calling thread, the program's main thread, as the program's
// first step (CoInitialize): Outlook is created and called only after it. False, logged with the
// runtime's status, when the runtime cannot be entered; the program then runs without Outlook.
bool StartAutomation();

// The program's last step after a StartAutomation that succeeded: releases the Outlook objects
// (ReleaseOutlook) and leaves the runtime (CoUninitialize).
void EndAutomation();

// Connects to Outlook with the profile of g_AppOption: creates the four adapters (contacts,
// calendar, tasks, notes) and four empty duplicate lists, and points the duplicate scans at them.
// False, with everything released, when any adapter cannot be created or is not connected.
bool ConnectOutlook();

// Destroys the adapters (the last one ends the Outlook connection) and the duplicate lists; the
// records the lists point to belong to the adapters and are not freed by the lists.
void ReleaseOutlook();
