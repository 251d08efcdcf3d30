/*
 * Collects an item's values in two growing buffers, one for slots and one for text, and can then
 * move both into a single block. The setters append, and only before Pack; the getters go through
 * Find and TextArea, which read the block once it exists and the buffers until then. A slot refers
 * to its text by offset and length, not by pointer, so it stays right when the text moves.
 */
#include "platform/outlook/ItemValues.h"

#include "platform/outlook/OutlookDate.h"

#include <cstring>

namespace {
// Room for a typical contact, so that collecting does not grow the buffers step by step.
constexpr std::size_t kTypicalSlots = 32;
constexpr std::size_t kTypicalText = 512;
} // namespace

ItemValues::ItemValues()
{
    m_slots.reserve(kTypicalSlots);
    m_text.reserve(kTypicalText);
}

ItemValues::ItemValues(ItemValues&&) noexcept = default;
ItemValues& ItemValues::operator=(ItemValues&&) noexcept = default;
ItemValues::~ItemValues() = default;

const ItemValues::Slot* ItemValues::Find(MemberId id) const
{
    if (m_packed) {
        const Slot* slots = reinterpret_cast<const Slot*>(m_packed.get());
        for (std::uint32_t i = 0; i < m_packedCount; ++i)
            if (slots[i].id == id)
                return &slots[i];
        return nullptr;
    }
    for (const Slot& slot : m_slots)
        if (slot.id == id)
            return &slot;
    return nullptr;
}

const char16_t* ItemValues::TextArea() const
{
    if (m_packed)
        return reinterpret_cast<const char16_t*>(m_packed.get() + m_packedCount * sizeof(Slot));
    return m_text.data();
}

// Texts lie end to end without terminators: after a first text of 3 units, the next one gets
// offset 3. Once packed, a setter does nothing, since the readers no longer look at the buffers it
// would fill.
void ItemValues::SetText(MemberId id, const QString& text)
{
    if (text.isEmpty() || m_packed || Has(id))
        return;
    m_set.set(std::size_t(id));
    m_slots.push_back(Slot{id, std::uint32_t(m_text.size()), std::uint32_t(text.size()), 0.0});
    m_text.append(reinterpret_cast<const char16_t*>(text.constData()), std::size_t(text.size()));
}

void ItemValues::SetLong(MemberId id, std::int32_t value)
{
    if (m_packed || Has(id))
        return;
    m_set.set(std::size_t(id));
    // A double holds every 32-bit integer exactly, so Long gets the same value back.
    m_slots.push_back(Slot{id, 0, 0, double(value)});
}

void ItemValues::SetBool(MemberId id, bool value)
{
    if (m_packed || Has(id))
        return;
    m_set.set(std::size_t(id));
    m_slots.push_back(Slot{id, 0, 0, value ? 1.0 : 0.0});
}

void ItemValues::SetDate(MemberId id, double value)
{
    if (m_packed || Has(id))
        return;
    m_set.set(std::size_t(id));
    m_slots.push_back(Slot{id, 0, 0, value});
}

void ItemValues::Pack()
{
    if (m_packed)
        return;
    const std::size_t slotBytes = m_slots.size() * sizeof(Slot);
    const std::size_t textBytes = m_text.size() * sizeof(char16_t);
    // Slots go first because they need the stricter alignment; the text follows at slotBytes,
    // which is where TextArea looks for it.
    m_packed.reset(new unsigned char[slotBytes + textBytes + 1]);
    if (slotBytes)
        std::memcpy(m_packed.get(), m_slots.data(), slotBytes);
    if (textBytes)
        std::memcpy(m_packed.get() + slotBytes, m_text.data(), textBytes);
    m_packedCount = std::uint32_t(m_slots.size());
    // Swapping with an empty container gives the memory back; clear() would keep the capacity.
    std::vector<Slot>().swap(m_slots);
    std::u16string().swap(m_text);
}

std::u16string_view ItemValues::Text(MemberId id) const
{
    const Slot* slot = Find(id);
    // A number's slot has length 0, so asking for its text gives an empty view. Any view returned
    // here points into this object's storage and does not outlive a Pack.
    if (!slot || slot->length == 0)
        return {};
    return std::u16string_view(TextArea() + slot->offset, slot->length);
}

std::int32_t ItemValues::Long(MemberId id) const
{
    const Slot* slot = Find(id);
    return slot ? std::int32_t(slot->number) : 0;
}

bool ItemValues::Bool(MemberId id) const
{
    const Slot* slot = Find(id);
    return slot && slot->number != 0.0;
}

double ItemValues::Date(MemberId id) const
{
    const Slot* slot = Find(id);
    return slot ? slot->number : OutlookDate::Missing;
}
