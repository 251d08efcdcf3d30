#include "platform/win32/CreateProcess.h"

#include "platform/posix/ProcessStart.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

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
    std::string path;
    std::string fromCommandLine;
    if (lpCommandLine != nullptr && !ProgramFromCommandLine(lpCommandLine, &fromCommandLine)) {
        errno = E2BIG;
        return 0;
    }
    if (lpApplicationName != nullptr && lpApplicationName[0] != '\0')
        path = lpApplicationName;
    else
        path = fromCommandLine;

    if (path.empty() || lpEnvironment != nullptr || lpCurrentDirectory != nullptr) {
        errno = EINVAL;
        return 0;
    }
    // Only a program file is started: a folder or a device is refused before anything is made.
    if (!IsRegularFile(path)) {
        errno = ENOENT;
        return 0;
    }

    ProcessStart start;
    start.arguments = {path};
    start.inheritDescriptors = bInheritHandles != 0;
    pid_t pid = -1;
    if (const int error = StartProcess(start, &pid); error != 0) {
        errno = error;
        return 0;
    }
    if (lpProcessInformation != nullptr) {
        lpProcessInformation->hProcess = nullptr;
        lpProcessInformation->hThread = nullptr;
        lpProcessInformation->dwProcessId = static_cast<DWORD>(pid);
        lpProcessInformation->dwThreadId = static_cast<DWORD>(pid);
    }
    return 1;
}
