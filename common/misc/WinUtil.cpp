#include "common/misc/WinUtil.h"

#include "common/misc/CxDateTime.h"
#include "platform/portable/FileSize.h"
#include "platform/win32/ModuleFileName.h"
#include "platform/win32/ShellExecute.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {
int FormatOle(DATE date, char* szBuf, int size, void (CxDateTime::*format)(char*, int) const)
{
    if (!szBuf || size < 1)
        return 0;
    (CxDateTime(&date).*format)(szBuf, size);
    return 1;
}
} // namespace

int GetModuleFolder(HMODULE module, char* szBuf)
{
    if (!szBuf)
        return 0;
    char path[MAX_PATH];
    szBuf[0] = '\0';
    if (GetModuleFileNameA(module, path, sizeof(path)) == 0)
        return 0;
    // The path is absolute, so there is always a separator; keep everything up to and including
    // the last. Windows separates with "\" and takes "/" as well.
    const char* slash = std::strrchr(path, '/');
#ifdef _WIN32
    const char* backslash = std::strrchr(path, '\\');
    if (backslash && (!slash || backslash > slash))
        slash = backslash;
#endif
    if (!slash)
        return 0;
    std::size_t length = static_cast<std::size_t>(slash - path) + 1;
    std::memcpy(szBuf, path, length);
    szBuf[length] = '\0';
    return 1;
}

int RunProgram(const char* text)
{
    if (!text || !*text)
        return 0;
    // Windows' SW_SHOW; the desktop shows the opened document's window in any case.
    constexpr int kShowWindow = 5;
    // Whether the opened program then took the text is not examined; an opener that could not be
    // started at all is a failure, not a success.
    const HINSTANCE started = ShellExecuteA(nullptr, "open", text, nullptr, nullptr, kShowWindow);
    return reinterpret_cast<std::intptr_t>(started) > 32 ? 1 : 0;
}

int OpenBesideProgram(const char* name)
{
    if (!name || !*name)
        return 0;
    if (std::strchr(name, ':') || name[0] == '/')
        return RunProgram(name);
    char szFolder[MAX_PATH];
    if (!GetModuleFolder(nullptr, szFolder))
        return 0;
    char szPath[MAX_PATH];
    const int length = std::snprintf(szPath, sizeof(szPath), "%s%s", szFolder, name);
    if (length < 0 || length >= static_cast<int>(sizeof(szPath)))
        return 0;
    return RunProgram(szPath);
}

int FormatOleDate(DATE date, char* szBuf, int size)
{
    return FormatOle(date, szBuf, size, &CxDateTime::FormatDate);
}

int FormatOleTime(DATE date, char* szBuf, int size)
{
    return FormatOle(date, szBuf, size, &CxDateTime::FormatTime);
}

std::int64_t GetFileSize(const char* path)
{
    return RegularFileSize(path);
}
