/*
 * Registers OutlookApplication under the name clients use to create Outlook's application object.
 */
#include "platform/outlook/OutlookStandin.h"

#include "platform/com/ClassRegistry.h"
#include "platform/outlook/OutlookApplication.h"

HRESULT OutlookStandin::Register()
{
    return ClassRegistry::Register<OutlookApplication>(u"Outlook.Application");
}
