// Every byte of a store file is accounted for: a byte-order mark is read past, text outside any
// component and broken components are kept as they stand, and deleting items never takes along a
// byte that no deleted item owned.

#include "tests/platform/outlook/StoreFixture.h"

#include <algorithm>

namespace {
const std::string kBom = "\xEF\xBB\xBF";

class ByteAccountingTest : public StoreFixture
{
protected:
    QStringList Names(int number, const char16_t* member = u"Subject") const
    {
        QStringList names;
        for (const DispatchRef& item : Items(Folder(number)))
            names << item.Text(member);
        return names;
    }

    // Deletes the items of a folder whose subject is one of `subjects`; the number deleted.
    int DeleteNamed(int number, const QStringList& subjects) const
    {
        int deleted = 0;
        for (const DispatchRef& item : Items(Folder(number)))
            if (subjects.contains(item.Text(u"Subject")))
                deleted += item.CallMethod(u"Delete") == S_OK ? 1 : 0;
        return deleted;
    }

    static QStringList Sorted(QStringList names)
    {
        names.sort();
        return names;
    }
};
} // namespace

TEST_F(ByteAccountingTest, AByteOrderMarkHidesNoContactAndDeletingTheOthersKeepsIt)
{
    const std::string xavier = VCard("xavier", "FN:Xavier\r\n");
    const std::string yvonne = VCard("yvonne", "FN:Yvonne\r\n");
    const std::string walter = VCard("walter", "FN:Walter\r\n");
    Write("Contacts/export.vcf", kBom + xavier + yvonne + walter);

    EXPECT_EQ(DeleteNamed(10, {QStringLiteral("Yvonne"), QStringLiteral("Walter")}), 2);

    EXPECT_EQ(Read("Contacts/export.vcf"), kBom + xavier);
    EXPECT_EQ(Names(10), QStringList{QStringLiteral("Xavier")});
    EXPECT_EQ(Sorted(Names(3)), (QStringList{QStringLiteral("Walter"), QStringLiteral("Yvonne")}));
}

TEST_F(ByteAccountingTest, AByteOrderMarkBeforeAnyFileIsReadPast)
{
    const std::string event = "BEGIN:VEVENT\r\nUID:e\r\nDTSTART:20240301T100000Z\r\nSUMMARY:Marked\r\n"
                              "END:VEVENT\r\n";
    Write("Calendar/marked.ics", kBom + Calendar(event));
    // Concatenated exports can carry a mark before every part.
    Write("Contacts/joined.vcf",
          kBom + VCard("a", "FN:First part\r\n") + kBom + VCard("b", "FN:Second part\r\n"));
    Write("Contacts/single.vcf", kBom + VCard("s", "FN:Single\r\n"));

    EXPECT_EQ(Names(9), QStringList{QStringLiteral("Marked")});
    EXPECT_EQ(Names(10), (QStringList{QStringLiteral("First part"), QStringLiteral("Second part"),
                                      QStringLiteral("Single")}));
    EXPECT_TRUE(Reports().isEmpty()) << Reports().join('\n').toStdString();

    // A file of one item moves whole, mark and all.
    EXPECT_EQ(DeleteNamed(10, {QStringLiteral("Single")}), 1);
    EXPECT_FALSE(Exists("Contacts/single.vcf"));
    EXPECT_EQ(Read("Deleted Items/single.vcf"), kBom + VCard("s", "FN:Single\r\n"));
}

