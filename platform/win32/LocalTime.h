#pragma once
// GetLocalTime: the current local date and time, to the millisecond.

#include "platform/win32/WinTypes.h"

void GetLocalTime(SYSTEMTIME* st);
