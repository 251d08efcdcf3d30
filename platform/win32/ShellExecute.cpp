#include "platform/win32/ShellExecute.h"

#include "platform/posix/ProcessStart.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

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

HINSTANCE Result(std::intptr_t code)
{
    return reinterpret_cast<HINSTANCE>(code);
}

} // namespace

HINSTANCE ShellExecuteA(HWND, const char* verb, const char* file, const char* parameters, const char*, int)
{
    if (!file || !*file)
        return Result(kFileNotFound);
    if ((verb && std::strcmp(verb, "open") != 0) || (parameters && *parameters))
        return Result(kNoAssociation);

    ProcessStart start;
    start.arguments = {OpenerProgram(), file[0] == '-' ? std::string("./") + file : std::string(file)};
    // The opener outlives the program: it keeps none of its descriptors and takes no signals meant
    // for its terminal.
    start.inheritDescriptors = false;
    start.newSession = true;
    switch (StartProcess(start, nullptr)) {
    case 0:
        return Result(kStarted);
    case EAGAIN:
    case ENOMEM:
        return Result(kOutOfResources);
    default:
        return Result(kNoAssociation); // no opener that can run: nothing can open the file
    }
}

void SetShellOpenerForTesting(const char* program)
{
    OpenerProgram() = program ? program : kDesktopOpener;
}
