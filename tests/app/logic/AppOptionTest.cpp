/*
 * Checks how the options travel between g_AppOption and the settings file, and where GetDataFolder
 * puts the program's data. Most option tests load first, change or inspect the global record,
 * save, and then read the file's text or load again. The fixture redirects g_IniUtil and two
 * environment variables into a temporary folder, so these process-wide settings must be put back
 * after each test. The data folder tests then vary the environment and the folders on disk to
 * reach the fallback and the failures.
 */
#include "app/logic/Apputil.h"

#include "TempFolder.h"
#include "common/misc/CxIniUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

// The file a first save writes: the one section, every stored key in the record's order.
const char* const kFirstSave = "[OLKestroOption]\n"
                               "CaseSensitive=1\n"
                               "AppFlag=15\n"
                               "AddrAll=1\n"
                               "DateAll=1\n"
                               "TaskAll=1\n"
                               "NoteAll=1\n"
                               "AddrFirstName=1\n"
                               "AddrMiddleName=1\n"
                               "AddrLastName=1\n"
                               "AddrEmail1=1\n"
                               "AddrEmail2=0\n"
                               "AddrEmail3=0\n"
                               "AddrBusiPhone=0\n"
                               "AddrHomePhone=0\n"
                               "AddrBusiAddr=0\n"
                               "AddrHomeAddr=0\n"
                               "AddrMobilePhone=0\n"
                               "AddrCompany=0\n"
                               "AddrTitle=0\n"
                               "AddrFax=0\n"
                               "DateDesc=1\n"
                               "DateStartTime=1\n"
                               "DateEndTime=1\n"
                               "DateAllDayEvent=1\n"
                               "DateLocation=0\n"
                               "DateNotes=0\n"
                               "DateRepeat=0\n"
                               "TodoDesc=1\n"
                               "TodoPriority=0\n"
                               "TodoDueDate=0\n"
                               "TodoNotes=0\n"
                               "MemoDesc=1\n"
                               "MemoNotes=0\n"
                               "QuitRemind=1\n"
                               "EnableDebug=0\n"
                               "LogLevel=3\n"
                               "SubFolder=0\n";

// Every test works on a settings file and data folders of its own; the real home is never seen.
class AppOptionTest : public ::testing::Test
{
protected:
    // Neither "home" nor "data" exists yet; only their names are set, so a test can tell which of
    // them GetDataFolder made.
    AppOptionTest()
        : m_home("HOME", m_folder.File("home").c_str()), m_dataHome("XDG_DATA_HOME", m_folder.File("data").c_str())
    {
        // The path is copied out before SetIniPath replaces it, so the destructor has its own text
        // to restore.
        std::strcpy(m_savedIniPath, g_IniUtil.GetIniPath());
        g_IniUtil.SetIniPath(Ini().c_str());
    }
    ~AppOptionTest() override
    {
        g_IniUtil.SetIniPath(m_savedIniPath);
        // The record is global, so changed options would otherwise reach the next test.
        g_AppOption = AppOption{};
    }

    std::string Ini() const { return m_folder.File("quorvel.ini"); }

    // Gives the permission bits alone, without the file type. A path that cannot be read gives 0,
    // which matches none of the modes expected below.
    static mode_t Mode(const std::string& path)
    {
        struct stat info;
        return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    }

    // The folder is declared first because the two settings after it take their paths from it.
    // Members end in reverse order, so the environment is restored before the folder is removed.
    TempFolder m_folder;
    ScopedEnv m_home;
    ScopedEnv m_dataHome;
    char m_savedIniPath[MAX_PATH];
};

