#pragma once
// Small helpers both programs share: where the program file lies, opening a document or address
// with the desktop, date and time texts of an OLE Automation date, and how big a file is.

#include "platform/win32/WinHandles.h"

#include <cstdint>

// The installed documentation folder relative to the programs' folder. CMake works it out from the
// install directories (GNUInstallDirs) for this library and its tests; the default is their usual
// layout.
#ifndef KESTRIN_DOC_FROM_BIN
#define KESTRIN_DOC_FROM_BIN "../share/doc/kestrin"
#endif

// Writes the folder of the program file, ending with its separator ("\" on Windows, "/" here), into
// `szBuf` (at least MAX_PATH bytes).
// 1 on success; 0 when the buffer is null or the program's path cannot be read (buffer empty).
int GetModuleFolder(HMODULE module, char* szBuf);

// Opens a file, folder or address with the program the desktop chooses for it ("open"). The text
// reaches the opener as one argument and never passes through a shell; the opener is not waited
// for. 1 when the opener was started; 0 for an empty text (nothing done) or an opener that could
// not be started.
int RunProgram(const char* text);

// Where a document the programs ship (the user guide) lies, given the programs' folder as
// GetModuleFolder writes it: beside the programs, as in the build folder, or else in the
// documentation folder of the installed layout, found relative to the programs' folder
// (bin/../share/doc/kestrin/), so that any install prefix works. Writes the path into `szPath` (at
// least MAX_PATH bytes). 1 when the document is in one of the two places; 0 when in neither, and
// then `szPath` holds the path beside the programs, or is empty when that is longer than 259
// characters or an argument is null.
int FindProgramDocument(const char* szFolder, const char* name, char* szPath);

// Opens a document the programs ship (a plain file name such as the user guide, found by
// FindProgramDocument), or an address or absolute path as it stands, with RunProgram. 1 when the
// opener was started; 0 for a null or empty text, a path beside the program longer than 259
// characters, or an opener that could not be started.
int OpenBesideProgram(const char* name);

// The date as "%02d/%02d/%04d" (month/day/year) or its time of day as "%02d:%02d:%02d", cut to
// size - 1 bytes. 1; 0 when the buffer is null or the size is below 1.
int FormatOleDate(DATE date, char* szBuf, int size);
int FormatOleTime(DATE date, char* szBuf, int size);

// The size of the file in bytes, or -1 when it cannot be opened for reading or is not a regular
// file (a folder or a pipe is never opened, so the call cannot block).
std::int64_t GetFileSize(const char* path);
