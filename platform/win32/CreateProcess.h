#pragma once
// Process creation as the launcher calls it on Windows: start a program file and do not wait for it.
//
// Only what the callers use is supported: the program is started with no argument besides its own
// path, in the caller's environment and current folder. It is started by StartProcess
// (ProcessStart.h): never waited for by the caller, and never left as a zombie.

#include "platform/win32/WinHandles.h"

constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001;
constexpr WORD SW_SHOW = 5; // accepted and left to the desktop: a new window is shown anyway

struct STARTUPINFOA
{
    DWORD cb;
    DWORD dwFlags;
    WORD wShowWindow;
};

struct PROCESS_INFORMATION
{
    HANDLE hProcess; // always null: nothing to close, the process is reaped on its own
    HANDLE hThread;  // always null
    DWORD dwProcessId;
    DWORD dwThreadId; // the process id again: a new process has one initial thread
};

// lpApplicationName: the program's path, or null to take it from lpCommandLine.
// lpCommandLine: the program's path, in quotation marks when it holds blanks; any further argument
//   is refused (the stand-in starts programs without arguments), so nothing reaches a shell.
// lpEnvironment and lpCurrentDirectory must be null: the caller's own are used.
// bInheritHandles 0 closes every descriptor above standard error in the child.
// Returns non-zero once the program runs; 0, with errno set and nothing started, when the program
// cannot be started (missing, not executable, not a file, bad arguments).
BOOL CreateProcessA(const char* lpApplicationName, char* lpCommandLine, void* lpProcessAttributes,
                    void* lpThreadAttributes, BOOL bInheritHandles, DWORD dwCreationFlags,
                    void* lpEnvironment, const char* lpCurrentDirectory, STARTUPINFOA* lpStartupInfo,
                    PROCESS_INFORMATION* lpProcessInformation);
