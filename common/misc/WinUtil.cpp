#include "common/misc/WinUtil.h"

#include "platform/win32/ModuleFileName.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int GetModuleFolder(HMODULE module, char* szBuf)
{
    if (!szBuf)
        return 0;
    char path[MAX_PATH];
    szBuf[0] = '\0';
    if (GetModuleFileNameA(module, path, sizeof(path)) == 0)
        return 0;
    // The path is absolute, so there is always a "/"; keep everything up to and including the last.
    const char* slash = std::strrchr(path, '/');
    if (!slash)
        return 0;
    std::size_t length = static_cast<std::size_t>(slash - path) + 1;
    std::memcpy(szBuf, path, length);
    szBuf[length] = '\0';
    return 1;
}

std::int64_t GetFileSize(const char* path)
{
    if (!path || !*path)
        return -1;
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info;
    std::int64_t size = -1;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        size = info.st_size;
    close(fd);
    return size;
}
