/*
 * Keeps the program's settings and its Outlook connection. One walk over the key tables serves
 * both loading and saving, with a small visitor that reads or writes g_AppOption through member
 * pointers, so both use the same keys in the same order. StartAutomation comes first,
 * ConnectOutlook then builds an adapter and a duplicate list per item kind and hooks the scans to
 * them, and EndAutomation undoes it all. ReleaseOutlook brings the pointers back to null on
 * failure, reconnection and exit.
 */
#include "app/logic/Apputil.h"

#include "app/logic/DupCriteria.h"
#include "app/logic/DupRules.h"
#include "app/logic/KindTraits.h"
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
    // Just one of the two member pointers is set and the other is null; the walk tells the type by
    // testing this one.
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

// The stored fields before the duplicate criteria, in the order of the file.
constexpr OptionKey kLeadingKeys[] = {
    Flag("CaseSensitive", &AppOption::CaseSensitive, true),
    Number("AppFlag", &AppOption::AppFlag, APP_CONTACTS | APP_CALENDAR | APP_TASKS | APP_NOTES),
    Flag("AddrAll", &AppOption::AddrAll, true),
    Flag("DateAll", &AppOption::DateAll, true),
    Flag("TaskAll", &AppOption::TaskAll, true),
    Flag("NoteAll", &AppOption::NoteAll, true),
};

// ... and after them.
constexpr OptionKey kTrailingKeys[] = {
    Flag("QuitRemind", &AppOption::QuitRemind, true),
    Flag("EnableDebug", &AppOption::EnableDebug, false),
    Number("LogLevel", &AppOption::LogLevel, 3),
    Flag("SubFolder", &AppOption::SubFolder, false),
};

// Hands every stored field, in the order of the file, to a visitor with
//     Flag(key, bool AppOption::*field, bool defaultValue) and Number(key, int AppOption::*field, int)
// the leading keys, each kind's criteria (KindCriteria) in the kinds' order, then the trailing keys.
template <class Visitor> void ForEachOptionKey(Visitor&& visitor)
{
    auto visit = [&](const OptionKey& option) {
        if (option.flag)
            visitor.Flag(option.key, option.flag, option.defaultValue != 0);
        else
            visitor.Number(option.key, option.number, option.defaultValue);
    };
    for (const OptionKey& option : kLeadingKeys)
        visit(option);
    ForEachKind([&]<class OlRec>() {
        for (const Criterion<OlRec>& criterion : KindCriteria<OlRec>::kRows)
            visitor.Flag(criterion.key, criterion.option, criterion.defaultOn);
    });
    for (const OptionKey& option : kTrailingKeys)
        visit(option);
}

struct ReadOption
{
    static void Flag(const char* key, bool AppOption::*field, bool defaultValue)
    {
        g_AppOption.*field = g_IniUtil.ReadBool(kOptionSection, key, defaultValue);
    }
    static void Number(const char* key, int AppOption::*field, int defaultValue)
    {
        g_AppOption.*field = g_IniUtil.ReadInt(kOptionSection, key, defaultValue);
    }
};

struct WriteOption
{
    // The default goes unused, so a value equal to it is written too.
    static void Flag(const char* key, bool AppOption::*field, bool)
    {
        g_IniUtil.WriteBool(kOptionSection, key, g_AppOption.*field);
    }
    static void Number(const char* key, int AppOption::*field, int)
    {
        g_IniUtil.WriteInt(kOptionSection, key, g_AppOption.*field);
    }
};

} // namespace

void LoadAppOption()
{
    // The profile name and password are in no key table, so this line is what empties them;
    // loading again in mid-run drops a profile already chosen.
    g_AppOption = AppOption{};
    ForEachOptionKey(ReadOption{});
}

void SaveAppOption()
{
    // Write failures are not reported: the next run simply starts from the defaults again.
    ForEachOptionKey(WriteOption{});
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
// The null test lets a scan started without a connection find no manager and return false, instead
// of calling through a null adapter.
template <class Adapter> auto DataMgrOf(Adapter* adapter) -> decltype(adapter->GetDataMgr())
{
    return adapter ? adapter->GetDataMgr() : nullptr;
}

// Points the scans at each kind's collection and duplicate list through the globals above, so that
// they always see the objects of the current connection.
void PointScansAtOutlook()
{
    ForEachKind([]<class OlRec>() {
        using Kind = KindTraits<OlRec>;
        // The lambdas capture nothing and look the globals up at each call, so they give null
        // after ReleaseOutlook and the new objects after a reconnection.
        g_DupScanSources.*Kind::kScanMgr = [] { return DataMgrOf(Kind::Util()); };
        g_DupScanSources.*Kind::kScanDupList = [] { return Kind::Dups(); };
    });
}

// Takes the pointer by reference so that the global itself becomes null, which lets ReleaseOutlook
// run twice or on a half-made set.
template <class Adapter> void Destroy(Adapter*& adapter)
{
    delete adapter;
    adapter = nullptr;
}

// Overload resolution prefers this to the template for a CxList pointer. The adapters are already
// gone when ReleaseOutlook gets here, so the list must drop its entries without touching the
// records.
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
    // S_FALSE, for a thread already initialized, is no failure here, and it too must be matched by
    // a CoUninitialize.
    if (FAILED(hr)) {
        DEBUG_PRINT(DEBUG_CRITICAL, "Failed to initialize COM, hr=0x%08x", static_cast<unsigned>(hr));
        return false;
    }
    return true;
}

void EndAutomation()
{
    // COM objects have to be released while the runtime is still up, so this comes before
    // CoUninitialize.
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
        // An empty profile name clears the password too, even if g_AppOption holds one.
        OlBaseUtil::SetProfile(nullptr);
        OlBaseUtil::SetPassword(nullptr);
    }

    bool connected = true;
    ForEachKind([&]<class OlRec>() {
        auto*& adapter = KindTraits<OlRec>::Util();
        // A failed allocation gives null, which the test below catches before IsConnected is
        // called. The loop still goes through the remaining kinds after a failure, and
        // ReleaseOutlook then deletes whatever was made.
        adapter = new (std::nothrow) typename KindTraits<OlRec>::Adapter(nullptr);
        connected = connected && adapter && adapter->IsConnected();
    });
    if (!connected) {
        ReleaseOutlook();
        return false;
    }

    const unsigned char includeSubFolders = g_AppOption.SubFolder ? 1 : 0;
    bool listsMade = true;
    ForEachKind([&]<class OlRec>() {
        KindTraits<OlRec>::Util()->SetIncludeSubFolders(includeSubFolders);
        KindTraits<OlRec>::Dups() = new (std::nothrow) CxList;
        listsMade = listsMade && KindTraits<OlRec>::Dups();
    });
    if (!listsMade) {
        ReleaseOutlook();
        return false;
    }
    PointScansAtOutlook();
    return true;
}

void ReleaseOutlook()
{
    ForEachKind([]<class OlRec>() { Destroy(KindTraits<OlRec>::Util()); });
    ForEachKind([]<class OlRec>() { Destroy(KindTraits<OlRec>::Dups()); });
}
