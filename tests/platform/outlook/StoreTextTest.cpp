// The pieces under the store's reading: OLE dates in local time, the components of a file found as
// byte ranges, and property lines read as they stand.

#include "platform/outlook/ComponentScanner.h"
#include "platform/outlook/ContentHash.h"
#include "platform/outlook/OleDate.h"
#include "platform/outlook/RawProperties.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {
struct DateCase
{
    double ole;
    const char* text;
};

// The range is half-open: `end` lies just past the block's last byte, which includes its final
// line break.
std::string Component(std::string_view text, const Block& block)
{
    return std::string(text.substr(block.begin, block.end - block.begin));
}

std::vector<std::string> Names(std::string_view component)
{
    std::vector<std::string> names;
    RawProperties::ForEach(component, [&](const RawProperty& property) {
        names.emplace_back(property.name);
        return true;
    });
    return names;
}
} // namespace

TEST(OleDateTest, DatesFollowTheAutomationRules)
{
    // The whole part counts days from 1899-12-30 and the fraction is the time of day, counted
    // forward even for negative values: -1.25 is day -1, 1899-12-29, at 0.25 of a day, 06:00. The
    // value 949998 is 4501-01-01, the mark for no date, and gives no text. One second is no exact
    // binary fraction, so the last case needs rounding to the second.
    const DateCase cases[] = {
        {0.0, "1899-12-30 00:00:00"},
        {1.5, "1899-12-31 12:00:00"},
        {-1.25, "1899-12-29 06:00:00"},
        {-1.0, "1899-12-29 00:00:00"},
        {45352.75, "2024-03-01 18:00:00"},
        {949998.0, ""},
        {2.0 + 1.0 / 86400, "1900-01-01 00:00:01"},
    };
    for (const DateCase& c : cases)
        EXPECT_EQ(OleDate::Format(c.ole), QString::fromLatin1(c.text)) << c.ole;
    // Going back, the time is subtracted from a negative day: -1 - 0.25, not -1 + 0.25.
    EXPECT_EQ(OleDate::FromLocal(QDate(1899, 12, 29), QTime(6, 0)), -1.25);
    EXPECT_EQ(OleDate::FromDate(QDate(2024, 3, 1)), 45352.0);
    EXPECT_EQ(OleDate::FromDate(QDate()), OleDate::Missing);
    EXPECT_EQ(OleDate::Missing, OleDate::FromDate(QDate(4501, 1, 1)));
}

TEST(OleDateTest, MomentsAreGivenInLocalTime)
{
    ::setenv("TZ", "Europe/Berlin", 1);
    // Must follow the change of TZ, so that the conversions below use the new zone.
    OleDate::RefreshLocalZone();
    const QDateTime winter(QDate(2024, 1, 10), QTime(12, 0), Qt::UTC);
    // Berlin is one hour ahead of UTC in January and two in July, so the same 12:00 becomes 13:00
    // and 14:00.
    const QDateTime summer(QDate(2024, 7, 10), QTime(12, 0), Qt::UTC);
    EXPECT_EQ(OleDate::Format(OleDate::FromDateTime(winter)), QStringLiteral("2024-01-10 13:00:00"));
    EXPECT_EQ(OleDate::Format(OleDate::FromDateTime(summer)), QStringLiteral("2024-07-10 14:00:00"));
    // 23:30 UTC is 00:30 in Berlin, already the next day.
    EXPECT_EQ(OleDate::LocalDate(QDateTime(QDate(2024, 3, 15), QTime(23, 30), Qt::UTC)), QDate(2024, 3, 16));
    EXPECT_EQ(OleDate::FromDateTime(QDateTime()), OleDate::Missing);
}

TEST(ComponentScannerTest, VCardsAreFoundAsByteRanges)
{
    // Covers text before the first card, a card nested in AGENT, a card in lower case with bare
    // line feeds, and one cut off before its END line.
    const std::string text =
        "junk before\r\nBEGIN:VCARD\r\nFN:A\r\nAGENT:\r\nBEGIN:VCARD\r\nFN:Agent\r\nEND:VCARD\r\n"
        "END:VCARD\r\n\r\nbegin:vcard\nFN:B\nend:vcard\nBEGIN:VCARD\r\nFN:C";
    const ComponentScan scan = ComponentScanner::ScanVCards(text);
    // The agent's card stays inside the outer one, so there are three blocks and not four.
    ASSERT_EQ(scan.blocks.size(), 3u);
    EXPECT_EQ(Component(text, scan.blocks[0]),
              "BEGIN:VCARD\r\nFN:A\r\nAGENT:\r\nBEGIN:VCARD\r\nFN:Agent\r\nEND:VCARD\r\nEND:VCARD\r\n");
    EXPECT_EQ(Component(text, scan.blocks[1]), "begin:vcard\nFN:B\nend:vcard\n");
    EXPECT_EQ(scan.blocks[0].problem, nullptr);
    // A card without an end is still listed, with the problem named, so the caller can decide
    // about it.
    EXPECT_STREQ(scan.blocks[2].problem, "truncated: no END:VCARD");
    EXPECT_TRUE(scan.crlf);
}

