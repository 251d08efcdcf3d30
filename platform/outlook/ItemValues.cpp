#include "platform/outlook/ItemValues.h"

const ItemValues::Slot* ItemValues::Find(MemberId id) const
{
    for (const Slot& slot : m_slots)
        if (slot.id == id)
            return &slot;
    return nullptr;
}

void ItemValues::SetText(MemberId id, const QString& text)
{
    if (text.isEmpty() || !Adding(id))
        return;
    Slot slot{id, std::uint32_t(m_text.size()), std::uint32_t(text.size()), 0.0};
    m_text.append(reinterpret_cast<const char16_t*>(text.constData()), text.size());
    m_slots.push_back(slot);
}

void ItemValues::SetLong(MemberId id, std::int32_t value)
{
    if (Adding(id))
        m_slots.push_back(Slot{id, 0, 0, double(value)});
}

void ItemValues::SetBool(MemberId id, bool value)
{
    if (Adding(id))
        m_slots.push_back(Slot{id, 0, 0, value ? 1.0 : 0.0});
}

void ItemValues::SetDate(MemberId id, double value)
{
    if (Adding(id))
        m_slots.push_back(Slot{id, 0, 0, value});
}

std::u16string_view ItemValues::Text(MemberId id) const
{
    const Slot* slot = Find(id);
    if (!slot || slot->length == 0)
        return {};
    return std::u16string_view(m_text).substr(slot->offset, slot->length);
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
    return slot ? slot->number : OutlookMembers::MissingDate;
}

void ItemValues::Shrink()
{
    m_slots.shrink_to_fit();
    m_text.shrink_to_fit();
}
