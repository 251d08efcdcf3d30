/*
 * Runs the contact, calendar, task and note adapters against a scripted Outlook and checks the
 * records, log lines and reference counts they leave. A test puts a fake folder into
 * m_defaultFolders, under 10 for contacts, 9 for the calendar, 13 for tasks and 12 for notes, then
 * makes an adapter and calls Load. The records are walked with GetFirst and GetNext, which share
 * one position in the collection. Each is a pair: the common record and, through SrcData, the
 * Outlook one, whose ItemDisp keeps the item for a later delete.
 */
#include "common/outlook/OlAddr.h"
#include "common/outlook/OlDate.h"
#include "common/outlook/OlNote.h"
#include "common/outlook/OlTask.h"
#include "common/records/PimRecords.h"

#include "ScriptedOutlook.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {
using OlAdapterTest = ScriptedOutlookTest;
} // namespace

TEST_F(OlAdapterTest, ReadsAFolderIntoRecordPairsInOutlookOrder)
{
    // Ten characters more than the 30 that the folder name keeps in the records and in the log
    // line.
    std::string longName(40, 'N');
    m_defaultFolders[10] = Folder(longName, {Contact("Ann", "Smith"), Contact("Bob", "Jones")});
    OlAddrUtil adapter;
    ASSERT_TRUE(adapter.IsConnected());
    ASSERT_TRUE(adapter.Load());
    EXPECT_EQ(LastNames(adapter), (std::vector<std::string>{"Smith", "Jones"}));
    EXPECT_EQ(FolderNames(adapter), (std::vector<std::string>{std::string(30, 'N'), std::string(30, 'N')}));
    CommAddrRec* first = adapter.GetDataMgr()->GetFirst();
    EXPECT_STREQ(first->FirstName, "Ann");
    // The test itself gives only names; the category and the modification time come from the
    // Contact helper.
    EXPECT_STREQ(first->SrcData->Categories, "Friends");
    EXPECT_EQ(first->SrcData->LastModificationTime, 40000.0);
    EXPECT_EQ(first->SourceType, 3);
    EXPECT_NE(first->SrcData->ItemDisp, nullptr);
    EXPECT_EQ(CountMessages(m_log, "Got the name of the Contacts folder: " + std::string(30, 'N')), 1);

    // Loading again starts from an empty collection.
    ASSERT_TRUE(adapter.Load());
    EXPECT_EQ(adapter.GetDataMgr()->GetCount(), 2);
}

TEST_F(OlAdapterTest, WhenMemoryRunsOutEveryItemNotStoredIsGivenBack)
{
    const std::vector<DispatchObject*> contacts{Contact("Ann", "A"), Contact("Bob", "B"), Contact("Cy", "C")};
    m_defaultFolders[10] = Folder("Contacts", {contacts.begin(), contacts.end()});
    struct Unlimited
    {
        // Lifts the limit however the test ends, since the setting is global and would starve the
        // tests after it.
        ~Unlimited() { LimitRecordAllocationsForTesting(-1); }
    } unlimited;
    // Each item takes four records: the adapter's pair, and the collection's copies of both.
    // Memory runs out at every one of them in turn.
    for (int allowed = 0; allowed <= 12; ++allowed) {
        SCOPED_TRACE(allowed);
        // Only complete sets of four count. With 7 allowed, the first item takes 4 and the second
        // fails at its fourth record, so 7 / 4 = 1 item is stored.
        const std::size_t stored = std::size_t(allowed / 4);
        {
            OlAddrUtil adapter;
            LimitRecordAllocationsForTesting(allowed);
            adapter.Load();
            // The limit is lifted before the checks, so that it covers the load alone.
            LimitRecordAllocationsForTesting(-1);
            EXPECT_EQ(std::size_t(adapter.GetDataMgr()->GetCount()), stored);
            for (CommAddrRec* rec = adapter.GetDataMgr()->GetFirst(); rec;
                 rec = adapter.GetDataMgr()->GetNext())
                EXPECT_NE(rec->SrcData, nullptr);
            // A stored item is held by its record; every other one was given back.
            for (std::size_t i = 0; i < contacts.size(); ++i)
                EXPECT_EQ(contacts[i]->RefCount(), i < stored ? 2u : 1u) << i;
        }
        // The adapter is gone here and its records with it, so only the fixture's own reference to
        // each contact is left.
        for (DispatchObject* contact : contacts)
            EXPECT_EQ(contact->RefCount(), 1u);
    }
}

