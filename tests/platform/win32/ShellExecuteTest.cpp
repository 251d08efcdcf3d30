/*
 * Checks that ShellExecuteA hands a document or address to an external opener program and returns
 * without waiting for it. Each test that starts one installs a recording opener, makes the call,
 * and then reads back what the opener noted about its own process and arguments. Failure tests
 * check the result code instead, where values above 32 mean the opener was started.
 */
#include "platform/win32/ShellExecute.h"

#include "RecordingOpener.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The result is a number carried in a handle type, so it is converted back to an integer for
// comparison.
std::intptr_t Code(HINSTANCE result)
{
    return reinterpret_cast<std::intptr_t>(result);
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class ShellExecuteTest : public ::testing::Test
{
protected:
    // The chosen opener outlives a single test, so it is reset here; TearDown also runs after a
    // failed ASSERT has left the test body early.
    void TearDown() override { SetShellOpenerForTesting(nullptr); }

    TempFolder m_folder;
};

TEST_F(ShellExecuteTest, TextReachesTheOpenerAsOneArgumentWithoutAShell)
{
    // This file would appear only if a shell interpreted one of the texts below and ran its touch
    // command.
    const std::string marker = m_folder.File("injected");
    const std::string texts[] = {
        "; touch " + marker,
        "$(touch " + marker + ")",
        "`touch " + marker + "`",
        "a b | touch " + marker + " && echo \"quoted\" 'single'",
        "https://example.com/support?a=1&b=2#top",
        "/home/ann/.local/share/quorvel/OL-Kestro/appdebug.log",
        "mailto:support@example.com?subject=Log file",
        "*",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        // A fresh folder per text keeps the record of an earlier opener from being read as this
        // one's.
        TempFolder scratch;
        RecordingOpener opener(scratch, false);
        SetShellOpenerForTesting(opener.Program().c_str());
        EXPECT_GT(Code(ShellExecuteA(nullptr, "open", text.c_str(), nullptr, nullptr, 5)), 32);
        std::vector<std::string> record = Lines(opener.WaitForRecord());
        // Four lines are needed before indexing: the third is the number of arguments and the
        // fourth the argument in brackets. A text split at its blanks would raise the count above
        // 1.
        ASSERT_EQ(record.size(), 4u);
        EXPECT_EQ(record[2], "1");
        EXPECT_EQ(record[3], "[" + text + "]");
        EXPECT_FALSE(std::filesystem::exists(marker));
    }
}

TEST_F(ShellExecuteTest, TextStartingWithADashIsNoOption)
{
    RecordingOpener opener(m_folder, false);
    SetShellOpenerForTesting(opener.Program().c_str());
    EXPECT_GT(Code(ShellExecuteA(nullptr, nullptr, "--help", nullptr, nullptr, 5)), 32);
    std::vector<std::string> record = Lines(opener.WaitForRecord());
    ASSERT_EQ(record.size(), 4u);
    // The "./" prefix makes the text a relative path, so the opener cannot take it for an option.
    EXPECT_EQ(record[3], "[./--help]");
}

TEST_F(ShellExecuteTest, OpenerIsNotWaitedForAndIsReapedWhenItEnds)
{
    RecordingOpener opener(m_folder, true);
    SetShellOpenerForTesting(opener.Program().c_str());
    // The opener runs until it is released, which happens only after the call has returned.
    EXPECT_GT(Code(ShellExecuteA(nullptr, "open", "document.html", nullptr, nullptr, 5)), 32);
    opener.Release();
    std::vector<std::string> record = Lines(opener.WaitForRecord());
    ASSERT_EQ(record.size(), 4u) << "the opener was never released";
    // Once it has ended it is reaped: a zombie would keep its process entry while this program runs.
    const std::string entry = "/proc/" + record[0];
    bool gone = false;
    // Reaping happens some time after the opener ends, so this polls every 10 ms, for about 30
    // seconds at most.
    for (int i = 0; i < 3000 && !gone; ++i) {
        gone = !std::filesystem::exists(entry);
        if (!gone)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone);
}

TEST_F(ShellExecuteTest, AnOpenerThatCannotRunIsAFailedStart)
{
    WriteWholeFile(m_folder.File("not-executable"), "#!/bin/sh\nexit 0\n");
    ::chmod(m_folder.File("not-executable").c_str(), 0644);
    std::filesystem::create_directory(m_folder.File("folder"));
    // Three ways a start can fail: no such file, a script lacking execute permission, and a
    // folder. Each must show up in the result of the call itself.
    for (const std::string& opener :
         {m_folder.File("missing"), m_folder.File("not-executable"), m_folder.File("folder")}) {
        SCOPED_TRACE(opener);
        SetShellOpenerForTesting(opener.c_str());
        EXPECT_LE(Code(ShellExecuteA(nullptr, "open", "document.html", nullptr, nullptr, 5)), 32);
    }
}

TEST_F(ShellExecuteTest, OnlyOpeningAFileIsOffered)
{
    RecordingOpener opener(m_folder, false);
    SetShellOpenerForTesting(opener.Program().c_str());
    // A null or empty file gives 2; a verb other than open, or non-empty parameters, gives 31.
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", nullptr, nullptr, nullptr, 5)), 2);
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", "", nullptr, nullptr, 5)), 2);
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "print", "a.txt", nullptr, nullptr, 5)), 31);
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", "a.txt", "--extra", nullptr, 5)), 31);
    // Nothing was started by any of them: the next call's record is the first.
    EXPECT_GT(Code(ShellExecuteA(nullptr, "open", "b.txt", "", nullptr, 5)), 32);
    std::vector<std::string> record = Lines(opener.WaitForRecord());
    ASSERT_EQ(record.size(), 4u);
    EXPECT_EQ(record[3], "[b.txt]");
}

} // namespace
