// Undoing a cleaning run: a run deletes items of vdir files, of multi-item exports (CR LF and LF
// files, a byte-order mark, a recurring event with an exception apart from it, a file that goes
// with its last item) and of sub-folders; `pimstore restore` then puts each back. Every check
// reads the store's files directly: a restore of an untouched store gives back every byte.

#include "tests/platform/outlook/StoreFixture.h"

#include "platform/outlook/base/ContentHash.h"
#include "platform/outlook/base/StandinLog.h"
#include "platform/outlook/store/ProfileList.h"
#include "platform/outlook/store/RunHistory.h"
#include "platform/outlook/store/RunRestore.h"

#include <QElapsedTimer>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
using Snapshot = std::map<std::string, std::string>;

const std::string kTimeZone =
    "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:STANDARD\r\nDTSTART:19701025T030000\r\n"
    "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";

std::string Event(const std::string& uid, const std::string& summary,
                  const std::string& extra = std::string())
{
    return "BEGIN:VEVENT\r\nUID:" + uid +
           "\r\nDTSTART;TZID=Europe/Berlin:20240301T100000\r\nSUMMARY:" + summary + "\r\n" + extra +
           "END:VEVENT\r\n";
}

std::string LfCard(const std::string& uid, const std::string& name)
{
    return "BEGIN:VCARD\nVERSION:3.0\nUID:" + uid + "\nFN:" + name + "\nEND:VCARD\n";
}

class RestoreTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        StandinLog::SetSink([](const QString&) {});
        Write("Contacts/v1.vcf", VCard("v1", "FN:Dup One\r\n"));
        Write("Contacts/v2.vcf", VCard("v2", "FN:Keep Two\r\n"));
        // A byte-order mark, a blank line between cards, a duplicate as the first and the last item.
        Write("Contacts/export.vcf", "\xEF\xBB\xBF" + VCard("a0", "FN:Dup Zero\r\n") +
                                         VCard("a", "FN:Keep A\r\n") + VCard("b", "FN:Dup B\r\n") + "\r\n" +
                                         VCard("c", "FN:Keep C\r\n") + VCard("d", "FN:Dup D\r\n"));
        Write("Contacts/Friends/lf.vcf",
              LfCard("f1", "Dup F1") + LfCard("f2", "Keep F2") + LfCard("f3", "Dup F3"));
        // A recurring event whose exception stands apart from it, behind another event.
        Write("Calendar/export.ics",
              Calendar(kTimeZone + Event("weekly", "Dup Weekly", "RRULE:FREQ=WEEKLY;COUNT=5\r\n") +
                       Event("meeting", "Keep Meeting") +
                       Event("weekly", "Dup Weekly moved",
                             "RECURRENCE-ID;TZID=Europe/Berlin:20240308T100000\r\n") +
                       Event("lunch", "Dup Lunch")));
        // Every item of this one goes, and the file with them.
        Write("Calendar/Trips/gone.ics",
              Calendar(kTimeZone + Event("t1", "Dup Trip") + Event("t2", "Dup Flight")));
        Write("Tasks/todo.ics",
              "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VTODO\nUID:k\nSUMMARY:Keep Task\nEND:VTODO\n"
              "BEGIN:VTODO\nUID:x\nSUMMARY:Dup Task\nEND:VTODO\nEND:VCALENDAR\n");
        Write("Notes/n1.ics", Calendar("BEGIN:VJOURNAL\r\nUID:n1\r\nSUMMARY:Dup Note\r\nEND:VJOURNAL\r\n"));
        fs::create_directories(Store() + "/Deleted Items");
    }

    // Every file of the store but Deleted Items, hidden ones too (a journal left behind counts), as
    // its bytes. The temporary file of a rewrite that a kill cut short is left out: readers skip
    // it, and it holds nothing the store lacks.
    Snapshot Files() const
    {
        Snapshot files;
        for (const auto& entry : fs::recursive_directory_iterator(Store())) {
            const std::string relative = fs::relative(entry.path(), Store()).string();
            const std::string name = entry.path().filename().string();
            const bool rewriteLeftover = name[0] == '.' && name.find(".replace-") != std::string::npos;
            if (entry.is_regular_file() && relative.rfind("Deleted Items", 0) != 0 && !rewriteLeftover)
                files[relative] = Read(relative);
        }
        return files;
    }

    // The item files in Deleted Items.
    std::vector<std::string> Deleted() const { return FilesIn("Deleted Items"); }

    // A cleaning run, through one connection as the cleaner makes it: every item whose name starts
    // with "Dup", in every folder and sub-folder.
    int CleanDuplicates() const
    {
        int deleted = 0;
        const DispatchRef nameSpace = NameSpace();
        const std::pair<int, const char16_t*> folders[] = {
            {10, u"FullName"}, {9, u"Subject"}, {13, u"Subject"}, {12, u"Subject"}};
        for (const auto& [number, member] : folders) {
            const DispatchRef folder =
                nameSpace.CallObject(u"GetDefaultFolder", {DispatchRef::Number(number)});
            std::vector<DispatchRef> items = Items(folder);
            for (const DispatchRef& sub : SubFolders(folder))
                for (const DispatchRef& item : Items(sub))
                    items.push_back(item);
            for (const DispatchRef& item : items)
                if (item.Text(member).startsWith(QStringLiteral("Dup")) && item.CallMethod(u"Delete") == S_OK)
                    ++deleted;
        }
        return deleted;
    }

    static bool Contains(const ToolRun& run, const char* text)
    {
        return run.out.contains(QLatin1String(text));
    }
};
} // namespace

