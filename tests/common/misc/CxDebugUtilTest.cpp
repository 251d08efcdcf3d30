/*
 * Checks the logger by what it leaves on disk: a test sets enabling, level and folder, calls
 * Print, then reads the log back and compares it byte for byte. The fixture points a new logger at
 * a temporary folder, and its helpers build on each other: LogText reads the file, LogLines splits
 * it, and OnlyMessage and OnlySourceField cut one field out of a log that must hold exactly one
 * line. Since the logger appends, tests that print several cases remove the log between them. Most
 * tests print at the critical level because such lines are written without SetEnabled or SetLevel
 * being called first.
 */
#include "common/misc/CxDebugUtil.h"

#include "TempFolder.h"
#include "platform/portable/CalendarTime.h"
#include "platform/portable/OleText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// 10 * 1024 * 1024 bytes. A log of exactly this size still takes another line; one byte more makes
// the next Print rotate it.
constexpr std::size_t kRotateBytes = 10485760;
// Longest message in bytes, not characters. That the number is odd matters to the test with
// two-byte characters.
constexpr std::size_t kMessageLimit = 40959;

// The system's own identifier of the calling thread, asked of the system directly.
unsigned SystemThreadId()
{
#ifdef _WIN32
    return static_cast<unsigned>(GetCurrentThreadId());
#else
    // The kernel's number for the thread, which is a different value from the one pthread_self
    // gives.
    return static_cast<unsigned>(gettid());
#endif
}

// The framework builds a new fixture object for each test, so the enabled flag, level and folder
// set on m_log in one test do not reach the next. Tests that use g_DebugUtil have no such
// protection and must put back what they change.
class CxDebugUtilTest : public ::testing::Test
{
protected:
    void SetUp() override { m_log.SetLogFolder(m_folder.Folder().c_str()); }

    std::string LogPath() const { return m_folder.File("appdebug.log"); }
    std::string OldPath() const { return m_folder.File("appdebug.log.old.log"); }
    std::string LogText() const { return ReadWholeFile(LogPath()); }

    // The lines of the log, each without its CR LF; a line not ending in CR LF fails the test.
    std::vector<std::string> LogLines() const
    {
        // Walks from one CR LF to the next. For "a\r\nb\r\n" it finds the end at 1, goes on at 3,
        // finds the end at 4 and stops at 6, the size of the text. An empty line gives an empty
        // string and an empty text gives no lines.
        std::vector<std::string> lines;
        std::string text = LogText();
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find("\r\n", start);
            if (end == std::string::npos) {
                // ADD_FAILURE is used because the fatal ASSERT macros only compile in functions
                // returning void. It records the failure and lets the helper return the lines
                // found so far.
                ADD_FAILURE() << "line without CR LF: " << text.substr(start);
                break;
            }
            lines.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        return lines;
    }

    // The message part of the only line of the log.
    std::string OnlyMessage() const
    {
        std::vector<std::string> lines = LogLines();
        // More than one line usually means that a test did not remove the log before printing its
        // next case.
        if (lines.size() != 1) {
            ADD_FAILURE() << lines.size() << " lines";
            return {};
        }
        // Takes the first "] - ", so a message that contains the same four characters is still
        // returned whole. From "...][!!!] - low" it returns "low".
        std::size_t dash = lines[0].find("] - ");
        return dash == std::string::npos ? std::string() : lines[0].substr(dash + 4);
    }

    // The "[name(line)]" field of the only line.
    std::string OnlySourceField() const
    {
        std::vector<std::string> lines = LogLines();
        // No failure is recorded here, but the callers expect a field starting with "[", so the
        // empty string fails their comparison.
        if (lines.size() != 1)
            return {};
        // The first "][" is the border between the time and the source field. For "[t][a(1)][" it
        // is at 2 and the ")]" at 7, so the six characters from 3 are returned: "[a(1)]", brackets
        // included.
        std::size_t open = lines[0].find("][");
        std::size_t close = lines[0].find(")]", open);
        return lines[0].substr(open + 1, close + 2 - (open + 1));
    }

