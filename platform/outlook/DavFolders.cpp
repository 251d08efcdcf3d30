/*
 * Walks the collections of one folder number after the first, creating a DavFolder for each as it
 * is asked for. GetFirst resets the position that GetNext advances; Count leaves it alone.
 */
#include "platform/outlook/DavFolders.h"

#include "platform/outlook/DavFolder.h"

DavFolders::DavFolders(std::shared_ptr<DavAccount> account, int number, bool listed)
    : DispatchObject(&Members()), m_account(std::move(account)), m_number(number), m_listed(listed)
{
}

const MemberTable& DavFolders::Members()
{
    static const MemberTable table = MemberTable()
                                         .Method(u"GetFirst", &DavFolders::GetFirst)
                                         .Method(u"GetNext", &DavFolders::GetNext)
                                         .Property(u"Count", &DavFolders::GetCount);
    return table;
}

std::size_t DavFolders::Total() const
{
    const std::size_t collections = m_account->Collections(m_number).size();
    // Leaves out index 0, the default folder itself: three collections give 2. Testing for more
    // than one also keeps the unsigned subtraction from wrapping at zero.
    return m_listed && collections > 1 ? collections - 1 : 0;
}

HRESULT DavFolders::GetFirst(const DISPPARAMS& args, VARIANT* result)
{
    m_next = 1;
    return GetNext(args, result);
}

HRESULT DavFolders::GetNext(const DISPPARAMS&, VARIANT* result)
{
    // Indexes run from 1 to Total() inclusive. At the end m_next stays put, so further calls keep
    // returning the null object.
    if (m_next > Total())
        return VariantSetDispatch(result, nullptr);
    return VariantAttachDispatch(result, new DavFolder(m_account, m_number, m_next++));
}

HRESULT DavFolders::GetCount(VARIANT* result)
{
    return VariantSetLong(result, LONG(Total()));
}
