#pragma once
// The property values of one item, already in Outlook's terms. Only the members that have a value
// are kept (most of a contact's 90 members are empty). Values are collected first, then packed
// into one block of memory: a store of a hundred thousand items keeps one allocation per item
// for its values, and nothing of the collecting, which keeps reading fast as well as small.

#include "platform/outlook/format/OutlookMembers.h"

#include <QString>

#include <bitset>
#include <memory>
#include <string>
#include <vector>

class ItemValues
{
public:
    ItemValues();
    ItemValues(ItemValues&&) noexcept;
    ItemValues& operator=(ItemValues&&) noexcept;
    ~ItemValues();

    // While collecting: an empty text is no value, and the first value set for a member stays.
    void SetText(MemberId id, const QString& text);
    void SetLong(MemberId id, std::int32_t value);
    void SetBool(MemberId id, bool value);
    void SetDate(MemberId id, double value);
    // Ends collecting: packs the values. Reading works before and after.
    void Pack();

    bool Has(MemberId id) const
    {
        return m_packed ? Find(id) != nullptr : m_collecting && m_collecting->set.test(std::size_t(id));
    }
    std::u16string_view Text(MemberId id) const;
    std::int32_t Long(MemberId id) const;
    bool Bool(MemberId id) const;
    // OutlookDate::Missing when the member has no value.
    double Date(MemberId id) const;

private:
    struct Slot
    {
        MemberId id;
        std::uint32_t length; // texts; never 0, as empty texts are no values
        union {
            std::uint32_t offset; // texts: position in the text area
            double number;        // longs, bools and dates
        };
    };
    struct Collecting
    {
        std::bitset<std::size_t(MemberId::Count)> set;
        std::vector<Slot> values;
        std::u16string text;
    };
    const Slot* Find(MemberId id) const;
    // A text's slot holds no number: read as one, it is 0.
    static double Number(const Slot& slot) { return slot.length ? 0.0 : slot.number; }
    const char16_t* TextArea() const;
    // The collecting state, made when the first value comes; null once packed.
    Collecting* Collect();
    bool Add(MemberId id);

    std::unique_ptr<Collecting> m_collecting;
    // Packed: which members have a value, their slots in member order, then the texts.
    std::unique_ptr<unsigned char[]> m_packed;
    std::uint32_t m_packedCount = 0;
};
