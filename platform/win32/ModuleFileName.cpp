#include "platform/win32/ModuleFileName.h"

#include <unistd.h>

DWORD GetModuleFileNameA(HMODULE, char* path, DWORD size)
{
    if (!path || size == 0)
        return 0;
    path[0] = '\0';
    // readlink does not terminate; a result that fills the whole buffer may have been cut.
    ssize_t length = readlink("/proc/self/exe", path, size);
    if (length <= 0 || static_cast<DWORD>(length) >= size) {
        path[0] = '\0';
        return 0;
    }
    path[length] = '\0';
    return static_cast<DWORD>(length);
}
