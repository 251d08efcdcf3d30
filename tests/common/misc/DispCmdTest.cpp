/*
 * Checks how CDispCmd turns calls by name on an IDispatch object into typed C values, status codes
 * and log lines. A test registers members on m_object through the fixture's helpers, wraps the
 * object in a CDispCmd, reads through a getter and compares the status, the output variable and
 * the captured log. S_OK means a value was stored, S_FALSE that there was no value of the wanted
 * type or nowhere to put it, and a failure code comes from the arguments, the lookup or the call.
 * Outputs are preset, so that an untouched one can be told from a written one. TearDown then
 * checks for leaked strings and surplus releases.
 */
#include "common/misc/DispCmd.h"

#include "platform/com/CountingDispatch.h"

#include "DebugLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {
// An object whose properties the test sets up one by one.
class DispCmdTest : public ::testing::Test
{
protected:
    // The stand-in counts its strings; the system's allocator keeps no such count.
    void SetUp() override
    {
#ifndef _WIN32
        // Strings alive before the test are the baseline, so TearDown compares against this count
        // and not against zero.
        m_stringsBefore = SysStringLiveCount();
#endif
    }
    void TearDown() override
    {
        // The stored values own strings, so they must be cleared before the count below is
        // compared.
        for (VARIANT& value : m_values)
            VariantClear(&value);
#ifndef _WIN32
        EXPECT_EQ(SysStringLiveCount(), m_stringsBefore) << "a string was not freed";
#endif
        EXPECT_EQ(m_object.OverReleases(), 0u);
    }

    // Declares a property that returns a copy of `value`.
    void Returns(const OLECHAR* name, VARIANT value)
    {
        // The variant is taken over bit by bit, so what it owns now belongs to m_values: the
        // caller must not clear it.
        m_values.push_back(value);
        // The callback keeps an index and not a pointer, because a later push_back may move the
        // elements.
        std::size_t index = m_values.size() - 1;
        m_object.AddProperty(
            name, [this, index](VARIANT* result) { return VariantCopy(result, &m_values[index]); });
    }
    void ReturnsString(const OLECHAR* name, OleStringView text)
    {
        VARIANT value;
        VariantInit(&value);
        VariantSetString(&value, text);
        Returns(name, value);
    }
    void ReturnsType(const OLECHAR* name, VARTYPE type)
    {
        VARIANT value;
        VariantInit(&value);
        value.vt = type;
        Returns(name, value);
    }
    // The name itself is found and only the call fails, unlike a missing member, which already
    // fails at the lookup.
    void Fails(const OLECHAR* name, HRESULT status)
    {
        m_object.AddProperty(name, [status](VARIANT*) { return status; });
    }

    DebugLogCapture m_log;
    // Lives in the fixture and not on the heap; its count is 1 whenever no wrapper or caller holds
    // it.
    CountingDispatch m_object;
    std::vector<VARIANT> m_values;
    long m_stringsBefore = 0;
};

const std::string kLookupFailure = "Failed to call IDispatch->GetIDsOfNames, Name=";
} // namespace

TEST_F(DispCmdTest, WrapperHoldsOneReferenceOfItsOwn)
{
    {
        // The count goes from 1 to 2 here and back to 1 when the block ends. GetInterface leaves
        // it at 2, so the pointer it returns is borrowed and must not be released.
        CDispCmd cmd(&m_object);
        EXPECT_EQ(m_object.RefCount(), 2u);
        EXPECT_EQ(cmd.GetInterface(), &m_object);
        EXPECT_EQ(m_object.RefCount(), 2u);
    }
    EXPECT_EQ(m_object.RefCount(), 1u);
}

TEST_F(DispCmdTest, NullObjectAnswersEveryCallWithInvalidArgAndNoLog)
{
    CDispCmd cmd(nullptr);
    EXPECT_EQ(cmd.GetInterface(), nullptr);
    VARIANT result;
    VariantInit(&result);
    char text[8] = "keep";
    LONG number = 7;
    unsigned char flag = 7;
    DATE date = 7;
    // Preset to a real object, so that the null expected below can only come from GetDispatch.
    IDispatch* object = &m_object;
    EXPECT_EQ(cmd.Call(OLESTR("Name"), DISPATCH_PROPERTYGET, nullptr, &result), E_INVALIDARG);
    EXPECT_EQ(cmd.CallMethod(OLESTR("GetFirst"), nullptr, 0, &result), E_INVALIDARG);
    EXPECT_EQ(cmd.GetProperty(OLESTR("Name"), &result), E_INVALIDARG);
    EXPECT_EQ(cmd.GetString(OLESTR("Name"), text, sizeof(text)), E_INVALIDARG);
    EXPECT_EQ(cmd.GetLong(OLESTR("Gender"), &number), E_INVALIDARG);
    EXPECT_EQ(cmd.GetBool(OLESTR("AllDayEvent"), &flag), E_INVALIDARG);
    EXPECT_EQ(cmd.GetDate(OLESTR("Start"), &date), E_INVALIDARG);
    EXPECT_EQ(cmd.GetDispatch(OLESTR("Items"), &object), E_INVALIDARG);
    EXPECT_STREQ(text, "keep");
    EXPECT_EQ(number, 7);
    EXPECT_EQ(flag, 7);
    EXPECT_EQ(date, 7);
    EXPECT_EQ(object, nullptr); // GetDispatch clears its output before calling
    EXPECT_TRUE(m_log.Lines().empty());
}

