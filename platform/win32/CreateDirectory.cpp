/*
 * Creates one folder through mkdir, whose mode the umask may narrow.
 */
#include "platform/win32/CreateDirectory.h"

#include <sys/stat.h>

BOOL CreateDirectoryA(const char* path, void*)
{
    if (!path || !*path)
        return 0;
    return mkdir(path, 0700) == 0 ? 1 : 0;
}
