/*
 * Runs OlBaseUtil's start, sharing and give-back of an Outlook automation session against scripted
 * application and namespace objects. A factory registered as "Outlook.Application" hands out the
 * application object, its "GetNameSpace" answers with the namespace object, and "Logon" is
 * recorded there when a profile was chosen. The use count, started state, profile and password are
 * static in OlBaseUtil, so they outlive a test, and the fixture clears the settings and the
 * registry on both sides of it. Tests script the answers first and construct connections
 * afterwards, because construction already connects. The results are then read from the use count,
 * the captured log and the reference counts of the two objects.
 */
#include "common/outlook/OlComm.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/CountingDispatch.h"

#include "DebugLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {
// Mirrors what every adapter does: its constructor runs its own Init once more (so its own
// Connect), its destructor its own Uninit. Its Connect and Disconnect only count and pass on.
class TestAdapter : public OlBaseUtil
{
public:
    // While the base constructor runs, virtual calls stay in the base, so its Connect is not
    // counted here. This Init runs once the object is a TestAdapter and reaches the override. A
    // successful construction therefore adds two uses but leaves ownConnects at 1.
    explicit TestAdapter(const char* profile = nullptr) : OlBaseUtil(profile) { Init(); }
    // The object is still a TestAdapter in this body, so Uninit reaches the counting Disconnect.
    // The base destructor follows and gives back the base's own use, which makes two per connected
    // adapter.
    ~TestAdapter() override { Uninit(); }

    bool Connect() override
    {
        ++ownConnects;
        return OlBaseUtil::Connect();
    }
    void Disconnect() override
    {
        ++ownDisconnects;
        OlBaseUtil::Disconnect();
    }

    CDispCmd* NameSpace() const { return m_pNameSpace; }
    CDispCmd* Application() const { return m_pApp; }
    const char* ProfileName() const { return m_szProfile; }
    unsigned char IncludeSubFolders() const { return m_bIncludeSubFolders; }

    // These initialisers run after the base constructor and before the constructor body, so the
    // Init in the body counts from zero.
    int ownConnects = 0;
    int ownDisconnects = 0;
};

// The order is part of the expectation: a failed start is compared with a leading part of this
// list, followed by its error lines.
const std::vector<std::string> kProgressLines = {
    "Outlook automation started.",
    "Get Outlook.Application CLSID succeeded.",
    "CoCreateInstance succeeded.",
    "Microsoft Outlook started successfully.",
    "Got Outlook IDispatch interface successfully.",
    "Get Outlook MAPI namespace object successfully.",
    "Outlook Automation Succeeded.",
};

// A scripted Outlook: the application object hands out the namespace from "GetNameSpace"; both
// are counting doubles owned by the fixture, so every reference can be checked at the end.
class OlCommTest : public ::testing::Test
{
protected:
    // The thread enters the automation runtime as the program does at its start. The stand-in
    // counts its strings; the system's allocator keeps no such count.
    void SetUp() override
    {
        CoInitialize(nullptr);
        // Registry and settings are process-wide, so each test begins by dropping whatever is
        // still set there.
        ClassRegistry::Reset();
        OlBaseUtil::SetProfile(nullptr);
        OlBaseUtil::SetPassword(nullptr);
#ifndef _WIN32
        // The baseline for ExpectAllGivenBack, which compares for equality, so a string left over
        // and a string freed twice both show.
        m_stringsBefore = SysStringLiveCount();
#endif
        m_app.AddMethod(
            OLESTR("GetNameSpace"),
            [this](const DISPPARAMS& args, VARIANT* result) {
                m_calls.push_back("GetNameSpace");
                // The arguments are kept in the fixture because the call happens inside a
                // constructor, where the test cannot look at them.
                DispatchObject::ArgString(args, 0, &m_nameSpaceArg);
                // The answer is looked up at call time, so a test may replace m_nameSpaceAnswer
                // after SetUp.
                return m_nameSpaceAnswer(result);
            },
            1, 1);
        m_nameSpace.AddMethod(
            OLESTR("Logon"),
            [this](const DISPPARAMS& args, VARIANT*) {
                m_calls.push_back("Logon");
                DispatchObject::ArgString(args, 0, &m_logonProfile);
                DispatchObject::ArgString(args, 1, &m_logonPassword);
                return m_logonStatus;
            },
            2, 2);
    }