TEST_F(DispCmdTest, EmptyOrNullNameIsRefusedWithoutLookup)
{
    // The object has no members, so a lookup of either name would fail and write a line; the empty
    // log shows the names were refused before that.
    CDispCmd cmd(&m_object);
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(cmd.GetProperty(OLESTR(""), &result), E_INVALIDARG);
    EXPECT_EQ(cmd.GetProperty(nullptr, &result), E_INVALIDARG);
    EXPECT_TRUE(m_log.Lines().empty());
}

TEST_F(DispCmdTest, MissingMemberCostsExactlyOneCriticalLine)
{
    CDispCmd cmd(&m_object);
    char text[16] = "keep";
    EXPECT_EQ(cmd.GetString(OLESTR("Birthday"), text, sizeof(text)), DISP_E_UNKNOWNNAME);
    EXPECT_STREQ(text, "keep");
    std::vector<DebugLogCapture::Line> lines = m_log.Lines();
    // Ends the test on a wrong count, since lines[0] is read next.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].critical);
    EXPECT_EQ(lines[0].message, kLookupFailure + "Birthday, hr=0x80020006");
}

TEST_F(DispCmdTest, FailingInvokeIsReturnedButNotLogged)
{
    Fails(OLESTR("Body"), E_ACCESSDENIED);
    CDispCmd cmd(&m_object);
    char text[16] = "keep";
    EXPECT_EQ(cmd.GetString(OLESTR("Body"), text, sizeof(text)), E_ACCESSDENIED);
    EXPECT_STREQ(text, "keep");
    EXPECT_TRUE(m_log.Lines().empty());
}

// The second call spells the name in lower case and still reaches the method, so names are matched
// without regard to case.
TEST_F(DispCmdTest, CallMethodPassesArgumentsAndResult)
{
    LONG received = 0;
    m_object.AddMethod(
        OLESTR("GetDefaultFolder"),
        [&](const DISPPARAMS& args, VARIANT* result) {
            HRESULT hr = DispatchObject::ArgLong(args, 0, &received);
            return FAILED(hr) ? hr : VariantSetString(result, OLESTR("Contacts"));
        },
        1, 1);
    CDispCmd cmd(&m_object);
    VARIANT arg;
    VariantInit(&arg);
    VariantSetLong(&arg, 10);
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(cmd.CallMethod(OLESTR("GetDefaultFolder"), &arg, 1, &result), S_OK);
    EXPECT_EQ(received, 10);
    EXPECT_EQ(BstrView(result.bstrVal), OLESTR("Contacts"));
    // The returned string belongs to the caller; left uncleared, it would be counted as a leak in
    // TearDown.
    VariantClear(&result);
    // Without a result variant the value is dropped by the object.
    EXPECT_EQ(cmd.CallMethod(OLESTR("getdefaultfolder"), &arg, 1, nullptr), S_OK);
    // The member is a method: reading it as a property fails in Invoke, which is not logged.
    EXPECT_EQ(cmd.GetProperty(OLESTR("GetDefaultFolder"), &result), DISP_E_MEMBERNOTFOUND);
    EXPECT_TRUE(m_log.Lines().empty());
}

struct StringCase
{
    const char* what;
    OleString text;
    // Counts the terminating zero too: a buffer of 256 holds at most 255 bytes of text.
    int bufferSize;
    std::string expected;
};

// GoogleTest finds this by its name and prints the case's label instead of the raw bytes of the
// struct.
void PrintTo(const StringCase& c, std::ostream* out)
{
    *out << c.what;
}

// Each case runs as a test of its own, with a fresh object and its own leak check.
class DispCmdString : public DispCmdTest, public ::testing::WithParamInterface<StringCase>
{
};

TEST_P(DispCmdString, ConvertsToUtf8AndCutsWithinTheBuffer)
{
    const StringCase& c = GetParam();
    ReturnsString(OLESTR("Body"), c.text);
    CDispCmd cmd(&m_object);
    std::vector<char> buffer(c.bufferSize + 1, 'x'); // one guard byte beyond the buffer
    EXPECT_EQ(cmd.GetString(OLESTR("Body"), buffer.data(), c.bufferSize), S_OK);
    EXPECT_EQ(std::string(buffer.data()), c.expected);
    // A terminator written one place too far would have replaced the guard byte.
    EXPECT_EQ(buffer[c.bufferSize], 'x');
}