TEST_F(RestoreTest, RestoringTheLastRunGivesBackEveryFileByteForByte)
{
    const Snapshot before = Files();
    ASSERT_EQ(CleanDuplicates(), 12);
    ASSERT_NE(Files(), before);
    ASSERT_FALSE(Exists("Calendar/Trips/gone.ics"));
    ASSERT_EQ(Deleted().size(), 12u);

    const ToolRun history = Pimstore({"history", "Outlook"});
    EXPECT_EQ(history.status, 0) << history.err.toStdString();
    EXPECT_TRUE(history.out.contains(
        QStringLiteral("\t6 contacts\t4 calendar items\t1 tasks\t1 notes\t0 restored\n")))
        << history.out.toStdString();

    const ToolRun dryRun = Pimstore({"restore", "Outlook", "--last", "--dry-run"});
    EXPECT_EQ(dryRun.status, 0) << dryRun.err.toStdString();
    EXPECT_TRUE(Contains(dryRun, "would restore 12, skipped 0, failed 0")) << dryRun.out.toStdString();
    EXPECT_EQ(Deleted().size(), 12u);

    const ToolRun restore = Pimstore({"restore", "Outlook", "--last"});
    EXPECT_EQ(restore.status, 0) << restore.out.toStdString() << restore.err.toStdString();
    EXPECT_TRUE(Contains(restore, "restored 12, skipped 0, failed 0")) << restore.out.toStdString();
    EXPECT_EQ(Files(), before);
    EXPECT_EQ(Deleted(), std::vector<std::string>());
    EXPECT_TRUE(Pimstore({"history", "Outlook"}).out.contains(QStringLiteral("\t12 restored")));
}

TEST_F(RestoreTest, ItemsOfUtf16FilesGoBackAsTheirOwnBytes)
{
    // Little- and big-endian exports with a character outside the basic plane, one losing its first
    // and last card, one losing every card (and going with them).
    for (const bool little : {true, false}) {
        const std::string mark = little ? "\xFF\xFE" : "\xFE\xFF";
        const std::string side = little ? "le" : "be";
        Write("Contacts/utf16-" + side + ".vcf",
              mark + Utf16(VCard(side + "1", "FN:Dup J\xC3\xB6rg \xF0\x9F\x8E\xB5\r\n") +
                               VCard(side + "2", "FN:Keep M\xC3\xBCller\r\n") +
                               VCard(side + "3", "FN:Dup Last\r\n"),
                           little));
        Write("Contacts/Friends/all-" + side + ".vcf",
              mark + Utf16(VCard(side + "4", "FN:Dup All\r\n"), little));
    }
    const Snapshot before = Files();
    ASSERT_EQ(CleanDuplicates(), 18);
    ASSERT_FALSE(Exists("Contacts/Friends/all-le.vcf"));
    ASSERT_NE(Read("Contacts/utf16-be.vcf"), before.at("Contacts/utf16-be.vcf"));

    const ToolRun restore = Pimstore({"restore", "Outlook", "--last"});
    EXPECT_EQ(restore.status, 0) << restore.out.toStdString() << restore.err.toStdString();
    EXPECT_TRUE(Contains(restore, "restored 18, skipped 0, failed 0")) << restore.out.toStdString();
    EXPECT_EQ(Files(), before);
}