TEST_F(AppOptionTest, FirstRunStartsWithTheDefaults)
{
    LoadAppOption();
    const AppOption& o = g_AppOption;
    EXPECT_TRUE(o.CaseSensitive);
    // The four kinds together make the 15 that a first save writes as AppFlag.
    EXPECT_EQ(o.AppFlag, APP_CONTACTS | APP_CALENDAR | APP_TASKS | APP_NOTES);
    EXPECT_TRUE(o.AddrAll && o.DateAll && o.TaskAll && o.NoteAll);
    // Contacts by first, middle and last name and first e-mail address.
    EXPECT_TRUE(o.AddrFirstName && o.AddrMiddleName && o.AddrLastName && o.AddrEmail1);
    EXPECT_FALSE(o.AddrEmail2 || o.AddrEmail3 || o.AddrBusiPhone || o.AddrHomePhone || o.AddrBusiAddr ||
                 o.AddrHomeAddr || o.AddrMobilePhone || o.AddrCompany || o.AddrTitle || o.AddrFax);
    // Calendar items by description, start, end and all-day flag.
    EXPECT_TRUE(o.DateDesc && o.DateStartTime && o.DateEndTime && o.DateAllDayEvent);
    EXPECT_FALSE(o.DateLocation || o.DateNotes || o.DateRepeat);
    // Tasks and notes by description.
    EXPECT_TRUE(o.TodoDesc && o.MemoDesc);
    EXPECT_FALSE(o.TodoPriority || o.TodoDueDate || o.TodoNotes || o.MemoNotes);
    EXPECT_TRUE(o.QuitRemind);
    EXPECT_FALSE(o.EnableDebug);
    EXPECT_EQ(o.LogLevel, 3);
    EXPECT_FALSE(o.SubFolder);
    EXPECT_STREQ(o.ProfileName, "");
    EXPECT_STREQ(o.Password, "");
    // Loading alone creates no settings file; that is left to the first save.
    EXPECT_FALSE(std::filesystem::exists(Ini()));
}

TEST_F(AppOptionTest, FirstSaveWritesTheSectionWithEveryKeyInOrder)
{
    LoadAppOption();
    SaveAppOption();
    // The whole text is compared, so a new, renamed or moved key must be changed in kFirstSave as
    // well.
    EXPECT_EQ(ReadWholeFile(Ini()), kFirstSave);
}

TEST_F(AppOptionTest, ValuesAreTakenAsTheyAreAndSavedBack)
{
    // Each line is a different case: zero, a plain number, a flag above 1, a word, a number with
    // leading blanks and trailing letters, and an empty value.
    WriteWholeFile(Ini(), "[OLKestroOption]\nAppFlag=0\nLogLevel=2\nSubFolder=7\nAddrEmail2=yes\n"
                          "DateNotes=  5abc\nCaseSensitive=\n");
    LoadAppOption();
    EXPECT_EQ(g_AppOption.AppFlag, 0); // the source page then shows no kind ticked
    EXPECT_EQ(g_AppOption.LogLevel, 2); // no range test here: the debug log clamps
    EXPECT_TRUE(g_AppOption.SubFolder);
    EXPECT_FALSE(g_AppOption.AddrEmail2); // not a number: 0
    // Blanks before the number are skipped and reading stops at the first letter, so "  5abc"
    // counts as 5 and sets the flag.
    EXPECT_TRUE(g_AppOption.DateNotes);
    EXPECT_TRUE(g_AppOption.CaseSensitive); // empty value: the default

    SaveAppOption();
    // A separate reader looks at the file itself. Its default of -1 is none of the expected
    // values, so a missing key cannot pass for a stored one.
    CxIniUtil file("", m_folder.Folder().c_str(), "quorvel.ini");
    EXPECT_EQ(file.ReadInt("OLKestroOption", "AppFlag", -1), 0);
    EXPECT_EQ(file.ReadInt("OLKestroOption", "LogLevel", -1), 2);
    // The flag was read from 7 but is written as 1, because the record holds only true or false.
    EXPECT_EQ(file.ReadInt("OLKestroOption", "SubFolder", -1), 1);
    EXPECT_EQ(file.ReadInt("OLKestroOption", "CaseSensitive", -1), 1);
}

