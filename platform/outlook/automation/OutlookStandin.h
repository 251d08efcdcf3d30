#pragma once
// Registers the stand-in as "Outlook.Application" with the automation runtime: the one call a
// program or test makes before it starts Outlook automation.

#include "platform/com/Unknown.h"

#include <QStringList>

class OutlookStandin
{
public:
    static HRESULT Register();
    // Stops every server request in flight and refuses later ones of the same connections: what
    // the program calls when the user leaves during a long wait. Safe from any thread.
    static void AbortRequests();
    // Puts back what the open profile's run deleted in this process (the cleaner's Undo): one
    // line per item in `lines`. False when there was nothing to undo or an item could not be
    // restored (its line says why).
    static bool UndoRun(QStringList* lines);
};
