// Delete: items move to Deleted Items; multi-item files are changed once, through the deletion
// journal; changed items and unwritable folders are refused without any change.

#include "tests/platform/outlook/StoreFixture.h"

#include "platform/outlook/automation/OutlookItem.h"

#include "TempFolder.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {
class DeleteTest : public StoreFixture
{
protected:
    // Full names of a folder's items, in walk order.
    QStringList Names(int number, const char16_t* member = u"FullName") const
    {
        QStringList names;
        for (const DispatchRef& item : Items(Folder(number)))
            names << item.Text(member);
        return names;
    }

    static std::string Contacts(int count, const std::string& prefix)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += VCard(prefix + std::to_string(i), "FN:" + prefix + " " + std::to_string(i) + "\r\n");
        return text;
    }

    // Deletes the Contacts items at `indexes` (in walk order) in a child process that ends before
    // it lets go of them, as a crash would: their deletions stay in the file's journal.
    void DeleteAndCrash(const std::vector<int>& indexes) const
    {
        const pid_t child = ::fork();
        if (child == 0) {
            const std::vector<DispatchRef> items = Items(Folder(10));
            bool ok = true;
            for (const int index : indexes)
                ok = ok && std::size_t(index) < items.size() &&
                     items[std::size_t(index)].CallMethod(u"Delete") == S_OK;
            ::_exit(ok ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    std::uint64_t Inode(const std::string& relative) const
    {
        struct stat st;
        return ::stat((Store() + "/" + relative).c_str(), &st) == 0 ? std::uint64_t(st.st_ino) : 0;
    }
};

// Runs `body` in a child process without the privileges that let root write anywhere, so that
// permission bits hold; the child's exit status is the result.
int AsUnprivileged(const std::function<int()>& body)
{
    if (::geteuid() != 0)
        return body();
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(99);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}
} // namespace

TEST_F(DeleteTest, AVdirItemMovesToDeletedItemsAsItsFile)
{
    const std::string text = VCard("ann", "FN:Ann\r\n");
    Write("Contacts/ann.vcf", text);
    Write("Contacts/bob.vcf", VCard("bob", "FN:Bob\r\n"));
    std::vector<DispatchRef> items = Items(Folder(10));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].CallMethod(u"Delete"), S_OK);
    EXPECT_FALSE(Exists("Contacts/ann.vcf"));
    EXPECT_EQ(Read("Deleted Items/ann.vcf"), text);
    EXPECT_EQ(Names(10), QStringList{QStringLiteral("Bob")});
    EXPECT_EQ(Names(3), QStringList{QStringLiteral("Ann")});
}

TEST_F(DeleteTest, AnItemCannotBeDeletedTwice)
{
    Write("Contacts/ann.vcf", VCard("ann", "FN:Ann\r\n"));
    const std::vector<DispatchRef> first = Items(Folder(10));
    const std::vector<DispatchRef> second = Items(Folder(10));
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0].CallMethod(u"Delete"), S_OK);
    EXPECT_EQ(first[0].CallMethod(u"Delete"), OutlookItem::ObjectDeleted);
    EXPECT_EQ(second[0].CallMethod(u"Delete"), OutlookItem::ObjectChanged);
    EXPECT_EQ(FilesIn("Deleted Items"), std::vector<std::string>{"ann.vcf"});
}

TEST_F(DeleteTest, ItemsOfAMultiItemFileGoWithOneRewriteAtTheEnd)
{
    Write("Contacts/export.vcf", Contacts(10, "c"));
    const std::uint64_t before = Inode("Contacts/export.vcf");
    {
        const std::vector<DispatchRef> items = Items(Folder(10));
        ASSERT_EQ(items.size(), 10u);
        for (const int index : {7, 2, 9, 0})
            EXPECT_EQ(items[std::size_t(index)].CallMethod(u"Delete"), S_OK) << index;
        // Until every user of the file lets go it is unchanged on disk; the journal hides the items.
        EXPECT_EQ(Inode("Contacts/export.vcf"), before);
        EXPECT_TRUE(Exists("Contacts/.export.vcf.pimstore-journal"));
        EXPECT_EQ(Names(10).size(), 6);
        EXPECT_EQ(FilesIn("Deleted Items").size(), 4u);
    }
    EXPECT_NE(Inode("Contacts/export.vcf"), before);
    EXPECT_FALSE(Exists("Contacts/.export.vcf.pimstore-journal"));
    EXPECT_EQ(Names(10), (QStringList{QStringLiteral("c 1"), QStringLiteral("c 3"), QStringLiteral("c 4"),
                                      QStringLiteral("c 5"), QStringLiteral("c 6"), QStringLiteral("c 8")}));
    QStringList deleted = Names(3);
    deleted.sort();
    EXPECT_EQ(deleted, (QStringList{QStringLiteral("c 0"), QStringLiteral("c 2"), QStringLiteral("c 7"),
                                    QStringLiteral("c 9")}));
    EXPECT_EQ(Read("Contacts/export.vcf"), VCard("c1", "FN:c 1\r\n") + VCard("c3", "FN:c 3\r\n") +
                                               VCard("c4", "FN:c 4\r\n") + VCard("c5", "FN:c 5\r\n") +
                                               VCard("c6", "FN:c 6\r\n") + VCard("c8", "FN:c 8\r\n"));
}

