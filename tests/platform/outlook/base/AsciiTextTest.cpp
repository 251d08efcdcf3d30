// The ASCII rules the stand-in reads hostile text with: only A-Z fold, any byte is safe.

#include "platform/outlook/base/AsciiText.h"
#include "platform/outlook/base/JournalLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using namespace std::string_view_literals;

struct Case
{
    std::string_view text;
    std::string_view part;
    bool equal, startsWith, contains;
};

TEST(AsciiTextTest, ComparesWithoutCaseOnlyForAsciiLetters)
{
    const Case cases[] = {
        {"BEGIN:VCARD", "begin:vcard", true, true, true},
        {"Begin:VCard\r", "BEGIN:VCARD", false, true, true},
        {"x-Quoted-Printable", "QUOTED-PRINTABLE", false, false, true},
        {"TZID", "", false, true, true},                 // an empty part stands everywhere
        {"", "a", false, false, false},                  // a part longer than the text
        {"qu", "QUOTED", false, false, false},
        {"\xC3\x84", "\xC3\xA4", false, false, false},   // Ä and ä: not ASCII, not folded
        {"@[`{", "`{@[", false, false, false},           // neighbours of A-Z and a-z stay themselves
        {"A\0B"sv, "a\0b"sv, true, true, true},          // a NUL byte is a byte like any other
        {"charset=UTF-8", "CHARSET=", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + std::string(c.part));
        EXPECT_EQ(AsciiText::EqualNoCase(c.text, c.part), c.equal);
        EXPECT_EQ(AsciiText::StartsWithNoCase(c.text, c.part), c.startsWith);
        EXPECT_EQ(AsciiText::ContainsNoCase(c.text, c.part), c.contains);
    }
}

TEST(AsciiTextTest, UnquoteTakesBlanksAndOneEnclosingPairOfQuotes)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"\"Canberra, Melbourne, Sydney\"", "Canberra, Melbourne, Sydney"},
        {" \t\"Europe/Berlin\" ", "Europe/Berlin"},
        {"Europe/Berlin", "Europe/Berlin"},
        {"\"", "\""},           // one quote alone encloses nothing
        {"\"\"", ""},
        {"\"a\"b\"", "a\"b"},   // only the outer pair goes
        {"\"open", "\"open"},
        {"", ""},
    };
    for (const auto& [value, meant] : cases)
        EXPECT_EQ(AsciiText::Unquote(value), meant) << value;
}

TEST(JournalLinesTest, ReadsWholeLinesAfterTheFormatLineOnly)
{
    JournalLines lines("MAGIC 1\nDEL  10 20\n\nEND 3\nCUT SHO");
    ASSERT_TRUE(lines.Opens("MAGIC 1"));
    std::string_view line;
    std::vector<std::string_view> words;
    std::vector<std::vector<std::string_view>> read;
    while (lines.Next(&line, &words))
        read.push_back(words);
    const std::vector<std::vector<std::string_view>> expected = {{"DEL", "10", "20"}, {}, {"END", "3"}};
    EXPECT_EQ(read, expected); // the last line, without its line break, was cut short

    EXPECT_FALSE(JournalLines("OTHER 1\nDEL 1\n").Opens("MAGIC 1"));
    EXPECT_FALSE(JournalLines("MAGIC 1").Opens("MAGIC 1")); // a format line cut short
}

TEST(JournalLinesTest, NumbersAreDigitsOnlyWithinTheirLength)
{
    std::int64_t value = -1;
    EXPECT_TRUE(JournalLines::ToNumber("0", &value));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(JournalLines::ToNumber("999999999999999999", &value));
    EXPECT_EQ(value, 999999999999999999);
    for (const std::string_view bad : {"", "-1", "+1", "1 ", "1e3", "0x10", "9999999999999999999"})
        EXPECT_FALSE(JournalLines::ToNumber(bad, &value)) << bad;
    EXPECT_FALSE(JournalLines::ToNumber("1234", &value, 3));
}
} // namespace
