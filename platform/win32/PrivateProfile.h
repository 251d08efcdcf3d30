#pragma once
// GetPrivateProfileStringA / WritePrivateProfileStringA: keys in an INI file, read and written the
// way the Windows profile functions do it.
//
// The file's format and its rules are IniDocument's (IniDocument.h), the project's one INI reader
// and writer: "[Section]" and "Key=Value" lines, names compared without regard to case (A-Z
// only), the first section of a name and its first line of a key used, every other line kept.
// Enumerating sections or keys (a null section or key name) is not offered: nothing of ours asks.

// On Windows the system's own declarations are used; what follows stands in for them.
#ifdef _WIN32
#include <windows.h>
#else

#include "platform/win32/WinHandles.h"

// Copies the key's value (blanks around it removed, and one pair of enclosing quotation marks) or,
// for a missing key, section or file, `defaultValue` (null: empty) into `returned`, cut to
// size - 1 bytes and terminated. Returns the number of bytes copied. A null section or key reads
// as missing; a null buffer or a size of 0 copies nothing and returns 0.
DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue, char* returned,
                               DWORD size, const char* fileName);

// Sets the key to `value`, keeping every other line of the file byte for byte and in place: an
// existing key line is rewritten where it stands, a new key goes after the last key of the
// section's first occurrence, a new section goes to the end of the file; a missing file is created
// (mode 0600). A null value removes the key. New lines take the line ends the file already uses.
// The file is replaced through ReplaceFileContent (FileReplace.h): never half-written, on disk
// when the call returns; a symbolic link is followed and stays in place.
// Returns 0, changing nothing, when the file exists but cannot be read, cannot be replaced, a name
// or value would break the line format (line breaks, "]" in a section, "=" in a key, a key starting
// with "[", ";" or "#"), or the section or key is null or empty. Else non-zero.
BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* fileName);

#endif // _WIN32