TEST_F(OlAdapterTest, MissingMembersCostOneCriticalLineEachAndTheItemIsStillAdded)
{
    m_defaultFolders[10] = Folder("Contacts", {Contact("Ann", "Smith")});
    OlAddrUtil adapter;
    ASSERT_TRUE(adapter.Load());
    EXPECT_EQ(adapter.GetDataMgr()->GetCount(), 1);
    // 79 properties are read; the fake contact has 4 of them.
    std::size_t lookups = 0;
    // Calling rfind with position 0 matches at the start of the message only.
    for (const auto& line : m_log.Lines())
        if (line.critical && line.message.rfind("Failed to call IDispatch->GetIDsOfNames, Name=", 0) == 0)
            ++lookups;
    // One contact is loaded and each absent property is looked up once: 79 - 4 = 75.
    EXPECT_EQ(lookups, 75u);
    EXPECT_EQ(CountMessages(m_log, "Failed to call IDispatch->GetIDsOfNames, Name=Account, hr=0x80020006"),
              1);
}

TEST_F(OlAdapterTest, FolderFailuresAreLoggedAndTheWalkEndsAtANonObject)
{
    // The null entry stands between two contacts and ends the walk, so Bob is not read although he
    // follows it. E_FAIL is what the folder answers when asked for its name.
    m_defaultFolders[10] =
        Folder("Contacts", {Contact("Ann", "Smith"), nullptr, Contact("Bob", "Jones")}, {}, E_FAIL);
    {
        OlAddrUtil adapter;
        ASSERT_TRUE(adapter.Load());
        EXPECT_EQ(LastNames(adapter), (std::vector<std::string>{"Smith"}));
        // A folder without a readable name is still loaded; its records carry an empty folder
        // name.
        EXPECT_EQ(FolderNames(adapter), (std::vector<std::string>{""}));
        EXPECT_EQ(CountMessages(m_log, "Failed to get the name of the Contact folder. hr=0x80004005"), 1);
    }
    // Here the name can be read but Items cannot, and without the items Load itself fails.
    m_defaultFolders[10] = Folder("Contacts", {Contact("Ann", "Smith")}, {}, S_OK, E_ACCESSDENIED);
    OlAddrUtil adapter;
    EXPECT_FALSE(adapter.Load());
    EXPECT_EQ(adapter.GetDataMgr()->GetCount(), 0);
    EXPECT_EQ(
        CountMessages(m_log, "Failed to get the \"Items\" property of the Contact folder. hr=0x80070005"), 1);
}

TEST_F(OlAdapterTest, SubFoldersAreReadDepthFirstOnlyWhenAsked)
{
    // Built from the innermost folder outwards, because a parent takes its children when it is
    // made.
    auto* deeper = Folder("Deeper", {Contact("Dee", "Deep")});
    auto* work = Folder("Work", {Contact("Wim", "Work")}, {deeper});
    auto* family = Folder("Family", {Contact("Fay", "Family")});
    m_defaultFolders[10] = Folder("Contacts", {Contact("Ann", "Root")}, {work, family});

    OlAddrUtil adapter;
    ASSERT_TRUE(adapter.Load());
    EXPECT_EQ(LastNames(adapter), (std::vector<std::string>{"Root"}));

    // Applies from the next Load on; the same adapter is used again and starts from an empty
    // collection.
    adapter.SetIncludeSubFolders(1);
    ASSERT_TRUE(adapter.Load());
    // Each folder's own items come first, then each subfolder with all that lies below it. Deep
    // therefore precedes Family, which reading level by level would turn round.
    EXPECT_EQ(LastNames(adapter), (std::vector<std::string>{"Root", "Work", "Deep", "Family"}));
    EXPECT_EQ(FolderNames(adapter), (std::vector<std::string>{"Contacts", "Work", "Deeper", "Family"}));
}

// What the progress heard during a Load: (items read, items expected) per call.
std::vector<std::pair<int, int>> g_progress;
// Appends to the global list, which has to be cleared before each Load that is to be judged alone.
void RecordProgress(int itemsRead, int itemsExpected)
{
    g_progress.emplace_back(itemsRead, itemsExpected);
}

TEST_F(OlAdapterTest, TheProgressExpectsTheCountOfEveryFolderWalkedBeforeTheFirstItem)
{
    auto* deeper = Folder("Deeper", {Contact("Dee", "Deep"), Contact("Don", "Deep")});
    auto* work = Folder("Work", {Contact("Wim", "Work")}, {deeper});
    m_defaultFolders[10] = Folder("Contacts", {Contact("Ann", "Root"), Contact("Al", "Root")}, {work});
    // Set on the class and not on one adapter, so it must be taken back at the end or loads in
    // later tests would call it too.
    OlBaseUtil::SetLoadProgress(RecordProgress);
    // Without subfolders the total is the 2 root contacts; with them it is 2 + 1 + 2 = 5.
    for (const bool subFolders : {false, true}) {
        SCOPED_TRACE(subFolders);
        g_progress.clear();
        OlAddrUtil adapter;
        adapter.SetIncludeSubFolders(subFolders ? 1 : 0);
        ASSERT_TRUE(adapter.Load());
        const int read = adapter.GetDataMgr()->GetCount();
        ASSERT_FALSE(g_progress.empty());
        EXPECT_EQ(g_progress.front().first, 0); // told before the first item is read
        // The total must be complete from the first call on and may not grow as further folders
        // are reached.
        for (const auto& [itemsRead, itemsExpected] : g_progress)
            EXPECT_EQ(itemsExpected, read);
        EXPECT_EQ(g_progress.back().first, read);
    }
    OlBaseUtil::SetLoadProgress(nullptr);
}

