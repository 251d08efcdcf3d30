// The INI text itself (the rules are shared with the profile functions, whose tests cover reading
// and writing keys in files): its sections, each name once, and several changes made in one go.

#include "platform/portable/IniDocument.h"

#include <gtest/gtest.h>

TEST(IniDocumentTest, SectionsComeInFileOrderEachNameOnceAsFirstSpelled)
{
    const IniDocument ini("\xEF\xBB\xBF"
                          "[General]\r\nkey=1\r\n; [Commented]\r\n[ Work ]\r\n[general]\r\n[work]\r\n"
                          "[Ünïcödé]\r\n[ÜNÏCÖDÉ]\r\nnot a section ]\r\n[Last");
    // Letters beyond A-Z do not fold: the last two are two names.
    EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"General", "Work", "Ünïcödé", "ÜNÏCÖDÉ", "Last"}));
    EXPECT_TRUE(IniDocument("; nothing but a comment\n").Sections().empty());
}

TEST(IniDocumentTest, SeveralChangesAreMadeInOneTextAndRefusalsChangeNothing)
{
    IniDocument ini("; profiles\r\n[Outlook]\r\nPath=/old\r\nPasswordHash=x\r\n");
    ASSERT_TRUE(ini.Set("outlook", "path", "/new"));
    ASSERT_TRUE(ini.Set("Outlook", "PasswordHash", nullptr));
    ASSERT_TRUE(ini.Set("Travel", "Path", "/travel"));
    EXPECT_EQ(ini.Text(), "; profiles\r\n[Outlook]\r\nPath=/new\r\n\r\n[Travel]\r\nPath=/travel\r\n");
    std::string value;
    EXPECT_TRUE(ini.Get("TRAVEL", "PATH", &value));
    EXPECT_EQ(value, "/travel");
    EXPECT_FALSE(ini.Get("Outlook", "PasswordHash", &value));

    const std::string before = ini.Text();
    EXPECT_FALSE(ini.Set("Bad]", "k", "v"));
    EXPECT_FALSE(ini.Set("S", "k=", "v"));
    EXPECT_FALSE(ini.Set("S", "k", "two\nlines"));
    EXPECT_FALSE(ini.Set("", "k", "v"));
    EXPECT_EQ(ini.Text(), before);
}

TEST(IniDocumentTest, EveryValueWrittenReadsBackUnchanged)
{
    // The reader takes away blanks at either end and one pair of enclosing quotation marks:
    // values that would lose them are written in double quotation marks.
    const struct
    {
        const char* value;
        const char* line;
    } cases[] = {
        {"plain", "Key=plain"},
        {"inner \"quotes\" stay", "Key=inner \"quotes\" stay"},
        {" leading blank", "Key=\" leading blank\""},
        {"trailing tab\t", "Key=\"trailing tab\t\""},
        {"\"quoted\"", "Key=\"\"quoted\"\""},
        {"'single'", "Key=\"'single'\""},
        {"\"", "Key=\""},
        {"", "Key="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        IniDocument ini("[S]\nKey=old\n");
        ASSERT_TRUE(ini.Set("S", "Key", c.value));
        EXPECT_EQ(ini.Text(), std::string("[S]\n") + c.line + "\n");
        std::string value;
        ASSERT_TRUE(ini.Get("S", "Key", &value));
        EXPECT_EQ(value, c.value);
    }
}
