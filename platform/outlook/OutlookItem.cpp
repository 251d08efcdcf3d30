/*
 * Answers automation calls on one store item: names become member ids, ids become values, and
 * Delete removes the item from its file. Each item class has one member table, built once and
 * shared by all its objects, and a hashed name table derived from it. The ids in the name table
 * are positions in the member table, so both must list the members in the same order. Delete works
 * through the item's StoreFile and, unless the item is already in Deleted Items, needs that folder
 * from the store first.
 */
#include "platform/outlook/OutlookItem.h"

#include "platform/outlook/FileOps.h"
#include "platform/outlook/OutlookRecurrencePattern.h"
#include "platform/outlook/StandinLog.h"

#include <array>

// The base class is initialised before the members, so itemClass is read before item is moved into
// m_item.
OutlookItem::OutlookItem(std::shared_ptr<PimStore> store, Location location, ParsedItem item,
                         bool inDeletedItems)
    : DispatchObject(&Members(item.itemClass)), m_store(std::move(store)), m_location(std::move(location)),
      m_item(std::move(item)), m_inDeletedItems(inDeletedItems)
{
}

namespace {
constexpr std::size_t kItemClasses = 5;
} // namespace

const MemberTable& OutlookItem::Members(ItemClass itemClass)
{
    // Built on first use and kept for the life of the program, because each object's base class
    // holds a pointer to its table. Properties are added first and methods after them, which fixes
    // the ids that clients see.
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
    // A class beyond the five tables, such as Pattern, gets the first table instead of reading
    // past the array.
    return tables[std::size_t(itemClass) < tables.size() ? std::size_t(itemClass) : 0];
}

namespace {
// The member names of one item class, folded to lower case, in an open-addressing table: a look-up
// hashes the name while measuring it and mostly costs one comparison.
class NameTable
{
public:
    // Names are stored folded because Matches lowers only the name it is given. On a collision the
    // entry goes to the next free slot, wrapping from 511 to 0, and Find walks the same path.
    explicit NameTable(const MemberTable& members)
    {
        for (std::size_t i = 0; i < members.Size(); ++i) {
            std::u16string folded = members.At(int(i))->name;
            for (char16_t& c : folded)
                c = Lower(c);
            std::size_t length = 0;
            std::size_t slot = Key(folded.data(), &length);
            while (m_entries[slot].id != DISPID_UNKNOWN)
                slot = (slot + 1) & kMask;
            // The member table numbers its members from 1.
            m_entries[slot] = Entry{std::move(folded), DISPID(i + 1)};
        }
    }

    DISPID Find(const char16_t* name) const
    {
        std::size_t length = 0;
        const std::size_t key = Key(name, &length);
        // Key stops counting at 65, so a longer name is refused here without being read to its
        // end.
        if (length == 0 || length > kLongest)
            return DISPID_UNKNOWN;
        // A free slot ends the search: had the name been entered, it would have taken that slot or
        // an earlier one.
        for (std::size_t slot = key; m_entries[slot].id != DISPID_UNKNOWN; slot = (slot + 1) & kMask)
            if (Matches(m_entries[slot].name, name, length))
                return m_entries[slot].id;
        return DISPID_UNKNOWN;
    }

private:
    // The table must never fill up, since both probing loops stop only at a free slot.
    static constexpr std::size_t kSize = 512; // a power of two, several times the members of any class
    static constexpr std::size_t kMask = kSize - 1;
    static constexpr std::size_t kLongest = 64;

    static char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; }
    // Hashes the name as it measures it. Member names are letters and digits, so setting bit 5
    // folds them; what it does to other characters only matters to the hash, not to the match.
    static std::size_t Key(const char16_t* name, std::size_t* length)
    {
        std::uint32_t hash = 2166136261u;
        std::size_t count = 0;
        for (; name[count] && count <= kLongest; ++count)
            hash = (hash ^ (name[count] | 0x20u)) * 16777619u;
        *length = count;
        // Mixes higher bits into the low nine, the only ones the mask keeps.
        return (hash ^ (hash >> 15)) & kMask;
    }
    static bool Matches(const std::u16string& folded, const char16_t* name, std::size_t length)
    {
        if (folded.size() != length)
            return false;
        for (std::size_t i = 0; i < length; ++i)
            if (folded[i] != Lower(name[i]))
                return false;
        return true;
    }

