#pragma once
// GetLocalTime: the current local date and time, to the millisecond.

// On Windows the system's own declarations are used; what follows stands in for them.
#ifdef _WIN32
#include <windows.h>
#else

#include "platform/win32/WinTypes.h"

void GetLocalTime(SYSTEMTIME* st);

#endif // _WIN32