TEST(ComponentScannerTest, CalendarComponentsAndTheirCalendar)
{
    const std::string text =
        "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:x\nBEGIN:VTIMEZONE\nTZID:Z\nEND:VTIMEZONE\n"
        "BEGIN:VEVENT\nBEGIN:VALARM\nEND:VALARM\nEND:VEVENT\nBEGIN:VTODO\nEND:VTODO\n"
        "BEGIN:VJOURNAL\nEND:VJOURNAL\nBEGIN:VFREEBUSY\nEND:VFREEBUSY\nEND:VCALENDAR\n"
        "BEGIN:VCALENDAR\nBEGIN:VEVENT\nEND:VTODO\nEND:VEVENT\nEND:VCALENDAR\n";
    const ComponentScan scan = ComponentScanner::ScanCalendar(text);
    ASSERT_EQ(scan.calendars.size(), 2u);
    // The header is what stands between BEGIN:VCALENDAR and the first component.
    EXPECT_EQ(text.substr(scan.calendars[0].headerBegin,
                          scan.calendars[0].headerEnd - scan.calendars[0].headerBegin),
              "VERSION:2.0\nPRODID:x\n");
    // VALARM lies inside its event and makes no block of its own. The first calendar gives five
    // blocks and the second gives one.
    ASSERT_EQ(scan.blocks.size(), 6u);
    const BlockKind kinds[] = {BlockKind::TimeZone, BlockKind::Event, BlockKind::Todo,
                               BlockKind::Journal,  BlockKind::Other, BlockKind::Event};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(scan.blocks[i].kind, kinds[i]) << i;
    EXPECT_EQ(Component(text, scan.blocks[1]), "BEGIN:VEVENT\nBEGIN:VALARM\nEND:VALARM\nEND:VEVENT\n");
    EXPECT_EQ(scan.blocks[5].calendar, 1u);
    // The stray END:VTODO neither ends the event nor drops it; the block is kept and marked.
    EXPECT_STREQ(scan.blocks[5].problem, "mis-nested BEGIN and END lines");
    EXPECT_FALSE(scan.crlf);
}

TEST(ComponentScannerTest, Utf8IsCheckedStrictly)
{
    EXPECT_TRUE(ComponentScanner::IsUtf8("plain ascii"));
    EXPECT_TRUE(ComponentScanner::IsUtf8("M\xc3\xbcller \xe2\x82\xac \xf0\x9f\x98\x80"));
    // In order: a byte that is never valid, a cut two-byte sequence, an overlong slash, an encoded
    // surrogate, a value above U+10FFFF, and a cut three-byte sequence.
    for (const char* bad : {"\xff", "\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x82"})
        EXPECT_FALSE(ComponentScanner::IsUtf8(bad)) << bad;
}

TEST(RawPropertiesTest, LinesAreUnfoldedAndSplitOutsideQuotes)
{
    // The line starting with two spaces is a folded one: the first space marks the fold and is
    // dropped, the second belongs to the text. The quoted colon in X-ID must not end the
    // parameters.
    const std::string card =
        "BEGIN:VCARD\r\nitem1.TEL;TYPE=\"work,voice\";X-ID=\"a:b\":+1 555\r\nNOTE:first\r\n"
        "  second\r\nAGENT:\r\nBEGIN:VCARD\r\nFN:Inner\r\nEND:VCARD\r\nX-MS-TEL;VOICE;CALLBACK:12\r\n"
        "NOTE;ENCODING=QUOTED-PRINTABLE:a=3Db=\r\nc\r\nEND:VCARD\r\n";
    // The group "item1." is split off, the card's own BEGIN and END are not reported, and FN:Inner
    // is left out because it belongs to the nested card.
    EXPECT_EQ(Names(card), (std::vector<std::string>{"TEL", "NOTE", "AGENT", "X-MS-TEL", "NOTE"}));
    std::vector<std::string> values;
    RawProperties::ForEach(card, [&](const RawProperty& property) {
        values.push_back(RawProperties::TextValue(property));
        if (values.size() == 1) {
            EXPECT_EQ(property.group, "item1");
            EXPECT_EQ(RawProperties::Types(property.params), (std::vector<std::string>{"work", "voice"}));
            EXPECT_EQ(RawProperties::Param(property.params, "x-id"), "a:b");
        }
        // Bare parameters without TYPE= count as types too, and come back in lower case.
        if (values.size() == 4) {
            EXPECT_EQ(RawProperties::Types(property.params), (std::vector<std::string>{"voice", "callback"}));
        }
        return true;
    });
    // In the quoted-printable note =3D is an equals sign and the = at the line's end joins the
    // next line, so "a=3Db=" and "c" give "a=bc".
    EXPECT_EQ(values, (std::vector<std::string>{"+1 555", "first second", "", "12", "a=bc"}));
}

TEST(RawPropertiesTest, TextValuesLoseTheirEscapes)
{
    RawProperty property;
    property.name = "NOTE";
    // Without the C++ escaping this is a\,b\;c\\d\ne\Nf; both \n and \N stand for a line break.
    property.value = "a\\,b\\;c\\\\d\\ne\\Nf";
    EXPECT_EQ(RawProperties::TextValue(property), "a,b;c\\d\ne\nf");
    // Only an unescaped comma separates list values, so the first value keeps its own comma.
    property.value = "Janie\\,the first,JJ";
    EXPECT_EQ(RawProperties::FirstListValue(property), "Janie,the first");
}

TEST(ContentHashTest, HashesTellTextsApartAndReadBack)
{
    EXPECT_NE(ContentHash::Of("BEGIN:VCARD"), ContentHash::Of("BEGIN:VCARe"));
    EXPECT_NE(ContentHash::Of(std::string(8, 'a')), ContentHash::Of(std::string(9, 'a')));
    // A single zero byte must count, so the hash cannot depend on byte values that add nothing
    // when zero.
    EXPECT_NE(ContentHash::Of(""), ContentHash::Of(std::string(1, '\0')));
    const std::uint64_t hash = ContentHash::Of("some text");
    std::uint64_t back = 0;
    ASSERT_TRUE(ContentHash::FromHex(ContentHash::Hex(hash), &back));
    EXPECT_EQ(back, hash);
    EXPECT_FALSE(ContentHash::FromHex("xyz", &back));
    EXPECT_FALSE(ContentHash::FromHex("", &back));
}
