/*
 * Checks the conversion between UTF-8 and UTF-16 in both directions. A table of byte strings
 * drives Utf8ToWide, and two plain tests cover WideToUtf8 and the round trip. Malformed input is
 * expected to turn into U+FFFD instead of stopping the conversion, so the expected texts also fix
 * how many replacements appear.
 */
#include "platform/com/WideText.h"

#include <gtest/gtest.h>

#include <string>

namespace {
struct Utf8Case
{
    const char* what;
    std::string utf8;
    std::u16string wide;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
// instead of a byte dump of the struct.
void PrintTo(const Utf8Case& c, std::ostream* out)
{
    *out << c.what;
}

class Utf8ToWideCases : public ::testing::TestWithParam<Utf8Case>
{
};
} // namespace

TEST_P(Utf8ToWideCases, DecodesWellFormedTextAndReplacesEachBadByte)
{
    EXPECT_EQ(Utf8ToWide(GetParam().utf8), GetParam().wide);
}

// The lambda makes `what` part of the test's name, so the names must be unique and hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToWideCases,
    ::testing::Values(Utf8Case{"Empty", "", u""}, Utf8Case{"Ascii", "Work", u"Work"},
                      Utf8Case{"TwoByte", "M\xc3\xbcller", u"M\u00fcller"},
                      Utf8Case{"ThreeByte", "\xe2\x82\xac", u"\u20ac"},
                      Utf8Case{"FourByteIsAPair", "\xf0\x9f\x98\x80", u"\U0001F600"},
                      Utf8Case{"StrayContinuation", "a\x80z", u"a\uFFFDz"},
                      Utf8Case{"CutSequence", "a\xe2\x82", u"a\uFFFD\uFFFD"},
                      Utf8Case{"OverlongSlash", "\xc0\xaf", u"\uFFFD\uFFFD"},
                      Utf8Case{"OverlongThreeByte", "\xe0\x80\xaf", u"\uFFFD\uFFFD\uFFFD"},
                      Utf8Case{"EncodedSurrogate", "\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},
                      Utf8Case{"BeyondUnicode", "\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
                      Utf8Case{"InvalidLead",
                               "\xff"
                               "a",
                               u"\uFFFDa"}),
    [](const ::testing::TestParamInfo<Utf8Case>& info) { return std::string(info.param.what); });

TEST(WideToUtf8, EncodesEveryLengthAndReplacesLoneSurrogates)
{
    EXPECT_EQ(WideToUtf8(u""), "");
    EXPECT_EQ(WideToUtf8(u"a\u00e9\u20ac\U0001F600"), "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
    // The hex escape ends before 'x', which is no hex digit, so the string is U+DC00 followed by
    // 'x'.
    EXPECT_EQ(WideToUtf8(std::u16string(u"\xdc00x")), "\xef\xbf\xbdx"); // low half alone
    EXPECT_EQ(WideToUtf8(std::u16string(u"x\xd83d")), "x\xef\xbf\xbd"); // high half at the end
    // The first high half is replaced alone; the second still pairs with \xde00 and gives U+1F600.
    EXPECT_EQ(WideToUtf8(std::u16string(u"\xd83d\xd83d\xde00")), "\xef\xbf\xbd\xf0\x9f\x98\x80");
}

TEST(WideToUtf8, RoundTripsWithUtf8ToWide)
{
    std::u16string text = u"Kalender \u00fc\u20ac \U0001F4C5 end";
    EXPECT_EQ(Utf8ToWide(WideToUtf8(text)), text);
}
