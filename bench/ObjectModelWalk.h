#pragma once
// A walk of a profile's Contacts through the object model, as a client of Outlook makes it:
// Application, GetNameSpace("MAPI"), Logon, GetDefaultFolder(10), Items, then GetFirst/GetNext
// with one member read per contact.

#include "common/misc/DispCmd.h"
#include "platform/com/ClassRegistry.h"

#include <string>

namespace bench {

// How many contacts the walk read; -1, with the reason, when it could not start.
inline int ReadContactsThroughObjectModel(const char16_t* profile, const char16_t* password, std::string* problem)
{
    CLSID clsid;
    IDispatch* application = nullptr;
    if (FAILED(CLSIDFromProgID(u"Outlook.Application", &clsid)) ||
        FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_IDispatch, reinterpret_cast<void**>(&application)))) {
        *problem = "no Outlook.Application";
        return -1;
    }
    CDispCmd app(application);
    application->Release();
    VARIANT arg;
    VariantInit(&arg);
    VariantSetString(&arg, u"MAPI");
    VARIANT result;
    VariantInit(&result);
    app.CallMethod(u"GetNameSpace", &arg, 1, &result);
    VariantClear(&arg);
    CDispCmd nameSpace(result.pdispVal);
    VariantClear(&result);
    VARIANT logon[2];
    VariantInit(&logon[0]);
    VariantInit(&logon[1]);
    VariantSetString(&logon[0], password); // last argument first
    VariantSetString(&logon[1], profile);
    const HRESULT logged = nameSpace.CallMethod(u"Logon", logon, 2, nullptr);
    VariantClear(&logon[0]);
    VariantClear(&logon[1]);
    VariantSetLong(&arg, 10);
    if (FAILED(logged) || FAILED(nameSpace.CallMethod(u"GetDefaultFolder", &arg, 1, &result))) {
        *problem = "could not open the profile's Contacts";
        return -1;
    }
    CDispCmd folder(result.pdispVal);
    VariantClear(&result);
    IDispatch* itemsObject = nullptr;
    folder.GetDispatch(u"Items", &itemsObject);
    CDispCmd items(itemsObject);
    itemsObject->Release();
    int read = 0;
    for (LPCOLESTR member = u"GetFirst";; member = u"GetNext") {
        VariantInit(&result);
        if (FAILED(items.CallMethod(member, nullptr, 0, &result)) || result.vt != VT_DISPATCH || !result.pdispVal) {
            VariantClear(&result);
            break;
        }
        CDispCmd item(result.pdispVal);
        VariantClear(&result);
        char name[64];
        item.GetString(u"FullName", name, sizeof(name) - 1);
        ++read;
    }
    return read;
}

} // namespace bench
