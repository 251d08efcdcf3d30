#include "common/records/RecordMgr.h"

#include "platform/com/CountingDispatch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {
// A contact as an adapter hands it over: a common record whose SrcData is the adapter's own copy.
struct AdapterContact
{
    AdapterContact(const char* lastName, int srcSize = sizeof(OlAddrRec))
    {
        ol = std::make_unique<OlAddrRec>();
        std::memset(ol.get(), 0, sizeof(OlAddrRec));
        std::strcpy(ol->LastName, lastName);
        std::memset(&comm, 0, sizeof(comm));
        std::strcpy(comm.LastName, lastName);
        comm.SrcData = ol.get();
        comm.SrcSize = srcSize;
    }
    std::unique_ptr<OlAddrRec> ol;
    CommAddrRec comm;
};
} // namespace

TEST(RecordMgr, AddStoresOwnCopiesOfBothRecords)
{
    CommAddrMgr mgr;
    AdapterContact smith("Smith");
    CommAddrRec* stored = mgr.Add(&smith.comm);
    ASSERT_NE(stored, nullptr);
    EXPECT_NE(stored, &smith.comm);
    ASSERT_NE(stored->SrcData, nullptr);
    EXPECT_NE(stored->SrcData, smith.ol.get());
    EXPECT_STREQ(stored->SrcData->LastName, "Smith");
    EXPECT_STREQ(stored->LastName, "Smith");
    EXPECT_EQ(mgr.GetCount(), 1);
    EXPECT_EQ(mgr.Add(nullptr), nullptr);
}

TEST(RecordMgr, ARecordWithoutSizeIsStoredWithoutSrcData)
{
    CommAddrMgr mgr;
    AdapterContact noSize("Smith", 0);
    CommAddrRec* stored = mgr.Add(&noSize.comm);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->SrcData, nullptr);
}

TEST(RecordMgr, RemoveUnlinksAndFreesOnlyItsOwnRecords)
{
    CommAddrMgr mgr;
    AdapterContact a("A"), b("B"), c("C");
    CommAddrRec* ra = mgr.Add(&a.comm);
    CommAddrRec* rb = mgr.Add(&b.comm);
    CommAddrRec* rc = mgr.Add(&c.comm);
    EXPECT_EQ(mgr.Remove(rb), 1);
    EXPECT_EQ(mgr.Remove(nullptr), 0);
    EXPECT_EQ(mgr.Remove(&a.comm), 0); // not one of the collection's records: left alone
    EXPECT_EQ(mgr.GetCount(), 2);
    EXPECT_EQ(mgr.GetFirst(), ra);
    EXPECT_EQ(mgr.GetNext(), rc);
    EXPECT_EQ(mgr.GetNext(), nullptr);
}

TEST(RecordMgr, ClearEmptiesTheCollection)
{
    CommTaskMgr mgr;
    CommTaskRec task{};
    auto* ol = static_cast<OlTaskRec*>(std::calloc(1, sizeof(OlTaskRec)));
    task.SrcData = ol;
    task.SrcSize = sizeof(OlTaskRec);
    for (int i = 0; i < 5; ++i)
        ASSERT_NE(mgr.Add(&task), nullptr);
    mgr.Clear();
    EXPECT_EQ(mgr.GetCount(), 0);
    EXPECT_EQ(mgr.GetFirst(), nullptr);
    // Destroying through the base of the polymorphic collections frees the rest.
    std::unique_ptr<CommTaskMgr> owned(new CommTaskMgr);
    owned->Add(&task);
    std::free(ol);
}

TEST(RecordMgr, SeekContinuesAWalkFromAnyRecord)
{
    CommNoteMgr mgr;
    CommNoteRec note{};
    CommNoteRec* first = mgr.Add(&note);
    CommNoteRec* second = mgr.Add(&note);
    CommNoteRec* third = mgr.Add(&note);
    EXPECT_TRUE(mgr.Seek(second));
    EXPECT_EQ(mgr.GetNext(), third);
    EXPECT_TRUE(mgr.Seek(first));
    EXPECT_EQ(mgr.GetNext(), second);
    EXPECT_FALSE(mgr.Seek(&note));
}

