// CreateProcessA: starts exactly the named program file, with no argument and no shell, does not
// wait for it, and leaves no zombie behind.

#include "platform/win32/CreateProcess.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Waits for another process to do something; this bounds the wait, it does not measure speed.
bool WaitUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The condition is tested before the deadline, so one that already holds returns at once
    // without a sleep.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// An ended process keeps its /proc entry as a zombie until its parent reaps it, so a missing entry
// means both ended and reaped.
bool ProcessGone(DWORD pid)
{
    return !std::filesystem::exists("/proc/" + std::to_string(pid));
}

// Fixture that starts real programs: a test writes a shell script, starts it through
// CreateProcessA and learns from the marker file what the script saw.
class CreateProcessTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The blank in the name is needed: it makes each program path one that must be quoted,
        // which the UnquotedBlanks case relies on.
        m_folder = m_temp.File("program folder");
        std::filesystem::create_directory(m_folder);
        m_marker = m_temp.File("marker");
        // Set in the test program's own environment, from which the started script inherits it;
        // the script has no other way to learn where to write.
        m_env = std::make_unique<ScopedEnv>("KESTRIN_TEST_MARKER", m_marker.c_str());
    }

    // A program that records its process id, argument count, own path and whether descriptor 7
    // is open, then waits for `release` to exist when one is named.
    std::string MakeProgram(const std::string& name, const std::string& release = std::string())
    {
        const std::string path = m_folder + "/" + name;
        // The script writes a .part file and renames it, so the marker is complete as soon as it
        // exists. The redirection to descriptor 7 fails when that is closed, which gives the
        // fourth line. A marker may read 4711, 0, the script's path, closed.
        std::string script = "#!/bin/sh\n"
                             "if { true >&7; } 2>/dev/null; then fd=open; else fd=closed; fi\n"
                             "printf '%s\\n' \"$$\" \"$#\" \"$0\" \"$fd\" > \"$KESTRIN_TEST_MARKER.part\"\n"
                             "mv \"$KESTRIN_TEST_MARKER.part\" \"$KESTRIN_TEST_MARKER\"\n";
        // The path is put in single quotes for the shell, so it must not contain one itself.
        if (!release.empty())
            script += "while [ ! -e '" + release + "' ]; do sleep 0.05; done\n";
        WriteWholeFile(path, script);
        chmod(path.c_str(), 0755);
        return path;
    }

    std::string WaitForMarker() const
    {
        // Waiting for the name to exist is enough, because the script renames a finished file into
        // place.
        WaitUntil([this] { return std::filesystem::exists(m_marker); });
        return ReadWholeFile(m_marker);
    }

    // The command line is taken by value because CreateProcessA wants a writable buffer. An empty
    // one is passed as null, so that the application name alone says what to start.
    static BOOL Start(const char* application, std::string commandLine, PROCESS_INFORMATION* process,
                      BOOL inherit = 1)
    {
        STARTUPINFOA startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_SHOW;
        return CreateProcessA(application, commandLine.empty() ? nullptr : commandLine.data(), nullptr, nullptr,
                              inherit, 0, nullptr, nullptr, &startup, process);
    }

    TempFolder m_temp;
    std::string m_folder;
    std::string m_marker;
    std::unique_ptr<ScopedEnv> m_env;
};

TEST_F(CreateProcessTest, QuotedPathWithBlanksStartsTheProgramWithoutArguments)
{
    const std::string program = MakeProgram("My Cleaner");
    PROCESS_INFORMATION process{};
    ASSERT_NE(Start(nullptr, "\"" + program + "\"", &process), 0);
    EXPECT_GT(process.dwProcessId, 0u);
    // No process handle is given out, only the id, so the caller has nothing to close.
    EXPECT_EQ(process.hProcess, nullptr);

    // Its own path and nothing else; the caller's environment reached it (it found the marker).
    EXPECT_EQ(WaitForMarker().rfind(std::to_string(process.dwProcessId) + "\n0\n" + program + "\n", 0), 0u);
}

TEST_F(CreateProcessTest, ApplicationNameAloneStartsTheProgram)
{
    const std::string program = MakeProgram("cleaner");
    PROCESS_INFORMATION process{};
    ASSERT_NE(Start(program.c_str(), std::string(), &process), 0);
    // Searching backwards from position 0 can match only at the very start, so 0 means that the
    // marker begins with these three lines. The descriptor state after them is not compared.
    EXPECT_EQ(WaitForMarker().rfind(std::to_string(process.dwProcessId) + "\n0\n" + program + "\n", 0), 0u);
}

TEST_F(CreateProcessTest, IsNotWaitedForAndIsReapedWhenItEnds)
{
    const std::string release = m_temp.File("release");
    const std::string program = MakeProgram("slow cleaner", release);
    PROCESS_INFORMATION process{};
    // Returns while the program still runs: it waits for a file that only appears below.
    ASSERT_NE(Start(nullptr, "\"" + program + "\"", &process), 0);
    // With the marker there, the script has done its work and stays in its loop until the release
    // file exists, so the process must still be found.
    WaitForMarker();
    EXPECT_FALSE(ProcessGone(process.dwProcessId));

    WriteWholeFile(release, "");
    // A zombie would keep its process entry until this test program ends.
    EXPECT_TRUE(WaitUntil([&] { return ProcessGone(process.dwProcessId); }));
}

