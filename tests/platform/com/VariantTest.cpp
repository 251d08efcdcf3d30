/*
 * Checks who owns what a variant holds. Setting or copying a string allocates a new one, setting
 * or copying an object adds a reference, and attaching takes over a reference the caller already
 * has. Clearing, or setting another value, gives the old content back. Live-string counts and the
 * counting double's references make a missed or doubled release visible.
 */
#include "platform/com/Variant.h"
#include "platform/com/CountingDispatch.h"

#include <gtest/gtest.h>

TEST(Variant, InitLeavesAnEmptyVariant)
{
    VARIANT value;
    value.vt = VT_I4;
    value.lVal = 42;
    // The setters free the previous content, so a local variant has to be initialised before its
    // first use with them.
    VariantInit(&value);
    EXPECT_EQ(value.vt, VT_EMPTY);
}

TEST(Variant, ClearFreesTheStringAndEmpties)
{
    long before = SysStringLiveCount();
    VARIANT value;
    VariantInit(&value);
    ASSERT_EQ(VariantSetString(&value, u"MAPI"), S_OK);
    EXPECT_EQ(value.vt, VT_BSTR);
    EXPECT_EQ(BstrView(value.bstrVal), u"MAPI");
    EXPECT_EQ(SysStringLiveCount(), before + 1);
    EXPECT_EQ(VariantClear(&value), S_OK);
    EXPECT_EQ(value.vt, VT_EMPTY);
    EXPECT_EQ(SysStringLiveCount(), before);
}

TEST(Variant, ClearGivesBackTheObjectReferenceOnce)
{
    CountingDispatch object;
    VARIANT value;
    VariantInit(&value);
    ASSERT_EQ(VariantSetDispatch(&value, &object), S_OK);
    EXPECT_EQ(object.RefCount(), 2u);
    EXPECT_EQ(VariantClear(&value), S_OK);
    EXPECT_EQ(VariantClear(&value), S_OK); // already empty: nothing more is released
    EXPECT_EQ(object.RefCount(), 1u);
    EXPECT_EQ(object.OverReleases(), 0u);
}

TEST(Variant, AttachTakesOverTheCallersReference)
{
    CountingDispatch object;
    object.AddRef(); // the reference that the variant takes over
    VARIANT value;
    VariantInit(&value);
    ASSERT_EQ(VariantAttachDispatch(&value, &object), S_OK);
    // The test's own reference plus the one taken over. VariantSetDispatch would have added
    // another and made it 3.
    EXPECT_EQ(object.RefCount(), 2u);
    VariantClear(&value);
    EXPECT_EQ(object.RefCount(), 1u);
}

TEST(Variant, NullObjectIsStoredAndClearedSafely)
{
    VARIANT value;
    VariantInit(&value);
    ASSERT_EQ(VariantSetDispatch(&value, nullptr), S_OK);
    // A null object is still a typed value and not an empty variant.
    EXPECT_EQ(value.vt, VT_DISPATCH);
    EXPECT_EQ(value.pdispVal, nullptr);
    EXPECT_EQ(VariantClear(&value), S_OK);
}

TEST(Variant, ClearRefusesAnUnknownType)
{
    VARIANT value;
    value.vt = 0x4242;
    EXPECT_EQ(VariantClear(&value), DISP_E_BADVARTYPE);
    // The refused variant keeps its type, so the caller can still see what it held.
    EXPECT_EQ(value.vt, 0x4242);
    EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
}

TEST(Variant, SettersStoreTheirTypes)
{
    VARIANT value;
    VariantInit(&value);
    VariantSetLong(&value, -7);
    EXPECT_EQ(value.vt, VT_I4);
    EXPECT_EQ(value.lVal, -7);
    VariantSetBool(&value, true);
    EXPECT_EQ(value.vt, VT_BOOL);
    // Automation booleans have their own constants: VARIANT_TRUE is -1, not 1.
    EXPECT_EQ(value.boolVal, VARIANT_TRUE);
    VariantSetBool(&value, false);
    EXPECT_EQ(value.boolVal, VARIANT_FALSE);
    VariantSetDate(&value, 949998.0);
    EXPECT_EQ(value.vt, VT_DATE);
    EXPECT_EQ(value.date, 949998.0);
}

TEST(Variant, SettingAValueFreesThePreviousString)
{
    long before = SysStringLiveCount();
    VARIANT value;
    VariantInit(&value);
    VariantSetString(&value, u"first");
    VariantSetString(&value, u"second");
    // The number replaces the second string just as that one replaced the first, so no string is
    // left and no clear is needed.
    VariantSetLong(&value, 3);
    EXPECT_EQ(SysStringLiveCount(), before);
}

TEST(Variant, CopyDuplicatesStringsAndReferences)
{
    long before = SysStringLiveCount();
    CountingDispatch object;
    VARIANT text, object1, copy;
    VariantInit(&text);
    VariantInit(&object1);
    VariantInit(&copy);
    VariantSetString(&text, u"Contacts");
    VariantSetDispatch(&object1, &object);

    ASSERT_EQ(VariantCopy(&copy, &text), S_OK);
    EXPECT_EQ(copy.vt, VT_BSTR);
    // Separate buffers let both variants be cleared without freeing one string twice.
    EXPECT_NE(copy.bstrVal, text.bstrVal);
    EXPECT_EQ(BstrView(copy.bstrVal), u"Contacts");

    ASSERT_EQ(VariantCopy(&copy, &object1), S_OK); // the copied string is freed first
    EXPECT_EQ(copy.pdispVal, &object);
    // One reference each for the test, object1 and copy.
    EXPECT_EQ(object.RefCount(), 3u);

    VariantClear(&copy);
    VariantClear(&object1);
    VariantClear(&text);
    EXPECT_EQ(object.RefCount(), 1u);
    EXPECT_EQ(SysStringLiveCount(), before);
}
