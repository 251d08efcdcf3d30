// Crash safety of Delete: a child process deletes items of a vdir and of multi-item files in a
// loop and is killed at random moments, several times over. After every kill each item is in its
// folder or in Deleted Items (or both), and every item file of the store parses whole.

#include "tests/platform/outlook/StoreFixture.h"

#include "platform/outlook/base/StandinLog.h"

#include <KCalendarCore/ICalFormat>
#include <KCalendarCore/MemoryCalendar>
#include <KContacts/VCardConverter>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
constexpr int kExportedContacts = 60;
constexpr int kVdirContacts = 30;
constexpr int kEvents = 30;

class CrashSafetyTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        std::string exported;
        for (int i = 0; i < kExportedContacts; ++i) {
            const std::string uid = "x" + std::to_string(i);
            exported +=
                VCard(uid, "FN:Exported " + std::to_string(i) + "\r\nNOTE:" + std::string(200, 'n') + "\r\n");
            m_contacts.insert(uid);
        }
        Write("Contacts/export.vcf", exported);
        for (int i = 0; i < kVdirContacts; ++i) {
            const std::string uid = "v" + std::to_string(i);
            Write("Contacts/" + uid + ".vcf", VCard(uid, "FN:Single " + std::to_string(i) + "\r\n"));
            m_contacts.insert(uid);
        }
        std::string events;
        for (int i = 0; i < kEvents; ++i) {
            const std::string uid = "e" + std::to_string(i);
            events += "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTART;TZID=Europe/Berlin:20240301T1000" +
                      std::to_string(10 + i % 50) + "\r\nSUMMARY:Event " + std::to_string(i) +
                      "\r\nEND:VEVENT\r\n";
            m_events.insert(uid);
        }
        Write(
            "Calendar/export.ics",
            Calendar("BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:STANDARD\r\nDTSTART:19701025T030000\r\n"
                     "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n" +
                     events));
        fs::create_directories(Store() + "/Deleted Items");
    }

    // In a child process: deletes every item of Contacts and Calendar, in a random order, until
    // done or killed.
    pid_t StartDeleting(unsigned seed) const
    {
        const pid_t child = ::fork();
        if (child != 0)
            return child;
        StandinLog::SetSink([](const QString&) {});
        {
            std::vector<DispatchRef> items = Items(Folder(10));
            for (const DispatchRef& event : Items(Folder(9)))
                items.push_back(event);
            std::shuffle(items.begin(), items.end(), std::mt19937(seed));
            for (const DispatchRef& item : items)
                item.CallMethod(u"Delete");
        }
        ::_exit(0);
    }

    static std::size_t Count(const std::string& text, const std::string& word)
    {
        std::size_t count = 0;
        for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
            ++count;
        return count;
    }

    // Every item file of the store holds whole, parseable items only.
    void ExpectEveryFileParses() const
    {
        KContacts::VCardConverter converter;
        for (const auto& entry : fs::recursive_directory_iterator(Store())) {
            const std::string name = entry.path().filename().string();
            if (!entry.is_regular_file() || name[0] == '.')
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (name.size() > 4 && name.substr(name.size() - 4) == ".vcf") {
                const std::size_t begins = Count(text, "BEGIN:VCARD");
                EXPECT_EQ(begins, Count(text, "END:VCARD")) << entry.path();
                EXPECT_EQ(std::size_t(converter.parseVCards(QByteArray::fromStdString(text)).size()), begins)
                    << entry.path();
            } else {
                KCalendarCore::MemoryCalendar::Ptr calendar(
                    new KCalendarCore::MemoryCalendar(QTimeZone::utc()));
                KCalendarCore::ICalFormat format;
                EXPECT_TRUE(format.fromRawString(calendar, QByteArray::fromStdString(text))) << entry.path();
                EXPECT_TRUE(text.find("END:VCALENDAR") != std::string::npos) << entry.path();
            }
        }
    }

    // Each original item is in its folder or in Deleted Items.
    void ExpectNothingLost()
    {
        std::set<std::string> contacts;
        std::set<std::string> events;
        for (const int number : {10, 3}) {
            for (const DispatchRef& item : Items(Folder(number))) {
                const QString subject = item.Text(u"Subject");
                const std::string uid = m_uidBySubject.value(subject);
                (subject.startsWith(QStringLiteral("Event")) ? events : contacts).insert(uid);
            }
        }
        for (const DispatchRef& item : Items(Folder(9)))
            events.insert(m_uidBySubject.value(item.Text(u"Subject")));
        for (const std::string& uid : m_contacts)
            EXPECT_EQ(contacts.count(uid), 1u) << "lost contact " << uid;
        for (const std::string& uid : m_events)
            EXPECT_EQ(events.count(uid), 1u) << "lost event " << uid;
    }

    void MapSubjects()
    {
        for (int i = 0; i < kExportedContacts; ++i)
            m_uidBySubject.insert(QStringLiteral("Exported %1").arg(i), "x" + std::to_string(i));
        for (int i = 0; i < kVdirContacts; ++i)
            m_uidBySubject.insert(QStringLiteral("Single %1").arg(i), "v" + std::to_string(i));
        for (int i = 0; i < kEvents; ++i)
            m_uidBySubject.insert(QStringLiteral("Event %1").arg(i), "e" + std::to_string(i));
    }

    std::set<std::string> m_contacts;
    std::set<std::string> m_events;
    QHash<QString, std::string> m_uidBySubject;
};
} // namespace

