// Deleting items of a server account: a copy in the profile's local Deleted Items first, then a
// deletion on the server of the item as it was read only. An item changed or removed on the
// server since it was read is refused and survives; a deletion cut short (by a crash, or a server
// that went away) is finished at the next Logon without losing anything.

#include "tests/platform/outlook/dav/DavFixture.h"

#include "platform/outlook/base/ContentHash.h"
#include "platform/outlook/dav/DavDeletionJournal.h"
#include "platform/outlook/store/FileOps.h"
#include "platform/outlook/automation/OutlookItem.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
class DavDeleteTest : public DavFixture
{
protected:
    void SetUp() override
    {
        DavFixture::SetUp();
        ASSERT_EQ(m_server.MakeAddressBook("ann/contacts/"), 201);
        ASSERT_EQ(m_server.MakeCalendar("ann/calendar/"), 201);
        for (const char* name : {"ann", "bob"})
            ASSERT_EQ(m_server.Put(std::string("ann/contacts/") + name + ".vcf", Contact(name, name)).status,
                      201);
        ASSERT_EQ(m_server.Put("ann/calendar/meeting.ics", Event("meeting", "Meeting")).status, 201);
        WriteProfile();
    }

    std::string ReadDeleted(const std::string& name) const
    {
        std::ifstream in(DeletedItems() + "/" + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool JournalExists() const
    {
        return std::filesystem::exists(DeletedItems() + "/" + DavDeletionJournal::FileName());
    }
};
} // namespace

TEST_F(DavDeleteTest, DeleteKeepsACopyLocallyAndDeletesOnTheServer)
{
    const DispatchRef nameSpace = LogOn();
    std::vector<DispatchRef> contacts = Items(DefaultFolder(nameSpace, 10));
    ASSERT_EQ(contacts.size(), 2u);
    ASSERT_EQ(contacts[0].Text(u"FullName"), QStringLiteral("ann"));
    const std::string asServed = m_server.Get("ann/contacts/ann.vcf").body.toStdString();
    EXPECT_EQ(contacts[0].CallMethod(u"Delete"), S_OK) << Reports().join('\n').toStdString();
    std::vector<DispatchRef> events = Items(DefaultFolder(nameSpace, 9));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].CallMethod(u"Delete"), S_OK) << Reports().join('\n').toStdString();

    EXPECT_EQ(m_server.Get("ann/contacts/ann.vcf").status, 404);
    EXPECT_EQ(m_server.Get("ann/calendar/meeting.ics").status, 404);
    EXPECT_EQ(DeletedFiles(), (std::vector<std::string>{"ann.vcf", "meeting.ics"}));
    EXPECT_EQ(ReadDeleted("ann.vcf"), asServed);
    EXPECT_FALSE(Reported(QStringLiteral("did not")));

    // Read again: the server holds the rest, the local Deleted Items what went.
    EXPECT_EQ(Subjects(DefaultFolder(nameSpace, 10)), QStringList{"bob"});
    EXPECT_EQ(Subjects(DefaultFolder(nameSpace, 9)), QStringList());
    EXPECT_EQ(Subjects(DefaultFolder(nameSpace, 3)), (QStringList{"ann", "Meeting"}));
    // A second Delete of the same object is refused; nothing else happens.
    EXPECT_EQ(contacts[0].CallMethod(u"Delete"), OutlookItem::ObjectDeleted);
    EXPECT_EQ(DeletedFiles().size(), 2u);
}

TEST_F(DavDeleteTest, AnItemChangedOrRemovedOnTheServerSinceItWasReadIsRefused)
{
    const DispatchRef nameSpace = LogOn();
    std::vector<DispatchRef> contacts = Items(DefaultFolder(nameSpace, 10));
    ASSERT_EQ(contacts.size(), 2u);
    const std::string changed = Contact("ann", "ann", "NOTE:changed on a phone\r\n");
    ASSERT_EQ(m_server.Put("ann/contacts/ann.vcf", changed).status, 201);
    ASSERT_EQ(m_server.Request("DELETE", "ann/contacts/bob.vcf").status, 200);

    EXPECT_EQ(contacts[0].CallMethod(u"Delete"), OutlookItem::ObjectChanged);
    EXPECT_EQ(contacts[1].CallMethod(u"Delete"), OutlookItem::ObjectChanged);
    EXPECT_TRUE(Reported(QStringLiteral("changed on the server since it was read (HTTP 412)")))
        << Reports().join('\n').toStdString();
    // The changed item survives as changed; neither left a copy behind.
    const HttpAnswer survivor = m_server.Get("ann/contacts/ann.vcf");
    EXPECT_EQ(survivor.status, 200);
    EXPECT_NE(survivor.body.indexOf("changed on a phone"), -1);
    EXPECT_EQ(DeletedFiles(), std::vector<std::string>());
    EXPECT_EQ(Subjects(DefaultFolder(nameSpace, 10)), QStringList{"ann"});
}

