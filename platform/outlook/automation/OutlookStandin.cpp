/*
 * Forwards three process-wide calls to the classes that do the work: registering the application
 * class, aborting server requests and undoing the current run.
 */
#include "platform/outlook/automation/OutlookStandin.h"

#include "platform/com/ClassRegistry.h"
#include "platform/outlook/automation/OutlookApplication.h"
#include "platform/outlook/automation/RunUndo.h"
#include "platform/outlook/dav/DavClient.h"

HRESULT OutlookStandin::Register()
{
    return ClassRegistry::Register<OutlookApplication>(u"Outlook.Application");
}

void OutlookStandin::AbortRequests()
{
    DavClient::AbortAll();
}

bool OutlookStandin::UndoRun(QStringList* lines)
{
    return RunUndo::UndoCurrent(lines);
}
