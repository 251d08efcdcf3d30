#pragma once
// Plain Windows data types the programs exchange with the platform calls.

// On Windows the system's own declarations are used; what follows stands in for them.
#ifdef _WIN32
#include <windows.h>
#include <wtypes.h>
#else

#include <cstdint>

using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using DATE = double; // OLE Automation date: days since 1899-12-30 00:00, fraction = time of day

struct SYSTEMTIME
{
    WORD wYear;
    WORD wMonth; // 1-12
    WORD wDayOfWeek; // 0 = Sunday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

#endif // _WIN32