TEST_F(AppOptionTest, ChangedCriteriaAreThereInTheNextRun)
{
    // The changes go both ways: criteria that are on by default are cleared and others are set, so
    // a load that merely gave the defaults would fail.
    LoadAppOption();
    g_AppOption.CaseSensitive = false;
    g_AppOption.AddrFirstName = false;
    g_AppOption.AddrFax = true;
    g_AppOption.DateRepeat = true;
    g_AppOption.TodoDueDate = true;
    g_AppOption.MemoNotes = true;
    g_AppOption.MemoDesc = false;
    g_AppOption.EnableDebug = true;
    g_AppOption.AppFlag = APP_TASKS;
    SaveAppOption();

    // Fills the record with nonzero bytes to stand for a new run; a field that the load leaves
    // alone then shows up.
    std::memset(&g_AppOption, 0xFF, sizeof(g_AppOption));
    LoadAppOption();
    EXPECT_FALSE(g_AppOption.CaseSensitive);
    EXPECT_FALSE(g_AppOption.AddrFirstName);
    // This one was not changed, so it comes back as the default that was saved.
    EXPECT_TRUE(g_AppOption.AddrMiddleName);
    EXPECT_TRUE(g_AppOption.AddrFax);
    EXPECT_TRUE(g_AppOption.DateRepeat);
    EXPECT_TRUE(g_AppOption.TodoDueDate);
    EXPECT_TRUE(g_AppOption.MemoNotes);
    EXPECT_FALSE(g_AppOption.MemoDesc);
    EXPECT_TRUE(g_AppOption.EnableDebug);
    EXPECT_EQ(g_AppOption.AppFlag, APP_TASKS);
    EXPECT_STREQ(g_AppOption.ProfileName, ""); // the record was zeroed before reading
}

TEST_F(AppOptionTest, ProfileAndPasswordAreNeverStored)
{
    LoadAppOption();
    // Both texts are set in the record before the save, so their absence from the file is the
    // save's doing.
    std::strcpy(g_AppOption.ProfileName, "WorkProfile");
    std::strcpy(g_AppOption.Password, "s3cret-Passw0rd");
    SaveAppOption();
    const std::string text = ReadWholeFile(Ini());
    EXPECT_EQ(text, kFirstSave);
    EXPECT_EQ(text.find("WorkProfile"), std::string::npos);
    EXPECT_EQ(text.find("s3cret"), std::string::npos);

    // Loading again empties both fields, which still held the texts after the save.
    LoadAppOption();
    EXPECT_STREQ(g_AppOption.ProfileName, "");
    EXPECT_STREQ(g_AppOption.Password, "");
}

TEST_F(AppOptionTest, UnknownKeysAndOtherSectionsAreLeftAlone)
{
    // The section and one key are in lower case, the lines end in CR LF, and another section has a
    // LogLevel of its own.
    const std::string before = "; written by hand\r\n"
                               "[Kestro]\r\n"
                               "AppID=3\r\n"
                               "\r\n"
                               "[olkestrooption]\r\n"
                               "appflag=3\r\n"
                               "FutureKey=keep me\r\n"
                               "\r\n"
                               "[Elsewhere]\r\n"
                               "LogLevel=9\r\n";
    WriteWholeFile(Ini(), before);
    LoadAppOption();
    // The lower-case section and key are found, so names are matched without regard to case.
    EXPECT_EQ(g_AppOption.AppFlag, 3);
    // The section has no LogLevel, so the default 3 applies; the 9 under [Elsewhere] must not be
    // picked up.
    EXPECT_EQ(g_AppOption.LogLevel, 3);
    SaveAppOption();

    const std::string after = ReadWholeFile(Ini());
    // Searching backwards from position 0 can match only at the start, so this tests how the file
    // begins. The old lines keep their order and spelling, and the first missing key follows
    // FutureKey.
    EXPECT_EQ(after.rfind("; written by hand\r\n[Kestro]\r\nAppID=3\r\n\r\n[olkestrooption]\r\nappflag=3\r\n"
                          "FutureKey=keep me\r\nCaseSensitive=1\r\n",
                          0),
              0u)
        << after;
    // The added keys end before the blank line, so the gap to the next section stays, and they
    // take the file's CR LF endings.
    EXPECT_NE(after.find("SubFolder=0\r\n\r\n[Elsewhere]\r\nLogLevel=9\r\n"), std::string::npos) << after;
    EXPECT_EQ(after.find("AppFlag"), std::string::npos); // the existing key was updated in place
}