TEST_F(CrashSafetyTest, KilledAtRandomMomentsNothingIsLostAndEveryFileParses)
{
    MapSubjects();
    std::mt19937 random(20240601);
    int killedWhileWorking = 0;
    std::size_t deletedBefore = 0;
    int journalsLeft = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        const pid_t child = StartDeleting(unsigned(random()));
        ASSERT_GT(child, 0);
        // Kill once a random number of further items has reached Deleted Items, a random
        // moment later: somewhere inside a delete, a rewrite or a journal write.
        const std::size_t target =
            deletedBefore + std::size_t(std::uniform_int_distribution<int>(1, 25)(random));
        int status = 0;
        bool exited = false;
        while (!exited && FilesIn("Deleted Items").size() < target)
            exited = ::waitpid(child, &status, WNOHANG) == child || (::usleep(50), false);
        if (!exited) {
            ::usleep(useconds_t(std::uniform_int_distribution<int>(0, 400)(random)));
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        // The files as the killed process left them; reading changes none of them.
        journalsLeft += Exists("Contacts/.export.vcf.pimstore-journal") ||
                        Exists("Calendar/.export.ics.pimstore-journal");
        ExpectEveryFileParses();
        ExpectNothingLost();
        ExpectEveryFileParses();
        const std::size_t deleted = Items(Folder(3)).size();
        const std::size_t left = Items(Folder(10)).size() + Items(Folder(9)).size();
        // A kill that came while the child had deleted some but not all items hit work in progress.
        killedWhileWorking += WIFSIGNALED(status) && deleted > deletedBefore && left > 0 ? 1 : 0;
        deletedBefore = deleted;
    }
    // The kills must have hit work in progress for the test to mean anything.
    EXPECT_GE(killedWhileWorking, 3);
    // Some kills left deletions only in a journal, which readers applied and a later run carried on.
    EXPECT_GE(journalsLeft, 1);

    // A last run to the end empties both folders; everything is in Deleted Items.
    const pid_t last = StartDeleting(1);
    int status = 0;
    ::waitpid(last, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ExpectEveryFileParses();
    ExpectNothingLost();
    EXPECT_TRUE(Items(Folder(10)).empty());
    EXPECT_TRUE(Items(Folder(9)).empty());
    EXPECT_FALSE(Exists("Contacts/export.vcf"));
    EXPECT_FALSE(Exists("Calendar/export.ics"));
}

namespace {
class CrashMomentTest : public StoreFixture
{
};
} // namespace

TEST_F(CrashMomentTest, AnItemMovedOutOfAFileIsInItsFileOrInDeletedItemsNeverInBoth)
{
    Write("Contacts/export.vcf", VCard("ann", "FN:Ann\r\n") + VCard("bob", "FN:Bob\r\n"));
    fs::create_directories(Store() + "/Deleted Items");
    // A process that ends right after the Delete, as a crash ends it: the journal stays, the file
    // is not rewritten.
    const pid_t child = ::fork();
    if (child == 0) {
        StandinLog::SetSink([](const QString&) {});
        const std::vector<DispatchRef> items = Items(Folder(10));
        ::_exit(items.size() == 2 && items[0].CallMethod(u"Delete") == S_OK ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(Exists("Contacts/.export.vcf.pimstore-journal"));
    ASSERT_EQ(FilesIn("Deleted Items"), std::vector<std::string>{"ann.vcf"});
    EXPECT_EQ(Subjects(10), QStringList{QStringLiteral("Bob")});
    EXPECT_EQ(Subjects(3), QStringList{QStringLiteral("Ann")});

    // The moment before the copy took its name: the journal line names a file that is not there,
    // and the item is still in its file only.
    const std::string copy = Store() + "/Deleted Items/ann.vcf";
    fs::rename(copy, Store() + "/Deleted Items/.ann.vcf.pimstore-tmp-1");
    EXPECT_EQ(Subjects(10), (QStringList{QStringLiteral("Ann"), QStringLiteral("Bob")}));
    EXPECT_TRUE(Subjects(3).isEmpty());
    // A file of that name that does not hold the item (the name was taken meanwhile) is not its copy.
    Write("Deleted Items/ann.vcf", VCard("other", "FN:Someone else\r\n"));
    EXPECT_EQ(Subjects(10), (QStringList{QStringLiteral("Ann"), QStringLiteral("Bob")}));
    EXPECT_EQ(Subjects(3), QStringList{QStringLiteral("Someone else")});
    // Reading changed nothing: the journal is still there.
    EXPECT_TRUE(Exists("Contacts/.export.vcf.pimstore-journal"));
}

namespace {
class InterruptedRunTest : public StoreFixture
{
protected:
    // A run that deletes the items of these subjects from Contacts and Calendar in a child process
    // and ends while it still holds them, as a kill would: their files are never rewritten.
    void RunEndingWithoutRewrite(const QStringList& subjects) const
    {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            StandinLog::SetSink([](const QString&) {});
            std::vector<DispatchRef> items = Items(Folder(10));
            for (const DispatchRef& event : Items(Folder(9)))
                items.push_back(event);
            for (const DispatchRef& item : items)
                if (subjects.contains(item.Text(u"Subject")))
                    item.CallMethod(u"Delete");
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
    }

    // The next run, which deletes only the contact of this subject.
    void DeleteContact(const QString& subject) const
    {
        for (const DispatchRef& item : Items(Folder(10))) {
            if (item.Text(u"Subject") == subject) {
                EXPECT_EQ(item.CallMethod(u"Delete"), S_OK);
            }
        }
    }
};
} // namespace

// A run killed after the deletion journal of a multi-item file lists its items (their copies in
// Deleted Items) but before the file is rewritten: readers show those items as gone, so the next
// run finds nothing to delete in that file. Its first deletion anywhere in the store finishes the
// journal, so that the files on disk end as an uninterrupted run leaves them.
TEST_F(InterruptedRunTest, TheNextRunThatDeletesAnythingFinishesTheJournal)
{
    const std::string ann = VCard("ann", "FN:Ann\r\n");
    const std::string bob = VCard("bob", "FN:Bob\r\n");
    const std::string cy = VCard("cy", "FN:Cy\r\n");
    const std::string event = "BEGIN:VEVENT\r\nUID:e\r\nDTSTART:20240301T100000Z\r\nSUMMARY:Gone\r\nEND:VEVENT\r\n";
    const std::string kept = "BEGIN:VEVENT\r\nUID:k\r\nDTSTART:20240301T110000Z\r\nSUMMARY:Kept\r\nEND:VEVENT\r\n";
    Write("Contacts/export.vcf", ann + bob + cy);
    Write("Calendar/export.ics", Calendar(event + kept));
    Write("Contacts/dora.vcf", VCard("dora", "FN:Dora\r\n"));
    fs::create_directories(Store() + "/Deleted Items");

    RunEndingWithoutRewrite({QStringLiteral("Ann"), QStringLiteral("Cy"), QStringLiteral("Gone")});
    ASSERT_TRUE(Exists("Contacts/.export.vcf.pimstore-journal"));
    ASSERT_TRUE(Exists("Calendar/.export.ics.pimstore-journal"));
    ASSERT_EQ(Read("Contacts/export.vcf"), ann + bob + cy);

    // The next run deletes only Dora, in a file of her own.
    DeleteContact(QStringLiteral("Dora"));

    EXPECT_EQ(Read("Contacts/export.vcf"), bob);
    EXPECT_EQ(Read("Calendar/export.ics"), Calendar(kept));
    EXPECT_FALSE(Exists("Contacts/.export.vcf.pimstore-journal"));
    EXPECT_FALSE(Exists("Calendar/.export.ics.pimstore-journal"));
    EXPECT_EQ(FilesIn("Deleted Items").size(), 4u);
    EXPECT_EQ(FilesIn("Contacts"), std::vector<std::string>{"export.vcf"});
}

// A run killed inside the rewrite of a multi-item file, after the file was written but before its
// journal went: the journal describes the old content, readers ignore it (and say so each time),
// and no later run deletes in that file. The next run's first deletion anywhere removes it.
TEST_F(InterruptedRunTest, AJournalLeftBehindAFinishedRewriteGoesWithTheNextRunsFirstDeletion)
{
    const std::string ann = VCard("ann", "FN:Ann\r\n");
    const std::string bob = VCard("bob", "FN:Bob\r\n");
    Write("Contacts/export.vcf", ann + bob);
    Write("Contacts/dora.vcf", VCard("dora", "FN:Dora\r\n"));
    fs::create_directories(Store() + "/Deleted Items");

    RunEndingWithoutRewrite({QStringLiteral("Ann")});
    ASSERT_TRUE(Exists("Contacts/.export.vcf.pimstore-journal"));
    // The rewrite as the killed run wrote it; its journal stayed.
    Write("Contacts/export.vcf", bob);

    DeleteContact(QStringLiteral("Dora"));

    EXPECT_FALSE(Exists("Contacts/.export.vcf.pimstore-journal"));
    EXPECT_EQ(Read("Contacts/export.vcf"), bob);
    ClearReports();
    EXPECT_EQ(Subjects(10), QStringList{QStringLiteral("Bob")});
    EXPECT_FALSE(Reported(QStringLiteral("does not match"))) << Reports().join('\n').toStdString();
}
