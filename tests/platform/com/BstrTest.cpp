/*
 * Pins down the string allocator's contract: lengths count UTF-16 units without the terminator, a
 * null string reads as empty, and an allocation is ended by one free. Where leaks matter, the live
 * count is compared with a value read at the start of the test, so strings alive elsewhere do not
 * disturb it.
 */
#include "platform/com/Bstr.h"

#include <gtest/gtest.h>

TEST(Bstr, CopiesTextWithLengthAndTerminator)
{
    long before = SysStringLiveCount();
    BSTR text = SysAllocString(u"Outlook");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(SysStringLen(text), 7u);
    // Seven units of two bytes make 14; the terminator at index 7 is in neither length.
    EXPECT_EQ(SysStringByteLen(text), 14u);
    EXPECT_EQ(text[7], u'\0');
    EXPECT_EQ(BstrView(text), u"Outlook");
    EXPECT_EQ(SysStringLiveCount(), before + 1);
    SysFreeString(text);
    EXPECT_EQ(SysStringLiveCount(), before);
}

TEST(Bstr, NullIsTheEmptyString)
{
    long before = SysStringLiveCount();
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysStringByteLen(nullptr), 0u);
    EXPECT_TRUE(BstrView(nullptr).empty());
    SysFreeString(nullptr);
    EXPECT_EQ(SysStringLiveCount(), before);
}

TEST(Bstr, LengthCountsEmbeddedZerosAndNullTextGivesZeros)
{
    // A scan for the terminator would stop after one unit, so the length has to be passed
    // explicitly.
    const char16_t withZero[] = {u'a', u'\0', u'b'};
    BSTR text = SysAllocStringLen(withZero, 3);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(SysStringLen(text), 3u);
    EXPECT_EQ(BstrView(text), std::u16string_view(withZero, 3));
    SysFreeString(text);

    BSTR zeros = SysAllocStringLen(nullptr, 4);
    ASSERT_NE(zeros, nullptr);
    EXPECT_EQ(BstrView(zeros), std::u16string(4, u'\0'));
    SysFreeString(zeros);

    BSTR empty = SysAllocString(u"");
    ASSERT_NE(empty, nullptr); // an allocated empty string is not null
    EXPECT_EQ(SysStringLen(empty), 0u);
    SysFreeString(empty);
}

TEST(Bstr, KeepsCharactersOutsideTheBasicPlane)
{
    BSTR text = SysAllocString(u"a\U0001F600b");
    EXPECT_EQ(SysStringLen(text), 4u); // the emoji is a surrogate pair
    EXPECT_EQ(BstrView(text), u"a\U0001F600b");
    SysFreeString(text);
}
