#pragma once
// A folder's sub-folder collection: "GetFirst" and "GetNext" each return a folder object in name
// order, and a null object after the last; "Count" tells how many there are.

#include "platform/com/DispatchObject.h"
#include "platform/outlook/PimStore.h"
#include "platform/outlook/StoreFolder.h"

#include <memory>

class OutlookFolders : public DispatchObject
{
public:
    OutlookFolders(std::shared_ptr<PimStore> store, StoreFolder folder);

    HRESULT GetFirst(const DISPPARAMS& args, VARIANT* result);
    HRESULT GetNext(const DISPPARAMS& args, VARIANT* result);
    HRESULT GetCount(VARIANT* result);

private:
    static const MemberTable& Members();

    std::shared_ptr<PimStore> m_store;
    StoreFolder m_folder;
    bool m_listed = false; // m_subFolders holds the folder's sub-folders
    bool m_walked = false; // a walk has used them
    std::vector<StoreFolder> m_subFolders;
    std::size_t m_next = 0;
};
