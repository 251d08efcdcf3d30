#pragma once
// Registers the stand-in as "Outlook.Application" with the automation runtime: the one call a
// program or test makes before it starts Outlook automation.

#include "platform/com/Unknown.h"

class OutlookStandin
{
public:
    static HRESULT Register();
};
