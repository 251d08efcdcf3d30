/*
 * Tests the automation object through the route a late-bound caller takes: GetIDsOfNames turns a
 * name into a member number, and Invoke runs that member with arguments stored in reverse. Folder
 * supplies members from a table shared by its instances, while other tests add members to a single
 * object. The fixture compares the live-object count before and after, so each test must release
 * what it creates. Further tests cover argument readers, results after failure, reference counts
 * and interface identity, and finally the counting double that other tests rely on.
 */
#include "platform/com/DispatchObject.h"
#include "platform/com/CountingDispatch.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Looks `name` up and invokes it with `args` given in call order (stored last argument first, as
// the automation convention has it).
HRESULT CallByName(IDispatch* object, const char16_t* name, WORD flags, std::vector<VARIANT> args,
                   VARIANT* result)
{
    DISPID id = 0;
    // The lookup takes non-const names, hence the cast.
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr))
        return hr;
    // A call with 4 and 2 is stored as {2, 4}. Nothing here clears the arguments, so a caller that
    // passes a string still has to free it.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    return object->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, flags, &params, result, nullptr, nullptr);
}

// Holds a plain number, so the result needs no VariantClear.
VARIANT Long(LONG number)
{
    VARIANT value;
    VariantInit(&value);
    VariantSetLong(&value, number);
    return value;
}

// An object class with a shared member table, as the stand-ins write them.
class Folder : public DispatchObject
{
public:
    // The base receives the table's address, so the table must outlive the object; the static in
    // Members() does.
    Folder() : DispatchObject(&Members()) {}

    HRESULT GetName(VARIANT* result) const { return VariantSetString(result, u"Contacts"); }
    // Changes the object on each read, so a test can tell which instance answered.
    HRESULT GetCount(VARIANT* result) { return VariantSetLong(result, ++m_reads); }
    // Sum(a, [b]): adds its one or two arguments.
    HRESULT Sum(const DISPPARAMS& args, VARIANT* result)
    {
        // b stays 0 when the optional argument is left out.
        LONG a = 0, b = 0;
        HRESULT hr = ArgLong(args, 0, &a);
        if (FAILED(hr))
            return hr;
        // Arg gives null for an absent argument, which is allowed here. One that is present but of
        // the wrong type still fails the call.
        if (Arg(args, 1) && FAILED(hr = ArgLong(args, 1, &b)))
            return hr;
        // The weight of 100 makes the order visible: 4 and 2 give 402, swapped they would give
        // 204, and a lone 1 gives 100.
        return VariantSetLong(result, a * 100 + b);
    }

private:
    static const MemberTable& Members()
    {
        // Built once on first use and then shared. It holds member pointers and no object, so the
        // state stays in each Folder. The two numbers after Sum are its least and greatest
        // argument counts.
        static const MemberTable table = MemberTable()
                                             .Property(u"Name", &Folder::GetName)
                                             .Property(u"Count", &Folder::GetCount)
                                             .Method(u"Sum", &Folder::Sum, 1, 2);
        return table;
    }
    LONG m_reads = 0;
};

// Checks for leaked objects after each test. A test that stops at a failed ASSERT before its
// Release reports a leak as well.
class DispatchObjectTest : public ::testing::Test
{
protected:
    void SetUp() override { m_liveBefore = DispatchObject::LiveCount(); }
    void TearDown() override { EXPECT_EQ(DispatchObject::LiveCount(), m_liveBefore) << "an object leaked"; }

    long m_liveBefore = 0;
};
} // namespace

TEST_F(DispatchObjectTest, NamesMatchInAnyCase)
{
    auto* folder = new Folder();
    for (const char16_t* name : {u"Name", u"NAME", u"name", u"nAmE"}) {
        VARIANT result;
        VariantInit(&result);
        ASSERT_EQ(CallByName(folder, name, DISPATCH_PROPERTYGET, {}, &result), S_OK);
        EXPECT_EQ(BstrView(result.bstrVal), u"Contacts");
        // Each round returns a newly allocated string, which has to be freed before the variant is
        // initialised again.
        VariantClear(&result);
    }
    folder->Release();
}