TEST_F(AppOptionTest, DataFolderIsMadeUnderTheUsersDataFolder)
{
    char folder[MAX_PATH];
    ASSERT_TRUE(GetDataFolder(folder));
    // The result ends in "/", so a file name can be appended directly.
    const std::string expected = m_folder.File("data") + "/quorvel/OL-Kestro/";
    EXPECT_EQ(std::string(folder), expected);
    // Each level that had to be made is open to its owner only, the data home itself included.
    EXPECT_EQ(Mode(m_folder.File("data")), 0700u);
    EXPECT_EQ(Mode(m_folder.File("data/quorvel")), 0700u);
    EXPECT_EQ(Mode(m_folder.File("data/quorvel/OL-Kestro")), 0700u);

    // Once it is there, the same path again.
    char again[MAX_PATH];
    ASSERT_TRUE(GetDataFolder(again));
    EXPECT_STREQ(again, folder);
    // With an absolute XDG_DATA_HOME the home folder is not touched at all.
    EXPECT_FALSE(std::filesystem::exists(m_folder.File("home")));
}

TEST_F(AppOptionTest, WithoutAnAbsoluteDataHomeTheHomeFolderIsUsed)
{
    // Unset, empty and relative values are treated alike: none of them names a usable place, so
    // the folder goes below HOME.
    const char* dataHomes[] = {nullptr, "", "relative/data"};
    for (const char* dataHome : dataHomes) {
        SCOPED_TRACE(dataHome ? dataHome : "(unset)");
        // Removed for each round, so that the levels and their modes are made anew and not left
        // over from the round before.
        std::filesystem::remove_all(m_folder.File("home"));
        // Overrides the fixture's value for one round and puts it back at the end of it.
        ScopedEnv unset("XDG_DATA_HOME", dataHome);
        char folder[MAX_PATH];
        ASSERT_TRUE(GetDataFolder(folder));
        EXPECT_EQ(std::string(folder), m_folder.File("home") + "/.local/share/quorvel/OL-Kestro/");
        EXPECT_EQ(Mode(m_folder.File("home/.local")), 0700u);
        EXPECT_EQ(Mode(m_folder.File("home/.local/share")), 0700u);
        EXPECT_EQ(Mode(m_folder.File("home/.local/share/quorvel/OL-Kestro")), 0700u);
    }
}

TEST_F(AppOptionTest, DataFolderFailsWithoutHarm)
{
    char folder[MAX_PATH];
    // A marker that shows whether a failing call writes to the caller's buffer; it is checked
    // once, after the last failure.
    std::strcpy(folder, "intact");
    EXPECT_FALSE(GetDataFolder(nullptr));

    // A path longer than 259 characters: nothing of ours is made. One of exactly 259 is fine.
    const std::size_t ours = std::string("/quorvel/OL-Kestro/").size();
    // With a scratch folder of 25 characters including its "/", and 19 for our part, 215 are left
    // for the name: 25 + 215 + 19 = 259. One more letter makes 260.
    const std::size_t fitting = 259 - ours - m_folder.Folder().size();
    const std::string longest = m_folder.File(std::string(fitting, 'd'));
    const std::string tooLong = m_folder.File(std::string(fitting + 1, 'e'));
    {
        ScopedEnv dataHome("XDG_DATA_HOME", tooLong.c_str());
        EXPECT_FALSE(GetDataFolder(folder));
        // The length must be tested before our own levels are made, or a refused path would leave
        // a folder behind.
        EXPECT_FALSE(std::filesystem::exists(tooLong + "/quorvel"));
    }
    {
        ScopedEnv dataHome("XDG_DATA_HOME", longest.c_str());
        // This call succeeds, so it gets a buffer of its own and leaves the marker in the other
        // one alone.
        char fits[MAX_PATH];
        ASSERT_TRUE(GetDataFolder(fits));
        EXPECT_EQ(std::strlen(fits), 259u);
    }

    // A level that is a file cannot be made.
    std::filesystem::create_directories(m_folder.File("data"));
    // The fixture's data home is in force again here, so this file sits exactly where the first of
    // our levels would go.
    WriteWholeFile(m_folder.File("data/quorvel"), "not a folder");
    EXPECT_FALSE(GetDataFolder(folder));

    // Nor can a data home below a file.
    {
        ScopedEnv dataHome("XDG_DATA_HOME", m_folder.File("data/quorvel/below").c_str());
        EXPECT_FALSE(GetDataFolder(folder));
    }
    EXPECT_STREQ(folder, "intact");
}

} // namespace
