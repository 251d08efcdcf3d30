#pragma once
// Conversions between OLE Automation dates and calendar fields, by the OLE Automation date rules:
// day 0 is 1899-12-30, the fraction is the time of day, and for days before day 0 the fraction
// still counts forward from the start of the day (-1.25 is 1899-12-29 06:00). Both directions work
// in whole seconds; milliseconds are neither produced nor read. Valid years are 100 to 9999.

// On Windows the system's own declarations are used; what follows stands in for them.
#ifdef _WIN32
#include <windows.h>
#include <oleauto.h>
#else

#include "platform/win32/WinTypes.h"

// Splits `date` into calendar fields (milliseconds 0, day of week set). Returns 0 when the date is
// not a number or lies outside the valid years, leaving `st` unchanged; else non-zero.
int VariantTimeToSystemTime(DATE date, SYSTEMTIME* st);

// Joins calendar fields into a date. Returns 0, leaving `date` unchanged, when a field is out of
// range (the day of week is not read); else non-zero.
int SystemTimeToVariantTime(const SYSTEMTIME* st, DATE* date);

#endif // _WIN32
