#include "app/logic/Apputil.h"

#include "app/logic/DupRules.h"
#include "common/misc/CxDebugUtil.h"
#include "common/misc/CxIniUtil.h"
#include "common/misc/DataFolder.h"
#include "common/outlook/OlAddr.h"
#include "common/outlook/OlDate.h"
#include "common/outlook/OlNote.h"
#include "common/outlook/OlTask.h"
#include "platform/com/ClassRegistry.h"

#include <cstring>
#include <new>

AppOption g_AppOption;

// ---- Settings ---------------------------------------------------------------------------------

namespace {

constexpr const char* kOptionSection = "OLKestroOption";

// One stored field: its key, the field (a bool or an int) and its default.
struct OptionKey
{
    const char* key;
    bool AppOption::*flag;
    int AppOption::*number;
    int defaultValue;
};

constexpr OptionKey Flag(const char* key, bool AppOption::*field, bool defaultValue)
{
    return {key, field, nullptr, defaultValue ? 1 : 0};
}

constexpr OptionKey Number(const char* key, int AppOption::*field, int defaultValue)
{
    return {key, nullptr, field, defaultValue};
}

// Every stored field, in the order of the record, which is also the order of the file.
constexpr OptionKey kOptionKeys[] = {
    Flag("CaseSensitive", &AppOption::CaseSensitive, true),
    Number("AppFlag", &AppOption::AppFlag, APP_CONTACTS | APP_CALENDAR | APP_TASKS | APP_NOTES),
    Flag("AddrAll", &AppOption::AddrAll, true),
    Flag("DateAll", &AppOption::DateAll, true),
    Flag("TaskAll", &AppOption::TaskAll, true),
    Flag("NoteAll", &AppOption::NoteAll, true),

    Flag("AddrFirstName", &AppOption::AddrFirstName, true),
    Flag("AddrMiddleName", &AppOption::AddrMiddleName, true),
    Flag("AddrLastName", &AppOption::AddrLastName, true),
    Flag("AddrEmail1", &AppOption::AddrEmail1, true),
    Flag("AddrEmail2", &AppOption::AddrEmail2, false),
    Flag("AddrEmail3", &AppOption::AddrEmail3, false),
    Flag("AddrBusiPhone", &AppOption::AddrBusiPhone, false),
    Flag("AddrHomePhone", &AppOption::AddrHomePhone, false),
    Flag("AddrBusiAddr", &AppOption::AddrBusiAddr, false),
    Flag("AddrHomeAddr", &AppOption::AddrHomeAddr, false),
    Flag("AddrMobilePhone", &AppOption::AddrMobilePhone, false),
    Flag("AddrCompany", &AppOption::AddrCompany, false),
    Flag("AddrTitle", &AppOption::AddrTitle, false),
    Flag("AddrFax", &AppOption::AddrFax, false),

    Flag("DateDesc", &AppOption::DateDesc, true),
    Flag("DateStartTime", &AppOption::DateStartTime, true),
    Flag("DateEndTime", &AppOption::DateEndTime, true),
    Flag("DateAllDayEvent", &AppOption::DateAllDayEvent, true),
    Flag("DateLocation", &AppOption::DateLocation, false),
    Flag("DateNotes", &AppOption::DateNotes, false),
    Flag("DateRepeat", &AppOption::DateRepeat, false),

    Flag("TodoDesc", &AppOption::TodoDesc, true),
    Flag("TodoPriority", &AppOption::TodoPriority, false),
    Flag("TodoDueDate", &AppOption::TodoDueDate, false),
    Flag("TodoNotes", &AppOption::TodoNotes, false),

    Flag("MemoDesc", &AppOption::MemoDesc, true),
    Flag("MemoNotes", &AppOption::MemoNotes, false),

    Flag("QuitRemind", &AppOption::QuitRemind, true),
    Flag("EnableDebug", &AppOption::EnableDebug, false),
    Number("LogLevel", &AppOption::LogLevel, 3),
    Flag("SubFolder", &AppOption::SubFolder, false),
};

} // namespace

void LoadAppOption()
{
    g_AppOption = AppOption{};
    for (const OptionKey& option : kOptionKeys) {
        if (option.flag)
            g_AppOption.*option.flag =
                g_IniUtil.ReadBool(kOptionSection, option.key, option.defaultValue != 0);
        else
            g_AppOption.*option.number = g_IniUtil.ReadInt(kOptionSection, option.key, option.defaultValue);
    }
}