    // The connections a test made as locals are gone by now, so the use count must be back at 0.
    // The registered factory captures the fixture and has to be dropped before the fixture itself
    // goes.
    void TearDown() override
    {
        OlBaseUtil::SetProfile(nullptr);
        OlBaseUtil::SetPassword(nullptr);
        ClassRegistry::Reset();
        EXPECT_EQ(OlBaseUtil::GetUseCount(), 0);
        EXPECT_FALSE(OlBaseUtil::IsStarted());
        ExpectAllGivenBack();
        CoUninitialize();
    }

    // A count of 1 is the fixture's own reference, so more than that means a connection kept one.
    // OverReleases catches the opposite mistake. Tests also call this in their body to check right
    // after the last connection has gone.
    void ExpectAllGivenBack()
    {
        EXPECT_EQ(m_app.RefCount(), 1u) << "application object";
        EXPECT_EQ(m_nameSpace.RefCount(), 1u) << "namespace object";
        EXPECT_EQ(m_app.OverReleases(), 0u);
        EXPECT_EQ(m_nameSpace.OverReleases(), 0u);
#ifndef _WIN32
        EXPECT_EQ(SysStringLiveCount(), m_stringsBefore);
#endif
    }

    // Registers "Outlook.Application" as a class whose object is m_app.
    void RegisterOutlook(HRESULT factoryStatus = S_OK)
    {
        // The status is captured at registration, so a factory that must fail has to be registered
        // that way.
        ClassRegistry::Register(OLESTR("Outlook.Application"), [this, factoryStatus](IUnknown** object) {
            // Counted before the status is looked at, so refused creations count as well.
            ++m_created;
            if (FAILED(factoryStatus))
                return factoryStatus;
            // The receiver of the object releases it later. Without this extra reference that
            // release would use up the fixture's own.
            m_app.AddRef();
            *object = static_cast<IDispatch*>(&m_app);
            return S_OK;
        });
    }

    DebugLogCapture m_log;
    CountingDispatch m_app;
    CountingDispatch m_nameSpace;
    // The default answer of a working Outlook; the failure tests put another one in its place.
    std::function<HRESULT(VARIANT*)> m_nameSpaceAnswer = [this](VARIANT* result) {
        return VariantSetDispatch(result, &m_nameSpace);
    };
    // Read when "Logon" is called, so it has to be set before the connection is constructed.
    HRESULT m_logonStatus = S_OK;
    std::vector<std::string> m_calls;
    OleString m_nameSpaceArg, m_logonProfile, m_logonPassword;
    int m_created = 0;
    long m_stringsBefore = 0;
};
} // namespace

// With nothing registered, the class lookup fails in the base's Connect and again in the adapter's
// own. Four adapters make 4 x 2 = 8 starts, each logging one start line and one error, 16 lines in
// all.
TEST_F(OlCommTest, NotRegisteredRunsTheStartSequenceTwicePerAdapter)
{
    {
        std::array<std::unique_ptr<TestAdapter>, 4> adapters;
        for (auto& adapter : adapters) {
            adapter = std::make_unique<TestAdapter>();
            EXPECT_FALSE(adapter->IsConnected());
            // Neither of the two failed attempts may leave a use behind, so the count stays 0
            // after each adapter and does not build up.
            EXPECT_EQ(OlBaseUtil::GetUseCount(), 0);
            // The failed own Connect gave back through the adapter's own Disconnect.
            EXPECT_EQ(adapter->ownConnects, 1);
            EXPECT_EQ(adapter->ownDisconnects, 1);
        }
        EXPECT_EQ(m_log.Count("Outlook automation started."), 8);
        EXPECT_EQ(m_log.Count("Can not get the CLSID of Outlook.Application, hr=0x800401f3"), 8);
        for (const DebugLogCapture::Line& line : m_log.Lines())
            EXPECT_EQ(line.critical, line.message.starts_with("Can not")) << line.message;
    }
    EXPECT_EQ(OlBaseUtil::GetUseCount(), 0);
    EXPECT_EQ(m_log.Lines().size(), 16u); // going away logs nothing
}

