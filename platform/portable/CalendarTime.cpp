/*
 * Wraps two platform calls whose argument order and success value differ.
 */
#include "platform/portable/CalendarTime.h"

bool LocalCalendarTime(std::time_t t, std::tm* local)
{
    if (!local)
        return false;
#ifdef _WIN32
    return localtime_s(local, &t) == 0;
#else
    return localtime_r(&t, local) != nullptr;
#endif
}
