#include "platform/outlook/automation/OutlookItem.h"

#include "platform/outlook/automation/OutlookRecurrencePattern.h"
#include "platform/outlook/base/StandinLog.h"

#include <array>

OutlookItem::OutlookItem(BackendItem item)
    : DispatchObject(&Members(item.itemClass)), m_class(item.itemClass), m_values(std::move(item.values)),
      m_stored(std::move(item.stored))
{
}

namespace {
constexpr std::size_t kItemClasses = 5;

// Names looked up lately, by the address they were passed at. Per thread, as objects are used from
// the thread that made them; a fixed number, so that a client that builds its names afresh for
// every call costs nothing but misses. A name may sit in any of a few places from the one its
// address hashes to, so that the hundred names a client reads of every item do not push each
// other out.
struct RecentName
{
    const char16_t* text = nullptr;
    const MemberTable* table = nullptr;
    int index = -1; // in `table`
    DISPID id = DISPID_UNKNOWN;
};
constexpr std::size_t kRecentNameBits = 10;
constexpr std::size_t kRecentPlaces = 4;
thread_local std::array<RecentName, std::size_t(1) << kRecentNameBits> t_recentNames;

// Whether `text` names the member called `name`: spelt the same, as clients mostly do, or in
// another case.
bool SameName(const std::u16string& name, const char16_t* text)
{
    std::size_t i = 0;
    while (i < name.size() && text[i] == name[i]) // stops at the end of `text`: no name holds a NUL
        ++i;
    if (i == name.size() && text[i] == u'\0')
        return true;
    return FoldedNameEqual()(name, std::u16string_view(text));
}

std::size_t RecentPlace(const char16_t* text, std::size_t probe)
{
    const std::uint64_t hash = std::uint64_t(reinterpret_cast<std::uintptr_t>(text)) * 0x9E3779B97F4A7C15ull;
    return (std::size_t(hash >> (64 - kRecentNameBits)) + probe) & (t_recentNames.size() - 1);
}
} // namespace

HRESULT OutlookItem::GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId)
{
    if (riid != IID_NULL || !rgszNames || !rgszNames[0] || !rgDispId || cNames != 1)
        return DispatchObject::GetIDsOfNames(riid, rgszNames, cNames, lcid, rgDispId);
    const MemberTable& table = Members(m_class);
    const char16_t* text = rgszNames[0];
    for (std::size_t probe = 0; probe < kRecentPlaces; ++probe) {
        const RecentName& recent = t_recentNames[RecentPlace(text, probe)];
        if (recent.text != text || recent.table != &table)
            continue;
        const MemberTable::Member* member = table.At(recent.index);
        if (member && SameName(member->name, text)) {
            rgDispId[0] = recent.id;
            return S_OK;
        }
    }
    const HRESULT hr = DispatchObject::GetIDsOfNames(riid, rgszNames, cNames, lcid, rgDispId);
    const int index = hr == S_OK ? table.Find(text) : -1;
    if (index < 0)
        return hr;
    // Into a free place, or one this address held before; else over the first.
    RecentName* place = &t_recentNames[RecentPlace(text, 0)];
    for (std::size_t probe = 0; probe < kRecentPlaces; ++probe) {
        RecentName& candidate = t_recentNames[RecentPlace(text, probe)];
        if (!candidate.text || candidate.text == text) {
            place = &candidate;
            break;
        }
    }
    *place = RecentName{text, &table, index, rgDispId[0]};
    return hr;
}

const MemberTable& OutlookItem::Members(ItemClass itemClass)
{
    static const std::array<MemberTable, kItemClasses> tables = [] {
        std::array<MemberTable, kItemClasses> built;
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

HRESULT OutlookItem::Value(const ItemValues& values, MemberId id, VARIANT* result)
{
    switch (OutlookMembers::Info(id).type) {
    case MemberType::Text: {
        const std::u16string_view text = values.Text(id);
        if (!text.empty())
            return VariantSetString(result, text);
        VariantClear(result);
        result->vt = VT_BSTR;
        result->bstrVal = nullptr;
        return S_OK;
    }
    case MemberType::Long:
        return VariantSetLong(result, values.Long(id));
    case MemberType::Bool:
        return VariantSetBool(result, values.Bool(id));
    case MemberType::Date:
        return VariantSetDate(result, values.Date(id));
    }
    return E_FAIL;
}

HRESULT OutlookItem::GetRecurrencePattern(const DISPPARAMS&, VARIANT* result)
{
    return VariantAttachDispatch(result, new OutlookRecurrencePattern(this, m_values));
}

HRESULT OutlookItem::Delete(const DISPPARAMS&, VARIANT*)
{
    if (m_deleted) {
        StandinLog::Report(QStringLiteral("did not delete %1: it is deleted already").arg(m_stored->Described()));
        return ObjectDeleted;
    }
    switch (m_stored->Delete()) {
    case DeleteOutcome::Done:
        m_deleted = true;
        return S_OK;
    case DeleteOutcome::Stale:
        return ObjectChanged;
    case DeleteOutcome::NotWritable:
        return E_ACCESSDENIED;
    case DeleteOutcome::Failed:
        break;
    }
    return E_FAIL;
}
