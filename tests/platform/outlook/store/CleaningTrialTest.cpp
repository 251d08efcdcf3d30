// Kill trial of a cleaning run: a child process deletes a fixed set of duplicates through the
// stand-in, as the cleaner does, and is killed with SIGKILL at a random moment; then one more full
// run deletes what is left. The files on disk, read as bytes, must then be exactly those an
// uninterrupted run leaves: every item file the same, Deleted Items the same contents (under
// whatever names), no deletion journal left, and every file's modification time as it was. So no
// item is both in its file and in Deleted Items, and none is lost, whatever moment the kill hit.
// Hidden temporary files of writes that a kill cut short hold no item any reader sees: they are
// counted, not compared.
//
// The store mixes what real exports hold: multi-item files with LF and with CR LF line ends, one
// with a UTF-8 byte-order mark, a UTF-16 export, a calendar file, and one-item vdir files.
// Deletions an interrupted run journalled are finished by the next run that deletes anything, so
// before each full run (the uninterrupted one too) a fresh duplicate is added that it deletes.
//
// The kill moments come from a seed, printed (KESTRIN_TRIAL_SEED gives another); how a moment
// falls within the child's work still depends on the machine's speed at the time.

#include "tests/platform/outlook/StoreFixture.h"

#include "platform/outlook/base/StandinLog.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
constexpr int kKills = 24;
const QString kDuplicate = QStringLiteral("duplicate");

// A vCard with the given line ends; a duplicate carries the note the run deletes by.
std::string Card(const std::string& uid, const std::string& name, bool duplicate, const char* lineEnd)
{
    std::string card = "BEGIN:VCARD\nVERSION:3.0\nUID:" + uid + "\nFN:" + name + "\nN:" + name + ";;;;\n" +
                       (duplicate ? "NOTE:duplicate\n" : "") + "TEL;TYPE=CELL:+49 170 " + uid +
                       "\nEND:VCARD\n";
    std::string text;
    for (const char c : card)
        text += c == '\n' ? std::string(lineEnd) : std::string(1, c);
    return text;
}

std::string Event(const std::string& uid, const std::string& subject, bool duplicate)
{
    return "BEGIN:VEVENT\r\nUID:" + uid +
           "\r\nDTSTART:20240301T100000Z\r\nDTEND:20240301T110000Z\r\nSUMMARY:" + subject + "\r\n" +
           (duplicate ? "DESCRIPTION:duplicate\r\n" : "") + "END:VEVENT\r\n";
}

// The store's files as bytes: every file outside Deleted Items by its path, Deleted Items by
// content alone (the names of copies may differ between runs), and the hidden files the
// stand-in keeps beside an item file (deletion journals) by path.
struct DiskState
{
    std::map<std::string, std::string> files;
    std::multiset<std::string> deleted;
    std::vector<std::string> journals;
    std::size_t leftoverTemporaries = 0; // hidden files of a write a kill cut short
    // Modification times of the files outside Deleted Items: a rewrite keeps them, since items
    // without a time of their own take their file's.
    std::map<std::string, std::int64_t> modified;

    bool operator==(const DiskState& other) const
    {
        return files == other.files && deleted == other.deleted && journals == other.journals;
    }
};

class CleaningTrialTest : public StoreFixture
{
protected:
    void LayOut() const
    {
        fs::remove_all(Store());
        std::string lf;
        std::string crlf = "\xEF\xBB\xBF";
        std::string wide;
        for (int i = 0; i < 6; ++i) {
            const std::string n = std::to_string(i);
            lf += Card("lf" + n, "Lena " + std::to_string(i / 2), i % 2 == 1, "\n");
            crlf += Card("cr" + n, "Jörg " + std::to_string(i / 2), i % 2 == 0, "\r\n");
        }
        for (int i = 0; i < 4; ++i)
            wide += Card("w" + std::to_string(i), "Zoë " + std::to_string(i / 2), i % 2 == 1, "\r\n");
        Write("Contacts/export-lf.vcf", lf);
        Write("Contacts/export-crlf.vcf", crlf);
        Write("Contacts/export-utf16.vcf", "\xFF\xFE" + Utf16(wide, true));
        for (int i = 0; i < 8; ++i)
            Write("Contacts/v" + std::to_string(i) + ".vcf",
                  Card("v" + std::to_string(i), "Vera " + std::to_string(i / 2), i % 2 == 1, "\r\n"));
        std::string events;
        for (int i = 0; i < 6; ++i)
            events += Event("e" + std::to_string(i), "Meeting " + std::to_string(i / 2), i % 3 == 2);
        Write("Calendar/export.ics", Calendar(events));
        fs::create_directories(Store() + "/Deleted Items");
    }

    // The duplicate that each full run finds besides what is left of the set.
    void AddFreshDuplicate() const { Write("Contacts/fresh.vcf", Card("fresh", "Vera 0", true, "\r\n")); }

    // In a child process: one cleaning run, deleting every duplicate of Contacts and Calendar.
    pid_t StartCleaning() const
    {
        const pid_t child = ::fork();
        if (child != 0)
            return child;
        StandinLog::SetSink([](const QString&) {});
        {
            std::vector<DispatchRef> duplicates;
            for (const int folder : {10, 9})
                for (const DispatchRef& item : Items(Folder(folder)))
                    if (item.Text(u"Body") == kDuplicate)
                        duplicates.push_back(item);
            for (const DispatchRef& item : duplicates)
                item.CallMethod(u"Delete");
        }
        ::_exit(0);
    }

