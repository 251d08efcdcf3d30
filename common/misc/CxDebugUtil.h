#pragma once
// The process-wide diagnostic log, appdebug.log in the program's data folder.

#include <cstdarg>

enum DebugLevel
{
    DEBUG_CRITICAL = 0,
    DEBUG_HIGH = 1,
    DEBUG_MEDIUM = 2,
    DEBUG_LOW = 3,
};

class CxDebugUtil
{
public:
    CxDebugUtil();
    virtual ~CxDebugUtil();

    void SetLogFolder(const char* folder);
    void SetEnabled(bool enabled);
    void SetLevel(int level);

    // printf conventions, plus "%S" for an automation string (a const OLECHAR*) and "%C" for one
    // OLECHAR, both written as UTF-8.
    void Print(int level, const char* sourcePath, int line, const char* format, ...);
    void WriteLine(int level, const char* sourcePath, int line, const char* text);

private:
    char m_szFileName[260];
    char m_szFolder[260];
    int m_nLevel;
    bool m_bEnabled;
};

extern CxDebugUtil g_DebugUtil;

// The one way callers write to the log: it names the caller's source file and line.
#define DEBUG_PRINT(level, ...) g_DebugUtil.Print((level), __FILE__, __LINE__, __VA_ARGS__)
