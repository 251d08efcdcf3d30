#include "common/misc/WinUtil.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

TEST(WinUtilTest, ModuleFolderIsTheProgramsFolderWithASlash)
{
    char folder[MAX_PATH];
    ASSERT_EQ(GetModuleFolder(nullptr, folder), 1);
    EXPECT_EQ(std::string(folder), std::filesystem::canonical("/proc/self/exe").parent_path().string() + "/");
    EXPECT_EQ(GetModuleFolder(nullptr, nullptr), 0);
}

TEST(WinUtilTest, FileSizeOfWhatCanBeOpened)
{
    TempFolder folder;
    const std::string empty = folder.File("empty.log");
    const std::string five = folder.File("five.log");
    const std::string pipe = folder.File("pipe");
    const std::string missing = folder.File("missing.log");
    const std::string directory = folder.Folder();
    WriteWholeFile(empty, "");
    WriteWholeFile(five, "12345");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);

    struct Case
    {
        const char* path;
        std::int64_t expected;
    };
    const Case cases[] = {
        {empty.c_str(), 0},
        {five.c_str(), 5},
        {missing.c_str(), -1},
        {directory.c_str(), -1}, // a folder is no file
        {pipe.c_str(), -1},            // and a pipe is never waited on
        {"", -1},
        {nullptr, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path ? c.path : "(null)");
        EXPECT_EQ(GetFileSize(c.path), c.expected);
    }
}

} // namespace
