// The desktop's base folders: absolute variables win, relative ones are ignored, and without a
// home folder there is none.

#include "platform/posix/XdgFolders.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

TEST(XdgFoldersTest, AbsoluteVariablesWinAndTheHomeFolderIsTheFallback)
{
    struct Case
    {
        const char* home;
        const char* data;   // XDG_DATA_HOME, null: unset
        const char* config; // XDG_CONFIG_HOME, null: unset
        const char* dataHome;
        const char* configHome;
    };
    // An empty variable counts like an unset one. A trailing slash is dropped before joining, so
    // /home/ann/ gives no double slash, and a home of / gives /.local/share.
    const Case cases[] = {
        {"/home/ann", "/srv/data", "/srv/config", "/srv/data", "/srv/config"},
        {"/home/ann", nullptr, nullptr, "/home/ann/.local/share", "/home/ann/.config"},
        {"/home/ann/", "", "", "/home/ann/.local/share", "/home/ann/.config"},
        {"/home/ann", "relative/data", "relative", "/home/ann/.local/share", "/home/ann/.config"},
        {"/home/ann", "/srv/data//", "/srv/config/", "/srv/data", "/srv/config"},
        {"/", nullptr, nullptr, "/.local/share", "/.config"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.home) + " " + (c.data ? c.data : "(unset)"));
        ScopedEnv home("HOME", c.home);
        ScopedEnv data("XDG_DATA_HOME", c.data);
        ScopedEnv config("XDG_CONFIG_HOME", c.config);
        EXPECT_EQ(XdgDataHome(), c.dataHome);
        EXPECT_EQ(XdgConfigHome(), c.configHome);
    }
}

TEST(XdgFoldersTest, WithoutAnAbsoluteHomeTheAccountsHomeFolderIsUsed)
{
    const passwd* account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    // Copied into a string because getpwuid returns static storage that a later call may
    // overwrite. An account folder that is not absolute counts as no home.
    const std::string expected = account->pw_dir && account->pw_dir[0] == '/' ? account->pw_dir : "";
    // The cast gives all three entries one type; with a bare nullptr the list's element type could
    // not be deduced.
    for (const char* home : {static_cast<const char*>(nullptr), "", "relative/home"}) {
        SCOPED_TRACE(home ? home : "(unset)");
        ScopedEnv variable("HOME", home);
        // Unset, so that the data folder can only come from the home folder.
        ScopedEnv data("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(HomeFolder(), expected);
        // Without a home the result is empty, not a path under the root.
        EXPECT_EQ(XdgDataHome(), expected.empty() ? "" : (expected == "/" ? "" : expected) + "/.local/share");
    }
}