    static bool RanToTheEnd(pid_t child)
    {
        int status = 0;
        return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    static std::string Bytes(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    DiskState State() const
    {
        DiskState state;
        const std::string root = Store() + "/";
        // While a child runs, files come and go under the walk: one that went is not counted.
        std::error_code error;
        for (fs::recursive_directory_iterator entry(root, error), end; !error && entry != end;
             entry.increment(error)) {
            std::error_code gone;
            if (!entry->is_regular_file(gone))
                continue;
            const std::string relative = entry->path().string().substr(root.size());
            const std::string name = entry->path().filename().string();
            const bool inDeletedItems = relative.rfind("Deleted Items/", 0) == 0;
            if (name[0] == '.') {
                if (name.find(".pimstore-journal") != std::string::npos)
                    state.journals.push_back(relative);
                else
                    ++state.leftoverTemporaries;
            } else if (inDeletedItems) {
                state.deleted.insert(Bytes(entry->path()));
            } else {
                state.files[relative] = Bytes(entry->path());
                struct stat info;
                if (::stat(entry->path().c_str(), &info) == 0)
                    state.modified[relative] =
                        std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
            }
        }
        std::sort(state.journals.begin(), state.journals.end());
        return state;
    }

    // The paths whose bytes differ between two states, for the failure message.
    static std::string Differences(const DiskState& got, const DiskState& want)
    {
        std::string text;
        for (const auto& [path, bytes] : want.files) {
            const auto found = got.files.find(path);
            if (found == got.files.end())
                text += " missing " + path + ";";
            else if (found->second != bytes)
                text += " changed " + path + ";";
        }
        for (const auto& [path, bytes] : got.files)
            if (!want.files.count(path))
                text += " extra " + path + ";";
        if (got.deleted != want.deleted)
            text += " Deleted Items holds " + std::to_string(got.deleted.size()) + " copies, not the " +
                    std::to_string(want.deleted.size()) + " expected (or other contents);";
        for (const std::string& journal : got.journals)
            text += " journal left: " + journal + ";";
        return text;
    }

    static unsigned Seed()
    {
        const char* given = std::getenv("KESTRIN_TRIAL_SEED");
        return given ? unsigned(std::strtoul(given, nullptr, 10)) : 20261217u;
    }
};
} // namespace

TEST_F(CleaningTrialTest, AfterAKillAtAnyMomentAndOneMoreRunTheFilesAreThoseOfAnUninterruptedRun)
{
    // The uninterrupted run, and how long it takes, over which the kills spread.
    LayOut();
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(RanToTheEnd(StartCleaning()));
    const auto took =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    AddFreshDuplicate();
    ASSERT_TRUE(RanToTheEnd(StartCleaning()));
    const DiskState uninterrupted = State();
    // The run did its work: every duplicate is in Deleted Items and in no file, every other item stays.
    ASSERT_EQ(uninterrupted.deleted.size(), 3u + 3u + 2u + 4u + 2u + 1u);
    for (const auto& [path, bytes] : uninterrupted.files) {
        EXPECT_EQ(bytes.find("duplicate"), std::string::npos) << path;
        EXPECT_EQ(bytes.find(std::string("d\0u\0p\0l\0i\0c\0a\0t\0e", 17)), std::string::npos) << path;
    }
    EXPECT_EQ(uninterrupted.files.size(), 3u + 4u + 1u);
    ASSERT_TRUE(uninterrupted.journals.empty());

    const unsigned seed = Seed();
    std::cout << "kill trial seed: " << seed << " (set KESTRIN_TRIAL_SEED for others)\n";
    std::mt19937 random(seed);
    int hitMidRun = 0;
    std::size_t leftoverTemporaries = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill) + " of seed " + std::to_string(seed));
        LayOut();
        const DiskState laidOut = State();
        // Half the kills come at a moment of the run's time, half once a given number of copies
        // has reached Deleted Items (and a moment later), so that some surely hit deletions.
        const auto wait = std::chrono::microseconds(
            std::uniform_int_distribution<long long>(0, (kill % 2 == 0 ? took.count() : 2000))(random));
        const std::size_t copies = std::size_t(std::uniform_int_distribution<int>(1, 14)(random));
        const pid_t child = StartCleaning();
        ASSERT_GT(child, 0);
        int status = 0;
        bool ended = false;
        if (kill % 2 == 1) {
            while (!ended && State().deleted.size() < copies)
                ended = ::waitpid(child, &status, WNOHANG) == child || (::usleep(100), false);
        }
        if (!ended) {
            std::this_thread::sleep_for(wait);
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        const DiskState killed = State();
        const std::size_t done = killed.deleted.size();
        hitMidRun += WIFSIGNALED(status) && (done > 0 || !killed.journals.empty()) &&
                             (done < uninterrupted.deleted.size() - 1 || !killed.journals.empty())
                         ? 1
                         : 0;

        AddFreshDuplicate();
        ASSERT_TRUE(RanToTheEnd(StartCleaning()));
        const DiskState after = State();
        leftoverTemporaries += after.leftoverTemporaries;
        EXPECT_TRUE(after == uninterrupted) << Differences(after, uninterrupted);
        for (const auto& [path, time] : after.modified)
            EXPECT_EQ(time, laidOut.modified.at(path)) << path;
    }
    // How many kills came in the middle of the work, and what hidden files of cut-short writes
    // they left (no item, no reader sees them).
    std::cout << kKills << " kills, " << hitMidRun << " in the middle of the deletions, "
              << leftoverTemporaries << " hidden temporary files left by them\n";
}
