#pragma once
// A folder of a server account: one collection, or a default folder the account has no
// collection for (empty). "Name" is the collection's display name, "Items" its items, and
// "Folders" holds, for a default folder, the account's other collections of its kind.

#include "platform/com/DispatchObject.h"
#include "platform/outlook/DavAccount.h"

#include <memory>

class DavFolder : public DispatchObject
{
public:
    // Collection `index` of default folder `number`: 0 is the default folder itself.
    DavFolder(std::shared_ptr<DavAccount> account, int number, std::size_t index);

    HRESULT GetName(VARIANT* result) const;
    HRESULT GetItems(VARIANT* result) const;
    HRESULT GetFolders(VARIANT* result) const;

private:
    static const MemberTable& Members();

    std::shared_ptr<DavAccount> m_account;
    int m_number;
    std::size_t m_index;
    std::shared_ptr<const DavCollection> m_collection; // null when the account has none
};
