#pragma once
// A folder of the store: "Name" (its directory's name), "Items" and "Folders".

#include "platform/com/DispatchObject.h"
#include "platform/outlook/PimStore.h"
#include "platform/outlook/StoreFolder.h"

#include <memory>

class OutlookFolder : public DispatchObject
{
public:
    OutlookFolder(std::shared_ptr<PimStore> store, StoreFolder folder);

    HRESULT GetName(VARIANT* result) const;
    HRESULT GetItems(VARIANT* result) const;
    HRESULT GetFolders(VARIANT* result) const;

private:
    static const MemberTable& Members();

    std::shared_ptr<PimStore> m_store;
    StoreFolder m_folder;
};