TEST_F(DispatchObjectTest, LookupFailures)
{
    auto* folder = new Folder();
    // The value 5 is there to be overwritten: a failed lookup must leave DISPID_UNKNOWN, not the
    // old number.
    DISPID id = 5;
    LPOLESTR missing[] = {const_cast<LPOLESTR>(u"LastModificationTime")};
    EXPECT_EQ(folder->GetIDsOfNames(IID_NULL, missing, 1, LOCALE_USER_DEFAULT, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);

    LPOLESTR nullName[] = {nullptr};
    EXPECT_EQ(folder->GetIDsOfNames(IID_NULL, nullName, 1, LOCALE_USER_DEFAULT, &id), DISP_E_UNKNOWNNAME);

    LPOLESTR known[] = {const_cast<LPOLESTR>(u"Name")};
    // The interface id is a reserved parameter and must be IID_NULL, even when the name is known.
    EXPECT_EQ(folder->GetIDsOfNames(IID_IDispatch, known, 1, LOCALE_USER_DEFAULT, &id),
              DISP_E_UNKNOWNINTERFACE);
    EXPECT_EQ(folder->GetIDsOfNames(IID_NULL, known, 0, LOCALE_USER_DEFAULT, &id), E_INVALIDARG);
    EXPECT_EQ(folder->GetIDsOfNames(IID_NULL, nullptr, 1, LOCALE_USER_DEFAULT, &id), E_INVALIDARG);

    // A second name would be a named argument: the member is found, the argument name is not.
    LPOLESTR withArgName[] = {const_cast<LPOLESTR>(u"Sum"), const_cast<LPOLESTR>(u"a")};
    DISPID ids[2] = {0, 0};
    EXPECT_EQ(folder->GetIDsOfNames(IID_NULL, withArgName, 2, LOCALE_USER_DEFAULT, ids), DISP_E_UNKNOWNNAME);
    // The call fails as a whole, yet the member's own number is filled in. A caller must therefore
    // check the status and not just the first id.
    EXPECT_NE(ids[0], DISPID_UNKNOWN);
    EXPECT_EQ(ids[1], DISPID_UNKNOWN);
    folder->Release();
}

TEST_F(DispatchObjectTest, InvokeOfAnUnknownMemberNumberFails)
{
    auto* folder = new Folder();
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT result;
    VariantInit(&result);
    // Folder has three members, and none of them may answer to zero, to 4, to a large number or to
    // a negative one.
    for (DISPID id : {0, 4, 0x10000, -1})
        EXPECT_EQ(folder->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr),
                  DISP_E_MEMBERNOTFOUND)
            << id;
    EXPECT_EQ(result.vt, VT_EMPTY);
    folder->Release();
}

// One row of the table below: a Folder member, the flags it is called with and the status that
// must come back.
struct CallKindCase
{
    const char16_t* member;
    WORD flags;
    HRESULT expected;
};

// Joins the leak check of the fixture with the parameter rows.
class DispatchCallKind : public DispatchObjectTest, public ::testing::WithParamInterface<CallKindCase>
{
};

TEST_P(DispatchCallKind, PropertiesAreReadAndMethodsCalled)
{
    const CallKindCase& c = GetParam();
    auto* folder = new Folder();
    VARIANT result;
    VariantInit(&result);
    std::vector<VARIANT> args;
    // Sum needs at least one argument. Without it, a wrong argument count could hide the result of
    // the flag check.
    if (std::u16string_view(c.member) == u"Sum")
        args.push_back(Long(1));
    EXPECT_EQ(CallByName(folder, c.member, c.flags, args, &result), c.expected);
    if (FAILED(c.expected)) {
        EXPECT_EQ(result.vt, VT_EMPTY);
    }
    // Frees the string that Name returns; after a failure the variant is empty and there is
    // nothing to free.
    VariantClear(&result);
    folder->Release();
}

