/*
 * Converts between C time, calendar fields and OLE dates. Each setter fills one of the two stored
 * forms and then calls Sync to derive the other, so both name the same instant as long as that
 * conversion succeeds. The formatters read the calendar fields alone. DateToTimeT uses no object
 * and goes from an OLE date to UTC seconds through mktime.
 */
#include "common/misc/CxDateTime.h"

#include "common/misc/CxAssert.h"
#include "platform/portable/CalendarTime.h"
#include "platform/win32/OleDate.h"

#include <cstdio>

CxDateTime::CxDateTime()
{
    time_t now = time(nullptr);
    SetTimeT(&now);
}

CxDateTime::CxDateTime(const DATE* date)
{
    // A null date keeps m_Date at 0, which Sync turns into 1899-12-30.
    if (date)
        m_Date = *date;
    Sync(SYNC_FROM_DATE);
}

CxDateTime& CxDateTime::SetTimeT(const time_t* t)
{
    struct tm local;
    // On null or a failed conversion both forms keep their old values, which are zeros during
    // default construction.
    if (!t || !LocalCalendarTime(*t, &local))
        return *this;
    // struct tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 becomes
    // 2024 and 1.
    m_SysTime.wYear = static_cast<WORD>(local.tm_year + 1900);
    m_SysTime.wMonth = static_cast<WORD>(local.tm_mon + 1);
    m_SysTime.wDayOfWeek = static_cast<WORD>(local.tm_wday);
    m_SysTime.wDay = static_cast<WORD>(local.tm_mday);
    m_SysTime.wHour = static_cast<WORD>(local.tm_hour);
    m_SysTime.wMinute = static_cast<WORD>(local.tm_min);
    m_SysTime.wSecond = static_cast<WORD>(local.tm_sec);
    m_SysTime.wMilliseconds = 0;
    Sync(SYNC_FROM_SYSTIME);
    return *this;
}

CxDateTime& CxDateTime::SetSysTime(const SYSTEMTIME* st)
{
    if (st) {
        m_SysTime = *st;
        Sync(SYNC_FROM_SYSTIME);
    }
    return *this;
}

void CxDateTime::Sync(int direction)
{
    CX_ASSERT(direction == SYNC_FROM_DATE || direction == SYNC_FROM_SYSTIME);
    // A value outside the convertible range leaves the derived field as it was.
    if (direction == SYNC_FROM_DATE)
        VariantTimeToSystemTime(m_Date, &m_SysTime);
    else
        SystemTimeToVariantTime(&m_SysTime, &m_Date);
}

void CxDateTime::FormatDate(char* szBuf, int size) const
{
    CX_ASSERT(szBuf!=NULL);
    std::snprintf(szBuf, static_cast<size_t>(size), "%02d/%02d/%04d", m_SysTime.wMonth, m_SysTime.wDay,
                  m_SysTime.wYear);
}

void CxDateTime::FormatTime(char* szBuf, int size) const
{
    CX_ASSERT(szBuf!=NULL);
    std::snprintf(szBuf, static_cast<size_t>(size), "%02d:%02d:%02d", m_SysTime.wHour, m_SysTime.wMinute,
                  m_SysTime.wSecond);
}

void CxDateTime::FormatDateTime(char* szBuf, int size) const
{
    char date[32];
    char time[32];
    FormatDate(date, sizeof(date));
    FormatTime(time, sizeof(time));
    CX_ASSERT(szBuf!=NULL);
    std::snprintf(szBuf, static_cast<size_t>(size), "%s %s", date, time);
}

void DateToTimeT(DATE date, time_t* t)
{
    if (!t)
        return;
    *t = -1;
    SYSTEMTIME st;
    // The year test also catches a date of 0, which falls in 1899.
    if (!VariantTimeToSystemTime(date, &st) || st.wYear < 1970 || st.wYear >= OUTLOOK_NO_DATE_YEAR)
        return;
    struct tm fields = {};
    fields.tm_sec = st.wSecond;
    fields.tm_min = st.wMinute;
    fields.tm_hour = st.wHour;
    fields.tm_mday = st.wDay;
    fields.tm_mon = st.wMonth - 1;
    fields.tm_year = st.wYear - 1900;
    fields.tm_isdst = -1; // let the library decide
    // mktime reads the fields as local time, so midnight on 1970-01-01 one hour east of UTC gives
    // -3600 and ends as -1.
    time_t result = mktime(&fields);
    *t = result < 0 ? -1 : result;
}