// The cut counts UTF-8 bytes but drops whole characters. With 256 bytes, 253 letters and a euro
// sign need 253 + 3 = 256 bytes beside the terminator, one too many, so only the letters stay; 252
// + 3 = 255 just fits. A lone surrogate has no UTF-8 form and becomes U+FFFD, the bytes ef bf bd.
INSTANTIATE_TEST_SUITE_P(
    Cases, DispCmdString,
    ::testing::Values(
        StringCase{"Empty", OLESTR(""), 16, ""}, StringCase{"Ascii", OLESTR("Ann Smith"), 16, "Ann Smith"},
        StringCase{"TwoByte", OLESTR("M\u00fcller"), 16, "M\xc3\xbcller"},
        StringCase{"ThreeByte", OLESTR("\u20ac5"), 16,
                   "\xe2\x82\xac"
                   "5"},
        StringCase{"SurrogatePair", OLESTR("\U0001F600"), 16, "\xf0\x9f\x98\x80"},
        StringCase{"LoneSurrogate", OLESTR("a\xd800z"), 16, "a\xef\xbf\xbdz"},
        StringCase{"ThreeHundredIntoTwoFiftySix", OleString(300, OLECHAR('a')), 256, std::string(255, 'a')},
        StringCase{"TwoFiftyFiveFitsWhole", OleString(255, OLECHAR('b')), 256, std::string(255, 'b')},
        StringCase{"TwoByteAtTheCut", OleString(254, OLECHAR('a')) + OLESTR("\u00e9"), 256, std::string(254, 'a')},
        StringCase{"ThreeByteAtTheCut", OleString(253, OLECHAR('a')) + OLESTR("\u20ac"), 256, std::string(253, 'a')},
        StringCase{"ThreeByteJustFits", OleString(252, OLECHAR('a')) + OLESTR("\u20ac"), 256,
                   std::string(252, 'a') + "\xe2\x82\xac"},
        StringCase{"PairAtTheCut", OleString(252, OLECHAR('a')) + OLESTR("\U0001F600"), 256, std::string(252, 'a')},
        StringCase{"OneByteBuffer", OLESTR("abc"), 1, ""}),
    [](const ::testing::TestParamInfo<StringCase>& info) { return std::string(info.param.what); });

TEST_F(DispCmdTest, NullStringGivesEmptyTextEmptyVariantGivesNothing)
{
    ReturnsType(OLESTR("NullText"), VT_BSTR); // a VT_BSTR holding a null string
    ReturnsType(OLESTR("Nothing"), VT_EMPTY);
    CDispCmd cmd(&m_object);
    char text[16] = "keep";
    // Read first, while the buffer still holds "keep"; the null string after it counts as a value
    // and overwrites the text.
    EXPECT_EQ(cmd.GetString(OLESTR("Nothing"), text, sizeof(text)), S_FALSE);
    EXPECT_STREQ(text, "keep");
    EXPECT_EQ(cmd.GetString(OLESTR("NullText"), text, sizeof(text)), S_OK);
    EXPECT_STREQ(text, "");
}

// Only the variant's type decides: a VT_I2 of 5 would fit a LONG and the text "5" could be parsed,
// yet both give S_FALSE.
TEST_F(DispCmdTest, AnotherTypeCountsAsNoValueWithoutConversion)
{
    VARIANT shortNumber;
    VariantInit(&shortNumber);
    shortNumber.vt = VT_I2;
    shortNumber.iVal = 5;
    Returns(OLESTR("Short"), shortNumber);
    ReturnsString(OLESTR("Text"), OLESTR("5"));
    VARIANT number;
    VariantInit(&number);
    VariantSetLong(&number, 5);
    Returns(OLESTR("Number"), number);
    CDispCmd cmd(&m_object);

    // Serves both reads below, so -1 at the end shows that neither wrote to it.
    LONG value = -1;
    EXPECT_EQ(cmd.GetLong(OLESTR("Short"), &value), S_FALSE);
    EXPECT_EQ(cmd.GetLong(OLESTR("Text"), &value), S_FALSE);
    EXPECT_EQ(value, -1);
    char text[8] = "keep";
    EXPECT_EQ(cmd.GetString(OLESTR("Number"), text, sizeof(text)), S_FALSE);
    EXPECT_STREQ(text, "keep");
    unsigned char flag = 9;
    EXPECT_EQ(cmd.GetBool(OLESTR("Number"), &flag), S_FALSE);
    EXPECT_EQ(flag, 9);
    DATE date = 3;
    EXPECT_EQ(cmd.GetDate(OLESTR("Number"), &date), S_FALSE);
    EXPECT_EQ(date, 3);
    // GetDispatch differs from the other getters: its output is cleared even when there is no
    // value.
    IDispatch* object = &m_object;
    EXPECT_EQ(cmd.GetDispatch(OLESTR("Text"), &object), S_FALSE);
    EXPECT_EQ(object, nullptr);
}

