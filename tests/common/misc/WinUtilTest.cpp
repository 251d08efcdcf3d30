/*
 * Checks the helpers that find the program's folder and documents, open a text with the desktop,
 * format OLE dates and measure files. Real files in a temporary folder serve as input, one folder
 * per test or case. The opener tests are built outside Windows only: they put another program in
 * the opener's place, call RunProgram and put the default back with a null pointer, as the setting
 * would otherwise outlive the test. The helpers return 1 for success and 0 for failure, except
 * GetFileSize, which gives a size or -1.
 */
#include "common/misc/WinUtil.h"

#include "TempFolder.h"
#include "platform/win32/ModuleFileName.h"

#ifndef _WIN32
#include "RecordingOpener.h"
#include "platform/win32/ShellExecute.h"
#endif

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

TEST(WinUtilTest, ModuleFolderIsTheProgramsFolderWithItsSeparator)
{
    char folder[MAX_PATH];
    // A null module means the running program. The assertion ends the test on failure, because the
    // buffer would then hold nothing to compare.
    ASSERT_EQ(GetModuleFolder(nullptr, folder), 1);
#ifdef _WIN32
    char program[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(nullptr, program, MAX_PATH), 0u);
    EXPECT_EQ(std::string(folder), std::filesystem::path(program).parent_path().string() + "\\");
#else
    // /proc/self/exe is a link to the running program; canonical follows it, so the expected
    // folder is the resolved one.
    EXPECT_EQ(std::string(folder), std::filesystem::canonical("/proc/self/exe").parent_path().string() + "/");
#endif
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
    EXPECT_EQ(GetModuleFolder(nullptr, nullptr), 0);
}

