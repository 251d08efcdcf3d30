#pragma once
// The sub-folders of a server account's default folder: "GetFirst" and "GetNext" in address
// order, a null object after the last, and "Count".

#include "platform/com/DispatchObject.h"
#include "platform/outlook/DavAccount.h"

#include <memory>

class DavFolders : public DispatchObject
{
public:
    // `listed` is false for a folder that has no sub-folders (any but a default folder).
    DavFolders(std::shared_ptr<DavAccount> account, int number, bool listed);

    HRESULT GetFirst(const DISPPARAMS& args, VARIANT* result);
    HRESULT GetNext(const DISPPARAMS& args, VARIANT* result);
    HRESULT GetCount(VARIANT* result);

private:
    static const MemberTable& Members();
    std::size_t Total() const;

    std::shared_ptr<DavAccount> m_account;
    int m_number;
    bool m_listed;
    std::size_t m_next = 1;
};