    // Declared before the logger and so destroyed after it: the folder outlives the object that
    // writes into it.
    TempFolder m_folder;
    CxDebugUtil m_log;
};

// Fills up with blanks on the right, as the logger does with its name and line fields. The size
// test comes first because the subtraction is unsigned and would wrap to a huge count for a text
// longer than the width.
std::string Pad(const std::string& text, std::size_t width)
{
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

TEST_F(CxDebugUtilTest, LevelsDecideWhatIsWritten)
{
    struct Case
    {
        bool enabled;
        int storedLevel;
        int callLevel;
        const char* marker; // null: nothing written
    };
    // Critical lines pass even when logging is off or the level is 0, and they alone carry "!!!".
    // The others need logging to be on and a stored level that reaches theirs: HIGH passes at 1,
    // MEDIUM is stopped at 1, and LOW is stopped at 2 but passes at 3.
    const Case cases[] = {
        {false, 3, DEBUG_CRITICAL, "!!!"}, {false, 3, DEBUG_HIGH, nullptr},  {false, 3, DEBUG_LOW, nullptr},
        {true, 0, DEBUG_CRITICAL, "!!!"},  {true, 0, DEBUG_HIGH, nullptr},   {true, 1, DEBUG_HIGH, "   "},
        {true, 1, DEBUG_MEDIUM, nullptr},  {true, 3, DEBUG_MEDIUM, "   "},   {true, 2, DEBUG_LOW, nullptr},
        {true, 3, DEBUG_LOW, "   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "enabled=" << c.enabled << " level=" << c.storedLevel
                                          << " call=" << c.callLevel);
        // Without this a line from an earlier case would still be there, and both the check for no
        // file and the count of one line would fail. Removing a file that does not exist is not an
        // error.
        std::filesystem::remove(LogPath());
        m_log.SetEnabled(c.enabled);
        m_log.SetLevel(c.storedLevel);
        m_log.Print(c.callLevel, "OlComm.cpp", 1, "message");
        if (!c.marker) {
            // A line that is filtered out must not even create the file.
            EXPECT_FALSE(std::filesystem::exists(LogPath()));
            continue;
        }
        std::vector<std::string> lines = LogLines();
        // Fatal, because lines[0] below would be out of range on an empty vector.
        ASSERT_EQ(lines.size(), 1u);
        // The marker field is three characters wide for every level, so lines of different levels
        // stay aligned.
        EXPECT_NE(lines[0].find(std::string("][") + c.marker + "] - message"), std::string::npos) << lines[0];
    }
}

TEST_F(CxDebugUtilTest, SetLevelClampsToTheKnownLevels)
{
    // Logging is switched on so that the level alone decides what passes.
    m_log.SetEnabled(true);
    m_log.SetLevel(7); // stored as 3: the most detailed level passes
    m_log.Print(DEBUG_LOW, "a", 1, "low");
    EXPECT_EQ(OnlyMessage(), "low");

    std::filesystem::remove(LogPath());
    m_log.SetLevel(-2); // stored as 0: only critical lines pass
    m_log.Print(DEBUG_HIGH, "a", 1, "high");
    EXPECT_FALSE(std::filesystem::exists(LogPath()));
    m_log.Print(DEBUG_CRITICAL, "a", 1, "critical");
    EXPECT_EQ(OnlyMessage(), "critical");
}

TEST_F(CxDebugUtilTest, LineHasTheFixedLayoutAndLocalTime)
{
    m_log.SetEnabled(true);
    m_log.SetLevel(DEBUG_LOW);
    // Read before and after the call, because the second may change between the reading here and
    // the one made by the logger.
    std::time_t before = std::time(nullptr);
    m_log.Print(DEBUG_MEDIUM, "/src/common/outlook/OlComm", 221, "Outlook automation started.");
    std::time_t after = std::time(nullptr);

    std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    // Group 1 is the time and group 2 the thread id. The name "OlComm" is followed by 14 blanks to
    // fill 20 columns and 221 by one blank to fill four. The id has at least five lower-case hex
    // digits and may have more.
    const std::regex layout(R"(^\[(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2})\]\[OlComm              \(221 \)\])"
                            R"(\[([0-9a-f]{5,})\]\[   \] - Outlook automation started\.$)");
    std::smatch match;
    // Fatal, because the groups read below are only filled by a match.
    ASSERT_TRUE(std::regex_match(lines[0], match, layout)) << lines[0];

    char tid[32];
    // Zero-filled to five digits, so an id of 0x1a2 is expected as "001a2"; a larger id keeps its
    // extra digits.
    std::snprintf(tid, sizeof(tid), "%05x", SystemThreadId());
    EXPECT_EQ(match[2].str(), tid);

    // The stamp is local time, taken between the two readings of the clock.
    auto stamp = [](std::time_t t) {
        std::tm local{};
        LocalCalendarTime(t, &local);
        char text[32];
        std::strftime(text, sizeof(text), "%Y/%m/%d %H:%M:%S", &local);
        return std::string(text);
    };
    std::string written = match[1].str();
    EXPECT_TRUE(written == stamp(before) || written == stamp(after)) << written;
}

TEST_F(CxDebugUtilTest, SourceFileNameIsCutAtTheLastSeparatorAndPadded)
{
    struct Case
    {
        const char* sourcePath;
        std::string name;
    };
    // The table keeps a pointer into this string, so it must stay alive and unchanged until the
    // loop ends.
    const std::string longName(300, 'n');
    // Both kinds of slash count as separators on either platform, and the last one decides,
    // whichever kind it is. A path ending in a separator leaves an empty name, written as 20
    // blanks. Twenty is only the least width: 25 characters stay whole, and the cut comes at 255.
    const Case cases[] = {
        {"C:\\Work\\Kestrin\\common\\outlook\\OlAddr.cpp", "OlAddr.cpp"},
        {"/home/dev/kestrin/common/outlook/OlComm.cpp", "OlComm.cpp"},
        {"mixed/dirs\\and/more\\OlNote.cpp", "OlNote.cpp"},
        {"OlTask", "OlTask"},
        {nullptr, "<null>"},
        {"/src/ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRSTUVWXY"}, // 25 characters, unshortened
        {"/src/folder/", ""},
        {longName.c_str(), std::string(255, 'n')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sourcePath ? c.sourcePath : "(null)");
        std::filesystem::remove(LogPath());
        m_log.Print(DEBUG_CRITICAL, c.sourcePath, 42, "x");
        EXPECT_EQ(OnlySourceField(), "[" + Pad(c.name, 20) + "(42  )]");
    }
}

TEST_F(CxDebugUtilTest, LineNumberIsPaddedToFourButNeverCut)
{
    // 7 gets three blanks, 1234 fits exactly, and 12345 widens the field, since losing a digit
    // would name a wrong line.
    const std::pair<int, const char*> cases[] = {{7, "(7   )"}, {1234, "(1234)"}, {12345, "(12345)"}};
    for (const auto& [line, field] : cases) {
        std::filesystem::remove(LogPath());
        m_log.Print(DEBUG_CRITICAL, "OlDate.cpp", line, "x");
        EXPECT_EQ(OnlySourceField(), "[" + Pad("OlDate.cpp", 20) + field + "]");
    }
}

TEST_F(CxDebugUtilTest, EachLineIsAppendedWithCrLf)
{
    m_log.Print(DEBUG_CRITICAL, "a.cpp", 1, "first");
    m_log.Print(DEBUG_CRITICAL, "a.cpp", 2, "second");
    std::string text = LogText();
    std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("] - first"), std::string::npos);
    EXPECT_NE(lines[1].find("] - second"), std::string::npos);
    // Every LF belongs to a CR LF.
    std::size_t lf = 0, crlf = 0;
    // LogLines looks only for CR LF pairs and would take a lone LF as part of a line's text.
    // Counting the LF bytes and those with a CR before them shows that there are no lone ones.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') {
            ++lf;
            crlf += i > 0 && text[i - 1] == '\r';
        }
    EXPECT_EQ(lf, 2u);
    EXPECT_EQ(crlf, 2u);
}

