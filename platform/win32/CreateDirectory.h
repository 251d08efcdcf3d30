#pragma once
// CreateDirectoryA: makes one folder, private to the user (mode 0700).

#include "platform/win32/WinHandles.h"

// Non-zero when the folder was made. Fails when it already exists, its parent is missing, or the
// path is null or empty. The security attributes are not used.
BOOL CreateDirectoryA(const char* path, void* securityAttributes);
