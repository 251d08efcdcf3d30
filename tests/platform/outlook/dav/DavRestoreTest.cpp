// Undoing a cleaning run on a server account: `pimstore restore` re-creates each deleted item with
// PUT and If-None-Match: * at its address, or at a new one when the address is taken meanwhile.
// The server is checked over HTTP, independently of the stand-in's reader.

#include "tests/platform/outlook/dav/DavFixture.h"

#include "platform/outlook/store/RunHistory.h"

#include <QRegularExpression>

namespace {
// Each test starts from the same account: three contacts, one plain event and one recurring event.
// Clean() deletes three of these five resources through the automation objects, Restore() runs the
// tool on that run, and the server's answers are compared with m_before.
class DavRestoreTest : public DavFixture
{
protected:
    void SetUp() override
    {
        // The base class goes first because everything below needs its server. The address book
        // and the calendar must exist before items are put into them.
        DavFixture::SetUp();
        ASSERT_EQ(m_server.MakeAddressBook("ann/contacts/"), 201);
        ASSERT_EQ(m_server.MakeCalendar("ann/calendar/"), 201);
        // The name serves as UID, full name and file name alike, which is how Clean() can pick
        // contacts by FullName and then check them by path.
        for (const char* name : {"ann", "bob", "carl"})
            ASSERT_EQ(m_server.Put(std::string("ann/contacts/") + name + ".vcf", Contact(name, name)).status,
                      201);
        // A recurring event and its exception in one resource.
        const std::string weekly =
            Calendar("BEGIN:VEVENT\r\nUID:weekly\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:Weekly\r\n"
                     "DTSTART:20240304T090000Z\r\nDTEND:20240304T100000Z\r\nRRULE:FREQ=WEEKLY;COUNT=4\r\n"
                     "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:weekly\r\nDTSTAMP:20240101T000000Z\r\n"
                     "RECURRENCE-ID:20240311T090000Z\r\nSUMMARY:Weekly moved\r\nDTSTART:20240311T110000Z\r\n"
                     "DTEND:20240311T120000Z\r\nEND:VEVENT\r\n");
        ASSERT_EQ(m_server.Put("ann/calendar/weekly.ics", weekly).status, 201);
        ASSERT_EQ(m_server.Put("ann/calendar/lunch.ics", Event("lunch", "Lunch")).status, 201);
        WriteProfile();
        // The bodies are fetched back and not taken from the uploaded text, since the server
        // writes items out anew and its text may differ from what was sent.
        for (const char* path : kDeleted)
            m_before[path] = m_server.Get(path).body;
    }

    // A run that deletes ann, carl and the weekly event.
    void Clean()
    {
        // A failed ASSERT leaves only this function, not the test that called it, so later
        // failures in a test may merely follow from one here.
        const DispatchRef nameSpace = LogOn();
        for (const DispatchRef& contact : Items(DefaultFolder(nameSpace, 10))) {
            if (contact.Text(u"FullName") != QStringLiteral("bob")) {
                ASSERT_EQ(contact.CallMethod(u"Delete"), S_OK) << Reports().join('\n').toStdString();
            }
        }
        // Deleting the event named Weekly must remove the whole resource, its moved occurrence
        // included, as the 404 check on weekly.ics below demands.
        for (const DispatchRef& event : Items(DefaultFolder(nameSpace, 9))) {
            if (event.Text(u"Subject") == QStringLiteral("Weekly")) {
                ASSERT_EQ(event.CallMethod(u"Delete"), S_OK) << Reports().join('\n').toStdString();
            }
        }
        for (const char* path : kDeleted)
            ASSERT_EQ(m_server.Get(path).status, 404) << path;
    }

    ToolRun Restore(const QStringList& more = {}) const
    {
        return Pimstore(QStringList{"restore", "Work", "--last", "--password-stdin"} + more, "secret\n");
    }

