/*
 * Checks that OutlookProfileNames lists the sections of profiles.ini in file order, dropping
 * General and repeated names. The file is looked up below XDG_CONFIG_HOME, which the fixture
 * points into a temporary folder.
 */
#include "platform/win32/OutlookProfiles.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class OutlookProfilesTest : public ::testing::Test
{
protected:
    TempFolder m_folder;
    // Must stay declared after m_folder: members are initialised in declaration order, and this
    // initialiser already calls m_folder.File.
    ScopedEnv m_config{"XDG_CONFIG_HOME", m_folder.File("config").c_str()};
};

TEST_F(OutlookProfilesTest, AreTheSectionsOfTheStandInsProfileList)
{
    struct Case
    {
        const char* text; // nullptr: no file
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {nullptr, {"Outlook"}}, // the stand-in's built-in profile
        {"[General]\nDefaultProfile=Work\n[Work]\nPath=/w\n[Gnome]\nEds=1\n", {"Work", "Gnome"}},
        {"[work]\n[WORK]\n[general]\n", {"work"}}, // one name in two spellings, and General, once each
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(no file)");
        // Removes the previous case's file, so the null case really runs without one; an existing
        // but empty file gives no names instead.
        std::filesystem::remove_all(m_folder.File("config"));
        if (c.text) {
            std::filesystem::create_directories(m_folder.File("config/pimstore"));
            std::ofstream(m_folder.File("config/pimstore/profiles.ini")) << c.text;
        }
        EXPECT_EQ(OutlookProfileNames(), c.names);
    }
    EXPECT_EQ(OutlookProfilesFile(), m_folder.File("config") + "/pimstore/profiles.ini");
}
} // namespace
