#pragma once
// Automation strings: UTF-16 text with its length stored in front, always zero-terminated.
// A null BSTR is the empty string for every function here.

#include "platform/com/Unknown.h"

#include <string_view>

using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using BSTR = OLECHAR*;

// Copies a zero-terminated string; null gives null.
BSTR SysAllocString(LPCOLESTR text);
// Copies `length` characters (embedded zeros kept); a null `text` gives that many zero characters.
BSTR SysAllocStringLen(LPCOLESTR text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);

// Number of strings allocated and not yet freed in this process; tests use it to find leaks.
long SysStringLiveCount();

// The string's characters as a view; empty for null.
inline std::u16string_view BstrView(BSTR text)
{
    return {text ? text : u"", SysStringLen(text)};
}