TEST(WinUtilTest, ProgramDocumentBesideTheProgramFirstThenInTheInstalledDocFolder)
{
    struct Case
    {
        const char* what;
        bool beside;
        bool installed;
        int expected;
        // Tells which of the two paths must come back; it is false for the last row too, where
        // nothing is found.
        bool expectInstalledPath;
    };
    const Case cases[] = {
        {"in both places", true, true, 1, false},
        {"beside only, as in the build folder", true, false, 1, false},
        {"installed only", false, true, 1, true},
        {"in neither", false, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder root;
        // The programs' folder as GetModuleFolder gives it: resolved, with its separator.
        const std::filesystem::path bin = std::filesystem::canonical(root.Path()) / "prefix" / "bin";
        const std::filesystem::path docs = bin / KESTRIN_DOC_FROM_BIN;
        // Made first, because a path that climbs out of bin with ".." can only be walked once bin
        // exists.
        std::filesystem::create_directories(bin);
        std::filesystem::create_directories(docs);
        if (c.beside)
            WriteWholeFile((bin / "guide.html").string(), "beside");
        if (c.installed)
            WriteWholeFile((docs / "guide.html").string(), "installed");

        char path[MAX_PATH];
        EXPECT_EQ(FindProgramDocument((bin.string() + "/").c_str(), "guide.html", path), c.expected);
        if (c.expectInstalledPath) {
            // A plain path without "..", naming the very file the installation put there.
            EXPECT_EQ(std::string(path).find(".."), std::string::npos) << path;
            // canonical resolves the relative step from bin to the documents, so the returned path
            // must already be in resolved form.
            EXPECT_EQ(std::filesystem::path(path), std::filesystem::canonical(docs / "guide.html"));
        } else {
            // Holds for a document beside the program and also when there is none: the result is
            // then 0, but the path still names the place beside the program.
            EXPECT_EQ(std::string(path), bin.string() + "/guide.html");
        }
    }
}

TEST(WinUtilTest, ProgramDocumentWithoutRoomOrArguments)
{
    TempFolder root;
    char path[MAX_PATH];
    // The name alone has MAX_PATH characters, so the folder cannot fit the buffer even before the
    // document is added.
    const std::string longFolder = root.Folder() + std::string(MAX_PATH, 'x') + "/";
    // Written anew before each call, so that the empty string afterwards shows that a failure
    // clears the path.
    std::strcpy(path, "intact");
    EXPECT_EQ(FindProgramDocument(longFolder.c_str(), "guide.html", path), 0);
    EXPECT_STREQ(path, "");
    std::strcpy(path, "intact");
    EXPECT_EQ(FindProgramDocument(nullptr, "guide.html", path), 0);
    EXPECT_STREQ(path, "");
    std::strcpy(path, "intact");
    EXPECT_EQ(FindProgramDocument(root.Folder().c_str(), nullptr, path), 0);
    EXPECT_STREQ(path, "");
    EXPECT_EQ(FindProgramDocument(root.Folder().c_str(), "guide.html", nullptr), 0);
}

// Opening goes through the desktop opener's stand-in, which these tests replace.
#ifndef _WIN32

TEST(WinUtilTest, RunProgramOpensTheTextAsItIs)
{
    TempFolder folder;
    const std::string marker = folder.File("x");
    // Would create the marker file twice over if a shell ever interpreted it.
    const std::string text = "help.html; touch " + marker + " $(touch " + marker + ")";
    RecordingOpener opener(folder, false);
    SetShellOpenerForTesting(opener.Program().c_str());
    EXPECT_EQ(RunProgram(text.c_str()), 1);
    // The opener is a program of its own, so its record is awaited before the absence of the
    // marker can mean anything.
    const std::string record = opener.WaitForRecord();
    SetShellOpenerForTesting(nullptr);

    // The whole text must stand between one pair of brackets, not split at its blanks or
    // semicolon.
    EXPECT_NE(record.find("\n1\n[" + text + "]\n"), std::string::npos) << record;
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(WinUtilTest, RunProgramWithoutTextDoesNothing)
{
    TempFolder folder;
    RecordingOpener opener(folder, false);
    SetShellOpenerForTesting(opener.Program().c_str());
    EXPECT_EQ(RunProgram(""), 0);
    EXPECT_EQ(RunProgram(nullptr), 0);
    // Had either started the opener, its record would be the one seen here.
    EXPECT_EQ(RunProgram("next"), 1);
    const std::string record = opener.WaitForRecord();
    SetShellOpenerForTesting(nullptr);
    EXPECT_NE(record.find("\n1\n[next]\n"), std::string::npos) << record;
}

TEST(WinUtilTest, RunProgramReportsAnOpenerThatCannotStart)
{
    TempFolder folder;
    // Names a file in the new folder that nobody creates, so there is no program to start.
    SetShellOpenerForTesting(folder.File("no-such-opener").c_str());
    const int result = RunProgram("help.html");
    SetShellOpenerForTesting(nullptr);
    EXPECT_EQ(result, 0);
}

#endif // _WIN32

TEST(WinUtilTest, OleDateAndTimeTexts)
{
    struct Case
    {
        DATE date;
        const char* dateText;
        const char* timeText;
    };
    // The whole part counts days from 12/30/1899 and the fraction is the time of day. For a
    // negative date the fraction still runs forward: -1.25 is day -1, 12/29/1899, plus 0.25 of a
    // day, 06:00:00.
    const Case cases[] = {
        {40683.0 + (14 * 3600 + 3 * 60 + 7) / 86400.0, "05/20/2011", "14:03:07"},
        {0.5, "12/30/1899", "12:00:00"},
        {2.0, "01/01/1900", "00:00:00"},
        {-1.25, "12/29/1899", "06:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dateText);
        char text[32];
        EXPECT_EQ(FormatOleDate(c.date, text, sizeof(text)), 1);
        EXPECT_STREQ(text, c.dateText);
        EXPECT_EQ(FormatOleTime(c.date, text, sizeof(text)), 1);
        EXPECT_STREQ(text, c.timeText);
    }
}

TEST(WinUtilTest, OleTextsRespectTheBuffer)
{
    const DATE date = 40683.5;
    char text[8];
    // Six bytes hold five characters and the terminator, so "05/20/2011" is cut to "05/20"; a cut
    // text still counts as success.
    EXPECT_EQ(FormatOleDate(date, text, 6), 1);
    EXPECT_STREQ(text, "05/20");
    EXPECT_EQ(FormatOleTime(date, text, 3), 1);
    EXPECT_STREQ(text, "12");

    std::strcpy(text, "intact");
    // With a size of 0 or less not even a terminator may be written, so the old text must survive.
    EXPECT_EQ(FormatOleDate(date, text, 0), 0);
    EXPECT_EQ(FormatOleTime(date, text, -1), 0);
    EXPECT_STREQ(text, "intact");
    EXPECT_EQ(FormatOleDate(date, nullptr, 8), 0);
    EXPECT_EQ(FormatOleTime(date, nullptr, 8), 0);
}

// -1 stands for failure because 0 is a valid answer, the size of an empty file.
TEST(WinUtilTest, FileSizeOfWhatCanBeOpened)
{
    TempFolder folder;
    const std::string empty = folder.File("empty.log");
    const std::string five = folder.File("five.log");
    const std::string missing = folder.File("missing.log");
    const std::string directory = folder.Folder();
    WriteWholeFile(empty, "");
    WriteWholeFile(five, "12345");
#ifdef _WIN32
    // A named pipe of Windows lives outside the file system; a device stands in as what is no file.
    const std::string device = "NUL";
#else
    // Opening a pipe for reading normally blocks until a writer comes, so a helper that simply
    // opened it would hang here.
    const std::string device = folder.File("pipe");
    // Without the pipe the case would also give -1, but only because the file is missing.
    ASSERT_EQ(mkfifo(device.c_str(), 0600), 0);
#endif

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
        {device.c_str(), -1},          // and a pipe or device is never waited on
        {"", -1},
        {nullptr, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path ? c.path : "(null)");
        EXPECT_EQ(GetFileSize(c.path), c.expected);
    }
}

} // namespace
