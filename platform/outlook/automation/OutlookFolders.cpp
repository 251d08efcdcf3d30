/*
 * Lets a client count and walk a folder's sub-folders over a list fetched on demand. GetCount,
 * GetFirst and GetNext share that list and the position m_next, so a count followed by a walk sees
 * the same folders.
 */
#include "platform/outlook/automation/OutlookFolders.h"

#include "platform/outlook/automation/OutlookFolder.h"

OutlookFolders::OutlookFolders(std::shared_ptr<BackendFolder> folder)
    : DispatchObject(&Members()), m_folder(std::move(folder))
{
}

const MemberTable& OutlookFolders::Members()
{
    static const MemberTable table = MemberTable()
                                         .Method(u"GetFirst", &OutlookFolders::GetFirst)
                                         .Method(u"GetNext", &OutlookFolders::GetNext)
                                         .Property(u"Count", &OutlookFolders::GetCount);
    return table;
}

HRESULT OutlookFolders::GetFirst(const DISPPARAMS& args, VARIANT* result)
{
    // A walk right after Count uses the list Count made; any later one lists afresh.
    if (!m_listed || m_walked)
        m_subFolders = m_folder->SubFolders();
    m_listed = true;
    m_walked = true;
    m_next = 0;
    return GetNext(args, result);
}

HRESULT OutlookFolders::GetNext(const DISPPARAMS& args, VARIANT* result)
{
    // Starts a walk if nothing is listed yet. GetFirst sets m_listed before it calls back here, so
    // the two do not recurse further.
    if (!m_listed)
        return GetFirst(args, result);
    if (m_next >= m_subFolders.size())
        return VariantSetDispatch(result, nullptr);
    return VariantAttachDispatch(result, new OutlookFolder(m_subFolders[m_next++]));
}

HRESULT OutlookFolders::GetCount(VARIANT* result)
{
    // An existing list is reused and m_next left alone, so counting does not disturb a walk under
    // way.
    if (!m_listed) {
        m_subFolders = m_folder->SubFolders();
        m_listed = true;
    }
    return VariantSetLong(result, LONG(m_subFolders.size()));
}
