#include "common/misc/TextCut.h"

#include <gtest/gtest.h>

#include <string>

TEST(TextCut, CutsAtTheLimitWithoutSplittingACharacter)
{
    struct Case
    {
        const char* text;
        std::size_t limit;
        const char* kept;
    } cases[] = {
        {"Smith", 10, "Smith"},
        {"Smith", 5, "Smith"},
        {"Smith", 3, "Smi"},
        {"", 3, ""},
        {"M\xC3\xBCller", 2, "M"},                // ü would be split: it goes whole
        {"M\xC3\xBCller", 3, "M\xC3\xBC"},
        {"\xE2\x82\xAC" "1", 2, ""},              // € is three bytes
        {"a\xF0\x9F\x98\x80", 4, "a"},            // a four-byte emoji
        {"a\xF0\x9F\x98\x80", 5, "a\xF0\x9F\x98\x80"},
        {"\x80\x80\x80\x80", 2, "\x80\x80"},      // stray continuation bytes are kept as they are
        {"ab\xFF\xFE", 3, "ab\xFF"},
    };
    for (const Case& c : cases) {
        char buf[16];
        CopyText(buf, c.text, c.limit);
        EXPECT_EQ(std::string(buf), std::string(c.kept)) << c.text << " / " << c.limit;
    }
    char buf[4] = "xyz";
    CopyText(buf, nullptr, 3);
    EXPECT_STREQ(buf, "");
}
