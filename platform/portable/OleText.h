#pragma once
// Automation text in the platform's own character type. Automation strings are UTF-16 in OLECHAR
// units: wchar_t on Windows, char16_t here. The engine writes its automation literals as
// OLESTR("...") and holds automation text as OleString / OleStringView, so the same code builds
// against the Windows SDK and against the runtime stand-in. The programs keep their own text in
// UTF-8, which stands in for the Windows ANSI code page; the conversions between the two live here.

#ifdef _WIN32
#include <windows.h>
#include <oleauto.h>
#else
#include "platform/com/Bstr.h"
#endif

#include <string>
#include <string_view>

static_assert(sizeof(OLECHAR) == 2, "automation text is UTF-16");

using OleString = std::basic_string<OLECHAR>;
using OleStringView = std::basic_string_view<OLECHAR>;

// The UTF-8 form of `text`. A surrogate pair becomes one four-byte character; a lone surrogate
// becomes U+FFFD, as the Windows conversion without flags does.
std::string WideToUtf8(OleStringView text);

// The UTF-16 form of UTF-8 `text`. Bytes that do not belong to a well-formed character become
// U+FFFD: here one per byte; on Windows, where the system converts, a run of them may give fewer.
OleString Utf8ToWide(std::string_view text);

// The string's characters as a view; empty for a null BSTR.
inline OleStringView BstrView(BSTR text)
{
    return {text ? text : OLESTR(""), SysStringLen(text)};
}
