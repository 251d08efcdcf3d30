/*
 * Serves a folder's items to an automation client one at a time over a single forward walk.
 * GetFirst begins the walk, GetNext continues it, and both hand out items through the private
 * Next, which drops the walk once it gives no more. m_started tells a client that never called
 * GetFirst from one whose walk has ended.
 */
#include "platform/outlook/automation/OutlookItems.h"

#include "platform/outlook/automation/OutlookItem.h"
#include "platform/outlook/format/OutlookDate.h"

OutlookItems::OutlookItems(std::shared_ptr<BackendFolder> folder)
    : DispatchObject(&Members()), m_folder(std::move(folder))
{
}

const MemberTable& OutlookItems::Members()
{
    static const MemberTable table = MemberTable()
                                         .Method(u"GetFirst", &OutlookItems::GetFirst)
                                         .Method(u"GetNext", &OutlookItems::GetNext)
                                         .Property(u"Count", &OutlookItems::GetCount);
    return table;
}

HRESULT OutlookItems::GetFirst(const DISPPARAMS&, VARIANT* result)
{
    OutlookDate::RefreshLocalZone();
    m_walk.reset(); // a walk started over ends the last one first (and stops its readers)
    m_started = true;
    m_walk = m_folder->Walk();
    if (!m_walk)
        return E_FAIL;
    return Next(result);
}

HRESULT OutlookItems::GetNext(const DISPPARAMS& args, VARIANT* result)
{
    // GetNext without an earlier GetFirst starts the walk itself. After the end m_started is still
    // true, so further calls give null objects and do not begin again.
    if (!m_started)
        return GetFirst(args, result);
    return Next(result);
}

HRESULT OutlookItems::Next(VARIANT* result)
{
    BackendItem item;
    if (!m_walk || !m_walk->Next(&item)) {
        m_walk.reset();
        return VariantSetDispatch(result, nullptr);
    }
    return VariantAttachDispatch(result, new OutlookItem(std::move(item)));
}

HRESULT OutlookItems::GetCount(VARIANT* result) const
{
    const long count = m_folder->ItemCount();
    if (count == BackendFolder::UnknownCount)
        return E_NOTIMPL;
    return VariantSetLong(result, LONG(count));
}
