#pragma once
// GetModuleFileNameA: the full path of the running program's file.

#include "platform/win32/WinHandles.h"

// Every module of ours is linked into the program, so any handle names the program file. Writes
// the path and returns its length; returns 0 with an empty buffer when the path cannot be read or
// would not fit into `size` bytes with its terminating zero, rather than handing back a cut path.
DWORD GetModuleFileNameA(HMODULE module, char* path, DWORD size);