// The parameter is the order in which the four adapters are destroyed, given as indexes into the
// array.
class OlCommReleaseOrder : public OlCommTest, public ::testing::WithParamInterface<std::array<int, 4>>
{
};

// Four adapters hold 4 x 2 = 8 uses of one session: the application object is created once, and
// the later connects log nothing more.
TEST_P(OlCommReleaseOrder, FourAdaptersShareOneStartAndTheLastGivesItBack)
{
    RegisterOutlook();
    std::array<std::unique_ptr<TestAdapter>, 4> adapters;
    for (auto& adapter : adapters)
        adapter = std::make_unique<TestAdapter>();

    EXPECT_EQ(OlBaseUtil::GetUseCount(), 8);
    EXPECT_TRUE(OlBaseUtil::IsStarted());
    EXPECT_EQ(m_created, 1);
    EXPECT_EQ(m_log.Messages(), kProgressLines); // each progress line once, nothing else
    for (const DebugLogCapture::Line& line : m_log.Lines())
        EXPECT_FALSE(line.critical);
    EXPECT_EQ(m_calls, std::vector<std::string>{"GetNameSpace"}); // no Logon without a chosen profile
    EXPECT_EQ(m_nameSpaceArg, OLESTR("MAPI"));
    for (auto& adapter : adapters) {
        EXPECT_TRUE(adapter->IsConnected());
        ASSERT_NE(adapter->NameSpace(), nullptr);
        // Each adapter must reach the same shared objects, so the raw interface pointers are
        // compared.
        EXPECT_EQ(adapter->NameSpace()->GetInterface(), &m_nameSpace);
        EXPECT_EQ(adapter->Application()->GetInterface(), static_cast<IDispatch*>(&m_app));
    }

    const std::array<int, 4>& order = GetParam();
    for (int i = 0; i < 4; ++i) {
        // Destroying one adapter gives back two uses. With the order {1, 3, 0, 2} adapter 1 goes
        // first, and the count runs 6, 4, 2, 0.
        adapters[order[i]].reset();
        EXPECT_EQ(OlBaseUtil::GetUseCount(), 8 - 2 * (i + 1));
        // While at least one adapter is left, the shared session must still hold its references,
        // whichever adapter went first.
        if (i < 3) {
            EXPECT_GT(m_app.RefCount(), 1u) << "given back before the last adapter went";
            EXPECT_GT(m_nameSpace.RefCount(), 1u);
        }
    }
    ExpectAllGivenBack();
}

INSTANTIATE_TEST_SUITE_P(Orders, OlCommReleaseOrder,
                         ::testing::Values(std::array<int, 4>{0, 1, 2, 3}, std::array<int, 4>{3, 2, 1, 0},
                                           std::array<int, 4>{1, 3, 0, 2}, std::array<int, 4>{2, 0, 3, 1}));

// A TestAdapter takes two uses, a plain OlBaseUtil one, since no derived constructor repeats Init.
// The count goes from 2 to 3 and returns to 2 when the inner scope ends.
TEST_F(OlCommTest, BaseConstructorRunsTheBaseConnectAndTheAdapterItsOwn)
{
    RegisterOutlook();
    TestAdapter adapter;
    EXPECT_EQ(adapter.ownConnects, 1);
    EXPECT_EQ(OlBaseUtil::GetUseCount(), 2);
    {
        OlBaseUtil plain("Outlook");
        EXPECT_TRUE(plain.IsConnected());
        EXPECT_EQ(OlBaseUtil::GetUseCount(), 3);
    }
    EXPECT_EQ(OlBaseUtil::GetUseCount(), 2);
}