TEST_F(DeleteTest, DeletingEveryItemOfAFileRemovesIt)
{
    Write("Contacts/export.vcf", Contacts(3, "c"));
    {
        for (const DispatchRef& item : Items(Folder(10)))
            EXPECT_EQ(item.CallMethod(u"Delete"), S_OK);
    }
    EXPECT_FALSE(Exists("Contacts/export.vcf"));
    EXPECT_EQ(Names(3).size(), 3);
}

TEST_F(DeleteTest, ACalendarItemLeavesWithItsTimeZoneAndExceptions)
{
    const std::string zone =
        "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:STANDARD\r\nDTSTART:19701025T030000\r\n"
        "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\n"
        "END:STANDARD\r\nBEGIN:DAYLIGHT\r\nDTSTART:19700329T020000\r\nTZOFFSETFROM:+0100\r\n"
        "TZOFFSETTO:+0200\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\n"
        "END:VTIMEZONE\r\n";
    const std::string weekly = "BEGIN:VEVENT\r\nUID:weekly\r\nDTSTART;TZID=Europe/Berlin:20240304T090000\r\n"
                               "RRULE:FREQ=WEEKLY\r\nSUMMARY:Stand-up\r\nEND:VEVENT\r\n";
    const std::string moved =
        "BEGIN:VEVENT\r\nUID:weekly\r\nRECURRENCE-ID;TZID=Europe/Berlin:20240311T090000\r\n"
        "DTSTART;TZID=Europe/Berlin:20240311T100000\r\nSUMMARY:Stand-up (moved)\r\nEND:VEVENT\r\n";
    const std::string other = "BEGIN:VEVENT\r\nUID:other\r\nDTSTART:20240305T120000Z\r\nSUMMARY:Lunch\r\n"
                              "END:VEVENT\r\n";
    Write("Calendar/export.ics", Calendar(zone + weekly + other + moved));
    {
        const std::vector<DispatchRef> items = Items(Folder(9));
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].Text(u"Subject"), QStringLiteral("Stand-up"));
        EXPECT_EQ(items[0].CallMethod(u"Delete"), S_OK);
    }
    EXPECT_EQ(Read("Calendar/export.ics"), Calendar(zone + other));
    const std::vector<std::string> deleted = FilesIn("Deleted Items");
    ASSERT_EQ(deleted, std::vector<std::string>{"weekly.ics"});
    EXPECT_EQ(Read("Deleted Items/weekly.ics"), Calendar(zone + weekly + moved));
    const std::vector<DispatchRef> bin = Items(Folder(3));
    ASSERT_EQ(bin.size(), 1u);
    EXPECT_EQ(bin[0].Text(u"Subject"), QStringLiteral("Stand-up"));
    EXPECT_TRUE(bin[0].Bool(u"IsRecurring"));
}

