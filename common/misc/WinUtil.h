#pragma once
// Small helpers both programs share: where the program file lies and how big a file is.

#include "platform/win32/WinHandles.h"

#include <cstdint>

// Writes the folder of the program file, ending with "/", into `szBuf` (at least MAX_PATH bytes).
// 1 on success; 0 when the buffer is null or the program's path cannot be read (buffer empty).
int GetModuleFolder(HMODULE module, char* szBuf);

// The size of the file in bytes, or -1 when it cannot be opened for reading or is not a regular
// file (a folder or a pipe is never opened, so the call cannot block).
std::int64_t GetFileSize(const char* path);
