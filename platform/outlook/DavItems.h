#pragma once
// The item collection of a server account's collection: "GetFirst" reads the collection's items
// from the server (one request) and returns the first; "GetNext" the following ones, in address
// order; a null object after the last. Each resource is parsed as the walk reaches it. A folder
// of calendar kind shows only its own kind of item (appointments, tasks or notes), since one
// calendar may serve as several of the default folders.

#include "platform/com/DispatchObject.h"
#include "platform/outlook/DavAccount.h"
#include "platform/outlook/ItemParser.h"

#include <deque>
#include <memory>

class DavItems : public DispatchObject
{
public:
    // `collection` is null for a default folder the account has no collection for.
    DavItems(std::shared_ptr<DavAccount> account, int number,
             std::shared_ptr<const DavCollection> collection);

    HRESULT GetFirst(const DISPPARAMS& args, VARIANT* result);
    HRESULT GetNext(const DISPPARAMS& args, VARIANT* result);

private:
    static const MemberTable& Members();
    bool Fits(ItemClass itemClass) const;

    std::shared_ptr<DavAccount> m_account;
    int m_number;
    std::shared_ptr<const DavCollection> m_collection;
    bool m_started = false;
    std::vector<DavResource> m_resources;
    std::size_t m_nextResource = 0;
    std::shared_ptr<const DavResource> m_current; // the resource the pending items came from
    std::deque<ParsedItem> m_pending;
    bool m_alone = true;
};