TEST_F(DeleteTest, CopiesOfARecurringEventKeepTheirOwnExceptions)
{
    auto master = [](const std::string& stamp) {
        return "BEGIN:VEVENT\r\nUID:weekly\r\nDTSTART:20240304T080000Z\r\nRRULE:FREQ=WEEKLY\r\n"
               "LAST-MODIFIED:" +
               stamp + "\r\nSUMMARY:Stand-up\r\nEND:VEVENT\r\n";
    };
    auto moved = [](const std::string& day) {
        return "BEGIN:VEVENT\r\nUID:weekly\r\nRECURRENCE-ID:202403" + day + "T080000Z\r\nDTSTART:202403" +
               day + "T090000Z\r\nSUMMARY:Stand-up (moved)\r\nEND:VEVENT\r\n";
    };
    // An older and a newer copy, each followed by its own moved occurrence; an exception that
    // comes before any master goes with the first one after it.
    const std::string older = moved("25") + master("20240101T000000Z") + moved("11");
    const std::string newer = master("20240201T000000Z") + moved("18");
    Write("Calendar/export.ics", Calendar(older + newer));
    {
        const std::vector<DispatchRef> items = Items(Folder(9));
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].CallMethod(u"Delete"), S_OK);
    }
    EXPECT_EQ(Read("Calendar/export.ics"), Calendar(newer));
    EXPECT_EQ(Read("Deleted Items/weekly.ics"),
              Calendar(master("20240101T000000Z") + moved("25") + moved("11")));
}

TEST_F(DeleteTest, ThroughALinkTheFileItNamesIsChangedAndTheLinkStays)
{
    // The store's folder links to files kept elsewhere, as a user links an address book in.
    const std::string elsewhere = Home() + "/elsewhere";
    std::filesystem::create_directories(elsewhere);
    WriteWholeFile(elsewhere + "/export.vcf", Contacts(3, "c"));
    WriteWholeFile(elsewhere + "/single.vcf", VCard("s", "FN:Single\r\n"));
    Write("Contacts/keep.vcf", VCard("k", "FN:Kept\r\n"));
    for (const char* name : {"export.vcf", "single.vcf"})
        ASSERT_EQ(::symlink((elsewhere + "/" + name).c_str(), (Store() + "/Contacts/" + name).c_str()), 0);
    {
        const std::vector<DispatchRef> items = Items(Folder(10));
        ASSERT_EQ(items.size(), 5u);
        for (const DispatchRef& item : items) {
            const QString name = item.Text(u"FullName");
            if (name == QStringLiteral("c 1") || name == QStringLiteral("Single")) {
                EXPECT_EQ(item.CallMethod(u"Delete"), S_OK);
            }
        }
    }
    // The linked export is rewritten where it lies, and the link still names it.
    EXPECT_TRUE(std::filesystem::is_symlink(Store() + "/Contacts/export.vcf"));
    EXPECT_EQ(ReadWholeFile(elsewhere + "/export.vcf"),
              VCard("c0", "FN:c 0\r\n") + VCard("c2", "FN:c 2\r\n"));
    // The linked single item moves into Deleted Items itself; the link, naming nothing now, goes.
    EXPECT_FALSE(std::filesystem::exists(elsewhere + "/single.vcf"));
    EXPECT_FALSE(std::filesystem::is_symlink(Store() + "/Contacts/single.vcf"));
    EXPECT_FALSE(std::filesystem::is_symlink(Store() + "/Deleted Items/single.vcf"));
    EXPECT_EQ(Read("Deleted Items/single.vcf"), VCard("s", "FN:Single\r\n"));
    EXPECT_EQ(Names(10), (QStringList{QStringLiteral("c 0"), QStringLiteral("c 2"), QStringLiteral("Kept")}));
    QStringList deleted = Names(3);
    deleted.sort();
    EXPECT_EQ(deleted, (QStringList{QStringLiteral("Single"), QStringLiteral("c 1")}));
}

TEST_F(DeleteTest, AnItemChangedSinceItWasReadIsRefusedAndNothingChanges)
{
    Write("Contacts/ann.vcf", VCard("ann", "FN:Ann\r\n"));
    Write("Contacts/export.vcf", Contacts(3, "c"));
    const std::vector<DispatchRef> items = Items(Folder(10));
    ASSERT_EQ(items.size(), 4u);
    Write("Contacts/ann.vcf", VCard("ann", "FN:Ann Changed\r\n"));
    const std::string changedExport =
        VCard("c0", "FN:c 0 changed\r\n") + VCard("c1", "FN:c 1\r\n") + VCard("c2", "FN:c 2\r\n");
    Write("Contacts/export.vcf", changedExport);

    EXPECT_EQ(items[0].CallMethod(u"Delete"), OutlookItem::ObjectChanged);
    EXPECT_EQ(items[1].CallMethod(u"Delete"), OutlookItem::ObjectChanged);
    EXPECT_TRUE(FilesIn("Deleted Items").empty());
    EXPECT_EQ(Read("Contacts/ann.vcf"), VCard("ann", "FN:Ann Changed\r\n"));
    EXPECT_TRUE(Reported(QStringLiteral("changed since it was read")));

    // Another item of the rewritten file is unchanged, wherever it now stands: that one goes.
    EXPECT_EQ(items[3].CallMethod(u"Delete"), S_OK);
    EXPECT_EQ(Names(3), QStringList{QStringLiteral("c 2")});
}

