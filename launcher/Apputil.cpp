/*
 * Keeps the launcher's chosen application and starts its program. The choice lives in g_AppID:
 * LoadAppID fills it from the settings file, SaveAppID writes it back unchecked, and StartApp
 * looks up its table row, so loading has to come first for a saved choice to count.
 */
#include "launcher/Apputil.h"

#include "common/misc/CxIniUtil.h"
#include "common/misc/DataFolder.h"
#include "common/misc/WinUtil.h"
#include "platform/win32/CreateProcess.h"

#include <cstdio>
#include <cstring>

// Identifiers must cover 1 to APP_COUNT without gaps, because LoadAppID checks only that range;
// row order is free.
const AppItem g_AppList[APP_COUNT] = {
    {"Microsoft Outlook", 1, "OLKestro", "imgOL"}, {"Outlook Express", 2, "WABKestro", "imgWab"},
    {"Palm Desktop", 3, "PDKestro", "imgPD"},      {"Google Apps", 4, "GGKestro", "imgGG"},
    {"Sage ACT!", 5, "ACTKestro", "imgACT"},       {"Lotus Notes", 6, "LNKestro", "imgLN"},
};

int g_AppID = 1;

namespace {

constexpr const char* SECTION = "Kestro";
constexpr const char* KEY_APPID = "AppID";

} // namespace

const AppItem* FindAppItem(int nAppID)
{
    for (const AppItem& item : g_AppList) {
        if (item.nAppID == nAppID)
            return &item;
    }
    return nullptr;
}

bool GetDataFolder(char* szPath)
{
    return GetProgramDataFolder("Kestro", szPath);
}

void LoadAppID()
{
    g_AppID = g_IniUtil.ReadInt(SECTION, KEY_APPID, 1);
    if (g_AppID < 1 || g_AppID > APP_COUNT)
        g_AppID = 1;
}

void SaveAppID()
{
    g_IniUtil.WriteInt(SECTION, KEY_APPID, g_AppID);
}

bool StartApp()
{
    const AppItem* item = FindAppItem(g_AppID);
    if (item == nullptr)
        return false;

    char szFolder[MAX_PATH];
    if (!GetModuleFolder(nullptr, szFolder))
        return false;
    // The whole path in quotation marks, so that blanks in the folder's name do not split it.
    char szCommand[MAX_PATH + 2];
    // Nothing separates the two parts, so the folder must end in a separator. The result is the
    // length needed, so a value of at least the buffer size means the command was cut.
    const int length = std::snprintf(szCommand, sizeof(szCommand), "\"%s%s\"", szFolder, item->szProgram);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof(szCommand))
        return false;

    STARTUPINFOA startup;
    std::memset(&startup, 0, sizeof(startup));
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION process;
    std::memset(&process, 0, sizeof(process));
    // Without an application name, the program is taken from the quoted start of szCommand.
    return CreateProcessA(nullptr, szCommand, nullptr, nullptr, 1, 0, nullptr, nullptr, &startup, &process) !=
           0;
}

bool OpenHomePage()
{
    return OpenBesideProgram(KESTRIN_HOME_PAGE) != 0;
}
