#include "platform/win32/CreateProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <pthread.h>
#include <semaphore.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// Why a reaper thread: the child must be reaped, but the caller must not wait for it. A SIGCHLD
// handler or SIGCHLD ignored would take over every child of the process (and steal the exit status
// of children started through other means, such as QProcess); a double fork needs fork() in a
// program with threads. A detached thread that starts the program and then blocks in waitpid() on
// that one pid touches nothing else. The thread is created before the program is started, so
// either both exist or neither does: a program never runs without someone to reap it.

namespace {

struct SpawnJob
{
    std::string path;
    bool inheritHandles = true;
    int error = 0;
    pid_t pid = -1;
    sem_t started;
};

int SpawnProgram(const SpawnJob& job, pid_t* pid)
{
    posix_spawnattr_t attr;
    int rc = posix_spawnattr_init(&attr);
    if (rc != 0)
        return rc;
    // The reaper thread runs with every signal blocked; the program must start with none blocked
    // and with default dispositions, as a program started from a desktop would.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    posix_spawn_file_actions_t actions;
    rc = posix_spawn_file_actions_init(&actions);
    if (rc == 0) {
        if (!job.inheritHandles)
            posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
        // argv holds the program's own path and nothing else: no shell ever sees it.
        char* argv[] = {const_cast<char*>(job.path.c_str()), nullptr};
        rc = posix_spawn(pid, job.path.c_str(), &actions, &attr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
    }
    posix_spawnattr_destroy(&attr);
    return rc;
}

void* SpawnAndReap(void* arg)
{
    auto* job = static_cast<SpawnJob*>(arg);
    pid_t pid = -1;
    const int rc = SpawnProgram(*job, &pid);
    job->error = rc;
    job->pid = pid;
    sem_post(&job->started); // the job belongs to the caller again from here on
    if (rc == 0) {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    return nullptr;
}

// The program's path from a command line: the first token, quoted or not. Anything after it is an
// argument, which this stand-in does not pass on, so it refuses such a line.
bool ProgramFromCommandLine(const char* commandLine, std::string* path)
{
    const char* p = commandLine;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p == '"') {
        const char* end = std::strchr(p + 1, '"');
        if (end == nullptr)
            return false;
        path->assign(p + 1, end);
        p = end + 1;
    } else {
        const char* end = p;
        while (*end != '\0' && *end != ' ' && *end != '\t')
            ++end;
        path->assign(p, end);
        p = end;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    return *p == '\0';
}

bool IsRegularFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

BOOL CreateProcessA(const char* lpApplicationName, char* lpCommandLine, void* /*lpProcessAttributes*/,
                    void* /*lpThreadAttributes*/, BOOL bInheritHandles, DWORD /*dwCreationFlags*/,
                    void* lpEnvironment, const char* lpCurrentDirectory, STARTUPINFOA* /*lpStartupInfo*/,
                    PROCESS_INFORMATION* lpProcessInformation)
{
    SpawnJob job;
    job.inheritHandles = bInheritHandles != 0;

    std::string fromCommandLine;
    if (lpCommandLine != nullptr && !ProgramFromCommandLine(lpCommandLine, &fromCommandLine)) {
        errno = E2BIG;
        return 0;
    }
    if (lpApplicationName != nullptr && lpApplicationName[0] != '\0')
        job.path = lpApplicationName;
    else
        job.path = fromCommandLine;

    if (job.path.empty() || lpEnvironment != nullptr || lpCurrentDirectory != nullptr) {
        errno = EINVAL;
        return 0;
    }
    // posix_spawn would run a directory's or a device's exec failure in the child; refuse early.
    if (!IsRegularFile(job.path)) {
        errno = ENOENT;
        return 0;
    }

    if (sem_init(&job.started, 0, 0) != 0)
        return 0;

    // The reaper starts with every signal blocked, so that signals meant for the program's own
    // threads are never delivered to it.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const int rc = pthread_create(&thread, &attr, SpawnAndReap, &job);
    pthread_attr_destroy(&attr);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (rc != 0) {
        sem_destroy(&job.started);
        errno = rc;
        return 0;
    }

    while (sem_wait(&job.started) != 0 && errno == EINTR) {
    }
    sem_destroy(&job.started);

    if (job.error != 0) {
        errno = job.error;
        return 0;
    }
    if (lpProcessInformation != nullptr) {
        lpProcessInformation->hProcess = nullptr;
        lpProcessInformation->hThread = nullptr;
        lpProcessInformation->dwProcessId = static_cast<DWORD>(job.pid);
        lpProcessInformation->dwThreadId = static_cast<DWORD>(job.pid);
    }
    return 1;
}
