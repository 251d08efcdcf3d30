#pragma once
// SHGetFolderPathA for the all-users application data folder: on the desktop that is the user's
// data folder, $XDG_DATA_HOME, else ~/.local/share (XdgDataHome, XdgFolders.h).

// On Windows the system's own declarations are used; what follows stands in for them.
#ifdef _WIN32
#include <windows.h>
#include <shlobj.h>
#else

#include "platform/win32/WinHandles.h"

#include <cstdint>

using HRESULT = std::int32_t;

constexpr int CSIDL_COMMON_APPDATA = 0x0023;
constexpr int CSIDL_FLAG_CREATE = 0x8000;
constexpr DWORD SHGFP_TYPE_CURRENT = 0;

// Writes the folder, without a trailing "/", into `path` (MAX_PATH bytes) and returns 0. With
// CSIDL_FLAG_CREATE its missing levels are created, each with mode 0700. A relative $XDG_DATA_HOME
// is ignored, as the desktop rules ask. Returns a negative status, with `path` empty, for any other
// folder, a null buffer, no home folder, a path longer than MAX_PATH - 1 characters, or a level
// that cannot be created.
HRESULT SHGetFolderPathA(HWND owner, int folder, HANDLE token, DWORD flags, char* path);

#endif // _WIN32