TEST_F(OlAdapterTest, DeleteGoesThroughTheRecordsOwnItemInAnyOrder)
{
    m_defaultFolders[10] = Folder("Contacts", {Contact("A", "A"), Contact("B", "B"), Contact("C", "C"),
                                               Contact("D", "D"), Contact("E", "E", 1.0, E_FAIL)});
    OlAddrUtil adapter;
    ASSERT_TRUE(adapter.Load());
    // The record pointers are collected before the first delete, so each must stay valid while
    // other records are removed.
    std::map<std::string, CommAddrRec*> byName;
    for (CommAddrRec* rec = adapter.GetDataMgr()->GetFirst(); rec; rec = adapter.GetDataMgr()->GetNext())
        byName[rec->LastName] = rec;

    // Deleting from the middle, the front and the middle again would hit wrong items if they were
    // addressed by a position that shifts with each delete.
    EXPECT_TRUE(adapter.DeleteItem(byName["D"]));
    EXPECT_TRUE(adapter.DeleteItem(byName["A"]));
    EXPECT_TRUE(adapter.DeleteItem(byName["C"]));
    EXPECT_EQ(m_deleted, (std::vector<std::string>{"D", "A", "C"}));
    EXPECT_EQ(LastNames(adapter), (std::vector<std::string>{"B", "E"}));

    // This item is scripted to refuse its Delete, and its record must then stay in the collection.
    EXPECT_FALSE(adapter.DeleteItem(byName["E"]));
    EXPECT_EQ(LastNames(adapter), (std::vector<std::string>{"B", "E"}));
    EXPECT_EQ(
        CountMessages(m_log, "Failed to call the \"Delete\" metho to delete Contact item. hr=0x80004005"), 1);
    EXPECT_FALSE(adapter.DeleteItem(nullptr));
}

TEST_F(OlAdapterTest, CalendarReadsThePatternOfRecurringItemsOnly)
{
    auto* yearly = Own(new DispatchObject);
    yearly->AddProperty(OLESTR("RecurrenceType"), Long(5));
    yearly->AddProperty(OLESTR("Interval"), Long(12));
    yearly->AddProperty(OLESTR("DayOfWeekMask"), Long(0));
    yearly->AddProperty(OLESTR("DayOfMonth"), Long(17));
    yearly->AddProperty(OLESTR("Instance"), Long(0));
    yearly->AddProperty(OLESTR("MonthOfYear"), Long(8));
    yearly->AddProperty(OLESTR("PatternEndDate"), Date(949998.0));
    // Longer than the body field, to show the cut: 20478 characters are left of the 30000.
    std::string body(30000, 'b');
    auto* birthday = Item("Birthday", {{OLESTR("Subject"), Text("Birthday")},
                                       {OLESTR("Body"), Text(body)},
                                       {OLESTR("IsRecurring"), Bool(true)},
                                       {OLESTR("AllDayEvent"), Bool(true)},
                                       {OLESTR("Start"), Date(40772.0)},
                                       {OLESTR("End"), Date(40773.0)}});
    birthday->AddMethod(OLESTR("GetRecurrencePattern"),
                        [yearly](const DISPPARAMS&, VARIANT* r) { return VariantSetDispatch(r, yearly); });
    // Claims to recur but cannot give its pattern: the item is still loaded, with type and
    // interval 0.
    auto* broken = Item("Broken", {{OLESTR("Subject"), Text("Broken")}, {OLESTR("IsRecurring"), Bool(true)}});
    broken->AddMethod(OLESTR("GetRecurrencePattern"), [](const DISPPARAMS&, VARIANT*) { return E_FAIL; });
    // Set by the callback below, which must not run, because the item says that it does not recur.
    bool patternAsked = false;
    auto* once = Item("Once", {{OLESTR("Subject"), Text("Once")}, {OLESTR("IsRecurring"), Bool(false)}});
    once->AddMethod(OLESTR("GetRecurrencePattern"), [&patternAsked](const DISPPARAMS&, VARIANT*) {
        patternAsked = true;
        return E_FAIL;
    });
    m_defaultFolders[9] = Folder("Calendar", {birthday, broken, once});

    OlDateUtil adapter;
    ASSERT_TRUE(adapter.Load());
    CommDateRec* rec = adapter.GetDataMgr()->GetFirst();
    ASSERT_NE(rec, nullptr);
    const OlDateRec* ol = rec->SrcData;
    EXPECT_EQ(ol->RecurrenceType, 5);
    EXPECT_EQ(ol->Interval, 12);
    EXPECT_EQ(ol->DayOfMonth, 17);
    EXPECT_EQ(ol->MonthOfYear, 8);
    EXPECT_EQ(ol->PatternEndDate, 949998.0);
    EXPECT_EQ(ol->AllDayEvent, 1);
    EXPECT_EQ(std::strlen(ol->Body), 20478u);
    // The common record has its own scale: Outlook's type 5 becomes kind 6, and the interval of 12
    // becomes 1.
    EXPECT_EQ(rec->RepeatKind, 6);
    EXPECT_EQ(rec->Interval, 1);

    // The walk goes on from GetFirst above, so these are the second and the third item, in folder
    // order.
    const OlDateRec* failed = adapter.GetDataMgr()->GetNext()->SrcData;
    EXPECT_EQ(failed->RecurrenceType, 0);
    EXPECT_EQ(failed->Interval, 0);
    const OlDateRec* single = adapter.GetDataMgr()->GetNext()->SrcData;
    // -1 marks an item that does not recur, as distinct from the 0 of a pattern that could not be
    // read.
    EXPECT_EQ(single->RecurrenceType, -1);
    EXPECT_FALSE(patternAsked);
    EXPECT_EQ(CountMessages(m_log, "Get Outlook Calendar root folder successfully."), 1);
}

