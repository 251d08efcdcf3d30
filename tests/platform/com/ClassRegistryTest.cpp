/*
 * Exercises the path from a class name to a live object: a factory is registered under a ProgID,
 * the name is resolved to a CLSID, and CoCreateInstance runs the factory and asks its object for
 * an interface. The registry is static state shared by the tests, so the fixture resets it around
 * each one. Reference counts and the live-object count show whether creation, also when it fails,
 * leaves exactly the references it should. The last tests cover OleRun and the per-thread entry
 * count of the runtime.
 */
#include "platform/com/ClassRegistry.h"
#include "platform/com/CountingDispatch.h"

#include <gtest/gtest.h>

#include <thread>

namespace {
class ClassRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The baseline is read after the reset, so that nothing given up by the reset can distort
        // the comparison in TearDown.
        ClassRegistry::Reset();
        m_liveBefore = DispatchObject::LiveCount();
    }
    void TearDown() override
    {
        // The test body's locals are already destroyed here, while HandOut factories still refer
        // to them, so the registrations have to go as well.
        ClassRegistry::Reset();
        EXPECT_EQ(DispatchObject::LiveCount(), m_liveBefore) << "an object leaked";
    }

    // A class whose one object is the test's counting double.
    ClassFactory HandOut(CountingDispatch& object)
    {
        // The object is captured by reference and must outlive every creation through this
        // factory.
        return [&object](IUnknown** out) {
            // This reference is the one handed to the creator. Without it, the creator's Release
            // would use up the test's own.
            object.AddRef();
            *out = static_cast<IDispatch*>(&object);
            return S_OK;
        };
    }

    long m_liveBefore = 0;
};
} // namespace

TEST_F(ClassRegistryTest, RegisteredClassIsFoundByProgIdInAnyCase)
{
    CLSID registered{};
    // No id is asked for here, so this class can be reached only by resolving its name.
    ASSERT_EQ(ClassRegistry::Register<DispatchObject>(u"Outlook.Application"), S_OK);
    ASSERT_EQ(ClassRegistry::Register(
                  u"Other.Application", [](IUnknown**) { return E_FAIL; }, &registered),
              S_OK);
    CLSID found{};
    EXPECT_EQ(CLSIDFromProgID(u"other.APPLICATION", &found), S_OK);
    EXPECT_EQ(found, registered);
    EXPECT_EQ(CLSIDFromProgID(u"Outlook.Application", &found), S_OK);
    // Two registered names must give two different ids, and neither may be the null id.
    EXPECT_NE(found, registered);
    EXPECT_NE(found, CLSID_NULL);
}

TEST_F(ClassRegistryTest, UnknownProgIdIsAnInvalidClassString)
{
    // A non-null starting value proves that the failed lookup itself resets the id.
    CLSID found{99};
    EXPECT_EQ(CLSIDFromProgID(u"Outlook.Application", &found), CO_E_CLASSSTRING);
    EXPECT_EQ(found, CLSID_NULL);
    EXPECT_EQ(CLSIDFromProgID(nullptr, &found), E_INVALIDARG);
    EXPECT_EQ(CLSIDFromProgID(u"Outlook.Application", nullptr), E_INVALIDARG);
}

TEST_F(ClassRegistryTest, RegistrationNeedsANameAndAFactory)
{
    // The cases are a null name, an empty name and an empty factory. E_INVALIDARG rather than the
    // lambda's E_FAIL shows that the arguments are judged without running the factory.
    EXPECT_EQ(ClassRegistry::Register(nullptr, [](IUnknown**) { return E_FAIL; }), E_INVALIDARG);
    EXPECT_EQ(ClassRegistry::Register(u"", [](IUnknown**) { return E_FAIL; }), E_INVALIDARG);
    EXPECT_EQ(ClassRegistry::Register(u"Outlook.Application", ClassFactory()), E_INVALIDARG);
}

