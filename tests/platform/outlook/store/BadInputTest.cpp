// Bad input never stops a folder from being read: what cannot be read is skipped and reported on
// the stand-in's diagnostic channel, and the rest of the folder is read.

#include "tests/platform/outlook/StoreFixture.h"

#include "platform/outlook/base/StandinLog.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Adds nothing to the fixture; it gives these tests a suite name of their own.
class BadInputTest : public StoreFixture
{
};

struct BadFile
{
    const char* name;
    // A std::string rather than a C string, because some contents hold NUL bytes.
    std::string content;
    const char* report; // part of the line that reports the skip
};
} // namespace

TEST_F(BadInputTest, UnreadableVCardsAreSkippedAndReported)
{
    // Kept as an array so that sizeof knows its full length: building a string from a plain
    // pointer would stop at the NUL after A. The use below subtracts one for the terminator.
    static const char kWithNul[] = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\0B\r\nEND:VCARD\r\n";
    // A fixed seed, so the 4000 bytes of the binary file are the same on each run.
    std::mt19937 random(7);
    std::string binary(4000, '\0');
    for (char& c : binary)
        c = char(random());
    const BadFile files[] = {
        {"binary.vcf", binary, "binary.vcf: no vCard in the file"},
        {"truncated.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Cut sho", "truncated: no END:VCARD"},
        {"latin1.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN;CHARSET=UTF-8:M\xfcller\r\nEND:VCARD\r\n",
         "not text in its declared character set"},
        {"nul.vcf", std::string(kWithNul, sizeof kWithNul - 1), "binary data"},
        {"malformed.vcf", "BEGIN:VCARD\r\n:::\r\n;;;\r\nEND:VCARD\r\n", "not a readable vCard"},
        {"empty.vcf", "", "empty.vcf: no vCard in the file"},
    };
    for (const BadFile& file : files)
        Write(std::string("Contacts/") + file.name, file.content);
    Write("Contacts/good.vcf", VCard("good", "FN:Good\r\n"));
    // The broken card stands between two good ones in the same file, so a reader that gave up on
    // the file at the first bad value would lose After.
    Write("Contacts/mixed.vcf", VCard("m1", "FN:Before\r\n") +
                                    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN;CHARSET=X-NONE:\xff\r\nEND:VCARD\r\n" +
                                    VCard("m2", "FN:After\r\n"));

    // Items come file by file in name order, good.vcf before mixed.vcf, and within a file in the
    // order of its cards.
    EXPECT_EQ(Subjects(10),
              (QStringList{QStringLiteral("Good"), QStringLiteral("Before"), QStringLiteral("After")}));
    for (const BadFile& file : files)
        EXPECT_TRUE(Reported(QString::fromLatin1(file.report))) << file.name;
    EXPECT_TRUE(Reported(QStringLiteral("mixed.vcf at line 6: a value in an unknown character set")));
}

TEST_F(BadInputTest, ALatin1TextDeclaredByItsCharsetIsRead)
{
    // The same byte as in latin1.vcf above, but here the declared character set fits it, so the
    // card is read and nothing is reported.
    Write("Contacts/declared.vcf",
          "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=ISO-8859-1:M\xfcller\r\nEND:VCARD\r\n");
    EXPECT_EQ(Subjects(10), QStringList{QStringLiteral("Müller")});
    EXPECT_TRUE(Reports().isEmpty());
}

