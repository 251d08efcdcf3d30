// The pieces under the store's reading: OLE dates in local time, the components of a file found as
// byte ranges, and property lines read as they stand.

#include "platform/outlook/format/ComponentScanner.h"
#include "platform/outlook/base/ContentHash.h"
#include "platform/outlook/format/OutlookDate.h"
#include "platform/outlook/format/RawProperties.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <random>

namespace {
// `ole` is a day count whose fraction is the time of day; `text` is the form Format must give,
// empty where the value has to read as no date.
struct DateCase
{
    double ole;
    const char* text;
};

// Cuts the half-open range [begin, end) out of the scanned text. A block runs through the line
// break of its last line, so the expected strings below end in one too.
std::string Component(std::string_view text, const Block& block)
{
    return std::string(text.substr(block.begin, block.end - block.begin));
}

// Collects the names in the order ForEach reports them; the callback returns true each time so
// that the walk goes through to the end of the component.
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

// Day 0 is 1899-12-30. In a negative value the whole part counts days back but the fraction still
// runs forward from midnight: -1.25 is one day back, 1899-12-29, and a quarter of a day on, 06:00.
// The last case is one second past midnight, a fraction that has no exact binary form and must
// still come out as second 1.
TEST(OutlookDateTest, DatesFollowTheAutomationRules)
{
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
        EXPECT_EQ(OutlookDate::Format(c.ole), QString::fromLatin1(c.text)) << c.ole;
    // The way back has to keep the same sign rule. Simply adding -1 and 0.25 would give -0.75,
    // which reads as 18:00 on 1899-12-30.
    EXPECT_EQ(OutlookDate::FromLocal(QDate(1899, 12, 29), QTime(6, 0)), -1.25);
    EXPECT_EQ(OutlookDate::FromDate(QDate(2024, 3, 1)), 45352.0);
    EXPECT_EQ(OutlookDate::FromDate(QDate()), OutlookDate::Missing);
    // An absent date is not a special bit pattern but the ordinary day 4501-01-01, which is 949998
    // in the table above. A real date on that day therefore cannot be told from none.
    EXPECT_EQ(OutlookDate::Missing, OutlookDate::FromDate(QDate(4501, 1, 1)));
    // Years without an OLE date are no date.
    EXPECT_EQ(OutlookDate::FromDate(QDate(10000, 1, 1)), OutlookDate::Missing);
    // OLE dates cover the years 100 to 9999, so this is the day before the first valid one, as
    // 10000-01-01 is the day after the last.
    EXPECT_EQ(OutlookDate::FromDate(QDate(99, 12, 31)), OutlookDate::Missing);
}

TEST(OutlookDateTest, MomentsAreGivenInLocalTime)
{
    ::setenv("TZ", "Europe/Berlin", 1);
    // The zone has to be taken up again after TZ has changed and before the first conversion, or
    // the results below would depend on the zone of the machine running the test.
    OutlookDate::RefreshLocalZone();
    const QDateTime winter(QDate(2024, 1, 10), QTime(12, 0), Qt::UTC);
    const QDateTime summer(QDate(2024, 7, 10), QTime(12, 0), Qt::UTC);
    // Berlin is one hour ahead of UTC in January and two in July, so noon becomes 13:00 and 14:00.
    // One fixed offset for the whole year would fail one of the two lines.
    EXPECT_EQ(OutlookDate::Format(OutlookDate::FromDateTime(winter)), QStringLiteral("2024-01-10 13:00:00"));
    EXPECT_EQ(OutlookDate::Format(OutlookDate::FromDateTime(summer)), QStringLiteral("2024-07-10 14:00:00"));
    // 23:30 UTC is already 00:30 of the next day in Berlin, so the local date differs from the
    // date stored in the value.
    EXPECT_EQ(OutlookDate::LocalDate(QDateTime(QDate(2024, 3, 15), QTime(23, 30), Qt::UTC)),
              QDate(2024, 3, 16));
    EXPECT_EQ(OutlookDate::FromDateTime(QDateTime()), OutlookDate::Missing);
}

TEST(ComponentScannerTest, VCardsAreFoundAsByteRanges)
{
    // Four blocks are expected: the text before the first card, a card with an agent's card nested
    // in it, a card in lower case with bare LF line ends, and a card the file breaks off in. The
    // blank line after the first card belongs to no block.
    const std::string text =
        "junk before\r\nBEGIN:VCARD\r\nFN:A\r\nAGENT:\r\nBEGIN:VCARD\r\nFN:Agent\r\nEND:VCARD\r\n"
        "END:VCARD\r\n\r\nbegin:vcard\nFN:B\nend:vcard\nBEGIN:VCARD\r\nFN:C";
    const ComponentScan scan = ComponentScanner::ScanVCards(text);
    ASSERT_EQ(scan.blocks.size(), 4u);
    EXPECT_EQ(scan.blocks[0].kind, BlockKind::Stray);
    EXPECT_EQ(Component(text, scan.blocks[0]), "junk before\r\n");
    // The BEGIN after the empty AGENT line opens a nested card, so the first END closes the agent
    // and only the second one ends the block.
    EXPECT_EQ(Component(text, scan.blocks[1]),
              "BEGIN:VCARD\r\nFN:A\r\nAGENT:\r\nBEGIN:VCARD\r\nFN:Agent\r\nEND:VCARD\r\nEND:VCARD\r\n");
    EXPECT_EQ(Component(text, scan.blocks[2]), "begin:vcard\nFN:B\nend:vcard\n");
    EXPECT_EQ(scan.blocks[1].problem, nullptr);
    EXPECT_STREQ(scan.blocks[3].problem, "truncated: no END:VCARD");
    // The flag describes the file as a whole: it is set although the lower-case card in the middle
    // uses LF alone.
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
    // The header is what stands between BEGIN:VCALENDAR and the first component, without the BEGIN
    // line itself.
    EXPECT_EQ(text.substr(scan.calendars[0].headerBegin,
                          scan.calendars[0].headerEnd - scan.calendars[0].headerBegin),
              "VERSION:2.0\nPRODID:x\n");
    // Six blocks come from both calendars together. The alarm and its lines stay inside their
    // event, and VFREEBUSY is reported as Other rather than dropped.
    ASSERT_EQ(scan.blocks.size(), 6u);
    const BlockKind kinds[] = {BlockKind::TimeZone, BlockKind::Event, BlockKind::Todo,
                               BlockKind::Journal,  BlockKind::Other, BlockKind::Event};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(scan.blocks[i].kind, kinds[i]) << i;
    EXPECT_EQ(Component(text, scan.blocks[1]), "BEGIN:VEVENT\nBEGIN:VALARM\nEND:VALARM\nEND:VEVENT\n");
    // `calendar` is a zero-based index into scan.calendars, so the event of the second calendar
    // carries 1.
    EXPECT_EQ(scan.blocks[5].calendar, 1u);
    // END:VTODO inside the event matches nothing that is open. The block still reaches to its own
    // END:VEVENT but is marked with a problem.
    EXPECT_STREQ(scan.blocks[5].problem, "mis-nested BEGIN and END lines");
    EXPECT_FALSE(scan.crlf);
}

// Checks that the scan accounts for every byte: blocks in order without overlap, and outside them
// only layout (byte-order marks, blank lines, and for calendars the frame: BEGIN and END lines of
// VCALENDAR and the calendar's own properties before its components).
void ExpectEveryByteAccountedFor(std::string_view text, const ComponentScan& scan, bool calendar)
{
    // One flag per byte of the text, set for what a block or a calendar header owns; the line walk
    // below then looks only at what is left.
    std::vector<bool> covered(text.size(), false);
    std::size_t previousEnd = 0;
    for (const Block& block : scan.blocks) {
        // Blocks may touch but neither overlap nor be empty. These are ASSERTs because the fill
        // below would write outside the vector if a range were wrong; they leave only this helper,
        // not the test that called it.
        ASSERT_LE(previousEnd, block.begin);
        ASSERT_LT(block.begin, block.end);
        ASSERT_LE(block.end, text.size());
        // Stray text must always say why it is stray, so that whoever reads the blocks has
        // something to report.
        EXPECT_TRUE(block.kind != BlockKind::Stray || block.problem);
        std::fill(covered.begin() + long(block.begin), covered.begin() + long(block.end), true);
        previousEnd = block.end;
    }
    for (const CalendarFrame& frame : scan.calendars)
        std::fill(covered.begin() + long(frame.headerBegin), covered.begin() + long(frame.headerEnd), true);
    std::size_t position = 0;
    while (position < text.size()) {
        // CR and LF each end a line here. A CRLF therefore gives an extra empty line between its
        // two bytes, which passes as blank.
        std::size_t end = text.find_first_of("\r\n", position);
        end = end == std::string_view::npos ? text.size() : end;
        // Only the bytes of the line that nothing owns are gathered, so a line that is covered in
        // part is judged by its remainder.
        std::string uncovered;
        for (std::size_t i = position; i < end; ++i)
            if (!covered[i])
                uncovered += text[i];
        std::string_view line = uncovered;
        if (line.substr(0, 3) == "\xEF\xBB\xBF")
            line.remove_prefix(3);
        const bool blank = line.find_first_not_of(" \t") == std::string_view::npos;
        // Frame lines count as layout only in a calendar scan; in a vCard file the same words
        // would have to lie in a block.
        const bool frameLine = calendar && (line == "BEGIN:VCALENDAR" || line == "END:VCALENDAR");
        EXPECT_TRUE(blank || frameLine) << "unaccounted line \"" << line << "\" in:\n" << text;
        position = end + 1;
    }
}

TEST(ComponentScannerTest, EveryByteOfAnyFileIsAccountedFor)
{
    // Files built at random from the lines that matter to the scanner, and some that do not.
    const char* const vcardLines[] = {"BEGIN:VCARD",
                                      "END:VCARD",
                                      "AGENT:",
                                      "FN:Name",
                                      "junk",
                                      "",
                                      "  ",
                                      "\xEF\xBB\xBF"
                                      "BEGIN:VCARD",
                                      "\xEF\xBB\xBF",
                                      "item1.AGENT;X=1:"};
    const char* const calendarLines[] = {"BEGIN:VCALENDAR",
                                         "END:VCALENDAR",
                                         "BEGIN:VEVENT",
                                         "END:VEVENT",
                                         "BEGIN:VTODO",
                                         "END:VTODO",
                                         "BEGIN:VALARM",
                                         "END:VALARM",
                                         "BEGIN:VTIMEZONE",
                                         "BEGIN:STANDARD",
                                         "END:STANDARD",
                                         "END:VTIMEZONE",
                                         "SUMMARY:x",
                                         "X-PROP:y",
                                         "",
                                         "junk",
                                         "\xEF\xBB\xBF"
                                         "BEGIN:VCALENDAR"};
    // The fixed seed makes the engine give the same numbers on each run. Its state carries over
    // from round to round, so a failing round can be reached only by running those before it.
    std::mt19937 random(11);
    for (int round = 0; round < 3000; ++round) {
        const bool calendar = round % 2 == 1;
        std::string text;
        const int lines = std::uniform_int_distribution<int>(0, 24)(random);
        for (int i = 0; i < lines; ++i) {
            text += calendar ? calendarLines[random() % std::size(calendarLines)]
                             : vcardLines[random() % std::size(vcardLines)];
            // Both line ends are mixed within one file, about one LF to two CRLF.
            text += random() % 3 == 0 ? "\n" : "\r\n";
        }
        // Only the final LF is removed, so a file whose last line ended in CRLF now ends in a lone
        // CR.
        if (random() % 4 == 0 && !text.empty())
            text.pop_back(); // a last line without its line break
        SCOPED_TRACE(round);
        ExpectEveryByteAccountedFor(
            text, calendar ? ComponentScanner::ScanCalendar(text) : ComponentScanner::ScanVCards(text),
            calendar);
        // The first failing round is enough; going on could bury its message under thousands of
        // others.
        if (HasFailure())
            break;
    }
}

TEST(ComponentScannerTest, AMissingEndLineEndsTheComponentAtItsNextSibling)
{
    const std::string cards = "BEGIN:VCARD\nFN:A\nBEGIN:VCARD\nFN:B\nAGENT:\nBEGIN:VCARD\nFN:Agent\n"
                              "END:VCARD\nEND:VCARD\nEND:VCARD\n";
    const ComponentScan vcards = ComponentScanner::ScanVCards(cards);
    // A BEGIN:VCARD without an AGENT line before it cannot be nested, so it ends card A. The one
    // after AGENT: in card B is nested and leaves B whole.
    ASSERT_EQ(vcards.blocks.size(), 3u);
    EXPECT_EQ(Component(cards, vcards.blocks[0]), "BEGIN:VCARD\nFN:A\n");
    EXPECT_STREQ(vcards.blocks[0].problem, "no END:VCARD before the next vCard");
    EXPECT_EQ(Component(cards, vcards.blocks[1]),
              "BEGIN:VCARD\nFN:B\nAGENT:\nBEGIN:VCARD\nFN:Agent\nEND:VCARD\nEND:VCARD\n");
    EXPECT_EQ(vcards.blocks[1].problem, nullptr);
    EXPECT_EQ(vcards.blocks[2].kind, BlockKind::Stray); // the END line left over
    // An agent after a marked, grouped AGENT line, in a file of old Mac line breaks.
    const std::string mac =
        "BEGIN:VCARD\r\xEF\xBB\xBFitem2.AGENT;X=y:\rBEGIN:VCARD\rFN:Agent\rEND:VCARD\rEND:VCARD\r";
    const ComponentScan agent = ComponentScanner::ScanVCards(mac);
    ASSERT_EQ(agent.blocks.size(), 1u);
    // The whole file is one block: a lone CR ends a line, and AGENT is recognised behind a
    // byte-order mark and a group prefix and with a parameter.
    EXPECT_EQ(Component(mac, agent.blocks[0]), mac);
    EXPECT_EQ(agent.blocks[0].problem, nullptr);

    const std::string calendar = "BEGIN:VCALENDAR\nBEGIN:VEVENT\nBEGIN:VALARM\nBEGIN:VTODO\nEND:VTODO\n"
                                 "BEGIN:VEVENT\nEND:VEVENT\nEND:VCALENDAR\n";
    const ComponentScan events = ComponentScanner::ScanCalendar(calendar);
    ASSERT_EQ(events.blocks.size(), 3u);
    // A VTODO cannot stand inside an event, so it closes the open alarm and the open event at
    // once. The block stops right before it, and the task is read as a sound component of its own.
    EXPECT_EQ(Component(calendar, events.blocks[0]), "BEGIN:VEVENT\nBEGIN:VALARM\n");
    EXPECT_STREQ(events.blocks[0].problem, "no END line before the next component");
    EXPECT_EQ(events.blocks[1].kind, BlockKind::Todo);
    EXPECT_EQ(events.blocks[1].problem, nullptr);
    EXPECT_EQ(events.blocks[2].kind, BlockKind::Event);
    EXPECT_EQ(events.blocks[2].problem, nullptr);
}

TEST(ComponentScannerTest, Utf8IsCheckedStrictly)
{
    EXPECT_TRUE(ComponentScanner::IsUtf8("plain ascii"));
    EXPECT_TRUE(ComponentScanner::IsUtf8("M\xc3\xbcller \xe2\x82\xac \xf0\x9f\x98\x80"));
    // In turn: a byte UTF-8 never uses, a lead byte alone, an overlong form of the slash, an
    // encoded surrogate, a value above U+10FFFF, and a three-byte character cut after two.
    for (const char* bad : {"\xff", "\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x82"})
        EXPECT_FALSE(ComponentScanner::IsUtf8(bad)) << bad;
}

TEST(RawPropertiesTest, LinesAreUnfoldedAndSplitOutsideQuotes)
{
    const std::string card =
        "BEGIN:VCARD\r\nitem1.TEL;TYPE=\"work,voice\";X-ID=\"a:b\":+1 555\r\nNOTE:first\r\n"
        "  second\r\nAGENT:\r\nBEGIN:VCARD\r\nFN:Inner\r\nEND:VCARD\r\nX-MS-TEL;VOICE;CALLBACK:12\r\n"
        "NOTE;ENCODING=QUOTED-PRINTABLE:a=3Db=\r\nc\r\nEND:VCARD\r\n";
    // BEGIN and END lines are not reported, and the nested card is passed over whole: its FN does
    // not appear, only the AGENT line that introduces it.
    EXPECT_EQ(Names(card), (std::vector<std::string>{"TEL", "NOTE", "AGENT", "X-MS-TEL", "NOTE"}));
    std::vector<std::string> values;
    RawProperties::ForEach(card, [&](const RawProperty& property) {
        values.push_back(RawProperties::TextValue(property));
        // The value has just been pushed, so size 1 means the TEL line and size 4 the X-MS-TEL
        // line.
        if (values.size() == 1) {
            EXPECT_EQ(property.group, "item1");
            // The comma inside the quotes still separates two types, while the colon inside the
            // quoted X-ID does not end the parameters. Parameter names are looked up without
            // regard to case.
            EXPECT_EQ(RawProperties::Types(property.params), (std::vector<std::string>{"work", "voice"}));
            EXPECT_EQ(RawProperties::Param(property.params, "x-id"), "a:b");
        }
        if (values.size() == 4) {
            // Bare parameters without a name, as vCard 2.1 writes them, count as types and come
            // back in lower case.
            EXPECT_EQ(RawProperties::Types(property.params), (std::vector<std::string>{"voice", "callback"}));
        }
        return true;
    });
    // Unfolding drops the line break and one space, so the second space of the folded NOTE stays
    // as the word gap. In the quoted-printable NOTE, =3D becomes an equals sign and the = at the
    // line end joins the next line: a=bc.
    EXPECT_EQ(values, (std::vector<std::string>{"+1 555", "first second", "", "12", "a=bc"}));
}

TEST(RawPropertiesTest, TextValuesLoseTheirEscapes)
{
    RawProperty property;
    property.name = "NOTE";
    // With the C++ escapes undone the value is a\,b\;c\\d\ne\Nf; both \n and \N stand for a line
    // break.
    property.value = "a\\,b\\;c\\\\d\\ne\\Nf";
    EXPECT_EQ(RawProperties::TextValue(property), "a,b;c\\d\ne\nf");
    property.value = "Janie\\,the first,JJ";
    // The list is split at the first comma without a backslash, and only then does the part lose
    // its escapes. Unescaping first would end the value at Janie.
    EXPECT_EQ(RawProperties::FirstListValue(property), "Janie,the first");
}

TEST(ContentHashTest, HashesTellTextsApartAndReadBack)
{
    // The three pairs differ in one byte, in length alone, and in an empty text against a single
    // NUL byte, which must not count as nothing.
    EXPECT_NE(ContentHash::Of("BEGIN:VCARD"), ContentHash::Of("BEGIN:VCARe"));
    EXPECT_NE(ContentHash::Of(std::string(8, 'a')), ContentHash::Of(std::string(9, 'a')));
    EXPECT_NE(ContentHash::Of(""), ContentHash::Of(std::string(1, '\0')));
    const std::uint64_t hash = ContentHash::Of("some text");
    std::uint64_t back = 0;
    // Hex and FromHex must be exact inverses; text that is no hash, the empty one included, is
    // refused through the return value.
    ASSERT_TRUE(ContentHash::FromHex(ContentHash::Hex(hash), &back));
    EXPECT_EQ(back, hash);
    EXPECT_FALSE(ContentHash::FromHex("xyz", &back));
    EXPECT_FALSE(ContentHash::FromHex("", &back));
}
