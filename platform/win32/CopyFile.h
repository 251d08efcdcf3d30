#pragma once
// CopyFileA: copies one file to another path.

#include "platform/win32/WinHandles.h"

// Non-zero on success. With `failIfExists` set an existing target makes the copy fail; otherwise
// the target is replaced. A null or empty path fails.
BOOL CopyFileA(const char* existingPath, const char* newPath, BOOL failIfExists);