// One way for the start to break, with the exact log it must leave.
struct StartFailure
{
    // Serves as the key Script compares with and as the test's name suffix, so it must match a
    // branch there and hold only characters GoogleTest allows in names. A key without a branch
    // would leave a working Outlook.
    const char* what;
    std::vector<std::string> criticalLines;
    std::size_t progressLinesBefore; // how many of the progress lines came first
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StartFailure. Without it a failing case would be printed as raw bytes.
void PrintTo(const StartFailure& failure, std::ostream* out)
{
    *out << failure.what;
}

class OlCommStartFailure : public OlCommTest, public ::testing::WithParamInterface<StartFailure>
{
protected:
    // Begins with a working registration and then breaks the one step that is named, so the steps
    // before it still succeed and log their progress lines.
    void Script(const std::string& what)
    {
        RegisterOutlook(what == "CoCreateInstance" ? E_ACCESSDENIED : S_OK);
        if (what == "OleRun")
            m_app.SetRunHandler([] { return E_FAIL; });
        if (what == "QueryInterface")
            m_app.RefuseInterface(IID_IDispatch);
        if (what == "GetNameSpaceFails")
            m_nameSpaceAnswer = [](VARIANT*) { return E_FAIL; };
        // Registers the name again with an object that lacks the method. The new object's first
        // reference passes to the caller, so no AddRef is needed, and the LiveCount comparison in
        // the test shows whether it was released.
        if (what == "GetNameSpaceMissing") {
            // An application object that has no such method.
            ClassRegistry::Register(OLESTR("Outlook.Application"), [](IUnknown** object) {
                *object = static_cast<IDispatch*>(new DispatchObject());
                return S_OK;
            });
        }
        // In this and the next two cases the call itself succeeds but brings no usable object: a
        // string, a null object, or a result left untouched. The start must fail all the same.
        if (what == "GetNameSpaceString")
            m_nameSpaceAnswer = [](VARIANT* result) { return VariantSetString(result, OLESTR("MAPI")); };
        if (what == "GetNameSpaceNullObject")
            m_nameSpaceAnswer = [](VARIANT* result) { return VariantSetDispatch(result, nullptr); };
        if (what == "GetNameSpaceEmpty")
            m_nameSpaceAnswer = [](VARIANT*) { return S_OK; };
    }
};

// Runs one scripted failure and checks that the connection reports it, that the log stops at the
// broken step, and that objects and strings are back at their earlier counts.
TEST_P(OlCommStartFailure, FailsGivesEverythingBackAndCanBeRetried)
{
    const StartFailure& failure = GetParam();
    // Taken before the connection exists, so that an object made by the factory during the start
    // is part of the comparison.
    long liveBefore = DispatchObject::LiveCount();
    Script(failure.what);
    {
        // A plain OlBaseUtil runs the start once. A TestAdapter would run it twice and double the
        // log lines.
        OlBaseUtil connection(nullptr);
        EXPECT_FALSE(connection.IsConnected());
        EXPECT_EQ(OlBaseUtil::GetUseCount(), 0);
        EXPECT_FALSE(OlBaseUtil::IsStarted());
    }
    // For "GetNameSpaceMissing" this takes the first 5 progress lines and then adds 2 error lines,
    // so exactly 7 messages are expected.
    std::vector<std::string> expected(
        kProgressLines.begin(), kProgressLines.begin() + static_cast<long>(failure.progressLinesBefore));
    expected.insert(expected.end(), failure.criticalLines.begin(), failure.criticalLines.end());
    EXPECT_EQ(m_log.Messages(), expected);
    // A line must be critical exactly when it is not one of the progress lines.
    for (const DebugLogCapture::Line& line : m_log.Lines())
        EXPECT_EQ(line.critical, std::find(kProgressLines.begin(), kProgressLines.end(), line.message) ==
                                     kProgressLines.end())
            << line.message;
    EXPECT_EQ(DispatchObject::LiveCount(), liveBefore);
    ExpectAllGivenBack();
}

// The progress count tells how far the start came: "QueryInterface" breaks after 4 lines, the last
// being that Outlook started. The last three cases log hr=0x00000000 because the call succeeded
// and only its result was unusable.
INSTANTIATE_TEST_SUITE_P(
    Steps, OlCommStartFailure,
    ::testing::Values(
        StartFailure{"CoCreateInstance", {"Failed to execute CoCreateInstance, hr=0x80070005"}, 2},
        StartFailure{"OleRun", {"Failed to execute OleRun, hr=0x80004005"}, 3},
        StartFailure{
            "QueryInterface", {"Failed to query IDispatch interface of Outlook App, hr=0x80004002"}, 4},
        StartFailure{"GetNameSpaceFails",
                     {"Failed to call Outlook.Application GetNameSpace method, hr=0x80004005"},
                     5},
        StartFailure{"GetNameSpaceMissing",
                     {"Failed to call IDispatch->GetIDsOfNames, Name=GetNameSpace, hr=0x80020006",
                      "Failed to call Outlook.Application GetNameSpace method, hr=0x80020006"},
                     5},
        StartFailure{"GetNameSpaceString",
                     {"Failed to call Outlook.Application GetNameSpace method, hr=0x00000000"},
                     5},
        StartFailure{"GetNameSpaceNullObject",
                     {"Failed to call Outlook.Application GetNameSpace method, hr=0x00000000"},
                     5},
        StartFailure{"GetNameSpaceEmpty",
                     {"Failed to call Outlook.Application GetNameSpace method, hr=0x00000000"},
                     5}),
    [](const ::testing::TestParamInfo<StartFailure>& info) { return std::string(info.param.what); });

TEST_F(OlCommTest, AFailedStartIsTriedAgainByTheNextConnect)
{
    RegisterOutlook();
    m_app.SetRunHandler([] { return E_FAIL; });
    {
        TestAdapter failing;
        EXPECT_FALSE(failing.IsConnected());
        // The run step fails after the object was created, so each of the two attempts created
        // one. The second attempt shows that a failure is not remembered.
        EXPECT_EQ(m_created, 2); // base Connect, then the adapter's own
        m_app.SetRunHandler(nullptr);
        TestAdapter working;
        EXPECT_TRUE(working.IsConnected());
        EXPECT_EQ(OlBaseUtil::GetUseCount(), 2);
        // The failed adapter holds no use: its going away leaves the working connection alone.
    }
    // Locals go in reverse order: the working adapter gives back its two uses first, and the
    // failed one then goes with the count already at 0. It must not fall below that.
    EXPECT_EQ(OlBaseUtil::GetUseCount(), 0);
}

// Here the failed adapter goes first, while the session is open. If its destructor gave back uses
// it never got, the count would drop below 2 and the working adapter would lose its namespace.
TEST_F(OlCommTest, AFailedAdapterGoingAwayLeavesAWorkingConnectionOpen)
{
    RegisterOutlook();
    m_app.SetRunHandler([] { return E_FAIL; });
    auto failing = std::make_unique<TestAdapter>();
    m_app.SetRunHandler(nullptr);
    TestAdapter working;
    failing.reset();
    EXPECT_EQ(OlBaseUtil::GetUseCount(), 2);
    EXPECT_TRUE(OlBaseUtil::IsStarted());
    ASSERT_NE(working.NameSpace(), nullptr);
    EXPECT_EQ(working.NameSpace()->GetInterface(), &m_nameSpace);
}

TEST_F(OlCommTest, ChosenProfileIsLoggedOnRightAfterGetNameSpace)
{
    RegisterOutlook();
    OlBaseUtil::SetProfile("Work");
    // The two escaped bytes are one accented letter in UTF-8. The password must arrive at "Logon"
    // as wide text with that letter as a single character.
    OlBaseUtil::SetPassword("s3cr\xc3\xa9t");
    {
        TestAdapter adapter;
        EXPECT_TRUE(adapter.IsConnected());
    }
    EXPECT_EQ(m_calls, (std::vector<std::string>{"GetNameSpace", "Logon"}));
    EXPECT_EQ(m_logonProfile, OLESTR("Work"));
    EXPECT_EQ(m_logonPassword, OLESTR("s3cr\u00e9t"));
    std::vector<std::string> messages = m_log.Messages();
    auto logon = std::find(messages.begin(), messages.end(), "Logged on to Outlook profile Work.");
    ASSERT_NE(logon, messages.end());
    // Checks direct neighbours, so nothing may be logged between getting the namespace and the
    // logon.
    EXPECT_EQ(*(logon - 1), "Get Outlook MAPI namespace object successfully.");
    // Searching for the plain leading part finds the password whatever encoding the accented
    // letter has in the log.
    EXPECT_EQ(m_log.Text().find("s3cr"), std::string::npos);
}

// The logon comes after the namespace was fetched, so a refusal must undo a nearly finished start.
// The error is the last line and names the profile only.
TEST_F(OlCommTest, RefusedLogonFailsTheStartWithoutLoggingThePassword)
{
    RegisterOutlook();
    OlBaseUtil::SetProfile("Work");
    OlBaseUtil::SetPassword("wrong-password");
    m_logonStatus = E_ACCESSDENIED;
    {
        OlBaseUtil connection(nullptr);
        EXPECT_FALSE(connection.IsConnected());
        EXPECT_EQ(OlBaseUtil::GetUseCount(), 0);
    }
    std::vector<DebugLogCapture::Line> lines = m_log.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().critical);
    EXPECT_EQ(lines.back().message, "Failed to log on to Outlook profile Work, hr=0x80070005");
    EXPECT_EQ(m_log.Count("Outlook Automation Succeeded."), 0);
    EXPECT_EQ(m_log.Text().find("wrong-password"), std::string::npos);
}