TEST_F(RestoreTest, ASecondRestoreOfTheSameRunSkipsEveryItemAndChangesNothing)
{
    const Snapshot before = Files();
    ASSERT_EQ(CleanDuplicates(), 12);
    ASSERT_EQ(Pimstore({"restore", "Outlook", "--last"}).status, 0);
    ASSERT_EQ(Files(), before);

    const ToolRun again = Pimstore({"restore", "Outlook", "--last"});
    EXPECT_EQ(again.status, 0);
    EXPECT_TRUE(Contains(again, "restored 0, skipped 12, failed 0")) << again.out.toStdString();
    EXPECT_TRUE(Contains(again, "restored already")) << again.out.toStdString();
    EXPECT_EQ(Files(), before);
}

TEST_F(RestoreTest, AnItemOfAFileChangedSinceTheRunGoesBackBesideItsNeighbours)
{
    ASSERT_EQ(CleanDuplicates(), 12);
    // Another program puts a card at the start of the export, and changes the LF file's end.
    const std::string added = VCard("new", "FN:Added Later\r\n");
    const std::string exported = Read("Contacts/export.vcf");
    ASSERT_EQ(exported.substr(0, 3), "\xEF\xBB\xBF");
    Write("Contacts/export.vcf", "\xEF\xBB\xBF" + added + exported.substr(3));
    Write("Contacts/Friends/lf.vcf", LfCard("f2", "Keep F2") + LfCard("f4", "Added F4"));

    const ToolRun restore = Pimstore({"restore", "Outlook", "--last"});
    EXPECT_EQ(restore.status, 0) << restore.out.toStdString();
    EXPECT_TRUE(Contains(restore, "changed since the run")) << restore.out.toStdString();
    EXPECT_EQ(Read("Contacts/export.vcf"), "\xEF\xBB\xBF" + added + VCard("a0", "FN:Dup Zero\r\n") +
                                               VCard("a", "FN:Keep A\r\n") + VCard("b", "FN:Dup B\r\n") +
                                               "\r\n" + VCard("c", "FN:Keep C\r\n") +
                                               VCard("d", "FN:Dup D\r\n"));
    EXPECT_EQ(Read("Contacts/Friends/lf.vcf"), LfCard("f1", "Dup F1") + LfCard("f2", "Keep F2") +
                                                   LfCard("f3", "Dup F3") + LfCard("f4", "Added F4"));
    EXPECT_EQ(Deleted(), std::vector<std::string>());
}

TEST_F(RestoreTest, AnItemWhoseNameIsTakenGoesBackUnderANewName)
{
    const std::string original = Read("Contacts/v1.vcf");
    ASSERT_EQ(CleanDuplicates(), 12);
    const std::string newcomer = VCard("other", "FN:Someone Else\r\n");
    Write("Contacts/v1.vcf", newcomer);

    const ToolRun restore = Pimstore({"restore", "Outlook", "--last"});
    EXPECT_EQ(restore.status, 0) << restore.out.toStdString();
    EXPECT_TRUE(Contains(restore, "is taken")) << restore.out.toStdString();
    EXPECT_EQ(Read("Contacts/v1.vcf"), newcomer);
    EXPECT_EQ(Read("Contacts/v1-2.vcf"), original);
}

TEST_F(RestoreTest, AnItemChangedOrGoneInDeletedItemsIsSkippedAndTheRestGoesBack)
{
    const Snapshot before = Files();
    ASSERT_EQ(CleanDuplicates(), 12);
    Write("Deleted Items/v1.vcf", VCard("v1", "FN:Dup One, edited\r\n"));
    fs::remove(Store() + "/Deleted Items/n1.ics");

    const ToolRun restore = Pimstore({"restore", "Outlook", "--last"});
    EXPECT_EQ(restore.status, 0);
    EXPECT_TRUE(Contains(restore, "restored 10, skipped 2, failed 0")) << restore.out.toStdString();
    EXPECT_TRUE(Contains(restore, "skipped v1.vcf: it changed in Deleted Items since the run"));
    EXPECT_TRUE(Contains(restore, "skipped n1.ics: it is no longer in Deleted Items"));
    EXPECT_FALSE(Exists("Contacts/v1.vcf"));
    EXPECT_EQ(Read("Deleted Items/v1.vcf"), VCard("v1", "FN:Dup One, edited\r\n"));
    EXPECT_EQ(Read("Contacts/export.vcf"), before.at("Contacts/export.vcf"));
}

