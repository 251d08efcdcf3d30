/*
 * Exposes one parsed item as an automation object whose member table depends on the item's class.
 * Property reads come from the values parsed earlier, without a request to the server. Deletion
 * goes through the account and is refused here if the item is already deleted or shares its
 * resource with others.
 */
#include "platform/outlook/DavItem.h"

#include "platform/outlook/OutlookItem.h"
#include "platform/outlook/OutlookRecurrencePattern.h"
#include "platform/outlook/StandinLog.h"

#include <array>

namespace {
constexpr std::size_t kItemClasses = 5;
} // namespace

// The base is initialised before the members, so the class is read from item before item is moved
// into m_item.
DavItem::DavItem(std::shared_ptr<DavAccount> account, std::shared_ptr<const DavResource> resource,
                 FileKind kind, ParsedItem item, bool alone)
    : DispatchObject(&Members(item.itemClass)), m_account(std::move(account)),
      m_resource(std::move(resource)), m_kind(kind), m_item(std::move(item)), m_alone(alone)
{
}

const MemberTable& DavItem::Members(ItemClass itemClass)
{
    // Built once on first use, then shared by the objects of each class. The position in the array
    // is the numeric value of ItemClass.
    static const std::array<MemberTable, kItemClasses> tables = [] {
        std::array<MemberTable, kItemClasses> built;
        for (std::size_t c = 0; c < built.size(); ++c) {
            const ItemClass kind = ItemClass(c);
            built[c] = OutlookItem::PropertiesOf<DavItem>(kind);
            built[c].Method(u"Delete", &DavItem::Delete);
            if (kind == ItemClass::Appointment || kind == ItemClass::Task)
                built[c].Method(u"GetRecurrencePattern", &DavItem::GetRecurrencePattern);
        }
        return built;
    }();
    // A class value of 5 or more would index past the array, so it gets the first table.
    return tables[std::size_t(itemClass) < tables.size() ? std::size_t(itemClass) : 0];
}

HRESULT DavItem::Get(MemberId id, VARIANT* result) const
{
    return OutlookItem::Value(m_item.values, id, result);
}

HRESULT DavItem::GetRecurrencePattern(const DISPPARAMS&, VARIANT* result)
{
    return VariantAttachDispatch(result, new OutlookRecurrencePattern(this, m_item.values));
}

HRESULT DavItem::Delete(const DISPPARAMS&, VARIANT*)
{
    // The address goes into the log, so a user name or password in it is left out.
    const QString shown = m_resource->url.toDisplayString(QUrl::RemoveUserInfo);
    if (m_deleted) {
        StandinLog::Report(QStringLiteral("did not delete %1: it is deleted already").arg(shown));
        return OutlookItem::ObjectDeleted;
    }
    if (!m_alone) {
        StandinLog::Report(
            QStringLiteral("did not delete an item of %1: the server keeps it together with other items")
                .arg(shown));
        return E_FAIL;
    }
    const HRESULT hr = m_account->Delete(*m_resource, m_kind);
    // A failed attempt leaves the flag false, so the caller can try again on the same object.
    m_deleted = SUCCEEDED(hr);
    return hr;
}
