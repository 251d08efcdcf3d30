#pragma once
// GetCurrentThreadId: the kernel's identifier of the calling thread.

#include "platform/win32/WinTypes.h"

DWORD GetCurrentThreadId();
