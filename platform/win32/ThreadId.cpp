/*
 * Returns gettid, which in the initial thread equals the process id.
 */
#include "platform/win32/ThreadId.h"

#include <unistd.h>

DWORD GetCurrentThreadId() { return static_cast<DWORD>(gettid()); }
