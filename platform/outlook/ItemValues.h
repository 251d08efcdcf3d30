#pragma once
// The property values of one item, already in Outlook's terms. Only the members that have a value
// are kept (most of a contact's 90 members are empty), their texts in one shared buffer, so that
// a store of a hundred thousand items stays small in memory.

#include "platform/outlook/OutlookMembers.h"

#include <QString>

#include <string>
#include <vector>


class ItemValues
{
public:
    // An empty text is no value; setting a member again replaces nothing (the first value wins).
    void SetText(MemberId id, const QString& text);
    void SetLong(MemberId id, std::int32_t value);
    void SetBool(MemberId id, bool value);
    void SetDate(MemberId id, double value);

    bool Has(MemberId id) const { return Find(id) != nullptr; }
    std::u16string_view Text(MemberId id) const;
    std::int32_t Long(MemberId id) const;
    bool Bool(MemberId id) const;
    // OutlookMembers::MissingDate when the member has no value.
    double Date(MemberId id) const;

    // Gives back memory reserved while the values were collected.
    void Shrink();

private:
    struct Slot
    {
        MemberId id;
        std::uint32_t offset; // texts: position in m_text
        std::uint32_t length;
        double number; // longs, bools and dates
    };
    const Slot* Find(MemberId id) const;
    bool Adding(MemberId id) const { return Find(id) == nullptr; }

    std::vector<Slot> m_slots;
    std::u16string m_text;
};