TEST_F(CxDebugUtilTest, ThreadIdIsTheCallingThreads)
{
    std::string expected;
    // The id is asked for inside the thread that prints, since the main thread has another one.
    std::thread writer([&] {
        char tid[32];
        std::snprintf(tid, sizeof(tid), "[%05x]", SystemThreadId());
        expected = tid;
        m_log.Print(DEBUG_CRITICAL, "a.cpp", 1, "from a thread");
    });
    // The join must come before `expected` and the log are read: it ends the writer's access to
    // both.
    writer.join();
    std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(expected), std::string::npos) << lines[0] << " " << expected;
}

TEST_F(CxDebugUtilTest, MessageFollowsPrintfConventions)
{
    // The argument types must match the conversions, because a variadic call cannot convert them.
    // 4000000000 is above the largest int and shows that %u is read as unsigned; %5s puts three
    // blanks before "ab" and %-4s two after "cd".
    m_log.Print(DEBUG_CRITICAL, "a.cpp", 1, "Failed. hr=0x%x, hr=0x%08x, n=%d, %5s|%-4s|%.2f|%lld|%zu|%c|%%|%u",
                0x80004005u, 0x1234u, -7, "ab", "cd", 3.14159, 1234567890123LL, static_cast<std::size_t>(99),
                'Z', 4000000000u);
    EXPECT_EQ(OnlyMessage(),
              "Failed. hr=0x80004005, hr=0x00001234, n=-7,    ab|cd  |3.14|1234567890123|99|Z|%|4000000000");
}

