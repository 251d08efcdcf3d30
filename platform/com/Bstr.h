#pragma once
// Automation strings: UTF-16 text with its length stored in front, always zero-terminated.
// A null BSTR is the empty string for every function here.

// On Windows the system's own declarations are used; what follows stands in for them.
#ifdef _WIN32
#include <windows.h>
#include <oleauto.h>
#else

#include "platform/com/Unknown.h"

using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using BSTR = OLECHAR*;

// An automation string literal, as the Windows headers spell it.
#define OLESTR(text) u##text

// Copies a zero-terminated string; null gives null.
BSTR SysAllocString(LPCOLESTR text);
// Copies `length` characters (embedded zeros kept); a null `text` gives that many zero characters.
BSTR SysAllocStringLen(LPCOLESTR text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);

// Number of strings allocated and not yet freed in this process; tests use it to find leaks.
long SysStringLiveCount();

#endif // _WIN32

// BstrView and the UTF-8 conversions, shared with the Windows build.
#include "platform/portable/OleText.h"
