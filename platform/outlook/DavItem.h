#pragma once
// An item of a server account's collection: the same members and values as the same text in a
// file of the store (OutlookItem), plus "Delete", and for appointments and tasks
// "GetRecurrencePattern". Delete keeps a copy in the profile's local Deleted Items and deletes on
// the server only the item as it was read (DavAccount). The object stays usable for Delete for
// as long as it is held.

#include "platform/com/DispatchObject.h"
#include "platform/outlook/DavAccount.h"
#include "platform/outlook/ItemParser.h"

#include <memory>

class DavItem : public DispatchObject
{
public:
    // `alone` says whether the item is all its resource holds: a resource holding more (which
    // CardDAV and CalDAV servers should not keep) is not deleted, as that would take the others.
    DavItem(std::shared_ptr<DavAccount> account, std::shared_ptr<const DavResource> resource, FileKind kind,
            ParsedItem item, bool alone);

    HRESULT Get(MemberId id, VARIANT* result) const;
    HRESULT Delete(const DISPPARAMS& args, VARIANT* result);
    HRESULT GetRecurrencePattern(const DISPPARAMS& args, VARIANT* result);

private:
    static const MemberTable& Members(ItemClass itemClass);

    std::shared_ptr<DavAccount> m_account;
    std::shared_ptr<const DavResource> m_resource;
    FileKind m_kind;
    ParsedItem m_item;
    bool m_alone;
    bool m_deleted = false;
};
