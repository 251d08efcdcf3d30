#pragma once
// The "MAPI" namespace: "Logon"(profile, password) opens a profile of profiles.ini,
// "GetDefaultFolder"(n) gives Deleted Items (3), Calendar (9), Contacts (10), Notes (12) or
// Tasks (13) of the open profile. Without a Logon the default profile opens on first use.
// A profile with a password hash refuses a wrong password, and opening it without a Logon,
// with E_ACCESSDENIED. A server account's profile (DavAccount.h) opens only with a Logon, which
// brings its password; its default folders but Deleted Items are the server's collections. The
// open profile's items come from its back end (Backend.h): the store's files or the server.

#include "platform/com/DispatchObject.h"
#include "platform/outlook/automation/RunUndo.h"
#include "platform/outlook/backend/Backend.h"

#include <memory>

class OutlookNameSpace : public DispatchObject
{
public:
    OutlookNameSpace();

    HRESULT Logon(const DISPPARAMS& args, VARIANT* result);
    HRESULT GetDefaultFolder(const DISPPARAMS& args, VARIANT* result);
    HRESULT GetCurrentProfileName(VARIANT* result);

private:
    static const MemberTable& Members();
    HRESULT Open(const QString& profile, const QString* password);

    std::shared_ptr<Backend> m_backend; // of the open profile
    std::shared_ptr<RunUndo> m_undo;    // its run, for OutlookStandin::UndoRun
};
