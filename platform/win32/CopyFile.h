#pragma once
// CopyFileA: copies one file to another path.

// On Windows the system's own declarations are used; what follows stands in for them.
#ifdef _WIN32
#include <windows.h>
#else

#include "platform/win32/WinHandles.h"

// Non-zero on success. With `failIfExists` set an existing target makes the copy fail; otherwise
// the target is replaced. A null or empty path fails.
BOOL CopyFileA(const char* existingPath, const char* newPath, BOOL failIfExists);

#endif // _WIN32
