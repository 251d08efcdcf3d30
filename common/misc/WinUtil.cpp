#include "common/misc/WinUtil.h"

#include "common/misc/CxDateTime.h"
#include "platform/portable/FileSize.h"
#include "platform/win32/ModuleFileName.h"
#include "platform/win32/ShellExecute.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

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

int FindProgramDocument(const char* szFolder, const char* name, char* szPath)
{
    if (!szPath)
        return 0;
    szPath[0] = '\0';
    if (!szFolder || !name)
        return 0;
    const std::string beside = std::string(szFolder) + name;
    if (beside.size() >= MAX_PATH)
        return 0;
    std::strcpy(szPath, beside.c_str());
    std::error_code error;
    if (std::filesystem::is_regular_file(beside, error))
        return 1;
    // The programs' folder comes from the resolved program file, so no part of it is a symbolic
    // link and ".." can be taken away by the text alone: the user sees a plain path.
    const std::string installed =
        (std::filesystem::path(szFolder) / KESTRIN_DOC_FROM_BIN / name).lexically_normal().generic_string();
    if (installed.size() < MAX_PATH && std::filesystem::is_regular_file(installed, error)) {
        std::strcpy(szPath, installed.c_str());
        return 1;
    }
    return 0;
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
    // A document found nowhere is still handed to the opener beside the program, which tells the
    // user what is missing, as before there was an installed layout.
    char szPath[MAX_PATH];
    FindProgramDocument(szFolder, name, szPath);
    return szPath[0] ? RunProgram(szPath) : 0;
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
