#pragma once
// ShellExecuteA with the verb "open": hands a file, folder or address to the desktop's opener
// (xdg-open), which picks the program for it, as the Windows shell does.

// On Windows the system's own declarations are used; what follows stands in for them.
#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#else

#include "platform/win32/WinHandles.h"

// Starts the opener with `file` as its one and only argument, through StartProcess
// (ProcessStart.h): no shell ever reads the text, the opener is not waited for and never lingers
// as a zombie, and it runs in a session of its own without the program's descriptors. A text
// starting with "-" is passed as "./-..." so that the opener cannot take it for an option. Only the
// verb "open" (or null, the default verb) is offered, without parameters; the owner, folder and
// show command are not used.
// Returns a value above 32 once the opener runs; 2 (file not found) for a null or empty file, 31
// (no association) for another verb, for parameters, or when the opener cannot be run (missing,
// not executable), 0 when the system has no resources left for a process.
HINSTANCE ShellExecuteA(HWND owner, const char* verb, const char* file, const char* parameters,
                        const char* directory, int showCommand);

// For tests only: the program started as the opener; null restores /usr/bin/xdg-open.
void SetShellOpenerForTesting(const char* program);

#endif // _WIN32
