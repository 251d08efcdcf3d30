#include "platform/outlook/OutlookItem.h"

#include "platform/outlook/ContentHash.h"
#include "platform/outlook/OutlookRecurrencePattern.h"
#include "platform/outlook/StandinLog.h"

#include <array>

OutlookItem::OutlookItem(std::shared_ptr<PimStore> store, std::shared_ptr<StoreFile> file, ParsedItem item,
                         bool inDeletedItems)
    : DispatchObject(&Members(item.itemClass)), m_store(std::move(store)), m_file(std::move(file)),
      m_item(std::move(item)), m_inDeletedItems(inDeletedItems)
{
}

const MemberTable& OutlookItem::Members(ItemClass itemClass)
{
    static const std::array<MemberTable, 5> tables = [] {
        std::array<MemberTable, 5> built;
        for (std::size_t c = 0; c < built.size(); ++c) {
            const ItemClass kind = ItemClass(c);
            built[c] = PropertiesOf<OutlookItem>(kind);
            built[c].Method(u"Delete", &OutlookItem::Delete);
            if (kind == ItemClass::Appointment || kind == ItemClass::Task)
                built[c].Method(u"GetRecurrencePattern", &OutlookItem::GetRecurrencePattern);
        }
        return built;
    }();
    return tables[std::size_t(itemClass) < tables.size() ? std::size_t(itemClass) : 0];
}

HRESULT OutlookItem::Get(MemberId id, VARIANT* result) const
{
    switch (OutlookMembers::Info(id).type) {
    case MemberType::Text:
        return VariantSetString(result, m_item.values.Text(id));
    case MemberType::Long:
        return VariantSetLong(result, m_item.values.Long(id));
    case MemberType::Bool:
        return VariantSetBool(result, m_item.values.Bool(id));
    case MemberType::Date:
        return VariantSetDate(result, m_item.values.Date(id));
    }
    return E_FAIL;
}

HRESULT OutlookItem::GetRecurrencePattern(const DISPPARAMS&, VARIANT* result)
{
    return VariantAttachDispatch(result, new OutlookRecurrencePattern(this));
}

std::string OutlookItem::DeletedItemName() const
{
    // The item's UID makes a recognisable file name; characters a file name should not carry
    // (separators, control characters, a leading dot) are replaced.
    std::string name;
    for (const char c : m_item.uid) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '@' || c == '.';
        name.push_back(plain ? c : '_');
        if (name.size() == 64)
            break;
    }
    if (name.empty() || name[0] == '.')
        name = "item-" + ContentHash::Hex(m_item.blocks.empty() ? 0 : m_item.blocks.front().hash);
    return name + (m_file->Kind() == FileKind::VCard ? ".vcf" : ".ics");
}

HRESULT OutlookItem::Delete(const DISPPARAMS&, VARIANT*)
{
    const QString path = QString::fromStdString(m_file->Path());
    if (m_deleted) {
        StandinLog::Report(QStringLiteral("did not delete an item of %1: it is deleted already").arg(path));
        return ObjectDeleted;
    }
    QString problem;
    std::string deletedItems;
    if (!m_inDeletedItems) {
        deletedItems = m_store->DeletedItems(&problem);
        if (deletedItems.empty()) {
            StandinLog::Report(QStringLiteral("did not delete an item of %1: %2").arg(path, problem));
            return E_ACCESSDENIED;
        }
    }
    const DeleteOutcome outcome = m_file->Delete(&m_item.blocks, deletedItems, DeletedItemName(), &problem);
    if (outcome == DeleteOutcome::Done) {
        m_deleted = true;
        return S_OK;
    }
    StandinLog::Report(QStringLiteral("did not delete an item of %1: %2").arg(path, problem));
    switch (outcome) {
    case DeleteOutcome::Stale:
        return ObjectChanged;
    case DeleteOutcome::NotWritable:
        return E_ACCESSDENIED;
    default:
        return E_FAIL;
    }
}