TEST_F(DispCmdTest, TypedValuesAreStored)
{
    VARIANT value;
    VariantInit(&value);
    VariantSetLong(&value, -42);
    Returns(OLESTR("Gender"), value);
    // Returns has taken over the previous content, so the variable is started afresh and not
    // cleared.
    VariantInit(&value);
    VariantSetDate(&value, 949998.0);
    Returns(OLESTR("Start"), value);
    // Any raw value other than 0 must come out as 1, be it the usual -1 or a plain 1.
    for (auto [name, raw] : {std::pair{OLESTR("True"), VARIANT_BOOL(-1)}, std::pair{OLESTR("False"), VARIANT_BOOL(0)},
                             std::pair{OLESTR("One"), VARIANT_BOOL(1)}}) {
        VariantInit(&value);
        value.vt = VT_BOOL;
        value.boolVal = raw;
        Returns(name, value);
    }
    CDispCmd cmd(&m_object);

    LONG number = 0;
    EXPECT_EQ(cmd.GetLong(OLESTR("Gender"), &number), S_OK);
    EXPECT_EQ(number, -42);
    DATE date = 0;
    EXPECT_EQ(cmd.GetDate(OLESTR("Start"), &date), S_OK);
    EXPECT_EQ(date, 949998.0);
    unsigned char flag = 9;
    EXPECT_EQ(cmd.GetBool(OLESTR("True"), &flag), S_OK);
    EXPECT_EQ(flag, 1); // VT_BOOL true is -1
    EXPECT_EQ(cmd.GetBool(OLESTR("False"), &flag), S_OK);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(cmd.GetBool(OLESTR("One"), &flag), S_OK);
    EXPECT_EQ(flag, 1);
}

TEST_F(DispCmdTest, GetDispatchHandsTheCallerItsOwnReference)
{
    CountingDispatch child;
    VARIANT value;
    VariantInit(&value);
    // The variant takes a reference of its own: 1 for the local object, 2 with the stored value, 3
    // once GetDispatch has handed one out.
    VariantSetDispatch(&value, &child);
    Returns(OLESTR("Items"), value);
    ReturnsType(OLESTR("NullObject"), VT_DISPATCH);
    {
        CDispCmd cmd(&m_object);
        IDispatch* object = nullptr;
        EXPECT_EQ(cmd.GetDispatch(OLESTR("Items"), &object), S_OK);
        EXPECT_EQ(object, &child);
        EXPECT_EQ(child.RefCount(), 3u); // the test, the stored value, the caller
        // The caller owns the reference it was given and must release it, or the count would not
        // return to 1 below.
        object->Release();

        // Preset without a reference, so nothing is lost when the call overwrites it with null.
        object = &child;
        EXPECT_EQ(cmd.GetDispatch(OLESTR("NullObject"), &object), S_OK);
        EXPECT_EQ(object, nullptr);
    }
    // The child is a local and ends before TearDown, so its stored reference is dropped now. Items
    // was registered first and sits at index 0; clearing leaves it empty, so TearDown can clear it
    // again.
    VariantClear(&m_values[0]);
    EXPECT_EQ(child.RefCount(), 1u);
    EXPECT_EQ(child.OverReleases(), 0u);
}

TEST_F(DispCmdTest, NullOutputReturnsOneWithoutCalling)
{
    CDispCmd cmd(&m_object);
    // The members do not exist: a call would write a log line.
    EXPECT_EQ(cmd.GetString(OLESTR("Missing"), nullptr, 16), S_FALSE);
    char text[4] = "ab";
    // A buffer of size 0 is treated like a null one: there is not even room for the terminator.
    EXPECT_EQ(cmd.GetString(OLESTR("Missing"), text, 0), S_FALSE);
    EXPECT_STREQ(text, "ab");
    EXPECT_EQ(cmd.GetDispatch(OLESTR("Missing"), nullptr), S_FALSE);
    EXPECT_EQ(cmd.GetLong(OLESTR("Missing"), nullptr), S_FALSE);
    EXPECT_EQ(cmd.GetBool(OLESTR("Missing"), nullptr), S_FALSE);
    EXPECT_EQ(cmd.GetDate(OLESTR("Missing"), nullptr), S_FALSE);
    EXPECT_TRUE(m_log.Lines().empty());
}