    // These must be exactly the items Clean() deletes: SetUp() records their bodies, and the tests
    // expect three restored or skipped items.
    static constexpr const char* kDeleted[] = {"ann/contacts/ann.vcf", "ann/contacts/carl.vcf",
                                               "ann/calendar/weekly.ics"};
    std::map<std::string, QByteArray> m_before;
};
} // namespace

TEST_F(DavRestoreTest, RestoringARunPutsEveryItemBackOnTheServer)
{
    Clean();
    const ToolRun restore = Restore();
    EXPECT_EQ(restore.status, 0) << restore.out.toStdString() << restore.err.toStdString();
    EXPECT_TRUE(restore.out.contains(QStringLiteral("restored 3, skipped 0, failed 0")))
        << restore.out.toStdString();
    for (const char* path : kDeleted) {
        const HttpAnswer answer = m_server.Get(path);
        EXPECT_EQ(answer.status, 200) << path;
        EXPECT_EQ(answer.body, m_before[path]) << path;
    }
    EXPECT_EQ(m_server.Get("ann/contacts/bob.vcf").status, 200);
    // A restored item's copy leaves Deleted Items, so nothing may remain there.
    EXPECT_EQ(DeletedFiles(), std::vector<std::string>());
    // The new ETags are recorded with the restore.
    std::ifstream history(DeletedItems() + "/" + RunHistory::FileName());
    const std::string text((std::istreambuf_iterator<char>(history)), std::istreambuf_iterator<char>());
    // A match uses up the line ends on both sides, so two BACK lines directly after one another
    // would count as one. Three matches therefore also mean that other lines stand between them.
    EXPECT_EQ(
        QString::fromStdString(text).count(QRegularExpression(QStringLiteral("\nBACK \\S+ \\S+ \\S+\n"))), 3)
        << text;

    // The same run can be restored again without harm: all three items are skipped, not created
    // twice.
    const ToolRun again = Restore();
    EXPECT_TRUE(again.out.contains(QStringLiteral("restored 0, skipped 3, failed 0")))
        << again.out.toStdString();
}

TEST_F(DavRestoreTest, AnAddressTakenSinceTheRunGetsANewOne)
{
    Clean();
    const std::string newcomer = Contact("dora", "dora");
    // Another contact, with a UID of its own, now occupies the address of the deleted ann.vcf.
    ASSERT_EQ(m_server.Put("ann/contacts/ann.vcf", newcomer).status, 201);

    const ToolRun restore = Restore();
    EXPECT_EQ(restore.status, 0) << restore.out.toStdString();
    EXPECT_NE(m_server.Get("ann/contacts/ann.vcf").body.indexOf("UID:dora"), -1);
    // The capture is the path after host and port, the form m_server.Get() takes, so the new
    // address can be fetched directly.
    const QRegularExpressionMatch moved =
        QRegularExpression(
            QStringLiteral("restored ann.vcf to http://127.0.0.1:\\d+/(\\S+) \\(its address was taken\\)"))
            .match(restore.out);
    ASSERT_TRUE(moved.hasMatch()) << restore.out.toStdString();
    const HttpAnswer answer = m_server.Get(moved.captured(1).toStdString());
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, m_before["ann/contacts/ann.vcf"]);
}

TEST_F(DavRestoreTest, WithoutThePasswordServerItemsStayInDeletedItems)
{
    Clean();
    const ToolRun restore = Pimstore({"restore", "Work", "--last"});
    // Skipped items are not failures, so the status stays 0 and only the counts tell that nothing
    // was restored.
    EXPECT_EQ(restore.status, 0);
    EXPECT_TRUE(restore.out.contains(QStringLiteral("restored 0, skipped 3, failed 0")))
        << restore.out.toStdString();
    EXPECT_EQ(DeletedFiles().size(), 3u);
    EXPECT_EQ(m_server.Get("ann/contacts/ann.vcf").status, 404);
}
