#pragma once
// A time_t as local calendar fields, safe to call from any thread.

#include <ctime>

// Fills `local` with the local date and time of `t` (time zone and daylight saving time applied).
// False, leaving `local` unspecified, when `local` is null or the system cannot convert `t`.
bool LocalCalendarTime(std::time_t t, std::tm* local);
