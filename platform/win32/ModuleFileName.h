#pragma once
// GetModuleFileNameA: the full path of the running program's file.

// On Windows the system's own declarations are used; what follows stands in for them.
#ifdef _WIN32
#include <windows.h>
#else

#include "platform/win32/WinHandles.h"

// Every module of ours is linked into the program, so any handle names the program file. Writes
// the path and returns its length; returns 0 with an empty buffer when the path cannot be read or
// would not fit into `size` bytes with its terminating zero, rather than handing back a cut path.
DWORD GetModuleFileNameA(HMODULE module, char* path, DWORD size);

#endif // _WIN32
