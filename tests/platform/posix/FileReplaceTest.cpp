// Replacing a file's content: durable when the call returns (the new content synced, then the
// folder that names it), whole after a crash, and through a symbolic link the file it names is
// replaced while the link stays. The settings writer replaces its file the same way.

#include "platform/posix/FileReplace.h"
#include "platform/win32/PrivateProfile.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {
// What each fsync of this program saw, while a test watches.
struct SyncRecord
{
    bool folder;
    dev_t device;
    ino_t inode;
    std::string watchedContent; // the content of the watched file at that moment
};

bool g_watching = false;
std::string g_watchedFile;
std::vector<SyncRecord> g_syncs;
} // namespace

// Every fsync of this test program passes through here, so the tests see what was synced and when.
extern "C" int fsync(int fd)
{
    if (g_watching) {
        struct stat info;
        if (::fstat(fd, &info) == 0)
            g_syncs.push_back(
                SyncRecord{S_ISDIR(info.st_mode), info.st_dev, info.st_ino, ReadWholeFile(g_watchedFile)});
    }
    return int(::syscall(SYS_fsync, fd));
}

namespace {
class FileReplaceTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        g_watching = false;
        g_syncs.clear();
    }

    // Watches the syncs made while `write` replaces `file` with `expected`.
    void Watch(const std::string& file) const
    {
        g_watchedFile = file;
        g_syncs.clear();
        g_watching = true;
    }

    // The folder holding `file` was synced once `file` held `expected`.
    static bool FolderSyncedAfter(const std::string& file, const std::string& expected)
    {
        struct stat folder;
        if (::stat(std::filesystem::path(file).parent_path().c_str(), &folder) != 0)
            return false;
        for (const SyncRecord& sync : g_syncs)
            if (sync.folder && sync.device == folder.st_dev && sync.inode == folder.st_ino &&
                sync.watchedContent == expected)
                return true;
        return false;
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder m_folder;
};
} // namespace

TEST_F(FileReplaceTest, TheSettingsWriterSyncsTheFolderAfterTheRename)
{
    for (const bool existing : {true, false}) {
        SCOPED_TRACE(existing);
        const std::string ini = m_folder.File(existing ? "old.ini" : "new.ini");
        if (existing)
            WriteWholeFile(ini, "[A]\nk=1\n");
        Watch(ini);
        ASSERT_NE(WritePrivateProfileStringA("A", "k", "2", ini.c_str()), 0);
        g_watching = false;
        EXPECT_TRUE(FolderSyncedAfter(ini, "[A]\nk=2\n"));
    }
}

TEST_F(FileReplaceTest, ContentIsReplacedDurablyKeepingPermissions)
{
    const std::string file = m_folder.File("data.txt");
    WriteWholeFile(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    Watch(file);
    EXPECT_EQ(ReplaceFileContent(file, "new content"), 0);
    g_watching = false;
    EXPECT_EQ(ReadWholeFile(file), "new content");
    EXPECT_TRUE(FolderSyncedAfter(file, "new content"));
    struct stat info;
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(Names(), std::vector<std::string>{"data.txt"});

    // A file that does not exist yet is made with the mode asked for.
    const std::string fresh = m_folder.File("fresh.txt");
    EXPECT_EQ(ReplaceFileContent(fresh, "x", 0600), 0);
    ASSERT_EQ(::stat(fresh.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(FileReplaceTest, AModificationTimeGivenIsTheNewContentsOwn)
{
    // A rewrite that keeps the file's time: before 1970 too, where whole seconds lie below zero.
    const std::string file = m_folder.File("kept.txt");
    for (const std::int64_t modifiedNs : {std::int64_t(1700000000123456789), std::int64_t(-1500000000)}) {
        SCOPED_TRACE(modifiedNs);
        WriteWholeFile(file, "old");
        EXPECT_EQ(ReplaceFileContent(file, "new", 0600, &modifiedNs), 0);
        struct stat info;
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        EXPECT_EQ(std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec, modifiedNs);
        EXPECT_EQ(ReadWholeFile(file), "new");
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"kept.txt"});
}

TEST_F(FileReplaceTest, ThroughALinkTheFileItNamesIsReplacedAndTheLinkStays)
{
    std::filesystem::create_directory(m_folder.File("real"));
    const std::string target = m_folder.File("real/data.txt");
    WriteWholeFile(target, "old");
    // A chain of two links, the first one relative.
    std::filesystem::create_symlink(target, m_folder.File("second"));
    std::filesystem::create_symlink("second", m_folder.File("first"));
    EXPECT_EQ(FollowFileLinks(m_folder.File("first")), target);
    EXPECT_EQ(FollowFileLinks(target), target);

    Watch(target);
    EXPECT_EQ(ReplaceFileContent(m_folder.File("first"), "new"), 0);
    g_watching = false;
    EXPECT_TRUE(std::filesystem::is_symlink(m_folder.File("first")));
    EXPECT_TRUE(std::filesystem::is_symlink(m_folder.File("second")));
    EXPECT_EQ(ReadWholeFile(target), "new");
    EXPECT_TRUE(FolderSyncedAfter(target, "new"));
}

TEST_F(FileReplaceTest, AFailedReplaceChangesNothingAndLeavesNoTemporaryFile)
{
    const std::string file = m_folder.File("data.txt");
    WriteWholeFile(file, "old");
    // A folder in the way of the name: the rename fails.
    const std::string folder = m_folder.File("occupied");
    std::filesystem::create_directory(folder);
    std::filesystem::create_directory(folder + "/inside");
    EXPECT_NE(ReplaceFileContent(folder, "new"), 0);
    EXPECT_EQ(ReplaceFileContent(m_folder.File("missing/data.txt"), "new"), ENOENT);
    EXPECT_EQ(ReadWholeFile(file), "old");
    EXPECT_EQ(Names(), (std::vector<std::string>{"data.txt", "occupied"}));
}
