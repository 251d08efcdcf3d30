#pragma once
// Starting a program and not waiting for it: the one way the programs start another process
// (CreateProcessA for the launcher's programs, ShellExecuteA for the desktop's opener).
//
// The program is started with posix_spawn, never through a shell, with no signal blocked and
// default signal dispositions. It is never waited for by the caller, and it never lingers as a
// zombie: a small detached thread reaps exactly that child when it ends (see ProcessStart.cpp for
// why a thread and not a SIGCHLD handler or a double fork).

#include <string>
#include <sys/types.h>
#include <vector>

struct ProcessStart
{
    std::vector<std::string> arguments; // the program's path (no search in PATH), then its arguments
    bool inheritDescriptors = true;     // false closes every descriptor above standard error
    bool newSession = false;            // true detaches it from the caller's terminal and signals
};

// Starts the program. Returns 0 with its process id in `pid` (when not null) once it runs; else
// the errno of why it could not be started (missing, not executable, no resources), and nothing
// was started.
int StartProcess(const ProcessStart& start, pid_t* pid);