TEST_F(ClassRegistryTest, CreatesAnObjectWithOneReferenceForTheCaller)
{
    CountingDispatch application;
    CLSID clsid{};
    ASSERT_EQ(ClassRegistry::Register(u"Outlook.Application", HandOut(application), &clsid), S_OK);
    void* created = nullptr;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_IUnknown, &created), S_OK);
    EXPECT_EQ(created, static_cast<IUnknown*>(&application));
    // One reference is the test's own and one is the caller's. Any further reference taken during
    // creation must already have been given back.
    EXPECT_EQ(application.RefCount(), 2u);
    // The void pointer carries no type, so it has to be cast to the interface that was requested.
    static_cast<IUnknown*>(created)->Release();
    EXPECT_EQ(application.RefCount(), 1u);
    EXPECT_EQ(application.OverReleases(), 0u);
}

TEST_F(ClassRegistryTest, CreatedHeapObjectsAreFreedByTheirLastRelease)
{
    CLSID clsid{};
    ASSERT_EQ(ClassRegistry::Register<DispatchObject>(u"Outlook.Application"), S_OK);
    ASSERT_EQ(CLSIDFromProgID(u"Outlook.Application", &clsid), S_OK);
    void* first = nullptr;
    void* second = nullptr;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, &first), S_OK);
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, &second), S_OK);
    EXPECT_NE(first, second);
    EXPECT_EQ(DispatchObject::LiveCount(), m_liveBefore + 2);
    // The count after these releases is checked by TearDown, which fails if either object
    // survives.
    static_cast<IDispatch*>(first)->Release();
    static_cast<IDispatch*>(second)->Release();
}

TEST_F(ClassRegistryTest, CreationFailures)
{
    CountingDispatch application;
    CLSID clsid{};
    ASSERT_EQ(ClassRegistry::Register(u"Outlook.Application", HandOut(application), &clsid), S_OK);
    // Starting from a non-null pointer makes it visible that a failed creation clears the output.
    void* out = &application;

    // A non-null second argument asks for aggregation, which is refused even for a registered
    // class.
    EXPECT_EQ(CoCreateInstance(clsid, &application, CLSCTX_SERVER, IID_IUnknown, &out),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(out, nullptr);
    // The class exists, but a handler-only context does not match it and is reported like a
    // missing class.
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_HANDLER, IID_IUnknown, &out),
              REGDB_E_CLASSNOTREG);
    // The registry was reset and holds one class, so the neighbouring id belongs to nobody.
    EXPECT_EQ(CoCreateInstance(CLSID{clsid.value + 1}, nullptr, CLSCTX_SERVER, IID_IUnknown, &out),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_IUnknown, nullptr), E_POINTER);

    // An object lacking the interface asked for is given back at once.
    application.RefuseInterface(IID_IDispatch);
    // The factory has already added a reference when the query fails. The count of 1 below proves
    // that creation released it.
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_IDispatch, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(application.RefCount(), 1u);
    EXPECT_EQ(application.OverReleases(), 0u);
}

TEST_F(ClassRegistryTest, FactoryStatusIsPassedOn)
{
    CLSID clsid{};
    ClassRegistry::Register(
        u"Outlook.Application", [](IUnknown**) { return E_ACCESSDENIED; }, &clsid);
    void* out = nullptr;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_IUnknown, &out), E_ACCESSDENIED);
    EXPECT_EQ(out, nullptr);

    // A factory that claims success without an object has failed.
    ClassRegistry::Register(
        u"Outlook.Application", [](IUnknown**) { return S_OK; }, &clsid);
    // The second registration replaced the first and overwrote clsid, so this call reaches the new
    // factory.
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_IUnknown, &out), E_FAIL);
    EXPECT_EQ(out, nullptr);
}

