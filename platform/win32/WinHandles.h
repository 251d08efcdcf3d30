#pragma once
// Handles, flags and limits that the Windows stand-ins' signatures use.

// On Windows the system's own declarations are used; what follows stands in for them.
#ifdef _WIN32
#include <windows.h>
#include <wtypes.h>
#else

#include "platform/win32/WinTypes.h"

using BOOL = int;
using HANDLE = void*;
using HWND = void*;
using HMODULE = void*;
using HINSTANCE = void*;

// Path buffers of the programs hold MAX_PATH bytes: 259 characters and the terminating zero.
#ifndef MAX_PATH
#define MAX_PATH 260
#endif

#endif // _WIN32