// Flags may combine both kinds, and one matching kind is enough. A property refuses a pure method
// call, a method refuses a pure read, and Name cannot be written.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DispatchCallKind,
    ::testing::Values(CallKindCase{u"Name", DISPATCH_PROPERTYGET, S_OK},
                      CallKindCase{u"Name", DISPATCH_METHOD | DISPATCH_PROPERTYGET, S_OK},
                      CallKindCase{u"Name", DISPATCH_METHOD, DISP_E_MEMBERNOTFOUND},
                      CallKindCase{u"Name", DISPATCH_PROPERTYPUT, DISP_E_MEMBERNOTFOUND},
                      CallKindCase{u"Sum", DISPATCH_METHOD, S_OK},
                      CallKindCase{u"Sum", DISPATCH_METHOD | DISPATCH_PROPERTYGET, S_OK},
                      CallKindCase{u"Sum", DISPATCH_PROPERTYGET, DISP_E_MEMBERNOTFOUND}));

TEST_F(DispatchObjectTest, ArgumentsArriveInCallOrder)
{
    auto* folder = new Folder();
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(CallByName(folder, u"Sum", DISPATCH_METHOD, {Long(4), Long(2)}, &result), S_OK);
    // 4 * 100 + 2, so the first argument of the call arrived as a.
    EXPECT_EQ(result.lVal, 402);
    folder->Release();
}

