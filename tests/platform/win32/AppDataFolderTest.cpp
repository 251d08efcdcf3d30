/*
 * Checks the lookup of the common application data folder, which is answered with the XDG data
 * home. The fixture points HOME into a temporary folder and the tests set XDG_DATA_HOME for a
 * limited scope, which keeps the lookups away from the real home. They cover how the path is
 * derived, the making of missing levels on request, and calls that must fail.
 */
#include "platform/win32/AppDataFolder.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class AppDataFolderTest : public ::testing::Test
{
protected:
    HRESULT Get(int folder, char* path) { return SHGetFolderPathA(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path); }

    TempFolder m_folder;
    // Must stay below m_folder: members are initialised in the order of declaration, and this one
    // needs the folder's path.
    ScopedEnv m_home{"HOME", m_folder.File("home").c_str()};
};

TEST_F(AppDataFolderTest, IsTheDataHomeWithoutATrailingSlash)
{
    struct Case
    {
        std::string dataHome;
        std::string expected;
    };
    const Case cases[] = {
        {m_folder.File("data"), m_folder.File("data")},
        {m_folder.File("data") + "//", m_folder.File("data")},
        {"relative", m_folder.File("home") + "/.local/share"},
        {"", m_folder.File("home") + "/.local/share"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataHome);
        ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome.c_str());
        char path[MAX_PATH];
        ASSERT_EQ(Get(CSIDL_COMMON_APPDATA, path), 0);
        EXPECT_EQ(std::string(path), c.expected);
    }
    // Without the create flag nothing is made.
    EXPECT_FALSE(std::filesystem::exists(m_folder.File("data")));
    // The fixture only names this folder and never makes it, so finding it would mean that a
    // lookup did.
    EXPECT_FALSE(std::filesystem::exists(m_folder.File("home")));
}

TEST_F(AppDataFolderTest, CreateFlagMakesTheMissingLevels)
{
    ScopedEnv dataHome("XDG_DATA_HOME", m_folder.File("a/b/c").c_str());
    char path[MAX_PATH];
    ASSERT_EQ(Get(CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, path), 0);
    EXPECT_TRUE(std::filesystem::is_directory(m_folder.File("a/b/c")));
    // This is a level made on the way, not the folder asked for; it too must have mode 0700.
    const auto mode = std::filesystem::status(m_folder.File("a/b")).permissions();
    EXPECT_EQ(mode, std::filesystem::perms::owner_all);
}

TEST_F(AppDataFolderTest, FailsForOtherFoldersAndBadPlaces)
{
    char path[MAX_PATH];
    EXPECT_LT(Get(0x001a, path), 0); // the per-user roaming folder is not offered
    // The buffer was never initialised, so the failing call itself must have made it an empty
    // string.
    EXPECT_STREQ(path, "");
    EXPECT_LT(Get(CSIDL_COMMON_APPDATA, nullptr), 0);

    // The name alone is short enough for common file systems; it is the whole path that is too
    // long for the buffer. The length must be found out before anything is made on disk.
    const std::string tooLong = m_folder.File(std::string(250, 'x'));
    {
        ScopedEnv dataHome("XDG_DATA_HOME", tooLong.c_str());
        EXPECT_LT(Get(CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, path), 0);
        EXPECT_FALSE(std::filesystem::exists(tooLong));
    }

    // A plain file stands where a parent folder is needed, so the level below it cannot be made.
    WriteWholeFile(m_folder.File("file"), "");
    ScopedEnv dataHome("XDG_DATA_HOME", m_folder.File("file/below").c_str());
    EXPECT_LT(Get(CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, path), 0);
    EXPECT_STREQ(path, "");
}

} // namespace