TEST_F(BadInputTest, UnreadableCalendarComponentsAreSkippedAndReported)
{
    // The event is complete and only the calendar's END line is absent: the event is still read,
    // and the file is reported all the same.
    Write("Calendar/noend.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:y\r\n"
                                "DTSTART:20240101T100000Z\r\nSUMMARY:Complete event\r\nEND:VEVENT\r\n");
    // The alarm is never closed, so END:VEVENT comes while it is still open. That event is
    // skipped, and the sound one after it is read.
    Write("Calendar/nesting.ics",
          Calendar("BEGIN:VEVENT\r\nUID:n\r\nBEGIN:VALARM\r\nEND:VEVENT\r\n"
                   "BEGIN:VEVENT\r\nUID:ok\r\nDTSTART:20240102T100000Z\r\nSUMMARY:Next one\r\n"
                   "END:VEVENT\r\n"));
    Write("Calendar/outside.ics", "BEGIN:VEVENT\r\nUID:z\r\nSUMMARY:Outside\r\nEND:VEVENT\r\n");
    Write("Calendar/truncated.ics", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:t\r\nSUMMARY:Cut");
    // The order follows the file names, nesting.ics before noend.ics, not the start dates, which
    // would put Complete event first.
    EXPECT_EQ(Subjects(9), (QStringList{QStringLiteral("Next one"), QStringLiteral("Complete event")}));
    EXPECT_TRUE(Reported(QStringLiteral("noend.ics: no END:VCALENDAR")));
    EXPECT_TRUE(Reported(QStringLiteral("nesting.ics at line 4: mis-nested BEGIN and END lines")));
    EXPECT_TRUE(Reported(QStringLiteral("outside.ics: no VCALENDAR in the file")));
    EXPECT_TRUE(Reported(QStringLiteral("truncated.ics at line 2: truncated: no END line")));
}

TEST_F(BadInputTest, ItemsWithoutUidAreReadAndDeletable)
{
    Write("Contacts/export.vcf", "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:No uid one\r\nEND:VCARD\r\n"
                                 "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:No uid two\r\nEND:VCARD\r\n");
    Write("Calendar/event.ics", Calendar("BEGIN:VEVENT\r\nDTSTART:20240101T100000Z\r\nSUMMARY:No uid\r\n"
                                         "END:VEVENT\r\n"));
    {
        // The references are held in a scope of their own, so they are released before the folders
        // are read again below.
        const std::vector<DispatchRef> contacts = Items(Folder(10));
        ASSERT_EQ(contacts.size(), 2u);
        // Without a UID the two cards must still get different ids, or a deletion could not tell
        // which one is meant.
        EXPECT_NE(contacts[0].Text(u"EntryID"), contacts[1].Text(u"EntryID"));
        // Deletes the second card, not the first, so the check below shows that the right one was
        // cut out of the shared file.
        EXPECT_EQ(contacts[1].CallMethod(u"Delete"), S_OK);
        const std::vector<DispatchRef> events = Items(Folder(9));
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].CallMethod(u"Delete"), S_OK);
    }
    EXPECT_EQ(Subjects(10), QStringList{QStringLiteral("No uid one")});
    EXPECT_EQ(Subjects(3).size(), 2);
    // The card cut from a file of two gets a new name beginning with item-, while the calendar of
    // a single event keeps its file name. rfind with position 0 tests for a prefix.
    for (const std::string& name : FilesIn("Deleted Items"))
        EXPECT_EQ(name.rfind("item-", 0) == 0 || name == "event.ics", true) << name;
}

TEST_F(BadInputTest, SymbolicLinkLoopsAreNotFollowed)
{
    Write("Contacts/Work/w.vcf", VCard("w", "FN:Work\r\n"));
    // The target is relative to the link's own folder, so it leads from Work back to Contacts; a
    // walk that followed it would go round through Work and up again without end.
    ASSERT_EQ(::symlink("..", (Store() + "/Contacts/Work/up").c_str()), 0);
    // A link to itself can never be opened: the system gives up resolving it with an error, which
    // has to end in a report and not in an item.
    ASSERT_EQ(::symlink("self.vcf", (Store() + "/Contacts/self.vcf").c_str()), 0);
    const DispatchRef contacts = Folder(10);
    EXPECT_TRUE(Items(contacts).empty());
    const std::vector<DispatchRef> work = SubFolders(contacts);
    ASSERT_EQ(work.size(), 1u);
    // The loop costs only the link itself: the real card beside it is still read.
    EXPECT_EQ(Items(work[0]).size(), 1u);
    EXPECT_TRUE(SubFolders(work[0]).empty());
    EXPECT_TRUE(Reported(QStringLiteral("it leads back to a folder above it")));
    EXPECT_TRUE(Reported(QStringLiteral("self.vcf")));
}

