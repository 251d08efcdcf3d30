// Reading changes nothing: walking every folder, or dumping it with pimstore, leaves every file and
// folder of the store as it was, even with deletions of a crashed run pending in a journal, a
// journal that no longer matches its file, and default folders that do not exist yet.

#include "tests/platform/outlook/StoreFixture.h"

#include "TempFolder.h"

#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
class ReadingChangesNothingTest : public StoreFixture
{
protected:
    // Everything under the home: each path with its kind, mode, size, content and modification time.
    std::map<std::string, std::string> Snapshot() const
    {
        std::map<std::string, std::string> entries;
        for (const auto& entry : fs::recursive_directory_iterator(Home())) {
            struct stat st;
            if (::lstat(entry.path().c_str(), &st) != 0)
                continue;
            std::string description = std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
                                      std::to_string(st.st_mtim.tv_sec) + "." +
                                      std::to_string(st.st_mtim.tv_nsec);
            if (S_ISREG(st.st_mode))
                description += "\n" + ReadWholeFile(entry.path().string());
            entries[entry.path().string()] = description;
        }
        return entries;
    }

    // Deletes the named items of Contacts in a child process that ends before it lets go of them,
    // as a crash would: their deletions stay in the file's journal.
    void DeleteAndCrash(const QStringList& names) const
    {
        const pid_t child = ::fork();
        if (child == 0) {
            int deleted = 0;
            const std::vector<DispatchRef> items = Items(Folder(10)); // held until the end
            for (const DispatchRef& item : items)
                if (names.contains(item.Text(u"FullName")))
                    deleted += item.CallMethod(u"Delete") == S_OK ? 1 : 0;
            ::_exit(deleted == names.size() ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    void ReadEverything() const
    {
        for (const int number : {10, 9, 13, 12, 3}) {
            const DispatchRef folder = Folder(number);
            ASSERT_TRUE(folder) << number;
            std::vector<DispatchRef> folders{folder};
            while (!folders.empty()) {
                const DispatchRef current = folders.back();
                folders.pop_back();
                for (const DispatchRef& item : Items(current))
                    EXPECT_FALSE(item.Text(u"EntryID").isEmpty());
                for (const DispatchRef& sub : SubFolders(current))
                    folders.push_back(sub);
            }
        }
    }
};
} // namespace

TEST_F(ReadingChangesNothingTest, WalkingTheStoreWritesNothing)
{
    Write("Contacts/export.vcf",
          VCard("a", "FN:Ann\r\n") + VCard("b", "FN:Bob\r\n") + VCard("c", "FN:Cy\r\n"));
    Write("Contacts/Work/other.vcf", VCard("d", "FN:Dee\r\n") + VCard("e", "FN:Eve\r\n"));
    DeleteAndCrash({QStringLiteral("Bob")});
    // A journal whose file another program rewrote since.
    Write("Contacts/Work/.other.vcf.pimstore-journal",
          "PIMSTORE-JOURNAL 1\nBASE 1 0000000000000001\nDEL 0 1 0\n");
    ASSERT_TRUE(Exists("Contacts/.export.vcf.pimstore-journal"));
    // Calendar, Tasks and Notes do not exist yet.
    ASSERT_FALSE(Exists("Calendar"));

    const std::map<std::string, std::string> before = Snapshot();
    ReadEverything();
    // The pending deletion is applied by every reader, without writing it into the file.
    QStringList names;
    for (const DispatchRef& item : Items(Folder(10)))
        names << item.Text(u"FullName");
    EXPECT_EQ(names, (QStringList{QStringLiteral("Ann"), QStringLiteral("Cy")}));
    EXPECT_EQ(Snapshot(), before);

    // pimstore reads the same way.
    for (const char* folder : {"contacts", "calendar", "tasks", "notes", "deleted"}) {
        const ToolRun dump =
            Pimstore({QStringLiteral("dump"), QStringLiteral("Outlook"), QString::fromLatin1(folder)});
        EXPECT_EQ(dump.status, 0) << folder << ": " << dump.err.toStdString();
    }
    EXPECT_EQ(Snapshot(), before);
}