TEST_F(OlAdapterTest, WithoutTheirFoldersOnlyTheNotesAdapterReportsNotConnected)
{
    // Only a Notes folder is missing here; the other kinds have none either, yet stay connected.
    {
        OlAddrUtil contacts;
        OlDateUtil calendar;
        OlTaskUtil tasks;
        OlNoteUtil notes;
        EXPECT_TRUE(contacts.IsConnected());
        EXPECT_TRUE(calendar.IsConnected());
        EXPECT_TRUE(tasks.IsConnected());
        EXPECT_FALSE(notes.IsConnected());
        // Being connected does not promise a folder: for contacts its absence shows only when Load
        // fails.
        EXPECT_FALSE(contacts.Load());
        EXPECT_FALSE(notes.Load());
        EXPECT_EQ(CountMessages(m_log, "Failed to call \"GetDefaultFolder\" method. hr=0x80004005"), 1);
    }
    // An empty folder is enough: the notes adapter is connected and Load succeeds with no items.
    m_defaultFolders[12] = Folder("Notes", {});
    OlNoteUtil notes;
    EXPECT_TRUE(notes.IsConnected());
    EXPECT_TRUE(notes.Load());
    // One adapter is alive here; the four of the block above must have given back their uses.
    EXPECT_EQ(OlBaseUtil::GetUseCount(), 2);
}

TEST_F(OlAdapterTest, TasksAndNotesKeepTheirTextLimits)
{
    // One character more than the 254 the task's subject keeps.
    std::string subject(255, 's');
    m_defaultFolders[13] = Folder("Tasks", {Item("Task", {{OLESTR("Subject"), Text(subject)},
                                                          {OLESTR("Importance"), Long(2)},
                                                          {OLESTR("DueDate"), Date(949998.0)},
                                                          {OLESTR("Complete"), Bool(true)}})});
    // Again one too many: 20479 of the 20480 characters remain in the note's body.
    m_defaultFolders[12] = Folder("Notes", {Item("Note", {{OLESTR("Body"), Text(std::string(20480, 'n'))},
                                                          {OLESTR("Color"), Long(3)},
                                                          {OLESTR("Subject"), Text("Memo")}})});
    OlTaskUtil tasks;
    ASSERT_TRUE(tasks.Load());
    CommTaskRec* task = tasks.GetDataMgr()->GetFirst();
    EXPECT_EQ(std::strlen(task->SrcData->Subject), 254u);
    EXPECT_EQ(task->SrcData->DueDate, 949998.0);
    // The Outlook record keeps the date as it was read, while the common record has -1 in its
    // place.
    EXPECT_EQ(task->DueDate, -1);
    // Importance 2 becomes priority 1 in the common record; its text, taken from the Outlook
    // record, is "High".
    EXPECT_EQ(task->Priority, 1);
    char importance[16];
    EXPECT_TRUE(tasks.ImportanceText(task->SrcData, importance, sizeof(importance)));
    EXPECT_STREQ(importance, "High");

    OlNoteUtil notes;
    ASSERT_TRUE(notes.Load());
    CommNoteRec* note = notes.GetDataMgr()->GetFirst();
    EXPECT_EQ(std::strlen(note->SrcData->Body), 20479u);
    EXPECT_EQ(note->SrcData->Color, 3);
    EXPECT_STREQ(note->Subject, "Memo");
}
