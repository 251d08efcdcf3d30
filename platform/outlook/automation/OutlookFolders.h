#pragma once
// A folder's sub-folder collection: "GetFirst" and "GetNext" each return a folder object in name
// order, and a null object after the last; "Count" tells how many there are.

#include "platform/com/DispatchObject.h"
#include "platform/outlook/backend/Backend.h"

#include <memory>

class OutlookFolders : public DispatchObject
{
public:
    explicit OutlookFolders(std::shared_ptr<BackendFolder> folder);

    HRESULT GetFirst(const DISPPARAMS& args, VARIANT* result);
    HRESULT GetNext(const DISPPARAMS& args, VARIANT* result);
    HRESULT GetCount(VARIANT* result);

private:
    static const MemberTable& Members();

    std::shared_ptr<BackendFolder> m_folder;
    bool m_listed = false; // m_subFolders holds the folder's sub-folders
    bool m_walked = false; // a walk has used them
    std::vector<std::shared_ptr<BackendFolder>> m_subFolders;
    std::size_t m_next = 0;
};
