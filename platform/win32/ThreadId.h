#pragma once
// GetCurrentThreadId: the kernel's identifier of the calling thread.

// On Windows the system's own declarations are used; what follows stands in for them.
#ifdef _WIN32
#include <windows.h>
#else

#include "platform/win32/WinTypes.h"

DWORD GetCurrentThreadId();

#endif // _WIN32