void SaveAppOption()
{
    // Write failures are not reported: the next run simply starts from the defaults again.
    for (const OptionKey& option : kOptionKeys) {
        if (option.flag)
            g_IniUtil.WriteBool(kOptionSection, option.key, g_AppOption.*option.flag);
        else
            g_IniUtil.WriteInt(kOptionSection, option.key, g_AppOption.*option.number);
    }
}

bool GetDataFolder(char* szPath)
{
    return GetProgramDataFolder("OL-Kestro", szPath);
}

// ---- Outlook objects --------------------------------------------------------------------------

OlAddrUtil* g_pAddrUtil = nullptr;
OlDateUtil* g_pDateUtil = nullptr;
OlTaskUtil* g_pTaskUtil = nullptr;
OlNoteUtil* g_pNoteUtil = nullptr;
CxList* g_pAddrDupList = nullptr;
CxList* g_pDateDupList = nullptr;
CxList* g_pTaskDupList = nullptr;
CxList* g_pNoteDupList = nullptr;

namespace {
template <class Adapter> auto DataMgrOf(Adapter* adapter) -> decltype(adapter->GetDataMgr())
{
    return adapter ? adapter->GetDataMgr() : nullptr;
}

// The scans find each kind's collection and duplicate list through the globals above, so they
// always see the objects of the current connection.
const DupScanSources kOutlookScanSources = {
    [] { return DataMgrOf(g_pAddrUtil); }, [] { return DataMgrOf(g_pDateUtil); },
    [] { return DataMgrOf(g_pTaskUtil); }, [] { return DataMgrOf(g_pNoteUtil); },
    [] { return g_pAddrDupList; },         [] { return g_pDateDupList; },
    [] { return g_pTaskDupList; },         [] { return g_pNoteDupList; },
};

template <class Adapter> void Destroy(Adapter*& adapter)
{
    delete adapter;
    adapter = nullptr;
}

void Destroy(CxList*& list)
{
    if (list)
        list->RemoveAll(false);
    delete list;
    list = nullptr;
}
} // namespace

bool StartAutomation()
{
    const HRESULT hr = CoInitialize(nullptr);
    if (FAILED(hr)) {
        DEBUG_PRINT(DEBUG_CRITICAL, "Failed to initialize COM, hr=0x%08x", static_cast<unsigned>(hr));
        return false;
    }
    return true;
}

void EndAutomation()
{
    ReleaseOutlook();
    CoUninitialize();
}

bool ConnectOutlook()
{
    ReleaseOutlook();
    if (g_AppOption.ProfileName[0]) {
        OlBaseUtil::SetProfile(g_AppOption.ProfileName);
        OlBaseUtil::SetPassword(g_AppOption.Password);
    } else {
        OlBaseUtil::SetProfile(nullptr);
        OlBaseUtil::SetPassword(nullptr);
    }

    g_pAddrUtil = new (std::nothrow) OlAddrUtil(nullptr);
    g_pDateUtil = new (std::nothrow) OlDateUtil(nullptr);
    g_pTaskUtil = new (std::nothrow) OlTaskUtil(nullptr);
    g_pNoteUtil = new (std::nothrow) OlNoteUtil(nullptr);
    if (!g_pAddrUtil || !g_pDateUtil || !g_pTaskUtil || !g_pNoteUtil || !g_pAddrUtil->IsConnected() ||
        !g_pDateUtil->IsConnected() || !g_pTaskUtil->IsConnected() || !g_pNoteUtil->IsConnected()) {
        ReleaseOutlook();
        return false;
    }

    const unsigned char includeSubFolders = g_AppOption.SubFolder ? 1 : 0;
    g_pAddrUtil->SetIncludeSubFolders(includeSubFolders);
    g_pDateUtil->SetIncludeSubFolders(includeSubFolders);
    g_pTaskUtil->SetIncludeSubFolders(includeSubFolders);
    g_pNoteUtil->SetIncludeSubFolders(includeSubFolders);

    g_pAddrDupList = new (std::nothrow) CxList;
    g_pDateDupList = new (std::nothrow) CxList;
    g_pTaskDupList = new (std::nothrow) CxList;
    g_pNoteDupList = new (std::nothrow) CxList;
    if (!g_pAddrDupList || !g_pDateDupList || !g_pTaskDupList || !g_pNoteDupList) {
        ReleaseOutlook();
        return false;
    }
    g_DupScanSources = kOutlookScanSources;
    return true;
}

void ReleaseOutlook()
{
    Destroy(g_pAddrUtil);
    Destroy(g_pDateUtil);
    Destroy(g_pTaskUtil);
    Destroy(g_pNoteUtil);
    Destroy(g_pAddrDupList);
    Destroy(g_pDateDupList);
    Destroy(g_pTaskDupList);
    Destroy(g_pNoteDupList);
}