// The server goes away between the read and the deletion: the copy stays and the deletion waits;
// the next Logon, with the server back, finishes it.
TEST_F(DavDeleteTest, ADeletionWithoutAnswerIsFinishedAtTheNextLogon)
{
    {
        const DispatchRef nameSpace = LogOn();
        std::vector<DispatchRef> contacts = Items(DefaultFolder(nameSpace, 10));
        ASSERT_EQ(contacts.size(), 2u);
        m_server.Stop();
        EXPECT_EQ(contacts[0].CallMethod(u"Delete"), E_FAIL);
        EXPECT_TRUE(Reported(QStringLiteral("its copy stays in Deleted Items")))
            << Reports().join('\n').toStdString();
    }
    EXPECT_EQ(DeletedFiles(), std::vector<std::string>{"ann.vcf"});
    EXPECT_TRUE(JournalExists());

    std::string problem;
    ASSERT_TRUE(m_server.Restart(&problem)) << problem;
    ASSERT_EQ(m_server.Get("ann/contacts/ann.vcf").status, 200);
    HRESULT status = E_FAIL;
    const DispatchRef nameSpace = LogOn(QStringLiteral("secret"), &status);
    ASSERT_EQ(status, S_OK);
    EXPECT_EQ(m_server.Get("ann/contacts/ann.vcf").status, 404);
    EXPECT_EQ(DeletedFiles(), std::vector<std::string>{"ann.vcf"});
    EXPECT_FALSE(JournalExists());
    EXPECT_EQ(Subjects(DefaultFolder(nameSpace, 10)), QStringList{"bob"});
}

// A crash right after the journal line: the copy is in Deleted Items (or, had the crash come
// before it was complete, not as written) and the server still holds the item.
TEST_F(DavDeleteTest, ACrashBetweenCopyAndServerDeletionIsRecoveredAtTheNextLogon)
{
    const std::pair<bool, int> cases[] = {{true, 404}, {false, 200}}; // copy intact: the item's status after
    for (const auto& [copyIntact, statusAfter] : cases) {
        SCOPED_TRACE(copyIntact);
        ASSERT_EQ(m_server.Put("ann/contacts/ann.vcf", Contact("ann", "ann")).status, 201);
        const HttpAnswer served = m_server.Get("ann/contacts/ann.vcf");
        ASSERT_EQ(served.status, 200);
        std::filesystem::create_directories(DeletedItems());
        std::string copy;
        QString problem;
        ASSERT_TRUE(FileOps::WriteNew(DeletedItems(), "ann.vcf", served.body.toStdString(), &copy, &problem));
        DavPendingDeletion deletion;
        deletion.url = m_server.Url(QStringLiteral("ann/contacts/ann.vcf")).toUtf8();
        deletion.etag = served.etag;
        deletion.copy = copy;
        deletion.hash = ContentHash::Of(served.body.toStdString());
        {
            DavDeletionJournal journal(DeletedItems());
            ASSERT_TRUE(journal.Begin(&deletion, &problem)) << problem.toStdString();
        }
        if (!copyIntact)
            std::ofstream(DeletedItems() + "/" + copy, std::ios::binary | std::ios::trunc)
                << "BEGIN:VCARD\r\n";

        HRESULT status = E_FAIL;
        LogOn(QStringLiteral("secret"), &status);
        ASSERT_EQ(status, S_OK);
        EXPECT_EQ(m_server.Get("ann/contacts/ann.vcf").status, statusAfter);
        EXPECT_TRUE(std::filesystem::exists(DeletedItems() + "/" + copy)); // nothing is withdrawn
        EXPECT_FALSE(JournalExists());
        EXPECT_TRUE(Reported(copyIntact ? QStringLiteral("finished a deletion of")
                                        : QStringLiteral("dropped an unfinished deletion of")))
            << Reports().join('\n').toStdString();
        std::filesystem::remove_all(DeletedItems());
    }
}
