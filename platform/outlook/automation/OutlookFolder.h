#pragma once
// A folder of the open profile: "Name", "Items" and "Folders", whatever back end keeps it.

#include "platform/com/DispatchObject.h"
#include "platform/outlook/backend/Backend.h"

#include <memory>

class OutlookFolder : public DispatchObject
{
public:
    explicit OutlookFolder(std::shared_ptr<BackendFolder> folder);

    HRESULT GetName(VARIANT* result) const;
    HRESULT GetItems(VARIANT* result) const;
    HRESULT GetFolders(VARIANT* result) const;

private:
    static const MemberTable& Members();

    std::shared_ptr<BackendFolder> m_folder;
};
