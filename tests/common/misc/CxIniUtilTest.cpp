/*
 * Checks CxIniUtil against a real ini file in a temporary folder. The constructor or SetIniPath
 * fixes the path; the read methods then look a key up and fall back to the caller's default, and
 * the write methods return 0 on failure. ReadInt's conversion rules also explain the results of
 * ReadBool. Some tests write the file as text to control what is read, others let the class write
 * it and compare the whole content.
 */
#include "common/misc/CxIniUtil.h"

#include "TempFolder.h"
#include "platform/win32/ModuleFileName.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace {

class CxIniUtilTest : public ::testing::Test
{
protected:
    // Uses m_folder, so m_folder must stay declared before m_ini: members are constructed in the
    // order of their declaration, not in that of this list.
    CxIniUtilTest() : m_ini("", m_folder.Folder().c_str(), "quorvel.ini") {}

    std::string Path() const { return m_folder.File("quorvel.ini"); }

    // Puts one key into the file, or leaves it out when `value` is empty.
    void WriteKey(const std::optional<std::string>& value)
    {
        // The same key stands in another section first, so a lookup that ignores sections returns
        // 999. No value leaves the key out, while an empty string writes "Key=" with nothing after
        // it; the tests tell the two apart.
        WriteWholeFile(Path(), "[Other]\nKey=999\n[OLKestroOption]\n" + (value ? "Key=" + *value + "\n" : ""));
    }

    TempFolder m_folder;
    CxIniUtil m_ini;
};

// The program's folder with its separator, asked of the system directly.
std::string ModuleFolder()
{
#ifdef _WIN32
    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    // parent_path drops the trailing separator, so it is added again.
    return std::filesystem::path(program).parent_path().string() + "\\";
#else
    // /proc/self/exe is a link to the running program; canonical follows it to the real path.
    return std::filesystem::canonical("/proc/self/exe").parent_path().string() + "/";
#endif
}

TEST_F(CxIniUtilTest, PathIsTheFolderFollowedByTheFileName)
{
    EXPECT_EQ(std::string(m_ini.GetIniPath()), Path());
    // The folder and the name are joined as they stand, so the folder must bring its own
    // separator. The first argument leaves no trace in the path.
    CxIniUtil joined("ignored", "/some/folder/", "quorvel.ini");
    EXPECT_STREQ(joined.GetIniPath(), "/some/folder/quorvel.ini");
}

TEST_F(CxIniUtilTest, EmptyFolderPutsTheFileNextToTheProgram)
{
    CxIniUtil empty("", "", "quorvel.ini");
    CxIniUtil null(nullptr, nullptr, "quorvel.ini");
    EXPECT_EQ(std::string(empty.GetIniPath()), ModuleFolder() + "quorvel.ini");
    EXPECT_EQ(std::string(null.GetIniPath()), ModuleFolder() + "quorvel.ini");
    // The global object gives the same place, provided that no earlier test has called SetIniPath
    // on it.
    EXPECT_EQ(std::string(g_IniUtil.GetIniPath()), ModuleFolder() + "quorvel.ini");
}

TEST_F(CxIniUtilTest, OverlongPathTouchesNoFile)
{
    // A path that is too long is not cut, which could name some other file. It becomes empty,
    // after which reads give the default and writes return 0.
    const std::string folder = m_folder.Folder() + std::string(300, 'f') + "/";
    CxIniUtil overlong("", folder.c_str(), "quorvel.ini");
    EXPECT_STREQ(overlong.GetIniPath(), "");
    EXPECT_EQ(overlong.ReadInt("S", "Key", 5), 5);
    EXPECT_EQ(overlong.WriteInt("S", "Key", 6), 0);
}

TEST_F(CxIniUtilTest, SetIniPathKeepsThePathForEmptyNullOrOverlongText)
{
    const std::string other = m_folder.File("other.ini");
    m_ini.SetIniPath(other.c_str());
    EXPECT_EQ(std::string(m_ini.GetIniPath()), other);
    // Unlike the constructor, SetIniPath changes nothing when it refuses a text, so the path set
    // before stays in use.
    m_ini.SetIniPath("");
    m_ini.SetIniPath(nullptr);
    m_ini.SetIniPath((m_folder.Folder() + std::string(300, 'x')).c_str());
    EXPECT_EQ(std::string(m_ini.GetIniPath()), other);
}

TEST_F(CxIniUtilTest, ReadIntConvertsAsAtolDoes)
{
    struct Case
    {
        std::optional<std::string> value; // none: the key is missing
        int expected;
    };
    // Quotes are taken off, leading white space is skipped, and reading stops at the first
    // character that is not a digit: "0x10" gives 0. A sign must touch its digits, so "- 3" gives
    // 0. Values out of range stop at the nearest int limit. In the last case 30 blanks and the "1"
    // fill the 31 characters, so "23" is lost.
    const Case cases[] = {
        {std::nullopt, 99},
        {"", 99}, // an empty value gives the default, not 0
        {"\"  42abc\"", 42},
        {"abc", 0},
        {"-7", -7},
        {"+5", 5},
        {"\"\t\v\f12\"", 12},
        {"\"- 3\"", 0},
        {"0x10", 0},
        {"0", 0},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-99999999999999999999999", INT_MIN},
        {"\"" + std::string(30, ' ') + "123\"", 1}, // cut to its first 31 characters first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? *c.value : "(missing)");
        WriteKey(c.value);
        EXPECT_EQ(m_ini.ReadInt("OLKestroOption", "Key", 99), c.expected);
    }
}