// An empty name replaces the earlier "Work" and counts as no choice, so the connection succeeds
// with "GetNameSpace" as the only call.
TEST_F(OlCommTest, EmptiedProfileMeansNoLogon)
{
    RegisterOutlook();
    OlBaseUtil::SetProfile("Work");
    OlBaseUtil::SetProfile("");
    EXPECT_STREQ(OlBaseUtil::GetProfile(), "");
    OlBaseUtil connection(nullptr);
    EXPECT_TRUE(connection.IsConnected());
    EXPECT_EQ(m_calls, std::vector<std::string>{"GetNameSpace"});
}

TEST_F(OlCommTest, ProfileAndPasswordAreCutTo255Bytes)
{
    OlBaseUtil::SetProfile(std::string(300, 'p').c_str());
    EXPECT_EQ(std::string(OlBaseUtil::GetProfile()), std::string(255, 'p'));
    // A character that would cross the limit is left out whole.
    std::string profile = std::string(254, 'q') + "\xc3\xa9";
    OlBaseUtil::SetProfile(profile.c_str());
    EXPECT_EQ(std::string(OlBaseUtil::GetProfile()), std::string(254, 'q'));
    OlBaseUtil::SetProfile(nullptr);
    EXPECT_STREQ(OlBaseUtil::GetProfile(), "");

    RegisterOutlook();
    // The password is observed through the arguments of "Logon", and that call is made only with a
    // profile chosen.
    OlBaseUtil::SetProfile("Work");
    OlBaseUtil::SetPassword(std::string(300, 'w').c_str());
    OlBaseUtil connection(nullptr);
    EXPECT_EQ(m_logonPassword, OleString(255, OLECHAR('w')));
}

TEST_F(OlCommTest, ConstructorKeepsTheProfileNameAndClearsTheSubFolderChoice)
{
    RegisterOutlook();
    TestAdapter none(nullptr);
    EXPECT_STREQ(none.ProfileName(), "");
    // The temporary string is gone after this statement, so the next check reads the adapter's own
    // copy, cut to 255 bytes.
    TestAdapter longName(std::string(300, 'n').c_str());
    EXPECT_EQ(std::string(longName.ProfileName()), std::string(255, 'n'));
    EXPECT_EQ(longName.IncludeSubFolders(), 0);
    longName.SetIncludeSubFolders(1);
    EXPECT_EQ(longName.IncludeSubFolders(), 1);
    longName.Init(); // a new start-up clears the choice again
    EXPECT_EQ(longName.IncludeSubFolders(), 0);
    // Two uses from each adapter's construction and one from the extra Init: 2 + 2 + 1 = 5.
    EXPECT_EQ(OlBaseUtil::GetUseCount(), 5);
    // Gives back the use of the extra Init. The destructors return two per adapter, so without
    // this line one use would remain and TearDown would fail.
    longName.Disconnect();
}
