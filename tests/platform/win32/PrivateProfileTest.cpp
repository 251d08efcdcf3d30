/*
 * Checks reading and writing of INI settings through GetPrivateProfileStringA and
 * WritePrivateProfileStringA on real files in a temporary folder. The read tests write a whole
 * file and then look up single values, including from damaged or binary content. The write tests
 * compare the complete file afterwards, because a write may change only the line it is asked to
 * change. Others cover folders, pipes, links, file modes and a very large file.
 */
#include "platform/win32/PrivateProfile.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

using namespace std::string_literals;

class PrivateProfileTest : public ::testing::Test
{
protected:
    std::string Ini() const { return m_folder.File("quorvel.ini"); }

    // Looks up one value in the test's file and, on each call, also checks that the returned
    // length equals the length of the string in the buffer. Values used with it must fit 255
    // characters plus the terminator.
    std::string Read(const char* section, const char* key, const char* defaultValue = "<default>")
    {
        char value[256];
        DWORD length = GetPrivateProfileStringA(section, key, defaultValue, value, sizeof(value), Ini().c_str());
        EXPECT_EQ(length, std::string(value).size());
        return value;
    }

    BOOL Write(const char* section, const char* key, const char* value)
    {
        return WritePrivateProfileStringA(section, key, value, Ini().c_str());
    }

    // The folder holds nothing but the settings file: no temporary file was left behind.
    void ExpectOnlyTheIniFile() const
    {
        int entries = 0;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path())) {
            EXPECT_EQ(entry.path().filename(), "quorvel.ini");
            ++entries;
        }
        EXPECT_EQ(entries, 1);
    }

    TempFolder m_folder;
};

TEST_F(PrivateProfileTest, ReadsValuesAsTheWindowsProfileFunctionsDo)
{
    // Each line sets up one parsing rule: a key before any section, a name repeated in another
    // case, padding, matched and unmatched quotes, comment lines, lines lacking a name or an
    // equals sign, and a section that appears twice.
    WriteWholeFile(Ini(), "stray=before any section\n"
                          "[General]\n"
                          "Name=first\n"
                          "name=second\n"
                          "  Spaced  =   padded value   \n"
                          "Quoted=\"  in quotes  \"\n"
                          "Single='x'\n"
                          "Half=\"open\n"
                          "Equals=a=b=c\n"
                          "Empty=\n"
                          "; Commented=no\n"
                          "# Hashed=no\n"
                          "no equals sign here\n"
                          "=no name\n"
                          "\n"
                          "[  other section ]\n"
                          "Name=other\n"
                          "[GENERAL]\n"
                          "Late=in a second section of the same name\n");
    struct Case
    {
        const char* section;
        const char* key;
        std::string expected;
    };
    // Blanks around a value are dropped, but those inside a pair of quotes survive once the quotes
    // are removed. A lone opening quote stays part of the value, and only the first equals sign
    // separates name from value.
    const Case cases[] = {
        {"General", "Name", "first"},        // the first of two keys wins
        {"gEnErAl", "NAME", "first"},        // names compare without case
        {" General ", " Name ", "first"},    // and without surrounding blanks
        {"General", "Spaced", "padded value"},
        {"General", "Quoted", "  in quotes  "},
        {"General", "Single", "x"},
        {"General", "Half", "\"open"},
        {"General", "Equals", "a=b=c"},
        {"General", "Empty", ""},
        {"General", "; Commented", "<default>"},
        {"General", "# Hashed", "<default>"},
        {"General", "no equals sign here", "<default>"},
        {"General", "stray", "<default>"},
        {"General", "Late", "<default>"},    // only the first section of a name is read
        {"other section", "name", "other"},
        {"Missing", "Name", "<default>"},
        {nullptr, "Name", "<default>"},
        {"General", nullptr, "<default>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.section ? c.section : "(null)") << " / "
                                          << (c.key ? c.key : "(null)"));
        EXPECT_EQ(Read(c.section, c.key), c.expected);
    }
}

