#include "platform/posix/ProcessStart.h"

#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <semaphore.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// Why a reaper thread: the child must be reaped, but the caller must not wait for it. A SIGCHLD
// handler or SIGCHLD ignored would take over every child of the process (and steal the exit status
// of children started through other means, such as QProcess); a double fork needs fork() in a
// program with threads, where the child may only call async-signal-safe functions and a failed
// exec cannot be reported back. A detached thread that starts the program and then blocks in
// waitpid() on that one pid touches nothing else. The thread is created before the program is
// started, so either both exist or neither does: a program never runs without someone to reap it.
// posix_spawn reports a program that cannot be executed as its own failure.

namespace {

struct SpawnJob
{
    const ProcessStart* start = nullptr;
    int error = 0;
    pid_t pid = -1;
    sem_t started;
};

int Spawn(const ProcessStart& start, pid_t* pid)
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
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (start.newSession)
        flags |= POSIX_SPAWN_SETSID;
    posix_spawnattr_setflags(&attr, flags);

    posix_spawn_file_actions_t actions;
    rc = posix_spawn_file_actions_init(&actions);
    if (rc == 0) {
        if (!start.inheritDescriptors)
            posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
        std::vector<char*> argv;
        for (const std::string& argument : start.arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        rc = posix_spawn(pid, argv[0], &actions, &attr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
    }
    posix_spawnattr_destroy(&attr);
    return rc;
}

void* SpawnAndReap(void* arg)
{
    auto* job = static_cast<SpawnJob*>(arg);
    pid_t pid = -1;
    const int rc = Spawn(*job->start, &pid);
    job->error = rc;
    job->pid = pid;
    sem_post(&job->started); // the job belongs to the caller again from here on
    if (rc == 0) {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    return nullptr;
}

} // namespace

int StartProcess(const ProcessStart& start, pid_t* pid)
{
    if (start.arguments.empty() || start.arguments.front().empty())
        return EINVAL;
    SpawnJob job;
    job.start = &start;
    if (sem_init(&job.started, 0, 0) != 0)
        return errno;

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
        return rc;
    }

    while (sem_wait(&job.started) != 0 && errno == EINTR) {
    }
    sem_destroy(&job.started);
    if (job.error == 0 && pid)
        *pid = job.pid;
    return job.error;
}
