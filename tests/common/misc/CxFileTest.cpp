/*
 * Checks CxFile, a wrapper around a file stream, by writing lines and reading the file back whole.
 * Open decides whether there is a stream, PutLine adds a text and CR LF, and Close, the destructor
 * or another Open ends the stream. Modes are binary, so the CR LF pairs compared here are the
 * bytes written on every platform.
 */
#include "common/misc/CxFile.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class CxFileTest : public ::testing::Test
{
protected:
    std::string Path() const { return m_folder.File("lines.txt"); }
    TempFolder m_folder;
};

TEST_F(CxFileTest, OpenFailsWithoutAStreamForBadArguments)
{
    const std::string missingFolder = m_folder.File("missing/lines.txt");
    // Keeps the text alive for the table, which stores only pointers; Path() returns a temporary.
    const std::string path = Path();
    struct Case
    {
        const char* path;
        const char* mode;
    };
    const Case cases[] = {
        {nullptr, "ab"}, {"", "ab"}, {path.c_str(), nullptr}, {path.c_str(), ""}, {missingFolder.c_str(), "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.path ? c.path : "(null)") << " " << (c.mode ? c.mode : "(null)"));
        CxFile file;
        EXPECT_FALSE(file.Open(c.path, c.mode));
        EXPECT_FALSE(file.IsOpen());
        EXPECT_FALSE(file.PutLine("nothing"));
    }
    // A null or empty mode must fail before the file is created.
    EXPECT_FALSE(std::filesystem::exists(Path()));
}

TEST_F(CxFileTest, PutLineWritesTheTextAsItIsWithCrLf)
{
    {
        CxFile file;
        ASSERT_TRUE(file.Open(Path().c_str(), "wb"));
        // The percent signs must come through unchanged, because the text is data and not a
        // format.
        EXPECT_TRUE(file.PutLine("100% done, %s %n %x"));
        // Null counts as an empty text and still gives a line, the lone CR LF in the expected
        // content.
        EXPECT_TRUE(file.PutLine(nullptr));
        EXPECT_TRUE(file.PutLine("Grüße"));
        EXPECT_TRUE(file.Close());
        EXPECT_FALSE(file.PutLine("after close"));
        // Closing a file that is already closed succeeds.
        EXPECT_TRUE(file.Close());
    }
    EXPECT_EQ(ReadWholeFile(Path()), "100% done, %s %n %x\r\n\r\nGrüße\r\n");
}

TEST_F(CxFileTest, AppendModeKeepsAndWriteModeEmpties)
{
    // "ab" must leave these bytes in front of the new line, while "wb" further down must drop
    // them.
    WriteWholeFile(Path(), "old\r\n");
    {
        CxFile file;
        ASSERT_TRUE(file.Open(Path().c_str(), "ab"));
        file.PutLine("added");
    } // the destructor closes and so flushes
    EXPECT_EQ(ReadWholeFile(Path()), "old\r\nadded\r\n");

    CxFile file;
    ASSERT_TRUE(file.Open(Path().c_str(), "wb"));
    file.PutLine("only");
    file.Close();
    EXPECT_EQ(ReadWholeFile(Path()), "only\r\n");
}

TEST_F(CxFileTest, OpeningAgainClosesTheFirstStream)
{
    const std::string other = m_folder.File("other.txt");
    CxFile file;
    ASSERT_TRUE(file.Open(Path().c_str(), "wb"));
    file.PutLine("first");
    ASSERT_TRUE(file.Open(other.c_str(), "wb"));
    // Read while the object is still open on the other file: the line can only be relied on here
    // because the second Open closed, and so flushed, the first stream.
    EXPECT_EQ(ReadWholeFile(Path()), "first\r\n");
    file.PutLine("second");
    file.Close();
    EXPECT_EQ(ReadWholeFile(other), "second\r\n");
}

} // namespace