TEST_F(PrivateProfileTest, MissingFileGivesTheDefault)
{
    // Trailing blanks are trimmed from the default as well, and a null default reads as an empty
    // string.
    EXPECT_EQ(Read("General", "Name", "fallback  "), "fallback");
    EXPECT_EQ(Read("General", "Name", nullptr), "");
    // Reading must not create the file.
    EXPECT_FALSE(std::filesystem::exists(Ini()));
}

TEST_F(PrivateProfileTest, ValueIsCutToTheBuffer)
{
    WriteWholeFile(Ini(), "[S]\nKey=abcdefgh\n");
    // Filled without a terminator, so the string check below holds only if the call ends the
    // string itself.
    char value[4] = {'x', 'x', 'x', 'x'};
    // Four bytes hold three characters and the terminator; the result counts only the three.
    EXPECT_EQ(GetPrivateProfileStringA("S", "Key", "", value, sizeof(value), Ini().c_str()), 3u);
    EXPECT_STREQ(value, "abc");
    EXPECT_EQ(GetPrivateProfileStringA("S", "Key", "", value, 0, Ini().c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileStringA("S", "Key", "", nullptr, 4, Ini().c_str()), 0u);
    // A one-byte buffer has room for the terminator alone, so the string becomes empty and the
    // count is 0.
    EXPECT_EQ(GetPrivateProfileStringA("S", "Key", "", value, 1, Ini().c_str()), 0u);
    EXPECT_STREQ(value, "");
}

TEST_F(PrivateProfileTest, OddFilesReadWithoutHarm)
{
    struct Case
    {
        const char* what;
        std::string content;
        std::string expected;
    };
    std::string binary;
    // 7919 is odd, so the sequence runs through all 256 byte values before repeating, 16 times in
    // 4096 bytes. Line ends, brackets and zero bytes are therefore included, and the content is
    // the same on each run.
    for (int i = 0; i < 4096; ++i)
        binary += static_cast<char>((i * 7919) % 256);
    // The s suffix keeps zero bytes inside the literals; without it the string would stop at the
    // first one. A zero byte ends a value early, so "ab\0cd" reads as "ab", while one in a section
    // name keeps that section from matching. A header lacking its closing bracket still opens its
    // section.
    const Case cases[] = {
        {"byte-order mark", "\xEF\xBB\xBF[S]\r\nKey=bom\r\n", "bom"},
        {"CR LF", "[S]\r\nKey=crlf\r\nOther=1\r\n", "crlf"},
        {"no final line end", "[S]\nKey=last", "last"},
        {"binary before", binary + "\n[S]\nKey=after binary\n", "after binary"},
        {"zero byte in value", "[S]\nKey=ab\0cd\n"s, "ab"},
        {"zero byte in name", "[S\0]\nKey=hidden\n"s, "<default>"},
        {"only binary", binary, "<default>"},
        {"UTF-16 file", "\xFF\xFE[\0S\0]\0\n\0K\0e\0y\0=\0x\0\n\0"s, "<default>"},
        {"header without bracket", "[S\nKey=unclosed\n", "unclosed"},
        {"empty", "", "<default>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteWholeFile(Ini(), c.content);
        EXPECT_EQ(Read("S", "Key"), c.expected);
    }
}

TEST_F(PrivateProfileTest, FoldersAndPipesReadAsMissingAndAreNeverReplaced)
{
    // A folder now stands at the path of the settings file, so the write must fail and leave the
    // folder there.
    std::filesystem::create_directory(Ini());
    EXPECT_EQ(Read("S", "Key"), "<default>");
    EXPECT_EQ(Write("S", "Key", "v"), 0);
    EXPECT_TRUE(std::filesystem::is_directory(Ini()));

    const std::string pipe = m_folder.File("pipe.ini");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    char value[16];
    // Opening a pipe for reading normally blocks until a writer appears, and there is none here,
    // so the call has to return by itself. The result 1 is the length of the default "d".
    EXPECT_EQ(GetPrivateProfileStringA("S", "Key", "d", value, sizeof(value), pipe.c_str()), 1u);
    EXPECT_EQ(WritePrivateProfileStringA("S", "Key", "v", pipe.c_str()), 0);
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}

TEST_F(PrivateProfileTest, WriteCreatesTheFileWithItsSection)
{
    // The first write creates both file and section; the second must find that section and append
    // to it rather than add another.
    ASSERT_NE(Write("OLKestroOption", "CaseSensitive", "1"), 0);
    ASSERT_NE(Write("OLKestroOption", "AppFlag", "15"), 0);
    EXPECT_EQ(ReadWholeFile(Ini()), "[OLKestroOption]\nCaseSensitive=1\nAppFlag=15\n");
    struct stat info;
    ASSERT_EQ(stat(Ini().c_str(), &info), 0);
    // A newly created file is readable and writable by its owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ExpectOnlyTheIniFile();
}

TEST_F(PrivateProfileTest, WriteKeepsEveryOtherLineInPlace)
{
    struct Case
    {
        const char* what;
        std::string before;
        const char* section;
        const char* key;
        const char* value;
        std::string after;
    };
    // Each row gives the file before, one write, and the exact bytes expected after. A rewritten
    // line loses its padding but keeps the spelling of its name: "  appflag = 15 " becomes
    // "appflag=7" although the caller wrote AppFlag. New lines take over the line ending the file
    // already uses.
    const Case cases[] = {
        {"value replaced where it stands, spelling of the name kept",
         "; settings\n[Kestro]\nAppID=3\n\n[OLKestroOption]\n  appflag = 15 \nUnknown=keep\n",
         "OLKestroOption", "AppFlag", "7",
         "; settings\n[Kestro]\nAppID=3\n\n[OLKestroOption]\nappflag=7\nUnknown=keep\n"},
        {"new key after the section's last key, before its trailing comment and blank line",
         "[A]\nx=1\n; about B\n\n[B]\ny=2\n", "a", "z", "3", "[A]\nx=1\nz=3\n; about B\n\n[B]\ny=2\n"},
        {"new key in an empty section", "[A]\n[B]\ny=2\n", "A", "k", "v", "[A]\nk=v\n[B]\ny=2\n"},
        {"new key in the first of two sections of the name", "[A]\nx=1\n[B]\n[A]\nk=old\n", "A", "k", "v",
         "[A]\nx=1\nk=v\n[B]\n[A]\nk=old\n"},
        {"only the first of two keys changes", "[A]\nk=1\nK=2\n", "A", "k", "9", "[A]\nk=9\nK=2\n"},
        {"new section at the end after a blank line", "[A]\nx=1\n", "B", "k", "v", "[A]\nx=1\n\n[B]\nk=v\n"},
        {"no extra blank line when there is one", "[A]\nx=1\n\n", "B", "k", "v", "[A]\nx=1\n\n[B]\nk=v\n"},
        {"line end added to a last line without one", "[A]\nx=1", "A", "k", "v", "[A]\nx=1\nk=v\n"},
        {"CR LF files get CR LF lines", "[A]\r\nx=1\r\n", "A", "k", "v", "[A]\r\nx=1\r\nk=v\r\n"},
        {"CR LF kept on a rewritten line", "[A]\r\nk=1\r\n", "A", "k", "2", "[A]\r\nk=2\r\n"},
        {"byte-order mark kept", "\xEF\xBB\xBF[A]\nx=1\n", "A", "x", "2", "\xEF\xBB\xBF[A]\nx=2\n"},
        {"empty value", "[A]\nx=1\n", "A", "x", "", "[A]\nx=\n"},
        {"null value removes the key", "[A]\nx=1\ny=2\n", "A", "x", nullptr, "[A]\ny=2\n"},
        {"removing a missing key changes nothing", "[A]\ny=2\n", "A", "x", nullptr, "[A]\ny=2\n"},
        {"binary bytes and lines without equals sign survive",
         "\x01\x02\xFF\0junk\n[A]\nno equals\nx=1\n"s, "A", "y", "2",
         "\x01\x02\xFF\0junk\n[A]\nno equals\nx=1\ny=2\n"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteWholeFile(Ini(), c.before);
        // Removing a key that is not there also counts as success.
        EXPECT_NE(Write(c.section, c.key, c.value), 0);
        EXPECT_EQ(ReadWholeFile(Ini()), c.after);
    }
    ExpectOnlyTheIniFile();
}

TEST_F(PrivateProfileTest, WriteRefusesWhatWouldBreakTheFile)
{
    const std::string before = "[A]\nx=1\n";
    struct Case
    {
        const char* section;
        const char* key;
        const char* value;
    };
    // Text that would read back as something else is refused: a bracket or line break in a section
    // name, an equals sign in a key, or a key that starts like a header or comment. A line break
    // in a value would add lines of its own; "v\n[B]\nj" would open a section B.
    const Case cases[] = {
        {nullptr, "k", "v"},     {"", "k", "v"},       {"A", nullptr, "v"}, {"A", "", "v"},
        {"A", "  ", "v"},        {"A]x", "k", "v"},    {"A\n[B", "k", "v"}, {"A", "k=j", "v"},
        {"A", "k\nj", "v"},      {"A", "[k", "v"},     {"A", ";k", "v"},    {"A", "#k", "v"},
        {"A", "k", "v\n[B]\nj"}, {"A", "k", "v\rw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.section ? c.section : "(null)") << " / "
                                          << (c.key ? c.key : "(null)") << " / " << c.value);
        WriteWholeFile(Ini(), before);
        EXPECT_EQ(Write(c.section, c.key, c.value), 0);
        // A refused write must leave the file byte for byte as it was.
        EXPECT_EQ(ReadWholeFile(Ini()), before);
    }
    EXPECT_EQ(WritePrivateProfileStringA("A", "k", "v", nullptr), 0);
    EXPECT_EQ(WritePrivateProfileStringA("A", "k", "v", ""), 0);
}

TEST_F(PrivateProfileTest, WriteIntoAMissingFolderFails)
{
    // The parent folder does not exist, and the write must not create it.
    const std::string path = m_folder.File("missing/quorvel.ini");
    EXPECT_EQ(WritePrivateProfileStringA("A", "k", "v", path.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(m_folder.File("missing")));
}

TEST_F(PrivateProfileTest, WriteKeepsTheFileModeAndFollowsLinks)
{
    const std::string target = m_folder.File("real.ini");
    WriteWholeFile(target, "[A]\nx=1\n");
    // Differs from the 0600 that new files get, so the check at the end can tell a kept mode from
    // a fresh one.
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    // The link target is relative and resolves in the folder that holds the link, where real.ini
    // lies.
    std::filesystem::create_symlink("real.ini", Ini());

    EXPECT_NE(Write("A", "x", "2"), 0);
    // Replacing the link with a regular file would leave the target unchanged, so both the link
    // and the target's content are checked.
    EXPECT_TRUE(std::filesystem::is_symlink(Ini()));
    EXPECT_EQ(ReadWholeFile(target), "[A]\nx=2\n");
    struct stat info;
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(PrivateProfileTest, HundredMegabyteFileIsReadAndWrittenWhole)
{
    // 100 MB of key lines in one section, then the section the program asks for.
    std::string big = "[Bulk]\n";
    const std::string line = "SomeKey=" + std::string(91, 'v') + "\n"; // 100 bytes
    // The 7-byte header plus 1048576 lines of 100 bytes ends 7 bytes past 100 MB, within the 64
    // spare bytes.
    big.reserve(100u * 1024 * 1024 + 64);
    while (big.size() < 100u * 1024 * 1024)
        big += line;
    const std::string tail = "[OLKestroOption]\nAppFlag=15\n";
    WriteWholeFile(Ini(), big + tail);

    EXPECT_EQ(Read("OLKestroOption", "AppFlag"), "15");
    EXPECT_EQ(Read("OLKestroOption", "Missing"), "<default>");
    EXPECT_NE(Write("OLKestroOption", "SubFolder", "1"), 0);
    std::string after = ReadWholeFile(Ini());
    // The added line "SubFolder=1\n" is 12 bytes long.
    EXPECT_EQ(after.size(), big.size() + tail.size() + 12);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing two strings of 100 MB.
    EXPECT_TRUE(after.compare(0, big.size(), big) == 0);
    EXPECT_EQ(after.substr(big.size()), tail + "SubFolder=1\n");
}

} // namespace