TEST_F(RestoreTest, ItemsChosenByEntryIdGoBackAlone)
{
    ASSERT_EQ(CleanDuplicates(), 12);
    const ToolRun dump = Pimstore({"dump", "Outlook", "deleted"});
    ASSERT_EQ(dump.status, 0);
    QString entryId;
    for (const QString& line : dump.out.split('\n'))
        if (line.contains(QStringLiteral("Dup B")))
            entryId = line.split('\t').value(2);
    ASSERT_EQ(entryId.size(), 16) << dump.out.toStdString();

    const ToolRun restore = Pimstore({"restore", "Outlook", "--item", entryId});
    EXPECT_EQ(restore.status, 0) << restore.out.toStdString();
    EXPECT_TRUE(Contains(restore, "restored 1, skipped 0, failed 0")) << restore.out.toStdString();
    EXPECT_EQ(Read("Contacts/export.vcf"), "\xEF\xBB\xBF" + VCard("a", "FN:Keep A\r\n") +
                                               VCard("b", "FN:Dup B\r\n") + "\r\n" +
                                               VCard("c", "FN:Keep C\r\n"));
    EXPECT_EQ(Deleted().size(), 11u);
}

// What the history names is outside input: a record cannot make a restore write outside the
// store's item folders, nor into Deleted Items.
TEST_F(RestoreTest, AHistoryRecordCannotSteerARestoreOutsideTheStore)
{
    const std::string copy = VCard("z", "FN:Planted\r\n");
    Write("Deleted Items/planted.vcf", copy);
    const std::string outside = Home() + "/outside/planted.vcf";
    const std::string targets[] = {outside, Store() + "/Contacts/../../outside/planted.vcf",
                                   Store() + "/Deleted Items/planted-2.vcf",
                                   Store() + "/Contacts/.hidden.vcf"};
    std::vector<std::string> lines{"RUN 0000abcd 1700000000"};
    int n = 1;
    for (const std::string& target : targets) {
        HistoryRecord record;
        record.id = "0000abcd." + std::to_string(n++);
        record.kind = "contact";
        record.copy = "planted.vcf";
        record.copyHash = ContentHash::Of(copy);
        record.path = target;
        lines.push_back(RunHistory::RecordLine(record));
    }
    RunHistory history(Store() + "/Deleted Items");
    QString problem;
    ASSERT_TRUE(history.Append(lines, &problem)) << problem.toStdString();

    const ToolRun restore = Pimstore({"restore", "Outlook", "--run", "0000abcd"});
    EXPECT_TRUE(Contains(restore, "restored 0, skipped 4, failed 0")) << restore.out.toStdString();
    EXPECT_FALSE(fs::exists(Home() + "/outside"));
    EXPECT_FALSE(Exists("Deleted Items/planted-2.vcf"));
    EXPECT_FALSE(Exists("Contacts/.hidden.vcf"));
    EXPECT_EQ(Read("Deleted Items/planted.vcf"), copy);
}

TEST_F(RestoreTest, WrongUsageAndUnknownRunsAreRefused)
{
    EXPECT_EQ(Pimstore({"restore", "Outlook"}).status, 2);
    EXPECT_EQ(Pimstore({"restore", "Outlook", "--last", "--run", "0000abcd"}).status, 2);
    EXPECT_EQ(Pimstore({"restore", "Outlook", "--item"}).status, 2);
    EXPECT_EQ(Pimstore({"history"}).status, 2);
    EXPECT_EQ(Pimstore({"restore", "Outlook", "--last"}).status, 1);
    ASSERT_EQ(CleanDuplicates(), 12);
    const ToolRun unknown = Pimstore({"restore", "Outlook", "--run", "ffffffff"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("no run \"ffffffff\""))) << unknown.err.toStdString();
}

