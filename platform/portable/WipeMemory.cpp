/*
 * Overwrites a buffer with zeros through a platform call that optimisation does not remove.
 */
#include "platform/portable/WipeMemory.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <string.h>
#endif

void WipeMemory(void* data, std::size_t size)
{
    if (!data || size == 0)
        return;
#ifdef _WIN32
    SecureZeroMemory(data, size);
#else
    explicit_bzero(data, size);
#endif
}
