// An item's values read the same while they are collected and once they are packed, for members
// anywhere in the member table.

#include "platform/outlook/format/ItemValues.h"
#include "platform/outlook/format/OutlookDate.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {
struct Reading
{
    bool has;
    std::u16string text;
    std::int32_t number;
    bool flag;
    double date;
    bool operator==(const Reading&) const = default;
};

std::vector<Reading> ReadAll(const ItemValues& values)
{
    std::vector<Reading> all;
    for (std::size_t i = 0; i < OutlookMembers::Count(); ++i) {
        const MemberId id = MemberId(i);
        all.push_back(Reading{values.Has(id), std::u16string(values.Text(id)), values.Long(id), values.Bool(id),
                              values.Date(id)});
    }
    return all;
}
} // namespace

TEST(ItemValues, PackedValuesReadAsCollected)
{
    const std::size_t last = OutlookMembers::Count() - 1;
    // Every seventh member, the first and the last, each with a value of its own type; set out of
    // member order, and some twice (the first value stays).
    std::vector<std::size_t> members{last, 0, 63, 64, 127};
    for (std::size_t i = 1; i < last; i += 7)
        members.push_back(i);
    ItemValues values;
    for (const std::size_t i : members) {
        const MemberId id = MemberId(i);
        const QString text = QStringLiteral("value %1 ").arg(i).repeated(int(i % 5) + 1);
        for (int round = 0; round < 2; ++round) {
            switch (OutlookMembers::Info(id).type) {
            case MemberType::Text:
                values.SetText(id, round ? QStringLiteral("later") : text);
                break;
            case MemberType::Long:
                values.SetLong(id, round ? -1 : std::int32_t(i * 3));
                break;
            case MemberType::Bool:
                values.SetBool(id, round ? i % 2 == 0 : i % 2 == 1);
                break;
            case MemberType::Date:
                values.SetDate(id, round ? 1.0 : 45000.5 + double(i));
                break;
            }
        }
    }
    values.SetText(MemberId::EntryID, QString()); // an empty text is no value
    const std::vector<Reading> collected = ReadAll(values);
    const std::set<std::size_t> distinct(members.begin(), members.end());
    for (std::size_t i = 0; i < collected.size(); ++i)
        EXPECT_EQ(collected[i].has, distinct.count(i) == 1) << i;

    values.Pack();
    EXPECT_EQ(ReadAll(values), collected);
    values.SetText(MemberId(2), QStringLiteral("too late")); // packed values take no more
    EXPECT_EQ(ReadAll(values), collected);

    ItemValues moved(std::move(values));
    EXPECT_EQ(ReadAll(moved), collected);
    EXPECT_EQ(ReadAll(ItemValues()), ReadAll([] {
                  ItemValues none;
                  none.Pack();
                  return none;
              }()));
}
