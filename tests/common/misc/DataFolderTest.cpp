// The programs' data folder: <user data folder>/quorvel/<program>/, made private to the user, the
// same way for both programs.

#include "common/misc/DataFolder.h"

#include "platform/win32/WinHandles.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {
class DataFolderTest : public ::testing::Test
{
protected:
    static unsigned Mode(const std::string& path)
    {
        struct stat info;
        return ::stat(path.c_str(), &info) == 0 ? unsigned(info.st_mode & 0777) : 0u;
    }

    TempFolder m_folder;
    ScopedEnv m_home{"HOME", m_folder.File("home").c_str()};
    ScopedEnv m_data{"XDG_DATA_HOME", m_folder.File("data").c_str()};
};
} // namespace

TEST_F(DataFolderTest, EachProgramHasItsFolderUnderTheCompanysMadePrivate)
{
    for (const char* program : {"Kestro", "OL-Kestro"}) {
        SCOPED_TRACE(program);
        char folder[MAX_PATH];
        ASSERT_TRUE(GetProgramDataFolder(program, folder));
        EXPECT_EQ(std::string(folder), m_folder.File("data") + "/quorvel/" + program + "/");
        EXPECT_EQ(Mode(m_folder.File("data/quorvel")), 0700u);
        EXPECT_EQ(Mode(m_folder.File("data/quorvel/") + program), 0700u);
        // Once it is there, the same path again.
        char again[MAX_PATH];
        ASSERT_TRUE(GetProgramDataFolder(program, again));
        EXPECT_STREQ(again, folder);
    }
}

TEST_F(DataFolderTest, AFolderThatCannotBeMadeFailsWithoutHarm)
{
    char folder[MAX_PATH];
    std::strcpy(folder, "intact");
    EXPECT_FALSE(GetProgramDataFolder("Kestro", nullptr));
    EXPECT_FALSE(GetProgramDataFolder(nullptr, folder));
    EXPECT_FALSE(GetProgramDataFolder("", folder));

    // A path longer than 259 characters: nothing of ours is made.
    const std::string tooLong =
        m_folder.File(std::string(100, 'e') + "/" + std::string(100, 'e') + "/" + std::string(59, 'e'));
    {
        ScopedEnv dataHome("XDG_DATA_HOME", tooLong.c_str());
        EXPECT_FALSE(GetProgramDataFolder("Kestro", folder));
    }
    EXPECT_FALSE(std::filesystem::exists(tooLong + "/quorvel"));

    // A level that is a file cannot be made.
    std::filesystem::create_directories(m_folder.File("data"));
    WriteWholeFile(m_folder.File("data/quorvel"), "not a folder");
    EXPECT_FALSE(GetProgramDataFolder("OL-Kestro", folder));
    EXPECT_STREQ(folder, "intact");
}