    struct Entry
    {
        std::u16string name;
        DISPID id = DISPID_UNKNOWN;
    };
    std::array<Entry, kSize> m_entries;
};
} // namespace

HRESULT OutlookItem::GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId)
{
    // Indexed by the numeric value of ItemClass, so the order here must be that of the enum.
    static const std::array<NameTable, kItemClasses> tables{
        NameTable(Members(ItemClass::Contact)), NameTable(Members(ItemClass::DistList)),
        NameTable(Members(ItemClass::Appointment)), NameTable(Members(ItemClass::Task)),
        NameTable(Members(ItemClass::Note))};
    // The short cut covers only a single name with valid pointers; everything else, including
    // calls that also name arguments, is left to the base class.
    if (riid != IID_NULL || cNames != 1 || !rgszNames || !rgszNames[0] || !rgDispId)
        return DispatchObject::GetIDsOfNames(riid, rgszNames, cNames, lcid, rgDispId);
    *rgDispId = tables[std::size_t(m_item.itemClass)].Find(rgszNames[0]);
    return *rgDispId == DISPID_UNKNOWN ? DISP_E_UNKNOWNNAME : S_OK;
}

// The member's declared type, not what was stored, picks the variant type. An absent member
// therefore still has a typed value: 0, false or the missing date.
HRESULT OutlookItem::Get(MemberId id, VARIANT* result) const
{
    switch (OutlookMembers::Info(id).type) {
    case MemberType::Text: {
        const std::u16string_view text = m_item.values.Text(id);
        if (!text.empty())
            return VariantSetString(result, text);
        // VariantClear frees what the variant held before the fields are overwritten, so result
        // must come in initialised.
        VariantClear(result);
        result->vt = VT_BSTR;
        result->bstrVal = nullptr;
        return S_OK;
    }
    case MemberType::Long:
        return VariantSetLong(result, m_item.values.Long(id));
    case MemberType::Bool:
        return VariantSetBool(result, m_item.values.Bool(id));
    case MemberType::Date:
        return VariantSetDate(result, m_item.values.Date(id));
    }
    return E_FAIL;
}

// Each call makes a new pattern object, which takes its own reference on this item and reads its
// values from here.
HRESULT OutlookItem::GetRecurrencePattern(const DISPPARAMS&, VARIANT* result)
{
    return VariantAttachDispatch(result, new OutlookRecurrencePattern(this));
}

// Deletes the item at most once through this object. A failed attempt leaves m_deleted unset, so
// the client may call again; each refusal is logged with the path and the reason.
HRESULT OutlookItem::Delete(const DISPPARAMS&, VARIANT*)
{
    const QString path = FileOps::Display(m_location.path);
    if (m_deleted) {
        StandinLog::Report(QStringLiteral("did not delete an item of %1: it is deleted already").arg(path));
        return ObjectDeleted;
    }
    QString problem;
    std::string deletedItems;
    // Finding the Deleted Items folder also creates it when missing. If that fails, nothing has
    // been touched yet and the item stays where it is. For an item already in there, deletedItems
    // stays empty.
    if (!m_inDeletedItems) {
        deletedItems = m_store->DeletedItems(&problem);
        if (deletedItems.empty()) {
            StandinLog::Report(QStringLiteral("did not delete an item of %1: %2").arg(path, problem));
            return E_ACCESSDENIED;
        }
    }
    // An item alone in its file takes up the file's state only now; one sharing it has it already.
    const std::shared_ptr<StoreFile> file =
        m_location.shared ? m_location.shared : StoreFile::Open(m_location.path, m_location.kind);
    const DeleteOutcome outcome = file->Delete(&m_item.blocks, deletedItems, &problem);
    if (outcome == DeleteOutcome::Done) {
        m_deleted = true;
        return S_OK;
    }
    StandinLog::Report(QStringLiteral("did not delete an item of %1: %2").arg(path, problem));
    // Only a changed file and a file that cannot be written have statuses of their own; every
    // other failure becomes E_FAIL.
    switch (outcome) {
    case DeleteOutcome::Stale:
        return ObjectChanged;
    case DeleteOutcome::NotWritable:
        return E_ACCESSDENIED;
    default:
        return E_FAIL;
    }
}