// The array of records follows the list through every change, and the cursor can be put on the
// last record for a walk that went over the array.
TEST(RecordMgr, TheRecordArrayKeepsTheListsOrderAndSeekLastEndsOnTheTail)
{
    CommAddrMgr mgr;
    auto walk = [&mgr] {
        std::vector<CommAddrRec*> records;
        for (CommAddrRec* rec = mgr.GetFirst(); rec; rec = mgr.GetNext())
            records.push_back(rec);
        return records;
    };
    auto array = [&mgr] { return std::vector<CommAddrRec*>(mgr.Records().begin(), mgr.Records().end()); };
    EXPECT_EQ(mgr.SeekLast(), nullptr);
    AdapterContact a("A"), b("B"), c("C"), d("D");
    std::vector<CommAddrRec*> stored;
    for (AdapterContact* contact : {&a, &b, &c, &d})
        stored.push_back(mgr.Add(&contact->comm));
    EXPECT_EQ(array(), walk());
    EXPECT_EQ(array(), stored);

    mgr.GetFirst();
    EXPECT_EQ(mgr.SeekLast(), stored[3]);
    EXPECT_EQ(mgr.GetNext(), nullptr);

    for (CommAddrRec* removed : {stored[1], stored[3], stored[0]}) {
        ASSERT_EQ(mgr.Remove(removed), 1);
        EXPECT_EQ(array(), walk());
    }
    EXPECT_EQ(mgr.SeekLast(), stored[2]);
    mgr.Clear();
    EXPECT_TRUE(mgr.Records().empty());
}

TEST(RecordMgr, EveryRecordGivesBackItsItemReferenceExactlyOnce)
{
    CountingDispatch item;
    {
        CommAddrMgr mgr;
        CommAddrRec* stored[3];
        for (CommAddrRec*& rec : stored) {
            AdapterContact contact("Smith");
            item.AddRef(); // the reference the adapter's walk returned, handed to the record
            contact.ol->ItemDisp = &item;
            rec = mgr.Add(&contact.comm);
            ASSERT_NE(rec, nullptr);
        }
        EXPECT_EQ(item.RefCount(), 4u);
        EXPECT_EQ(mgr.Remove(stored[1]), 1);
        EXPECT_EQ(item.RefCount(), 3u);
        mgr.Clear();
        EXPECT_EQ(item.RefCount(), 1u);

        AdapterContact last("Jones");
        item.AddRef();
        last.ol->ItemDisp = &item;
        mgr.Add(&last.comm); // freed with the collection
    }
    EXPECT_EQ(item.RefCount(), 1u);
    EXPECT_EQ(item.OverReleases(), 0u);

    // A record that holds only part of an Outlook item record carries no reference to give back.
    auto* partial = static_cast<CommAddrRec*>(std::calloc(1, sizeof(CommAddrRec)));
    partial->SrcData = static_cast<OlAddrRec*>(std::calloc(1, sizeof(OlAddrRec)));
    partial->SrcData->ItemDisp = &item;
    partial->SrcSize = 16;
    FreeRecord(partial);
    FreeRecord(static_cast<CommNoteRec*>(nullptr));
    EXPECT_EQ(item.ReleaseCalls(), 4u);
}

TEST(RecordMgr, ACopyThatCannotBeMadeStoresNothingAndLeavesTheReferenceWithTheCaller)
{
    struct Unlimited
    {
        ~Unlimited() { LimitRecordAllocationsForTesting(-1); }
    } unlimited;
    // Memory runs out at the copy of the common record, then at the copy of its Outlook record.
    for (const int allowed : {0, 1}) {
        SCOPED_TRACE(allowed);
        CountingDispatch item;
        CommAddrMgr mgr;
        AdapterContact contact("Smith");
        contact.ol->ItemDisp = &item;
        LimitRecordAllocationsForTesting(allowed);
        EXPECT_EQ(mgr.Add(&contact.comm), nullptr);
        LimitRecordAllocationsForTesting(-1);
        EXPECT_EQ(mgr.GetCount(), 0);
        EXPECT_EQ(item.ReleaseCalls(), 0u);
        EXPECT_NE(mgr.Add(&contact.comm), nullptr); // with memory again, the same record is stored
    }
}