TEST_F(CxIniUtilTest, ReadBoolIsTrueForEveryNumberButZero)
{
    struct Case
    {
        std::optional<std::string> value;
        bool defaultValue;
        bool expected;
    };
    // The value is read as a number, so words such as "true" and "yes" hold no digits, count as 0
    // and give false whatever the default. The default is used only for a missing key or an empty
    // value.
    const Case cases[] = {
        {std::nullopt, true, true}, {std::nullopt, false, false}, {"", true, true},      {"", false, false},
        {"0", true, false},         {"1", false, true},           {"2", false, true},    {"-1", false, true},
        {"no", true, false},        {"true", true, false},        {"yes", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.value ? *c.value : "(missing)") << " default " << c.defaultValue);
        WriteKey(c.value);
        EXPECT_EQ(m_ini.ReadBool("OLKestroOption", "Key", c.defaultValue), c.expected);
    }
}

TEST_F(CxIniUtilTest, WrittenNumbersAndBoolsReadBack)
{
    EXPECT_NE(m_ini.WriteBool("OLKestroOption", "On", true), 0);
    EXPECT_NE(m_ini.WriteBool("OLKestroOption", "Off", false), 0);
    EXPECT_NE(m_ini.WriteInt("OLKestroOption", "Level", -12345), 0);
    // Keys are added under one section heading in the order of the calls, with bools stored as 1
    // and 0.
    EXPECT_EQ(ReadWholeFile(Path()), "[OLKestroOption]\nOn=1\nOff=0\nLevel=-12345\n");
    EXPECT_TRUE(m_ini.ReadBool("OLKestroOption", "On", false));
    EXPECT_FALSE(m_ini.ReadBool("OLKestroOption", "Off", true));
    EXPECT_EQ(m_ini.ReadInt("OLKestroOption", "Level", 0), -12345);
}

TEST_F(CxIniUtilTest, ReadStringCopiesTheValueOrTheDefault)
{
    WriteWholeFile(Path(), "[S]\nName=Grüße\n");
    char buf[32];
    // The result counts bytes without the terminator: five characters, two of which take two
    // bytes, make 7.
    EXPECT_EQ(m_ini.ReadString("S", "Name", buf, sizeof(buf), "d"), 7);
    EXPECT_STREQ(buf, "Grüße");
    EXPECT_EQ(m_ini.ReadString("S", "Missing", buf, sizeof(buf), "fallback"), 8);
    EXPECT_STREQ(buf, "fallback");

    // Cut to the buffer, never inside a character: "Grü" would need 4 bytes and a terminator.
    const std::pair<int, const char*> cuts[] = {{1, ""}, {3, "Gr"}, {4, "Gr"}, {5, "Grü"}, {8, "Grüße"}};
    for (const auto& [size, expected] : cuts) {
        SCOPED_TRACE(size);
        EXPECT_EQ(m_ini.ReadString("S", "Name", buf, size, ""), static_cast<int>(std::strlen(expected)));
        EXPECT_STREQ(buf, expected);
    }
}

TEST_F(CxIniUtilTest, ReadStringCopiesNothingForBadArguments)
{
    WriteWholeFile(Path(), "[S]\nName=value\n");
    char buf[8];
    std::strcpy(buf, "intact");
    EXPECT_EQ(m_ini.ReadString("S", nullptr, buf, sizeof(buf), "d"), 0);
    EXPECT_EQ(m_ini.ReadString("S", "", buf, sizeof(buf), "d"), 0);
    EXPECT_EQ(m_ini.ReadString("S", "Name", buf, 0, "d"), 0);
    EXPECT_EQ(m_ini.ReadString("S", "Name", buf, -1, "d"), 0);
    // Checked after all four refused calls: none of them may write even a terminator or the
    // default.
    EXPECT_STREQ(buf, "intact");
    EXPECT_EQ(m_ini.ReadString("S", "Name", nullptr, 8, "d"), 0);
}

TEST_F(CxIniUtilTest, WriteStringWithoutKeyWritesNothing)
{
    EXPECT_EQ(m_ini.WriteString("S", nullptr, "v"), 0);
    EXPECT_EQ(m_ini.WriteString("S", "", "v"), 0);
    EXPECT_FALSE(std::filesystem::exists(Path()));
    // A null value, unlike a null key, is accepted and stored as an empty one.
    EXPECT_NE(m_ini.WriteString("S", "Key", nullptr), 0);
    EXPECT_EQ(ReadWholeFile(Path()), "[S]\nKey=\n");
}

TEST_F(CxIniUtilTest, MissingOrUnreadableFileReadsAsMissingKeys)
{
    EXPECT_EQ(m_ini.ReadInt("OLKestroOption", "AppFlag", 15), 15);
    // A folder in the file's place can be neither read nor written as a file: reads give their
    // defaults and the write returns 0.
    std::filesystem::create_directory(Path());
    EXPECT_EQ(m_ini.ReadInt("OLKestroOption", "AppFlag", 15), 15);
    EXPECT_TRUE(m_ini.ReadBool("OLKestroOption", "AddrAll", true));
    EXPECT_EQ(m_ini.WriteInt("OLKestroOption", "AppFlag", 3), 0);
}

} // namespace
