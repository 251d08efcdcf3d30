#pragma once
// The program's settings file: every read and write goes straight to the INI file, nothing is
// cached. Integers are stored in decimal, bools as 0 and 1.

#include "platform/win32/WinHandles.h"

class CxIniUtil
{
public:
    // The path is `folder` followed directly by `fileName`; with a null or empty folder, the
    // program's own folder. The section is not kept: every call names its own. A path that would
    // not fit into MAX_PATH - 1 characters leaves the path empty, so nothing is read or written.
    CxIniUtil(const char* section, const char* folder, const char* fileName);
    virtual ~CxIniUtil();

    // Replaces the path; a null, empty or too long one keeps the previous path.
    void SetIniPath(const char* path);
    const char* GetIniPath() const { return m_szIniPath; }

    // Copies the value, or `defaultValue` when the key is missing, into `buf`, cut to size - 1 bytes
    // at a character boundary. Returns the number of bytes copied; 0, copying nothing, for a null or
    // empty key, a null buffer or a size below 1.
    int ReadString(const char* section, const char* key, char* buf, int size, const char* defaultValue);
    // A missing key or an empty value gives the default; any other value converts as atol does
    // (leading blanks, a sign, the digits up to the first other character; no digits give 0),
    // limited to the range of a 32-bit integer.
    int ReadInt(const char* section, const char* key, int defaultValue);
    // ReadInt with 1 or 0 for the default; any number other than 0 is true.
    bool ReadBool(const char* section, const char* key, bool defaultValue);

    // Non-zero on success. A null or empty key writes nothing; a null value writes an empty one.
    int WriteString(const char* section, const char* key, const char* value);
    int WriteInt(const char* section, const char* key, int value);
    int WriteBool(const char* section, const char* key, bool value);

private:
    char m_szIniPath[MAX_PATH];
};

extern CxIniUtil g_IniUtil;