// A restore killed at random moments, then run once more, leaves the store as an uninterrupted
// restore does: every item back once, none left in Deleted Items.
TEST_F(RestoreTest, ARestoreKilledAtRandomMomentsIsFinishedByTheNextOne)
{
    // More items, so that a restore takes long enough to be cut anywhere.
    std::string many;
    for (int i = 0; i < 40; ++i) {
        many += VCard("m" + std::to_string(i),
                      "FN:" + std::string(i % 2 ? "Dup" : "Keep") + " Many " + std::to_string(i) + "\r\n");
        Write("Contacts/single" + std::to_string(i) + ".vcf",
              VCard("s" + std::to_string(i), "FN:Dup Single\r\n"));
    }
    Write("Contacts/many.vcf", many);
    const Snapshot before = Files();
    ASSERT_EQ(CleanDuplicates(), 72);
    const std::string saved = Home() + "/after-run";
    fs::copy(Store(), saved, fs::copy_options::recursive);

    Profile profile;
    ProfileList profiles;
    QString problem;
    ASSERT_TRUE(profiles.Load(&problem));
    ASSERT_NE(profiles.Find(QStringLiteral("Outlook")), nullptr);
    profile = *profiles.Find(QStringLiteral("Outlook"));
    auto restoreInChild = [&] {
        const pid_t child = ::fork();
        if (child == 0) {
            RestoreReport report;
            QString why;
            RunRestore(std::make_shared<PimStore>(profile), nullptr).Restore(RestoreChoice(), &report, &why);
            ::_exit(0);
        }
        return child;
    };
    auto reset = [&] {
        fs::remove_all(Store());
        fs::copy(saved, Store(), fs::copy_options::recursive);
    };
    // How long one restore takes here (the quicker of two): the kills land anywhere within it.
    qint64 span = 0;
    for (int measure = 0; measure < 2; ++measure) {
        reset();
        QElapsedTimer timer;
        timer.start();
        int status = 0;
        ::waitpid(restoreInChild(), &status, 0);
        const qint64 took = std::max<qint64>(timer.nsecsElapsed() / 1000, 1000);
        span = measure == 0 ? took : std::min(span, took);
        ASSERT_EQ(Files(), before);
    }

    std::mt19937 random(26);
    for (int trial = 0; trial < 8; ++trial) {
        reset();
        for (int kill = 0; kill < 2; ++kill) {
            const pid_t child = restoreInChild();
            ::usleep(useconds_t(std::uniform_int_distribution<qint64>(0, span)(random)));
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);
        }
        const ToolRun last = Pimstore({"restore", "Outlook", "--last"});
        EXPECT_EQ(last.status, 0) << "trial " << trial << ": " << last.out.toStdString();
        EXPECT_EQ(Files(), before) << "trial " << trial << ": " << last.out.toStdString();
        EXPECT_EQ(Deleted(), std::vector<std::string>()) << "trial " << trial;
    }
}

// Deletions killed at random moments, several runs over, then one whole run: every run the history
// lists, restored newest first, gives back every byte. A record of a deletion that a kill cut short
// counts for nothing; one of a deletion that happened is there.
TEST_F(RestoreTest, RunsKilledAtRandomMomentsCanStillBeUndone)
{
    const Snapshot before = Files();
    auto cleanInChild = [this] {
        const pid_t child = ::fork();
        if (child == 0) {
            CleanDuplicates();
            ::_exit(0);
        }
        return child;
    };
    QElapsedTimer timer;
    timer.start();
    int status = 0;
    ::waitpid(cleanInChild(), &status, 0);
    const qint64 span = std::max<qint64>(timer.nsecsElapsed() / 1000, 1000);
    ASSERT_EQ(Pimstore({"restore", "Outlook", "--last"}).status, 0);
    ASSERT_EQ(Files(), before);

    std::mt19937 random(24);
    for (int kill = 0; kill < 4; ++kill) {
        const pid_t child = cleanInChild();
        ::usleep(useconds_t(std::uniform_int_distribution<qint64>(0, span)(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    CleanDuplicates();
    ASSERT_EQ(Deleted().size(), 12u);

    const ToolRun history = Pimstore({"history", "Outlook"});
    QStringList runs;
    for (const QString& line : history.out.split('\n', Qt::SkipEmptyParts))
        runs.prepend(line.split('\t').value(1));
    ASSERT_FALSE(runs.isEmpty());
    for (const QString& run : runs) {
        const ToolRun restore = Pimstore({"restore", "Outlook", "--run", run});
        EXPECT_EQ(restore.status, 0) << restore.out.toStdString();
    }
    EXPECT_EQ(Files(), before);
    EXPECT_EQ(Deleted(), std::vector<std::string>());
}
