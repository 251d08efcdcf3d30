#include "platform/win32/ShellExecute.h"

#include "RecordingOpener.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::intptr_t Code(HINSTANCE result) { return reinterpret_cast<std::intptr_t>(result); }

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Children of this process that have ended and were never reaped. The intermediate process
// carries this program's own name, as it never runs another program.
int OwnZombies()
{
    std::string ownName;
    std::getline(std::ifstream("/proc/self/comm"), ownName);
    int zombies = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::string stat;
        std::getline(std::ifstream(entry.path() / "stat"), stat);
        std::size_t close = stat.rfind(')');
        std::size_t open = stat.find('(');
        if (close == std::string::npos || open == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 2));
        char state = 0;
        long parent = 0;
        rest >> state >> parent;
        if (state == 'Z' && parent == getpid() && stat.substr(open + 1, close - open - 1) == ownName)
            ++zombies;
    }
    return zombies;
}

class ShellExecuteTest : public ::testing::Test
{
protected:
    void TearDown() override { SetShellOpenerForTesting(nullptr); }

    TempFolder m_folder;
};

TEST_F(ShellExecuteTest, TextReachesTheOpenerAsOneArgumentWithoutAShell)
{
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
        TempFolder scratch;
        RecordingOpener opener(scratch, false);
        SetShellOpenerForTesting(opener.Program().c_str());
        EXPECT_GT(Code(ShellExecuteA(nullptr, "open", text.c_str(), nullptr, nullptr, 5)), 32);
        std::vector<std::string> record = Lines(opener.WaitForRecord());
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
    EXPECT_EQ(record[3], "[./--help]");
}

TEST_F(ShellExecuteTest, OpenerIsNotWaitedForAndLeavesNoZombie)
{
    RecordingOpener opener(m_folder, true);
    SetShellOpenerForTesting(opener.Program().c_str());
    // The opener runs until it is released, which happens only after the call has returned.
    EXPECT_GT(Code(ShellExecuteA(nullptr, "open", "document.html", nullptr, nullptr, 5)), 32);
    opener.Release();
    std::vector<std::string> record = Lines(opener.WaitForRecord());
    ASSERT_EQ(record.size(), 4u) << "the opener was never released";
    // The opener is not this process's child, so it can never become its zombie; the intermediate
    // process has been reaped.
    EXPECT_NE(record[1], std::to_string(getpid()));
    EXPECT_EQ(OwnZombies(), 0);
}

TEST_F(ShellExecuteTest, OnlyOpeningAFileIsOffered)
{
    RecordingOpener opener(m_folder, false);
    SetShellOpenerForTesting(opener.Program().c_str());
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
