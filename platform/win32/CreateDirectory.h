#pragma once
// CreateDirectoryA: makes one folder, private to the user (mode 0700).

// On Windows the system's own declarations are used; what follows stands in for them.
#ifdef _WIN32
#include <windows.h>
#else

#include "platform/win32/WinHandles.h"

// Non-zero when the folder was made. Fails when it already exists, its parent is missing, or the
// path is null or empty. The security attributes are not used.
BOOL CreateDirectoryA(const char* path, void* securityAttributes);

#endif // _WIN32