TEST_F(CxDebugUtilTest, WideStringsAreWrittenAsUtf8)
{
    struct Case
    {
        const char* format;
        const OLECHAR* text;
        std::string expected;
    };
    // 0xD800 is the first half of a surrogate pair. With "b" after it instead of a second half it
    // has no UTF-8 form and is written as U+FFFD.
    const OLECHAR lone[] = {OLECHAR('a'), 0xD800, OLECHAR('b'), 0};
    // Every format ends with a number after the wide string. It comes out right only if %S took
    // exactly one argument, also when that is null or cut by a precision.
    const Case cases[] = {
        {"Name=%S, hr=0x%08x", OLESTR("Subject"), "Name=Subject, hr=0x80020006"},
        {"Name=%S, hr=0x%08x", OLESTR("Grüße \U0001F600"), "Name=Grüße \U0001F600, hr=0x80020006"},
        {"Name=%S, hr=0x%08x", nullptr, "Name=(null), hr=0x80020006"},
        {"Name=%S, hr=0x%08x", lone, "Name=a\uFFFDb, hr=0x80020006"},
        {"Name=%.3S, hr=0x%08x", OLESTR("Outlook"), "Name=Out, hr=0x80020006"},
        {"Name=%.1S, hr=0x%08x", OLESTR("\U0001F600x"), "Name=, hr=0x80020006"}, // a pair is never split
        {"Name=%8S, hr=0x%08x", OLESTR("ab"), "Name=      ab, hr=0x80020006"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        std::filesystem::remove(LogPath());
        m_log.Print(DEBUG_CRITICAL, "DispCmd.cpp", 1, c.format, c.text, 0x80020006u);
        EXPECT_EQ(OnlyMessage(), c.expected);
    }
}

TEST_F(CxDebugUtilTest, WideCharactersAreWrittenAsUtf8)
{
    // The last argument is half a surrogate pair on its own, so it becomes U+FFFD as it does
    // inside a string. The width of 3 puts two blanks before the "x".
    m_log.Print(DEBUG_CRITICAL, "a.cpp", 1, "[%C][%3C][%C]", OLECHAR(0x00e9), OLECHAR('x'), 0xD800);
    EXPECT_EQ(OnlyMessage(), "[\u00e9][  x][\uFFFD]");
}

// A wide character of the C library (%lc) reaches the log as the int it was promoted to, also
// where wint_t is narrower than an int.
TEST_F(CxDebugUtilTest, CLibraryWideCharactersAreReadAsPromotedInts)
{
    // The closing %d is the check on the reading of the arguments: had one %lc taken too little or
    // too much, 42 would not follow.
    m_log.Print(DEBUG_CRITICAL, "a.cpp", 1, "[%lc][%3lc][%lc]|%d", static_cast<wint_t>(L'Z'), static_cast<wint_t>(L'y'),
                static_cast<wint_t>(L'0'), 42);
    EXPECT_EQ(OnlyMessage(), "[Z][  y][0]|42");
}

TEST_F(CxDebugUtilTest, ArgumentTextIsNeverReadAsAFormat)
{
    // The argument holds conversions of its own. If the finished text were passed through a
    // formatting function again, %s and %n would be given arguments that do not exist, and %n
    // writes through its argument.
    m_log.Print(DEBUG_CRITICAL, "a.cpp", 1, "Subject: %s", "100% %n%s%x done");
    EXPECT_EQ(OnlyMessage(), "Subject: 100% %n%s%x done");
}

TEST_F(CxDebugUtilTest, OddFormatsAreWrittenAsTheyStand)
{
    struct Case
    {
        const char* format;
        const char* expected;
    };
    // An unknown conversion and one broken off by the end of the text are both copied as they are,
    // flags and precision included.
    const Case cases[] = {
        {"unknown %y conversion", "unknown %y conversion"},
        {"trailing %", "trailing %"},
        {"trailing %-08.", "trailing %-08."},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        std::filesystem::remove(LogPath());
        m_log.Print(DEBUG_CRITICAL, "a.cpp", 1, c.format);
        // OnlyMessage insists on one line, so the empty format must still produce a line, with
        // nothing after the "] - ".
        EXPECT_EQ(OnlyMessage(), c.expected);
    }
    std::filesystem::remove(LogPath());
    // A null format is treated like an empty one.
    m_log.Print(DEBUG_CRITICAL, "a.cpp", 1, nullptr);
    EXPECT_EQ(OnlyMessage(), "");
}

TEST_F(CxDebugUtilTest, LongMessagesAreCutAtTheBufferSize)
{
    struct Case
    {
        std::string text;
        std::string expected;
    };
    // 25,000 characters of two bytes make 50,000 bytes, well over the limit.
    std::string twoByte;
    for (int i = 0; i < 25000; ++i)
        twoByte += "\xC3\xA9"; // é
    // The first text fits exactly and loses nothing; the second loses 9,041 bytes. The third keeps
    // 40,958 bytes, which are 20,479 whole characters.
    const Case cases[] = {
        {std::string(kMessageLimit, 'a'), std::string(kMessageLimit, 'a')},
        {std::string(50000, 'b'), std::string(kMessageLimit, 'b')},
        // 40,959 is odd, so the last é would be split: it is left out whole.
        {twoByte, twoByte.substr(0, kMessageLimit - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        std::filesystem::remove(LogPath());
        m_log.Print(DEBUG_CRITICAL, "a.cpp", 1, "%s", c.text.c_str());
        EXPECT_EQ(OnlyMessage(), c.expected);
    }
}

TEST_F(CxDebugUtilTest, RotationHappensOnlyAboveTenMebibytes)
{
    // Exactly 10 MiB: the line is appended and no older generation appears.
    WriteWholeFile(LogPath(), "");
    // Grows the file with zero bytes, which is much quicker than printing ten mebibytes of lines.
    std::filesystem::resize_file(LogPath(), kRotateBytes);
    m_log.Print(DEBUG_CRITICAL, "a.cpp", 1, "appended");
    std::string text = LogText();
    EXPECT_FALSE(std::filesystem::exists(OldPath()));
    ASSERT_GT(text.size(), kRotateBytes);
    // The search starts at the old size, so the line must lie behind everything that was there
    // before.
    EXPECT_NE(text.find("] - appended\r\n", kRotateBytes), std::string::npos);

    // One byte more: the file is copied aside (replacing an older copy) and started afresh.
    WriteWholeFile(OldPath(), "stale copy");
    // A known beginning lets the test recognise this content again in the copy.
    WriteWholeFile(LogPath(), "first line of the old log\r\n");
    std::filesystem::resize_file(LogPath(), kRotateBytes + 1);
    m_log.Print(DEBUG_CRITICAL, "a.cpp", 1, "fresh");
    std::string old = ReadWholeFile(OldPath());
    EXPECT_EQ(old.size(), kRotateBytes + 1);
    // rfind with position 0 can only match at the very start, so this asks whether the copy begins
    // with that line.
    EXPECT_EQ(old.rfind("first line of the old log\r\n", 0), 0u);
    // Exactly one line is expected, so nothing of the old content may remain in the new log.
    EXPECT_EQ(OnlyMessage(), "fresh");
}

TEST_F(CxDebugUtilTest, FailedRotationKeepsTheLog)
{
    WriteWholeFile(LogPath(), "kept\r\n");
    std::filesystem::resize_file(LogPath(), kRotateBytes + 1);
    std::filesystem::create_directory(OldPath()); // the copy cannot replace a folder
    m_log.Print(DEBUG_CRITICAL, "a.cpp", 1, "still appended");
    std::string text = LogText();
    // When the copy fails the old content must not be emptied, as it would be lost. The line is
    // appended instead, and the log grows past its limit.
    EXPECT_EQ(text.rfind("kept\r\n", 0), 0u);
    EXPECT_NE(text.find("] - still appended\r\n", kRotateBytes), std::string::npos);
}

TEST_F(CxDebugUtilTest, UnwritableFolderLosesTheLineQuietly)
{
    // The logger does not create the folder, and SetLogFolder accepts it although it does not
    // exist.
    m_log.SetLogFolder((m_folder.Folder() + "missing/").c_str());
    m_log.Print(DEBUG_CRITICAL, "a.cpp", 1, "lost");
    EXPECT_FALSE(std::filesystem::exists(m_folder.File("missing")));
    // The line does not fall back to the folder set before, either.
    EXPECT_FALSE(std::filesystem::exists(LogPath()));
}

TEST_F(CxDebugUtilTest, SetLogFolderKeepsTheFolderForNullOrOverlongPaths)
{
    // Both calls are ignored, so the line below must arrive in the folder chosen by SetUp.
    m_log.SetLogFolder(nullptr);
    std::string overlong = m_folder.Folder() + std::string(300, 'x') + "/";
    m_log.SetLogFolder(overlong.c_str());
    m_log.Print(DEBUG_CRITICAL, "a.cpp", 1, "still here");
    EXPECT_EQ(OnlyMessage(), "still here");
}

TEST_F(CxDebugUtilTest, MacroNamesTheCallersFileAndLine)
{
    // DEBUG_PRINT writes through the global logger, not through m_log, so that one has to be
    // pointed at the temporary folder.
    g_DebugUtil.SetLogFolder(m_folder.Folder().c_str());
    // Must stay directly above the DEBUG_PRINT statement: anything put between the two, even a
    // comment, makes the expected number wrong.
    const int line = __LINE__ + 1;
    DEBUG_PRINT(DEBUG_CRITICAL, "Failed to get the name of the Contact folder. hr=0x%x", 0x80004005u);
    // The global logger outlives this test, and its folder would otherwise stay the temporary one
    // for the tests that follow.
    g_DebugUtil.SetLogFolder("./");

    // The name is that of this source file, so renaming the file means changing it here. Its 19
    // characters get one blank.
    std::string field = "[" + Pad("CxDebugUtilTest.cpp", 20) + "(" + Pad(std::to_string(line), 4) + ")]";
    EXPECT_EQ(OnlySourceField(), field);
    EXPECT_EQ(OnlyMessage(), "Failed to get the name of the Contact folder. hr=0x80004005");
}

} // namespace
