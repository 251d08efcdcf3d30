#pragma once
// IDispatch: an automation object whose members are called by name.

#include "platform/com/Unknown.h"

struct IDispatch : IUnknown
{
};
