/*
 * Runs the duplicate scan over contacts loaded through the adapter, then deletes the listed ones
 * through that adapter, to show that loading, scanning and deletion work on the same records.
 */
#include "app/logic/Apputil.h"
#include "app/logic/DupRules.h"

#include "ScriptedOutlook.h"

#include <cstring>

namespace {
using AdapterScanTest = ScriptedOutlookTest;
} // namespace

TEST_F(AdapterScanTest, TheScanWalksTheAdaptersCollection)
{
    m_defaultFolders[10] = Folder("Contacts", {Contact("Ann", "Smith", 10.0), Contact("Ann", "Smith", 12.0),
                                               Contact("Bob", "Jones", 9.0), Contact("Ann", "Smith", 11.0)});
    // Static pointers let the two capture-less lambdas below reach this test's local objects.
    static OlAddrUtil* s_adapter;
    static CxList* s_dups;
    OlAddrUtil adapter;
    CxList dups;
    s_adapter = &adapter;
    s_dups = &dups;
    g_DupScanSources.AddrMgr = [] { return s_adapter->GetDataMgr(); };
    g_DupScanSources.AddrDupList = [] { return s_dups; };
    std::memset(&g_AppOption, 0, sizeof(g_AppOption));
    g_AppOption.CaseSensitive = g_AppOption.AddrFirstName = g_AppOption.AddrLastName = true;

    ASSERT_TRUE(adapter.Load());
    ASSERT_TRUE(ScanAddr());
    std::vector<DATE> listed;
    for (void* p = dups.GetFirst(); p; p = dups.GetNext())
        listed.push_back(static_cast<OlAddrRec*>(p)->LastModificationTime);
    // Of the Smiths dated 10, 12 and 11, the newest is kept and the others are listed in
    // collection order; Jones has no match.
    EXPECT_EQ(listed, (std::vector<DATE>{10.0, 11.0}));

    // Deleting the listed duplicates leaves one Smith and Jones in Outlook.
    for (void* p = dups.GetFirst(); p; p = dups.GetNext())
        EXPECT_TRUE(adapter.DeleteItem(static_cast<OlAddrRec*>(p)->Owner));
    EXPECT_EQ(m_deleted.size(), 2u);
    // The hooks lead to locals that end with this test.
    g_DupScanSources = {};
    dups.RemoveAll(false);
}