TEST_F(DeleteTest, EveryItemObjectStaysDeletableWhateverElseIsDeleted)
{
    Write("Contacts/export.vcf", Contacts(6, "c"));
    Write("Contacts/z.vcf", VCard("z", "FN:z\r\n"));
    {
        const std::vector<DispatchRef> items = Items(Folder(10));
        ASSERT_EQ(items.size(), 7u);
        for (const int index : {6, 1, 5, 3})
            EXPECT_EQ(items[std::size_t(index)].CallMethod(u"Delete"), S_OK) << index;
    }
    // A new walk after the rewrite reads what is left, and deletes it in any order.
    {
        const std::vector<DispatchRef> items = Items(Folder(10));
        ASSERT_EQ(items.size(), 3u);
        for (const int index : {1, 2, 0})
            EXPECT_EQ(items[std::size_t(index)].CallMethod(u"Delete"), S_OK) << index;
    }
    EXPECT_FALSE(Exists("Contacts/export.vcf"));
    EXPECT_EQ(Names(3).size(), 7);
}

TEST_F(DeleteTest, ExactCopiesInOneFileAreDeletedOneEach)
{
    const std::string same = VCard("dup", "FN:Same\r\n");
    Write("Contacts/export.vcf", same + same + same);
    {
        const std::vector<DispatchRef> items = Items(Folder(10));
        ASSERT_EQ(items.size(), 3u);
        EXPECT_NE(items[0].Text(u"EntryID"), items[1].Text(u"EntryID"));
        EXPECT_EQ(items[2].CallMethod(u"Delete"), S_OK);
        EXPECT_EQ(items[0].CallMethod(u"Delete"), S_OK);
    }
    EXPECT_EQ(Read("Contacts/export.vcf"), same);
    EXPECT_EQ(FilesIn("Deleted Items"), (std::vector<std::string>{"dup-2.vcf", "dup.vcf"}));
}

TEST_F(DeleteTest, InDeletedItemsDeleteRemovesForGood)
{
    Write("Deleted Items/old.vcf", VCard("old", "FN:Old\r\n"));
    Write("Deleted Items/pair.vcf", VCard("p1", "FN:P1\r\n") + VCard("p2", "FN:P2\r\n"));
    {
        const std::vector<DispatchRef> items = Items(Folder(3));
        ASSERT_EQ(items.size(), 3u);
        EXPECT_EQ(items[0].CallMethod(u"Delete"), S_OK);
        EXPECT_EQ(items[1].CallMethod(u"Delete"), S_OK);
    }
    EXPECT_EQ(FilesIn("Deleted Items"), std::vector<std::string>{"pair.vcf"});
    EXPECT_EQ(Read("Deleted Items/pair.vcf"), VCard("p2", "FN:P2\r\n"));
}

TEST_F(DeleteTest, AFolderOrFileThatCannotBeWrittenRefusesAndNothingChanges)
{
    Write("Contacts/Locked/ann.vcf", VCard("ann", "FN:Ann\r\n"));
    Write("Contacts/Locked/export.vcf", Contacts(2, "c"));
    Write("Contacts/Open/ro.vcf", Contacts(2, "r"));
    std::filesystem::create_directories(Store() + "/Deleted Items"); // before the permissions change
    for (const char* folder : {"", "/data", "/data/pimstore", "/data/pimstore/Outlook",
                               "/data/pimstore/Outlook/Contacts", "/data/pimstore/Outlook/Contacts/Open"})
        ::chmod((Home() + folder).c_str(), 0777);
    ::chmod((Store() + "/Deleted Items").c_str(), 0777);
    ::chmod((Store() + "/Contacts/Open/ro.vcf").c_str(), 0444);
    ::chmod((Store() + "/Contacts/Locked/ann.vcf").c_str(), 0644);
    ::chmod((Store() + "/Contacts/Locked/export.vcf").c_str(), 0644);
    ::chmod((Store() + "/Contacts/Locked").c_str(), 0555);

    const int result = AsUnprivileged([this] {
        const DispatchRef contacts = Folder(10);
        int failures = 0;
        for (const DispatchRef& folder : SubFolders(contacts))
            for (const DispatchRef& item : Items(folder))
                failures += item.CallMethod(u"Delete") == E_ACCESSDENIED ? 1 : 0;
        return failures;
    });
    EXPECT_EQ(result, 5); // three items of the locked folder, two of the read-only file
    ::chmod((Store() + "/Contacts/Locked").c_str(), 0700);
    EXPECT_TRUE(Exists("Contacts/Locked/ann.vcf"));
    EXPECT_EQ(Read("Contacts/Locked/export.vcf"), Contacts(2, "c"));
    EXPECT_EQ(Read("Contacts/Open/ro.vcf"), Contacts(2, "r"));
    EXPECT_TRUE(FilesIn("Deleted Items").empty());
    EXPECT_FALSE(Exists("Contacts/Open/.ro.vcf.pimstore-journal"));
}