TEST_F(BadInputTest, FifosAndUnreadableFilesDoNotStopTheWalk)
{
    Write("Contacts/a.vcf", VCard("a", "FN:Readable\r\n"));
    Write("Contacts/locked.vcf", VCard("l", "FN:Locked\r\n"));
    // Opening a FIFO for reading normally blocks until someone opens it for writing, which nobody
    // does here; a walk that simply opened each name would hang.
    ASSERT_EQ(::mkfifo((Store() + "/Contacts/pipe.vcf").c_str(), 0600), 0);
    ::chmod((Store() + "/Contacts/locked.vcf").c_str(), 0);
    // Every folder down to Contacts must let other users pass, or the unprivileged child below
    // could not reach the files and would count nothing for the wrong reason.
    for (const char* folder :
         {"", "/data", "/data/pimstore", "/data/pimstore/Outlook", "/data/pimstore/Outlook/Contacts"})
        ::chmod((Home() + folder).c_str(), 0755);

    // Root reads any file: the walk then runs without that privilege.
    int readable = -1;
    if (::geteuid() != 0) {
        readable = int(Items(Folder(10)).size());
    } else {
        // The child is a separate process, so its count can come back only through a channel such
        // as this pipe.
        int channel[2];
        ASSERT_EQ(::pipe(channel), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(channel[0]);
            StandinLog::SetSink(nullptr);
            // The group goes first: once the user id has been given up, the process may no longer
            // change its group.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(99);
            // One byte is enough for the few items here. The child leaves through _exit so that it
            // runs neither the rest of the test nor the exit handlers it inherited from the
            // parent.
            const char count = char(Items(Folder(10)).size());
            ::_exit(::write(channel[1], &count, 1) == 1 ? 0 : 98);
        }
        ::close(channel[1]);
        char count = -1;
        // The parent has closed its own writing end, so if the child dies without writing, read
        // returns 0 and the assertion fails instead of waiting forever.
        ASSERT_EQ(::read(channel[0], &count, 1), 1);
        ::close(channel[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        readable = count;
    }
    // Only a.vcf counts: the locked file may not be opened and the FIFO is no file to read.
    EXPECT_EQ(readable, 1);
    // The FIFO is refused without blocking, by root as by anyone.
    ::chmod((Store() + "/Contacts/locked.vcf").c_str(), 0600);
    // Reports from the first walk are dropped, so the one about the FIFO must come from the walk
    // that follows.
    ClearReports();
    EXPECT_EQ(Items(Folder(10)).size(), 2u);
    EXPECT_TRUE(Reported(QStringLiteral("pipe.vcf: not a regular file")));
}

TEST_F(BadInputTest, HugeFilesAndComponentsAreHandledWithoutHanging)
{
    // A vCard followed by 100 MB without a line break, and a vCard with a 17 MB note.
    {
        // An ofstream creates the file but not its folder. The stream closes at the end of this
        // scope, so all of it is written before the folder is read.
        std::filesystem::create_directories(Store() + "/Contacts");
        std::ofstream huge(Store() + "/Contacts/huge.vcf", std::ios::binary);
        huge << VCard("h", "FN:Before the flood\r\n");
        const std::string chunk(1 << 20, 'x');
        for (int i = 0; i < 100; ++i)
            huge << chunk;
    }
    // 17 << 20 bytes put the first card over the limit of 16 MB. It is skipped whole and reported,
    // and the small card behind it in the same file is still read.
    Write("Contacts/photo.vcf",
          VCard("p", "FN:Big\r\nNOTE:" + std::string(17 << 20, 'n') + "\r\n") + VCard("q", "FN:Small\r\n"));
    EXPECT_EQ(Subjects(10), (QStringList{QStringLiteral("Before the flood"), QStringLiteral("Small")}));
    EXPECT_TRUE(Reported(QStringLiteral("photo.vcf at line 1: larger than 16 MB")));
}

TEST_F(BadInputTest, AComponentWithoutItsEndLineCostsOnlyItself)
{
    // Each of these pieces lacks its END line on purpose; the cases place them before sound
    // components to see where the damage stops.
    const std::string cut = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Cut short\r\n";
    const std::string event = "BEGIN:VEVENT\r\nUID:e\r\nDTSTART:20240301T100000Z\r\nSUMMARY:Open event\r\n";
    const std::string alarm = "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT5M\r\n";
    const std::string todo = "BEGIN:VTODO\r\nUID:t\r\nSUMMARY:Open task\r\n";
    const struct
    {
        const char* file;
        std::string text;
        QStringList subjects;
        const char* report;
    } cases[] = {
        {"Contacts/cut.vcf",
         VCard("a", "FN:Ann\r\n") + cut + VCard("b", "FN:Bob\r\n") + VCard("c", "FN:Cara\r\n"),
         {QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cara")},
         "cut.vcf at line 6: no END:VCARD before the next vCard"},
        {"Calendar/open.ics",
         Calendar(event +
                  "BEGIN:VEVENT\r\nUID:n\r\nDTSTART:20240302T100000Z\r\nSUMMARY:Next event\r\n"
                  "END:VEVENT\r\n" +
                  todo + "BEGIN:VJOURNAL\r\nUID:j\r\nSUMMARY:Journal\r\nEND:VJOURNAL\r\n"),
         {QStringLiteral("Next event")}, // the journal is a note
         "open.ics at line 4: no END line before the next component"},
        {"Tasks/alarm.ics",
         Calendar(todo + alarm + "BEGIN:VTODO\r\nUID:u\r\nSUMMARY:Task after\r\nEND:VTODO\r\n"),
         {QStringLiteral("Task after")},
         "alarm.ics at line 4: no END line before the next component"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Each case must produce its own report, as two of them expect the same wording for
        // different files.
        ClearReports();
        Write(c.file, c.text);
        // Takes the folder number from the path: 10 for Contacts, 13 for Tasks and 9 for Calendar.
        const int number = std::string(c.file).rfind("Contacts", 0) == 0 ? 10
                           : std::string(c.file).rfind("Tasks", 0) == 0  ? 13
                                                                         : 9;
        EXPECT_EQ(Subjects(number), c.subjects);
        EXPECT_TRUE(Reported(QString::fromLatin1(c.report))) << Reports().join('\n').toStdString();
    }

    // Deleting the readable neighbours leaves the broken component exactly as it was.
    {
        // Ann, Bob and Cara go; the card cut short was never an item, so nothing can delete it.
        for (const DispatchRef& item : Items(Folder(10)))
            EXPECT_EQ(item.CallMethod(u"Delete"), S_OK);
    }
    // The file stays because of the bytes that none of the deleted cards owned, and it holds
    // exactly those.
    EXPECT_EQ(Read("Contacts/cut.vcf"), cut);
}
