#include "platform/win32/ShellExecute.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char* kDesktopOpener = "/usr/bin/xdg-open";

constexpr std::intptr_t kStarted = 33;
constexpr std::intptr_t kOutOfResources = 0;
constexpr std::intptr_t kFileNotFound = 2;
constexpr std::intptr_t kNoAssociation = 31;

std::string& OpenerProgram()
{
    static std::string program = kDesktopOpener;
    return program;
}

HINSTANCE Result(std::intptr_t code) { return reinterpret_cast<HINSTANCE>(code); }

// Runs in the forked opener process, so it calls only what is safe after fork in a threaded program.
[[noreturn]] void ExecOpener(char* const argv[])
{
    struct sigaction standard;
    std::memset(&standard, 0, sizeof(standard));
    standard.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &standard, nullptr);
    sigaction(SIGCHLD, &standard, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    setsid(); // the opener outlives the program and takes no signals meant for its terminal
    execv(argv[0], argv);
    _exit(127);
}

} // namespace

HINSTANCE ShellExecuteA(HWND, const char* verb, const char* file, const char* parameters, const char*, int)
{
    if (!file || !*file)
        return Result(kFileNotFound);
    if ((verb && std::strcmp(verb, "open") != 0) || (parameters && *parameters))
        return Result(kNoAssociation);

    // Everything the child needs is prepared before fork: after it, no allocation is safe.
    std::string program = OpenerProgram();
    std::string argument = file[0] == '-' ? std::string("./") + file : std::string(file);
    char* const argv[] = {program.data(), argument.data(), nullptr};

    pid_t intermediate = fork();
    if (intermediate < 0)
        return Result(kOutOfResources);
    if (intermediate == 0) {
        pid_t opener = fork();
        if (opener == 0)
            ExecOpener(argv);
        _exit(opener < 0 ? 1 : 0);
    }
    // The intermediate process ends at once; waiting for it is not waiting for the opener.
    int status = 0;
    while (waitpid(intermediate, &status, 0) < 0) {
        if (errno != EINTR) {
            status = 0; // already reaped elsewhere (SIGCHLD ignored): it did its work
            break;
        }
    }
    return Result(WIFEXITED(status) && WEXITSTATUS(status) == 0 ? kStarted : kOutOfResources);
}

void SetShellOpenerForTesting(const char* program) { OpenerProgram() = program ? program : kDesktopOpener; }