TEST_F(DeleteTest, AJournalLeftByACrashIsAppliedByReadersAndCarriedOnByTheNextDelete)
{
    const std::string original = Contacts(5, "c");
    Write("Contacts/export.vcf", original);
    DeleteAndCrash({1, 3});
    // The crash came while the journal's last line was being written.
    const std::string journal = Store() + "/Contacts/.export.vcf.pimstore-journal";
    {
        std::ofstream cut(journal, std::ios::binary | std::ios::app);
        cut << "DEL 12";
    }
    EXPECT_EQ(FilesIn("Deleted Items").size(), 2u);

    // Every reader applies the journal, and leaves file and journal as they are.
    const std::string journalText = ReadWholeFile(journal);
    EXPECT_EQ(Names(10), (QStringList{QStringLiteral("c 0"), QStringLiteral("c 2"), QStringLiteral("c 4")}));
    EXPECT_EQ(Read("Contacts/export.vcf"), original);
    EXPECT_EQ(ReadWholeFile(journal), journalText);

    // The next run's first deletion finishes the journal first (its cut last line is no
    // deletion), then journals its own, even if it too ends in a crash.
    DeleteAndCrash({1});
    EXPECT_EQ(Names(10), (QStringList{QStringLiteral("c 0"), QStringLiteral("c 4")}));
    EXPECT_EQ(Read("Contacts/export.vcf"), VCard("c0", "FN:c 0\r\n") + VCard("c2", "FN:c 2\r\n") +
                                               VCard("c4", "FN:c 4\r\n"));
    EXPECT_TRUE(Exists("Contacts/.export.vcf.pimstore-journal"));

    // A deletion that gets to the end rewrites the file without all of them.
    {
        const std::vector<DispatchRef> items = Items(Folder(10));
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[1].CallMethod(u"Delete"), S_OK);
    }
    EXPECT_EQ(Read("Contacts/export.vcf"), VCard("c0", "FN:c 0\r\n"));
    EXPECT_FALSE(Exists("Contacts/.export.vcf.pimstore-journal"));
    EXPECT_EQ(Names(3).size(), 4);
}

TEST_F(DeleteTest, AJournalThatNoLongerMatchesItsFileIsIgnoredAndItsItemsShowAgain)
{
    Write("Contacts/export.vcf", Contacts(3, "c"));
    DeleteAndCrash({0});
    // Another program rewrites the file meanwhile.
    Write("Contacts/export.vcf", Contacts(3, "c") + VCard("new", "FN:Added elsewhere\r\n"));
    EXPECT_EQ(Names(10).size(), 4);
    EXPECT_TRUE(Reported(QStringLiteral("ignored the deletion journal")));
    // The item deleted before is in Deleted Items as well: shown twice, never lost.
    EXPECT_EQ(Names(3), QStringList{QStringLiteral("c 0")});
    // Reading left the journal; the next deletion in the file drops it and starts afresh.
    EXPECT_TRUE(Exists("Contacts/.export.vcf.pimstore-journal"));
    {
        const std::vector<DispatchRef> items = Items(Folder(10));
        ASSERT_EQ(items.size(), 4u);
        EXPECT_EQ(items[3].CallMethod(u"Delete"), S_OK);
    }
    EXPECT_FALSE(Exists("Contacts/.export.vcf.pimstore-journal"));
    EXPECT_EQ(Read("Contacts/export.vcf"), Contacts(3, "c"));
}