TEST_F(ByteAccountingTest, TextOutsideAnyComponentIsKeptAndCountsAsContentLeft)
{
    struct Case
    {
        const char* file;
        std::string before; // the file
        QStringList deleted;
        std::string after; // the file once those items are gone
    };
    const std::string ann = VCard("ann", "FN:Ann\r\n");
    const std::string bob = VCard("bob", "FN:Bob\r\n");
    const std::string event = "BEGIN:VEVENT\r\nUID:e\r\nDTSTART:20240301T100000Z\r\nSUMMARY:Event\r\n"
                              "END:VEVENT\r\n";
    const Case cases[] = {
        // A note someone typed into the file, before, between and after the cards.
        {"Contacts/notes.vcf",
         "Exported by hand\r\n" + ann + "\r\nsee below\r\n" + bob + "-- end --\r\n",
         {QStringLiteral("Ann"), QStringLiteral("Bob")},
         "Exported by hand\r\n\r\nsee below\r\n-- end --\r\n"},
        // One card and a stray line: the file is no vdir file, and the line stays.
        {"Contacts/one.vcf", ann + "stray\r\n", {QStringLiteral("Ann")}, "stray\r\n"},
        // A calendar line after the components, and a component outside any calendar.
        {"Calendar/late.ics",
         "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + event + "X-LATE:kept\r\nEND:VCALENDAR\r\n" +
             "BEGIN:VTODO\r\nUID:t\r\nEND:VTODO\r\n",
         {QStringLiteral("Event")},
         "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-LATE:kept\r\nEND:VCALENDAR\r\nBEGIN:VTODO\r\nUID:t\r\n"
         "END:VTODO\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Write(c.file, c.before);
        const int number = std::string(c.file).rfind("Contacts", 0) == 0 ? 10 : 9;
        EXPECT_EQ(DeleteNamed(number, c.deleted), c.deleted.size());
        EXPECT_EQ(Read(c.file), c.after);
        ::unlink((Store() + "/" + c.file).c_str());
    }
}

TEST_F(ByteAccountingTest, AFileLeftWithOnlyLayoutGoesAndOneWithAnotherCalendarStays)
{
    const std::string event = "BEGIN:VEVENT\r\nUID:e\r\nDTSTART:20240301T100000Z\r\nSUMMARY:Event\r\n"
                              "END:VEVENT\r\n";
    // Blank lines and the mark are layout: once every item is gone, so is the file.
    Write("Contacts/spaced.vcf",
          kBom + "\r\n" + VCard("a", "FN:A\r\n") + "  \r\n\r\n" + VCard("b", "FN:B\r\n"));
    // A second calendar that holds no item was owned by none of the deleted items: it stays.
    const std::string empty = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-WR-CALNAME:Empty\r\nEND:VCALENDAR\r\n";
    Write("Calendar/two.ics", Calendar(event) + empty);

    EXPECT_EQ(DeleteNamed(10, {QStringLiteral("A"), QStringLiteral("B")}), 2);
    EXPECT_EQ(DeleteNamed(9, {QStringLiteral("Event")}), 1);
    EXPECT_FALSE(Exists("Contacts/spaced.vcf"));
    // The emptied calendar's frame stays too: harmless, and copied along with the event anyway.
    EXPECT_EQ(Read("Calendar/two.ics"), Calendar("") + empty);
    EXPECT_EQ(Names(3).size(), 3);
}

TEST_F(ByteAccountingTest, EveryLineEndIsCutExactly)
{
    // iOS exports end lines in CR CR LF, old Mac programs in CR alone: cutting one card out of
    // two leaves the other exactly, and the copy in Deleted Items holds the cut bytes exactly.
    for (const std::string lineEnd : {"\r\r\n", "\r", "\n", "\r\n"}) {
        SCOPED_TRACE(::testing::PrintToString(lineEnd));
        auto card = [&](const std::string& name) {
            return "BEGIN:VCARD" + lineEnd + "VERSION:3.0" + lineEnd + "FN:" + name + lineEnd + "UID:" + name +
                   lineEnd + "END:VCARD" + lineEnd;
        };
        Write("Contacts/export.vcf", card("Ann") + card("Bob"));
        ASSERT_EQ(Names(10), (QStringList{QStringLiteral("Ann"), QStringLiteral("Bob")}));
        EXPECT_EQ(DeleteNamed(10, {QStringLiteral("Ann")}), 1);
        EXPECT_EQ(Read("Contacts/export.vcf"), card("Bob"));
        const std::vector<std::string> copies = FilesIn("Deleted Items");
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(Read("Deleted Items/" + copies.front()), card("Ann"));
        ::unlink((Store() + "/Contacts/export.vcf").c_str());
        ::unlink((Store() + "/Deleted Items/" + copies.front()).c_str());
    }
}

TEST_F(ByteAccountingTest, DeletingFromAUtf16FileCutsExactlyTheItemsOwnBytes)
{
    // Windows tools export UTF-16 with a byte-order mark, little- or big-endian. Its items read as
    // any others; deleting one cuts its own UTF-16 bytes out of the file, the mark and every other
    // byte kept, and its copy in Deleted Items is the same text in UTF-8.
    const std::vector<std::string> cards = {
        VCard("j", "FN:Jörg Müller\r\n"),
        VCard("z", "FN:Zoë \xF0\x9F\x98\x80\r\n"), // a character beyond 16 bits: two UTF-16 units
        VCard("a", "FN:Ægir\r\n"),
    };
    const QStringList names = {QStringLiteral("Jörg Müller"), QStringLiteral("Zoë \U0001F600"),
                               QStringLiteral("Ægir")};
    for (const bool little : {true, false}) {
        const std::string mark = little ? "\xFF\xFE" : "\xFE\xFF";
        for (std::size_t deleted = 0; deleted < cards.size(); ++deleted) {
            SCOPED_TRACE(std::string(little ? "UTF-16LE" : "UTF-16BE") + ", card " + std::to_string(deleted));
            std::string all = mark;
            std::string left = mark;
            for (std::size_t i = 0; i < cards.size(); ++i) {
                all += Utf16(cards[i], little);
                if (i != deleted)
                    left += Utf16(cards[i], little);
            }
            Write("Contacts/export.vcf", all);
            EXPECT_EQ(Names(10), names);
            EXPECT_EQ(DeleteNamed(10, {names[int(deleted)]}), 1);

            EXPECT_EQ(Read("Contacts/export.vcf"), left);
            const std::vector<std::string> copies = FilesIn("Deleted Items");
            ASSERT_EQ(copies.size(), 1u);
            EXPECT_EQ(Read("Deleted Items/" + copies.front()), cards[deleted]);
            QStringList remaining = names;
            remaining.removeAt(int(deleted));
            EXPECT_EQ(Names(10), remaining);
            EXPECT_EQ(Names(3), QStringList{names[int(deleted)]});
            ::unlink((Store() + "/Deleted Items/" + copies.front()).c_str());
        }
    }
}

TEST_F(ByteAccountingTest, DeletingFromAUtf16CalendarKeepsItsFrameAndZones)
{
    const std::string zone =
        "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:STANDARD\r\nDTSTART:19701025T030000\r\n"
        "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
    const std::string gone = "BEGIN:VEVENT\r\nUID:g\r\nDTSTART;TZID=Europe/Berlin:20240301T100000\r\n"
                             "SUMMARY:Tr\xC3\xA4ger\r\nEND:VEVENT\r\n";
    const std::string kept = "BEGIN:VEVENT\r\nUID:k\r\nDTSTART;TZID=Europe/Berlin:20240301T110000\r\n"
                             "SUMMARY:Kept\r\nEND:VEVENT\r\n";
    for (const bool little : {true, false}) {
        SCOPED_TRACE(little ? "UTF-16LE" : "UTF-16BE");
        const std::string mark = little ? "\xFF\xFE" : "\xFE\xFF";
        Write("Calendar/export.ics", mark + Utf16(Calendar(zone + gone + kept), little));
        EXPECT_EQ(DeleteNamed(9, {QStringLiteral("Träger")}), 1);
        EXPECT_EQ(Read("Calendar/export.ics"), mark + Utf16(Calendar(zone + kept), little));
        EXPECT_EQ(Read("Deleted Items/g.ics"), Calendar(zone + gone));
        EXPECT_EQ(Names(9), QStringList{QStringLiteral("Kept")});
        ::unlink((Store() + "/Deleted Items/g.ics").c_str());
    }
}

TEST_F(ByteAccountingTest, AUtf16FileWithoutAnExactUtf8FormIsNeverCut)
{
    // An unpaired surrogate has no UTF-8 form: whatever the reading makes of it, the file's ranges
    // are not its text's, so deleting from it is refused and every byte stays.
    const std::string clean = "\xFF\xFE" + Utf16(VCard("c", "FN:Clean\r\n"), true);
    const std::string unpaired = Utf16("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:u\r\nFN:Half ", true) +
                                 std::string("\x00\xD8", 2) + Utf16("\r\nEND:VCARD\r\n", true);
    Write("Contacts/export.vcf", clean + unpaired);
    EXPECT_EQ(DeleteNamed(10, {QStringLiteral("Clean")}), 0);
    EXPECT_TRUE(Reported(QStringLiteral("without an exact UTF-8 form")))
        << Reports().join('\n').toStdString();
    EXPECT_EQ(Read("Contacts/export.vcf"), clean + unpaired);
    EXPECT_TRUE(FilesIn("Deleted Items").empty());
}
