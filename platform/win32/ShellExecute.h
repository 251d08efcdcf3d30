#pragma once
// ShellExecuteA with the verb "open": hands a file, folder or address to the desktop's opener
// (xdg-open), which picks the program for it, as the Windows shell does.

#include "platform/win32/WinHandles.h"

// Starts the opener with `file` as its one and only argument. No shell ever reads the text; the
// opener is not waited for and never lingers as a zombie (it is started from a short-lived
// intermediate process, so it belongs to init, which reaps it). A text starting with "-" is passed
// as "./-..." so that the opener cannot take it for an option. Only the verb "open" (or null, the
// default verb) is offered, without parameters; the owner, folder and show command are not used.
// Returns a value above 32 once the opener has been started; 2 (file not found) for a null or
// empty file, 31 (no association) for another verb or for parameters, 0 when no process could be
// created.
HINSTANCE ShellExecuteA(HWND owner, const char* verb, const char* file, const char* parameters,
                        const char* directory, int showCommand);

// For tests only: the program started as the opener; null restores /usr/bin/xdg-open.
void SetShellOpenerForTesting(const char* program);