TEST_F(ClassRegistryTest, ReplacedOrRemovedClassesNoLongerCreate)
{
    CLSID oldId{}, newId{};
    ClassRegistry::Register<DispatchObject>(u"Outlook.Application");
    ASSERT_EQ(CLSIDFromProgID(u"Outlook.Application", &oldId), S_OK);
    // The name differs only in case, so this replaces the class instead of adding a second one.
    // The replacement gets a new id and the old id stops working.
    ClassRegistry::Register(
        u"OUTLOOK.Application", [](IUnknown**) { return E_FAIL; }, &newId);
    void* out = nullptr;
    EXPECT_EQ(CoCreateInstance(oldId, nullptr, CLSCTX_SERVER, IID_IUnknown, &out), REGDB_E_CLASSNOTREG);
    // E_FAIL is the new factory's own status, which shows that it was found and run.
    EXPECT_EQ(CoCreateInstance(newId, nullptr, CLSCTX_SERVER, IID_IUnknown, &out), E_FAIL);

    EXPECT_EQ(ClassRegistry::Unregister(u"outlook.application"), S_OK);
    // The first call removed the entry, whatever its case; S_FALSE reports that there was nothing
    // left to remove.
    EXPECT_EQ(ClassRegistry::Unregister(u"Outlook.Application"), S_FALSE);
    EXPECT_EQ(CLSIDFromProgID(u"Outlook.Application", &oldId), CO_E_CLASSSTRING);
    EXPECT_EQ(CoCreateInstance(newId, nullptr, CLSCTX_SERVER, IID_IUnknown, &out), REGDB_E_CLASSNOTREG);
}

TEST_F(ClassRegistryTest, OleRunRunsTheObjectAndReportsItsStatus)
{
    CountingDispatch application;
    int runs = 0;
    // Without a run handler the double counts as running successfully.
    EXPECT_EQ(OleRun(&application), S_OK);
    application.SetRunHandler([&runs] {
        ++runs;
        // The first run succeeds and the second is denied, so the two calls below can be told
        // apart. A final count of 2 means one run per OleRun.
        return runs == 1 ? S_OK : E_ACCESSDENIED;
    });
    EXPECT_EQ(OleRun(&application), S_OK);
    EXPECT_EQ(OleRun(&application), E_ACCESSDENIED);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(application.RefCount(), 1u);
    EXPECT_EQ(OleRun(nullptr), E_INVALIDARG);
}

TEST_F(ClassRegistryTest, OleRunTakesAnObjectWithoutRunHookAsRunning)
{
    CountingDispatch application;
    // This handler would fail if it were reached, so S_OK below proves that the refused interface
    // keeps it from running.
    application.SetRunHandler([] { return E_FAIL; });
    application.RefuseInterface(IID_IRunnableObject);
    EXPECT_EQ(OleRun(&application), S_OK);
    EXPECT_EQ(application.RefCount(), 1u);
}

TEST_F(ClassRegistryTest, RuntimeEntryIsCountedPerThread)
{
    // The thread may already have entered the runtime, so the expectations are relative to this
    // count.
    const ULONG before = CoInitializeCount();
    const HRESULT first = CoInitialize(nullptr);
    EXPECT_EQ(first, before == 0 ? S_OK : S_FALSE);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE); // nested
    // The reserved argument must be null. The rejected call adds nothing, which is why the count
    // is before + 2 and not before + 3.
    EXPECT_EQ(CoInitialize(reinterpret_cast<void*>(1)), E_INVALIDARG);
    EXPECT_EQ(CoInitializeCount(), before + 2);

    // Another thread enters on its own account.
    std::thread other([] {
        // The count is zero here although the main thread holds at least two entries at this
        // moment.
        EXPECT_EQ(CoInitializeCount(), 0u);
        EXPECT_EQ(CoInitialize(nullptr), S_OK);
        CoUninitialize();
        CoUninitialize(); // one too many does nothing
        EXPECT_EQ(CoInitializeCount(), 0u);
    });
    // Joining first keeps the main thread's two entries in place for as long as the other thread
    // runs.
    other.join();

    // S_FALSE also counts as an entry, so both successful calls need their own leave.
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(CoInitializeCount(), before);
}
