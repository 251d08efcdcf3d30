#pragma once
// One instant as an OLE Automation date and as local calendar fields, with the program's date and
// time texts ("%02d/%02d/%04d" month/day/year, "%02d:%02d:%02d").

#include "platform/win32/WinTypes.h"

#include <ctime>

class CxDateTime
{
public:
    // Directions of Sync.
    enum { SYNC_FROM_DATE = 0, SYNC_FROM_SYSTIME = 1 };

    CxDateTime(); // the current local time
    explicit CxDateTime(const DATE* date);
    virtual ~CxDateTime() = default;

    CxDateTime& SetTimeT(const time_t* t);
    CxDateTime& SetSysTime(const SYSTEMTIME* st);
    const SYSTEMTIME* GetSysTime() const { return &m_SysTime; }
    DATE GetDate() const { return m_Date; }

    void Sync(int direction);

    // The buffers hold at least 11, 9 and 20 bytes; the text is cut at `size`.
    void FormatDate(char* szBuf, int size) const;
    void FormatTime(char* szBuf, int size) const;
    void FormatDateTime(char* szBuf, int size) const;

private:
    DATE m_Date = 0;
    SYSTEMTIME m_SysTime = {};
};

// Outlook marks a missing date with 4501-01-01: a date in that year or later is no date.
constexpr int OUTLOOK_NO_DATE_YEAR = 4501;

// The date read as local time, in seconds since 1970-01-01 UTC; -1 for a date of 0, a date before
// 1970, Outlook's missing date (year 4501 or later) and anything that does not convert.
void DateToTimeT(DATE date, time_t* t);