TEST_F(CreateProcessTest, InheritanceDecidesWhetherOpenDescriptorsReachTheProgram)
{
    const std::string program = MakeProgram("cleaner");
    for (const BOOL inherit : {1, 0}) {
        SCOPED_TRACE(inherit);
        const int file = open(m_temp.File("held").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(file, 0);
        // Descriptor 7 is the one the script probes. As it is not marked to close on exec, only
        // the inherit argument can keep it from the program.
        ASSERT_EQ(dup2(file, 7), 7); // dup2 leaves close-on-exec off
        close(file);

        PROCESS_INFORMATION process{};
        const BOOL started = Start(nullptr, "\"" + program + "\"", &process, inherit);
        const std::string marker = started ? WaitForMarker() : std::string();
        // Cleaning up comes before the assertions, since a failed ASSERT leaves the function at
        // once and would leave descriptor 7 open for later tests. The marker must go as well, or
        // the second round would read the first one's.
        close(7);
        std::filesystem::remove(m_marker);
        ASSERT_NE(started, 0);
        EXPECT_EQ(marker, std::to_string(process.dwProcessId) + "\n0\n" + program + "\n" +
                              (inherit ? "open" : "closed") + "\n");
    }
}

struct Refusal
{
    const char* name;
    // A function, because the paths are known only once the test has made its temporary folder.
    std::function<std::string(const std::string& folder, const std::string& program)> commandLine;
};

class CreateProcessRefusalTest : public CreateProcessTest, public testing::WithParamInterface<Refusal>
{
};

TEST_P(CreateProcessRefusalTest, StartsNothing)
{
    // A program that can run is present in each case, so a line that is wrongly accepted would
    // leave a marker.
    const std::string program = MakeProgram("cleaner");
    std::filesystem::create_directory(m_folder + "/folder");
    // A working script except for its mode, 0644: handing it to a shell instead of executing it
    // would make the marker.
    WriteWholeFile(m_folder + "/plain", "#!/bin/sh\ntouch \"$KESTRIN_TEST_MARKER\"\n");
    chmod((m_folder + "/plain").c_str(), 0644);

    std::string commandLine = GetParam().commandLine(m_folder, program);
    PROCESS_INFORMATION process{};
    // Cleared first, so that a value other than 0 afterwards was set during the refused call.
    errno = 0;
    EXPECT_EQ(Start(nullptr, commandLine, &process), 0);
    EXPECT_NE(errno, 0);
    // Nothing ran: no program left its marker, and no shell ran the tail of the line.
    EXPECT_FALSE(std::filesystem::exists(m_marker));
    // ShellTail names this same file as the program folder, then .., then pwned.
    EXPECT_FALSE(std::filesystem::exists(m_temp.File("pwned")));
}

// A line is accepted only as one program path, quoted if it has blanks, with nothing after it.
// UnclosedQuote and FurtherArgument name a program that could run and are refused all the same.
// UnquotedBlanks is refused as a whole, not tried piece by piece up to each blank.
INSTANTIATE_TEST_SUITE_P(
    BadPrograms, CreateProcessRefusalTest,
    testing::Values(
        Refusal{"MissingFile", [](const std::string& f, const std::string&) { return "\"" + f + "/missing\""; }},
        Refusal{"Folder", [](const std::string& f, const std::string&) { return "\"" + f + "/folder\""; }},
        Refusal{"NotExecutable", [](const std::string& f, const std::string&) { return "\"" + f + "/plain\""; }},
        Refusal{"EmptyLine", [](const std::string&, const std::string&) { return std::string("   "); }},
        Refusal{"UnclosedQuote", [](const std::string&, const std::string& p) { return "\"" + p; }},
        Refusal{"FurtherArgument", [](const std::string&, const std::string& p) { return "\"" + p + "\" --all"; }},
        Refusal{"ShellTail",
                [](const std::string& f, const std::string& p) { return p + ";touch " + f + "/../pwned"; }},
        Refusal{"UnquotedBlanks", [](const std::string&, const std::string& p) { return p; }}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// The command line is of the form that starts the program in other tests. The first call adds an
// environment block, the second a folder to start in; each must return 0 rather than start the
// program without what was asked for.
TEST_F(CreateProcessTest, OwnEnvironmentOrFolderIsRefused)
{
    const std::string program = MakeProgram("cleaner");
    std::string commandLine = "\"" + program + "\"";
    // An environment block ends with an empty string: the written zero closes A=1 and the
    // literal's own zero closes the block.
    char environment[] = "A=1\0";
    PROCESS_INFORMATION process{};
    EXPECT_EQ(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, 1, 0, environment, nullptr, nullptr,
                             &process),
              0);
    EXPECT_EQ(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, 1, 0, nullptr, "/", nullptr, &process),
              0);
    EXPECT_FALSE(std::filesystem::exists(m_marker));
}

} // namespace
