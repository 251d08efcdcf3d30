#include "platform/portable/FileSize.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

std::int64_t RegularFileSize(const char* path)
{
    if (!path || !*path)
        return -1;
#ifdef _WIN32
    // Opening a folder fails without backup semantics; a pipe or a device is opened without
    // waiting and then refused by its type.
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    std::int64_t size = -1;
    LARGE_INTEGER length;
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &length))
        size = length.QuadPart;
    CloseHandle(file);
    return size;
#else
    // Non-blocking, so that opening a pipe without a writer returns at once.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info;
    std::int64_t size = -1;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        size = info.st_size;
    close(fd);
    return size;
#endif
}
