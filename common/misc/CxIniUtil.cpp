#include "common/misc/CxIniUtil.h"

#include "common/misc/TextCut.h"
#include "common/misc/WinUtil.h"
#include "platform/win32/PrivateProfile.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Both programs start with the settings file beside the program file; the cleaner moves it to its
// data folder once that is known.
CxIniUtil g_IniUtil("", "", "quorvel.ini");

namespace {
constexpr std::size_t kPathLimit = MAX_PATH - 1;
// Room for the longest decimal 32-bit value and then some; longer values are cut to 31 characters.
constexpr int kNumberBuffer = 32;

bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// atol in the "C" locale, saturating at the ends of the 32-bit range instead of overflowing.
int ParseLong(const char* text)
{
    while (IsCSpace(*text))
        ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    std::int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > std::int64_t(INT32_MAX) + 1)
            value = std::int64_t(INT32_MAX) + 1;
    }
    if (negative)
        return static_cast<int>(-value);
    return static_cast<int>(value > INT32_MAX ? INT32_MAX : value);
}
} // namespace

CxIniUtil::CxIniUtil(const char*, const char* folder, const char* fileName)
{
    m_szIniPath[0] = '\0';
    std::string path;
    if (folder && *folder) {
        path = folder;
    } else {
        char moduleFolder[MAX_PATH];
        GetModuleFolder(nullptr, moduleFolder);
        path = moduleFolder;
    }
    path += fileName ? fileName : "";
    if (path.size() <= kPathLimit)
        std::memcpy(m_szIniPath, path.c_str(), path.size() + 1);
}

CxIniUtil::~CxIniUtil() = default;

void CxIniUtil::SetIniPath(const char* path)
{
    // A cut path would name another file, so a path that does not fit is refused.
    if (!path || !*path || std::strlen(path) > kPathLimit)
        return;
    std::strcpy(m_szIniPath, path);
}

int CxIniUtil::ReadString(const char* section, const char* key, char* buf, int size, const char* defaultValue)
{
    if (!key || !*key || !buf || size < 1)
        return 0;
    // A few bytes beyond the caller's buffer show whether the cut would split a character.
    std::vector<char> value(static_cast<std::size_t>(size) + 4);
    GetPrivateProfileStringA(section, key, defaultValue, value.data(), static_cast<DWORD>(value.size()),
                             m_szIniPath);
    CopyText(buf, value.data(), static_cast<std::size_t>(size) - 1);
    return static_cast<int>(std::strlen(buf));
}

int CxIniUtil::ReadInt(const char* section, const char* key, int defaultValue)
{
    char text[kNumberBuffer];
    if (ReadString(section, key, text, sizeof(text), "") == 0)
        return defaultValue;
    return ParseLong(text);
}

bool CxIniUtil::ReadBool(const char* section, const char* key, bool defaultValue)
{
    return ReadInt(section, key, defaultValue ? 1 : 0) != 0;
}

int CxIniUtil::WriteString(const char* section, const char* key, const char* value)
{
    if (!key || !*key || !m_szIniPath[0])
        return 0;
    return WritePrivateProfileStringA(section, key, value ? value : "", m_szIniPath) ? 1 : 0;
}

int CxIniUtil::WriteInt(const char* section, const char* key, int value)
{
    char text[kNumberBuffer];
    std::snprintf(text, sizeof(text), "%d", value);
    return WriteString(section, key, text);
}

int CxIniUtil::WriteBool(const char* section, const char* key, bool value)
{
    return WriteInt(section, key, value ? 1 : 0);
}
