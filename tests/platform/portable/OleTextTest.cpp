/*
 * Checks the conversion between UTF-8 and OLE wide strings in both directions. A table of named
 * cases feeds one parameterized test, which decodes each input and compares it with the expected
 * wide text, exactly or, on Windows, after runs of replacement characters are shortened. Separate
 * tests encode wide text, lone surrogates included, and take one mixed text there and back.
 */
#include "platform/portable/OleText.h"

#include <gtest/gtest.h>

#include <string>

namespace {
struct Utf8Case
{
    const char* what;
    std::string utf8;
    OleString wide;
};

// gtest finds this by argument-dependent lookup and prints the case name in a failure instead of
// the bytes of the struct.
void PrintTo(const Utf8Case& c, std::ostream* out)
{
    *out << c.what;
}

class Utf8ToWideCases : public ::testing::TestWithParam<Utf8Case>
{
};

#ifdef _WIN32
// The text with every run of U+FFFD shortened to one.
OleString OneReplacementPerRun(const OleString& text)
{
    // The empty check must come before back(), which is undefined on an empty string. Two runs
    // parted by good text stay two.
    OleString out;
    for (OLECHAR c : text)
        if (c != 0xFFFD || out.empty() || out.back() != 0xFFFD)
            out += c;
    return out;
}
#endif
} // namespace

TEST_P(Utf8ToWideCases, DecodesWellFormedTextAndReplacesEachBadByte)
{
    const OleString wide = Utf8ToWide(GetParam().utf8);
#ifdef _WIN32
    // The system's conversion replaces a run of bad bytes with one U+FFFD or more, not always one
    // per byte; the good text around it is the same.
    EXPECT_EQ(OneReplacementPerRun(wide), OneReplacementPerRun(GetParam().wide));
    // One replacement per bad byte is the upper bound: for CutSequence the expected text has three
    // units, so a result of two or three passes.
    EXPECT_LE(wide.size(), GetParam().wide.size());
#else
    EXPECT_EQ(wide, GetParam().wide);
#endif
}

// In InvalidLead the literal is split because a hex escape takes in every hex digit after it, and
// the letter a is one.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToWideCases,
    ::testing::Values(Utf8Case{"Empty", "", OLESTR("")}, Utf8Case{"Ascii", "Work", OLESTR("Work")},
                      Utf8Case{"TwoByte", "M\xc3\xbcller", OLESTR("M\u00fcller")},
                      Utf8Case{"ThreeByte", "\xe2\x82\xac", OLESTR("\u20ac")},
                      Utf8Case{"FourByteIsAPair", "\xf0\x9f\x98\x80", OLESTR("\U0001F600")},
                      Utf8Case{"StrayContinuation", "a\x80z", OLESTR("a\uFFFDz")},
                      Utf8Case{"CutSequence", "a\xe2\x82", OLESTR("a\uFFFD\uFFFD")},
                      Utf8Case{"OverlongSlash", "\xc0\xaf", OLESTR("\uFFFD\uFFFD")},
                      Utf8Case{"OverlongThreeByte", "\xe0\x80\xaf", OLESTR("\uFFFD\uFFFD\uFFFD")},
                      Utf8Case{"EncodedSurrogate", "\xed\xa0\x80", OLESTR("\uFFFD\uFFFD\uFFFD")},
                      Utf8Case{"BeyondUnicode", "\xf4\x90\x80\x80", OLESTR("\uFFFD\uFFFD\uFFFD\uFFFD")},
                      Utf8Case{"InvalidLead",
                               "\xff"
                               "a",
                               OLESTR("\uFFFDa")}),
    [](const ::testing::TestParamInfo<Utf8Case>& info) { return std::string(info.param.what); });

TEST(WideToUtf8, EncodesEveryLengthAndReplacesLoneSurrogates)
{
    EXPECT_EQ(WideToUtf8(OLESTR("")), "");
    EXPECT_EQ(WideToUtf8(OLESTR("a\u00e9\u20ac\U0001F600")), "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
    EXPECT_EQ(WideToUtf8(OleString(OLESTR("\xdc00x"))), "\xef\xbf\xbdx"); // low half alone
    EXPECT_EQ(WideToUtf8(OleString(OLESTR("x\xd83d"))), "x\xef\xbf\xbd"); // high half at the end
    // The first D83D has no low half and becomes EF BF BD. The second pairs with DE00 and gives
    // four bytes, so a bad unit must not swallow the one after it.
    EXPECT_EQ(WideToUtf8(OleString(OLESTR("\xd83d\xd83d\xde00"))), "\xef\xbf\xbd\xf0\x9f\x98\x80");
}

TEST(WideToUtf8, RoundTripsWithUtf8ToWide)
{
    // Only well-formed text can come back equal: a lone surrogate would return as U+FFFD.
    OleString text = OLESTR("Kalender \u00fc\u20ac \U0001F4C5 end");
    EXPECT_EQ(Utf8ToWide(WideToUtf8(text)), text);
}
