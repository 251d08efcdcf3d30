#include "app/logic/Apputil.h"
#include "app/logic/DupRules.h"
#include "common/outlook/OlAddr.h"
#include "common/outlook/OlDate.h"
#include "common/outlook/OlNote.h"
#include "common/outlook/OlTask.h"

#include "ScriptedOutlook.h"

#include <cstring>

namespace {
class OutlookObjectsTest : public ScriptedOutlookTest
{
protected:
    void SetUp() override
    {
        ScriptedOutlookTest::SetUp();
        std::memset(&g_AppOption, 0, sizeof(g_AppOption));
        g_AppOption.CaseSensitive = g_AppOption.AddrFirstName = g_AppOption.AddrLastName = true;
    }
    void TearDown() override
    {
        ReleaseOutlook();
        g_DupScanSources = {};
        ScriptedOutlookTest::TearDown();
    }

    void AllFolders()
    {
        m_defaultFolders[10] = Folder("Contacts", {Contact("Ann", "Smith", 10.0), Contact("Ann", "Smith", 12.0)},
                                      {Folder("Old", {Contact("Ann", "Smith", 11.0)})});
        m_defaultFolders[9] = Folder("Calendar", {});
        m_defaultFolders[13] = Folder("Tasks", {});
        m_defaultFolders[12] = Folder("Notes", {});
    }

    static bool NoneExists()
    {
        return !g_pAddrUtil && !g_pDateUtil && !g_pTaskUtil && !g_pNoteUtil && !g_pAddrDupList && !g_pDateDupList &&
               !g_pTaskDupList && !g_pNoteDupList;
    }
};
} // namespace

TEST_F(OutlookObjectsTest, WithoutOutlookNothingIsCreatedAndTheLogSaysWhy)
{
    ClassRegistry::Reset();
    EXPECT_FALSE(ConnectOutlook());
    EXPECT_TRUE(NoneExists());
    EXPECT_GE(CountMessages(m_log, "Can not get the CLSID of Outlook.Application, hr=0x800401f3"), 1);
}

TEST_F(OutlookObjectsTest, AMissingNotesFolderFailsTheWholeConnection)
{
    AllFolders();
    m_defaultFolders.erase(12);
    EXPECT_FALSE(ConnectOutlook());
    EXPECT_TRUE(NoneExists());
    EXPECT_EQ(OlBaseUtil::GetUseCount(), 0);
}

TEST_F(OutlookObjectsTest, ConnectCreatesAllEightAndTheScansUseThem)
{
    AllFolders();
    g_AppOption.AppFlag = APP_CONTACTS; // all four kinds connect whichever the user chose
    g_AppOption.SubFolder = true;
    ASSERT_TRUE(ConnectOutlook());
    ASSERT_FALSE(NoneExists());
    EXPECT_TRUE(g_pNoteUtil->IsConnected());
    EXPECT_EQ(OlBaseUtil::GetUseCount(), 8);

    ASSERT_TRUE(g_pAddrUtil->Load());
    EXPECT_EQ(g_pAddrUtil->GetDataMgr()->GetCount(), 3); // the sub-folder choice reached the adapter
    ASSERT_TRUE(ScanAddr());
    EXPECT_EQ(g_pAddrDupList->GetCount(), 2u);
    EXPECT_TRUE(ScanDate());

    // Connecting again starts afresh: new adapters, nothing read yet.
    ASSERT_TRUE(ConnectOutlook());
    EXPECT_EQ(g_pAddrUtil->GetDataMgr()->GetCount(), 0);
    EXPECT_EQ(g_pAddrDupList->GetCount(), 0u);

    ReleaseOutlook();
    EXPECT_TRUE(NoneExists());
    EXPECT_EQ(OlBaseUtil::GetUseCount(), 0);
    EXPECT_FALSE(ScanAddr()); // no adapter, no scan
}

TEST_F(OutlookObjectsTest, TheChosenProfileIsHandedToTheConnection)
{
    AllFolders();
    std::strcpy(g_AppOption.ProfileName, "Work");
    // The scripted namespace has no Logon: a chosen profile cannot be opened there.
    EXPECT_FALSE(ConnectOutlook());
    EXPECT_STREQ(OlBaseUtil::GetProfile(), "Work");
    g_AppOption.ProfileName[0] = '\0';
    EXPECT_TRUE(ConnectOutlook());
    EXPECT_STREQ(OlBaseUtil::GetProfile(), "");
}