TEST_F(DispatchObjectTest, ArgumentCountAndTypesAreChecked)
{
    auto* folder = new Folder();
    VARIANT result;
    VariantInit(&result);
    // Sum accepts one or two arguments, so none and three are both refused; a property read
    // accepts none.
    EXPECT_EQ(CallByName(folder, u"Sum", DISPATCH_METHOD, {}, &result), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(CallByName(folder, u"Sum", DISPATCH_METHOD, {Long(1), Long(2), Long(3)}, &result),
              DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(CallByName(folder, u"Name", DISPATCH_PROPERTYGET, {Long(1)}, &result), DISP_E_BADPARAMCOUNT);

    VARIANT text;
    VariantInit(&text);
    VariantSetString(&text, u"1");
    // Text is not converted to a number, even when it spells one.
    EXPECT_EQ(CallByName(folder, u"Sum", DISPATCH_METHOD, {text}, &result), DISP_E_TYPEMISMATCH);
    VariantClear(&text);

    VARIANT shortNumber;
    VariantInit(&shortNumber);
    shortNumber.vt = VT_I2;
    shortNumber.iVal = -3;
    // A 16-bit integer is accepted where a LONG is read: -3 * 100 + 0 gives -300.
    EXPECT_EQ(CallByName(folder, u"Sum", DISPATCH_METHOD, {shortNumber}, &result), S_OK);
    EXPECT_EQ(result.lVal, -300);

    LPOLESTR names[] = {const_cast<LPOLESTR>(u"Sum")};
    DISPID id = 0;
    ASSERT_EQ(folder->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    VARIANT one = Long(1);
    // The parameters are built by hand because CallByName always passes zero named arguments.
    DISPID named = 7;
    DISPPARAMS withNamed{&one, &named, 1, 1};
    EXPECT_EQ(folder->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &withNamed, &result, nullptr, nullptr),
              DISP_E_NONAMEDARGS);
    EXPECT_EQ(folder->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, nullptr, &result, nullptr, nullptr),
              E_INVALIDARG);
    folder->Release();
}

TEST_F(DispatchObjectTest, ArgumentReaders)
{
    VARIANT args[2];
    VariantInit(&args[0]);
    VariantInit(&args[1]);
    VariantSetLong(&args[0], 9);         // second argument
    VariantSetString(&args[1], u"MAPI"); // first argument
    DISPPARAMS params{args, nullptr, 2, 0};

    std::u16string text;
    LONG number = 0;
    // Readers count in call order: index 0 of two arguments is args[2 - 1 - 0], that is args[1].
    EXPECT_EQ(DispatchObject::ArgString(params, 0, &text), S_OK);
    EXPECT_EQ(text, u"MAPI");
    EXPECT_EQ(DispatchObject::ArgLong(params, 1, &number), S_OK);
    EXPECT_EQ(number, 9);
    EXPECT_EQ(DispatchObject::ArgLong(params, 0, &number), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(DispatchObject::ArgString(params, 1, &text), DISP_E_TYPEMISMATCH);
    // Index 2 lies past both arguments. The typed reader reports a status, whereas Arg signals the
    // same thing with null.
    EXPECT_EQ(DispatchObject::ArgLong(params, 2, &number), DISP_E_PARAMNOTFOUND);
    EXPECT_EQ(DispatchObject::Arg(params, 2), nullptr);

    // Freed directly instead of through VariantClear, so that the type stays VT_BSTR and only the
    // pointer becomes null.
    SysFreeString(args[1].bstrVal);
    args[1].bstrVal = nullptr; // a null string is the empty string
    EXPECT_EQ(DispatchObject::ArgString(params, 0, &text), S_OK);
    EXPECT_EQ(text, u"");
}

TEST_F(DispatchObjectTest, SharedTableMembersKeepTheirObjectsState)
{
    auto* first = new Folder();
    auto* second = new Folder();
    VARIANT result;
    VariantInit(&result);
    // A number owns nothing, so the same variant can be reused without clearing it.
    CallByName(first, u"Count", DISPATCH_PROPERTYGET, {}, &result);
    CallByName(first, u"Count", DISPATCH_PROPERTYGET, {}, &result);
    EXPECT_EQ(result.lVal, 2);
    // The second object starts its own count at 1 although both use the same table.
    CallByName(second, u"Count", DISPATCH_PROPERTYGET, {}, &result);
    EXPECT_EQ(result.lVal, 1);
    first->Release();
    second->Release();
}

TEST_F(DispatchObjectTest, OwnMembersComeBeforeTheSharedTableAndRedeclaringReplaces)
{
    auto* folder = new Folder();
    // Hides the shared Name for this object alone; the match ignores case.
    folder->AddProperty(u"NAME", [](VARIANT* result) { return VariantSetString(result, u"Kontakte"); });
    folder->AddProperty(u"Extra", [](VARIANT* result) { return VariantSetLong(result, 1); });
    // Same name in another case, so it replaces the entry above and the read below gives 2 instead
    // of 1.
    folder->AddProperty(u"extra", [](VARIANT* result) { return VariantSetLong(result, 2); });
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(CallByName(folder, u"Name", DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(BstrView(result.bstrVal), u"Kontakte");
    VariantClear(&result);
    ASSERT_EQ(CallByName(folder, u"Extra", DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(result.lVal, 2);
    folder->Release();
}

TEST_F(DispatchObjectTest, AFailingMemberReturnsItsStatusAndNoValue)
{
    long stringsBefore = SysStringLiveCount();
    auto* object = new DispatchObject();
    object->AddProperty(u"Body", [](VARIANT* result) {
        // Leaves an allocated string behind before failing. Invoke has to free it, which the
        // string count below confirms.
        VariantSetString(result, u"half written");
        return E_ACCESSDENIED;
    });
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(CallByName(object, u"Body", DISPATCH_PROPERTYGET, {}, &result), E_ACCESSDENIED);
    EXPECT_EQ(result.vt, VT_EMPTY);
    EXPECT_EQ(SysStringLiveCount(), stringsBefore);
    object->Release();
}

TEST_F(DispatchObjectTest, AResultNobodyAsksForIsGivenBack)
{
    CountingDispatch child;
    auto* object = new DispatchObject();
    object->AddMethod(u"GetFirst", [&child](const DISPPARAMS&, VARIANT* result) {
        return VariantSetDispatch(result, &child);
    });
    // With no place for the result, Invoke must still release what the member returned; otherwise
    // the child would stay at 2 references.
    EXPECT_EQ(CallByName(object, u"GetFirst", DISPATCH_METHOD, {}, nullptr), S_OK);
    EXPECT_EQ(child.RefCount(), 1u);
    object->Release();
}

TEST_F(DispatchObjectTest, ReferenceCountingFreesOnTheLastRelease)
{
    long before = DispatchObject::LiveCount();
    auto* object = new DispatchObject();
    EXPECT_EQ(DispatchObject::LiveCount(), before + 1);
    // A new object starts with one reference, which belongs to its creator.
    EXPECT_EQ(object->AddRef(), 2u);
    EXPECT_EQ(object->Release(), 1u);
    // This release destroys the object, so the pointer must not be used after it.
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(DispatchObject::LiveCount(), before);
}

TEST_F(DispatchObjectTest, QueryInterfaceKeepsOneIdentity)
{
    auto* object = new DispatchObject();
    void* unknown = nullptr;
    void* dispatch = nullptr;
    void* runnable = nullptr;
    ASSERT_EQ(object->QueryInterface(IID_IUnknown, &unknown), S_OK);
    ASSERT_EQ(object->QueryInterface(IID_IDispatch, &dispatch), S_OK);
    ASSERT_EQ(object->QueryInterface(IID_IRunnableObject, &runnable), S_OK);
    // The creator's reference plus one for each of the three successful queries.
    EXPECT_EQ(object->RefCount(), 4u);

    // Asking the run hook for IUnknown leads back to the same object.
    void* again = nullptr;
    // COM identifies an object by its IUnknown pointer, so each interface has to lead to the same
    // one.
    ASSERT_EQ(static_cast<IRunnableObject*>(runnable)->QueryInterface(IID_IUnknown, &again), S_OK);
    EXPECT_EQ(again, unknown);
    EXPECT_EQ(static_cast<IUnknown*>(unknown), static_cast<IUnknown*>(object));

    // A non-null start shows that the refused query clears the output.
    void* none = &again;
    EXPECT_EQ(object->QueryInterface(IID_NULL, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(object->QueryInterface(IID_IDispatch, nullptr), E_POINTER);

    static_cast<IUnknown*>(again)->Release();
    static_cast<IRunnableObject*>(runnable)->Release();
    static_cast<IDispatch*>(dispatch)->Release();
    static_cast<IUnknown*>(unknown)->Release();
    // All four queried references are returned and the refused query added none, so the creator's
    // is left.
    EXPECT_EQ(object->RefCount(), 1u);
    object->Release();
}

TEST(CountingDispatch, CountsCallsAndRecordsReleasesBeyondZero)
{
    CountingDispatch object;
    EXPECT_EQ(object.RefCount(), 1u);
    object.AddRef();
    object.Release();
    EXPECT_EQ(object.RefCount(), 1u);
    EXPECT_EQ(object.OverReleases(), 0u);

    object.Release(); // the test's own reference: the object stays usable
    object.Release(); // one too many
    EXPECT_EQ(object.RefCount(), 0u);
    // The count stops at 0 instead of wrapping around, and the extra call is recorded separately.
    EXPECT_EQ(object.OverReleases(), 1u);
    EXPECT_EQ(object.AddRefCalls(), 1u);
    // One release matches the AddRef, one gives up the initial reference and one is surplus.
    EXPECT_EQ(object.ReleaseCalls(), 3u);
}

TEST(CountingDispatch, RefusesTheInterfacesItIsToldTo)
{
    CountingDispatch object;
    // The refusal uses the given status and affects this interface alone; IUnknown is still
    // granted below.
    object.RefuseInterface(IID_IDispatch, E_ACCESSDENIED);
    void* out = &object;
    EXPECT_EQ(object.QueryInterface(IID_IDispatch, &out), E_ACCESSDENIED);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(object.QueryInterface(IID_IUnknown, &out), S_OK);
    // Returns the reference that the successful query added.
    object.Release();
    EXPECT_EQ(object.RefCount(), 1u);
}
