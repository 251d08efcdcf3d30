/*
 * Collects an item's member values in growing buffers, then packs them into a single block laid
 * out as presence bits, slots sorted by member, and text. Setters go through Add, which refuses a
 * member that already has a slot, and any member once packing is done. Readers go through Find,
 * which searches linearly while collecting and computes the slot's position from the presence bits
 * afterwards. Text slots refer to the text area by offset, so they survive both buffer growth and
 * the move into the block.
 */
#include "platform/outlook/format/ItemValues.h"

#include "platform/outlook/format/OutlookDate.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {
// Room for a typical contact, so that collecting does not grow the buffers step by step.
constexpr std::size_t kTypicalSlots = 32;
constexpr std::size_t kTypicalText = 512;
// Rounded up to whole 64-bit words: 64 members need one word, 65 need two. Whole words also keep
// the slots that follow aligned for their double.
constexpr std::size_t kPresentWords = (std::size_t(MemberId::Count) + 63) / 64;
constexpr std::size_t kPresentBytes = kPresentWords * sizeof(std::uint64_t);
} // namespace

ItemValues::ItemValues() = default;
// Moving hands over the buffers and leaves the source with neither state, so it reads as empty.
// Its leftover packed count does no harm, being used only with a block.
ItemValues::ItemValues(ItemValues&&) noexcept = default;
ItemValues& ItemValues::operator=(ItemValues&&) noexcept = default;
ItemValues::~ItemValues() = default;

const ItemValues::Slot* ItemValues::Find(MemberId id) const
{
    if (m_packed) {
        // The slots are in member order: a member's slot is the number of members with a value
        // before it.
        const auto* present = reinterpret_cast<const std::uint64_t*>(m_packed.get());
        const std::size_t word = std::size_t(id) / 64;
        // Masks the bits under the member's own. With members 2, 5 and 70 present, member 70 is
        // bit 6 of word 1: no lower bit is set there and word 0 adds two, so its slot is index 2.
        const std::uint64_t below = (std::uint64_t(1) << (std::size_t(id) % 64)) - 1;
        if (!(present[word] >> (std::size_t(id) % 64) & 1))
            return nullptr;
        std::size_t index = std::size_t(std::popcount(present[word] & below));
        for (std::size_t w = 0; w < word; ++w)
            index += std::size_t(std::popcount(present[w]));
        return reinterpret_cast<const Slot*>(m_packed.get() + kPresentBytes) + index;
    }
    if (m_collecting)
        for (const Slot& slot : m_collecting->values)
            if (slot.id == id)
                return &slot;
    return nullptr;
}

const char16_t* ItemValues::TextArea() const
{
    if (m_packed)
        return reinterpret_cast<const char16_t*>(m_packed.get() + kPresentBytes + m_packedCount * sizeof(Slot));
    return m_collecting ? m_collecting->text.data() : u"";
}

ItemValues::Collecting* ItemValues::Collect()
{
    // Null after packing is what makes late setters do nothing.
    if (m_packed)
        return nullptr;
    if (!m_collecting) {
        m_collecting = std::make_unique<Collecting>();
        m_collecting->values.reserve(kTypicalSlots);
        m_collecting->text.reserve(kTypicalText);
    }
    return m_collecting.get();
}

// Takes a new member's slot; false when values are packed or the member has one already.
bool ItemValues::Add(MemberId id)
{
    Collecting* collecting = Collect();
    if (!collecting || collecting->set.test(std::size_t(id)))
        return false;
    collecting->set.set(std::size_t(id));
    // The new slot starts zeroed. Number setters leave its length at 0, which is how Number tells
    // them from texts.
    collecting->values.emplace_back();
    collecting->values.back().id = id;
    return true;
}

void ItemValues::SetText(MemberId id, const QString& text)
{
    if (text.isEmpty() || !Add(id))
        return;
    Slot& slot = m_collecting->values.back();
    // Offset and length count UTF-16 units: "Home" followed by "Call" gives offsets 0 and 4.
    slot.offset = std::uint32_t(m_collecting->text.size());
    slot.length = std::uint32_t(text.size());
    m_collecting->text.append(reinterpret_cast<const char16_t*>(text.constData()), std::size_t(text.size()));
}

void ItemValues::SetLong(MemberId id, std::int32_t value)
{
    if (Add(id))
        m_collecting->values.back().number = double(value);
}

void ItemValues::SetBool(MemberId id, bool value)
{
    if (Add(id))
        m_collecting->values.back().number = value ? 1.0 : 0.0;
}

void ItemValues::SetDate(MemberId id, double value)
{
    if (Add(id))
        m_collecting->values.back().number = value;
}

void ItemValues::Pack()
{
    if (m_packed)
        return;
    // With nothing collected the block is still made, with no presence bits set, so the item
    // counts as packed and refuses later values.
    const std::size_t slotCount = m_collecting ? m_collecting->values.size() : 0;
    const std::size_t slotBytes = slotCount * sizeof(Slot);
    const std::size_t textBytes = m_collecting ? m_collecting->text.size() * sizeof(char16_t) : 0;
    // Which members have a value, then their slots in member order, then the texts.
    m_packed.reset(new unsigned char[kPresentBytes + slotBytes + textBytes + 1]);
    std::uint64_t present[kPresentWords] = {};
    if (slotCount) {
        std::vector<Slot>& values = m_collecting->values;
        // Find counts presence bits to locate a slot, so the slots must be in exactly this order.
        // Add lets no member in twice, so each bit matches one slot.
        std::sort(values.begin(), values.end(), [](const Slot& a, const Slot& b) { return a.id < b.id; });
        for (const Slot& slot : values)
            present[std::size_t(slot.id) / 64] |= std::uint64_t(1) << (std::size_t(slot.id) % 64);
        std::memcpy(m_packed.get() + kPresentBytes, values.data(), slotBytes);
    }
    std::memcpy(m_packed.get(), present, kPresentBytes);
    if (textBytes)
        std::memcpy(m_packed.get() + kPresentBytes + slotBytes, m_collecting->text.data(), textBytes);
    // TextArea needs this count to step over the slots to the texts.
    m_packedCount = std::uint32_t(slotCount);
    m_collecting.reset();
}

// The view points into this object's storage: it ends with Pack, and while collecting also when a
// later text makes the buffer grow.
std::u16string_view ItemValues::Text(MemberId id) const
{
    const Slot* slot = Find(id);
    // Length 0 marks a number, whose union holds no offset to follow.
    if (!slot || slot->length == 0)
        return {};
    return std::u16string_view(TextArea() + slot->offset, slot->length);
}

std::int32_t ItemValues::Long(MemberId id) const
{
    const Slot* slot = Find(id);
    return slot ? std::int32_t(Number(*slot)) : 0;
}

bool ItemValues::Bool(MemberId id) const
{
    const Slot* slot = Find(id);
    return slot && Number(*slot) != 0.0;
}

double ItemValues::Date(MemberId id) const
{
    const Slot* slot = Find(id);
    return slot ? Number(*slot) : OutlookDate::Missing;
}
