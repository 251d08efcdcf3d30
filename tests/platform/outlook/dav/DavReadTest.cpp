// Reading a server account: the collections found from the server's root or the user's home as
// default folders and sub-folders, each kind of item in its own folder, and every item with the
// same members and values as the same text in a file of a local store.

#include "tests/platform/outlook/dav/DavFixture.h"

#include "platform/outlook/format/OutlookDate.h"
#include "platform/outlook/format/OutlookMembers.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {
using DavReadTest = DavFixture;

// Every member an item has, as text; dates as OLE dates.
std::map<QString, QString> Members(const DispatchRef& item)
{
    std::map<QString, QString> members;
    for (std::size_t i = 0; i < OutlookMembers::Count(); ++i) {
        const std::u16string_view name = OutlookMembers::Info(MemberId(i)).name;
        if (item.Lookup(name) != S_OK)
            continue;
        const QString key = QString::fromUtf16(name.data(), int(name.size()));
        switch (item.Type(name)) {
        case VT_BSTR:
            members[key] = item.Text(name);
            break;
        case VT_I4:
            members[key] = QString::number(item.Long(name));
            break;
        case VT_BOOL:
            members[key] = QString::number(item.Bool(name));
            break;
        case VT_DATE:
            members[key] = QString::number(item.Date(name), 'f', 6);
            break;
        default:
            members[key] = QStringLiteral("?");
        }
    }
    return members;
}

QString Flat(const std::map<QString, QString>& members)
{
    QStringList fields;
    for (const auto& [name, value] : members)
        fields << name + QLatin1Char('=') + value;
    return fields.join(QLatin1Char('\n'));
}

std::string FixtureText(const std::string& name)
{
    std::ifstream in(std::string(KESTRIN_TEST_DATA) + "/pimstore/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct SameAsFile
{
    const char* fixture;
    int folder;
    const char* directory;
};
} // namespace

// The fixtures of the file store's value tests, uploaded as a whole collection (the server keeps
// each item as a resource of its own and writes it out anew). The vCard 2.1 fixture is not among
// them: Radicale refuses vCard 2.1.
TEST_F(DavReadTest, EveryItemHasTheMembersAndValuesOfTheSameTextInAFile)
{
    const SameAsFile cases[] = {
        {"vcard30-evolution.vcf", 10, "Contacts"},
        {"vcard40.vcf", 10, "Contacts"},
        {"group.vcf", 10, "Contacts"},
        {"times.ics", 9, "Calendar"},
        {"recurrence.ics", 9, "Calendar"},
        {"tasks.ics", 13, "Tasks"},
        {"notes.ics", 12, "Notes"},
    };
    for (const SameAsFile& c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::string collection = std::string("ann/") + c.directory + "-" + c.fixture + "/";
        ASSERT_EQ(m_server.Put(collection, FixtureText(c.fixture)).status, 201);
        CopyFixture(c.fixture, std::string(c.directory) + "/" + c.fixture);
        WriteProfile(QString(), QStringLiteral("Contacts=%1\nCalendar=%1\nTasks=%1\nNotes=%1\n")
                                    .arg(QString::fromStdString(collection)));

        // EntryIDs name where an item is kept; a modification time the text does not give is the
        // file's (there is none on this server), so only those the text gives are compared.
        const QString missing = QString::number(OutlookDate::Missing, 'f', 6);
        std::vector<QString> fromFile;
        std::vector<QString> fromServer;
        for (const DispatchRef& item : Items(DefaultFolder(LogOn(), c.folder))) {
            std::map<QString, QString> members = Members(item);
            EXPECT_EQ(members[QStringLiteral("EntryID")].size(), 16);
            members.erase(QStringLiteral("EntryID"));
            fromServer.push_back(Flat(members));
        }
        for (const DispatchRef& item : Items(Folder(c.folder))) {
            std::map<QString, QString> members = Members(item);
            members.erase(QStringLiteral("EntryID"));
            const QString lastModified = members[QStringLiteral("LastModificationTime")];
            members[QStringLiteral("LastModificationTime")] = missing;
            // Those of the server without a time are matched with the file's fallback.
            const QString withoutTime = Flat(members);
            members[QStringLiteral("LastModificationTime")] = lastModified;
            fromFile.push_back(std::find(fromServer.begin(), fromServer.end(), withoutTime) !=
                                       fromServer.end()
                                   ? withoutTime
                                   : Flat(members));
        }
        ASSERT_FALSE(fromServer.empty());
        std::sort(fromFile.begin(), fromFile.end());
        std::sort(fromServer.begin(), fromServer.end());
        EXPECT_EQ(fromServer, fromFile);
        std::filesystem::remove_all(Store());
        m_server.Request("DELETE", collection);
    }
}

namespace {
struct Discovery
{
    const char* url; // relative to the server's root
    const char* extra;
    QStringList contacts; // default folder, then sub-folders
    QStringList calendar;
    QStringList tasks;
    QStringList notes;
};
} // namespace

// Address books, calendars offering events and to-dos, a journal, and a calendar inside a plain
// collection; one calendar serves both Calendar and Tasks, each with its own kind of item.
TEST_F(DavReadTest, CollectionsAreTheDefaultFoldersAndTheirSubFolders)
{
    ASSERT_EQ(m_server.MakeAddressBook("ann/private/", "Private"), 201);
    ASSERT_EQ(m_server.MakeAddressBook("ann/work/", "Work"), 201);
    ASSERT_EQ(m_server.MakeCalendar("ann/home/", "Home", "VEVENT,VTODO"), 201);
    ASSERT_EQ(m_server.MakeCalendar("ann/diary/", "Diary", "VJOURNAL"), 201);
    ASSERT_EQ(m_server.MakeCollection("ann/projects/"), 201);
    ASSERT_EQ(m_server.MakeCalendar("ann/projects/kestrin/", "Kestrin", "VTODO"), 201);
    ASSERT_EQ(m_server.Put("ann/private/ann.vcf", Contact("ann", "Ann Lee")).status, 201);
    ASSERT_EQ(m_server.Put("ann/work/bob.vcf", Contact("bob", "Bob Ray")).status, 201);
    ASSERT_EQ(m_server.Put("ann/home/meeting.ics", Event("meeting", "Meeting")).status, 201);
    ASSERT_EQ(m_server.Put("ann/home/report.ics", Todo("report", "Report")).status, 201);
    ASSERT_EQ(m_server.Put("ann/diary/idea.ics", Journal("idea", "Idea")).status, 201);
    ASSERT_EQ(m_server.Put("ann/projects/kestrin/release.ics", Todo("release", "Release")).status, 201);

    const Discovery cases[] = {
        {"", "", {"Private", "Work"}, {"Home"}, {"Home", "Kestrin"}, {"Diary"}},
        {"ann/", "", {"Private", "Work"}, {"Home"}, {"Home", "Kestrin"}, {"Diary"}},
        {"ann/work/", "", {"Work"}, {"Calendar"}, {"Tasks"}, {"Notes"}},
        {"", "Contacts=ann/work/\nTasks=ann/projects/\n", {"Work"}, {"Home"}, {"Kestrin"}, {"Diary"}},
    };
    const std::map<QString, QString> contents{{"Private", "Ann Lee"}, {"Work", "Bob Ray"}, {"Diary", "Idea"},
                                              {"Kestrin", "Release"}, {"Calendar", ""},    {"Tasks", ""},
                                              {"Notes", ""}};
    for (const Discovery& c : cases) {
        SCOPED_TRACE(std::string(c.url) + " " + c.extra);
        WriteProfile(m_server.Url(QString::fromLatin1(c.url)), QString::fromLatin1(c.extra));
        HRESULT status = E_FAIL;
        const DispatchRef nameSpace = LogOn(QStringLiteral("secret"), &status);
        ASSERT_EQ(status, S_OK) << Reports().join('\n').toStdString();
        const std::pair<int, QStringList> folders[] = {
            {10, c.contacts}, {9, c.calendar}, {13, c.tasks}, {12, c.notes}};
        for (const auto& [number, names] : folders) {
            const DispatchRef folder = DefaultFolder(nameSpace, number);
            QStringList found{folder.Text(u"Name")};
            for (const DispatchRef& sub : SubFolders(folder)) {
                found << sub.Text(u"Name");
                EXPECT_TRUE(SubFolders(sub).empty());
            }
            EXPECT_EQ(found, names) << number;
            EXPECT_EQ(folder.Object(u"Folders").Long(u"Count"), names.size() - 1);
            // The shared calendar shows its events in Calendar and its to-dos in Tasks.
            const QString expected =
                names.front() == QLatin1String("Home")
                    ? (number == 9 ? QStringLiteral("Meeting") : QStringLiteral("Report"))
                    : contents.at(names.front());
            EXPECT_EQ(Subjects(folder), expected.isEmpty() ? QStringList() : QStringList{expected}) << number;
        }
    }
}

// The server refuses to read a collection with a broken item in its storage: the folder's read
// fails with the status reported, and the rest of the account still reads.
TEST_F(DavReadTest, AFolderTheServerCannotListFailsWithItsStatus)
{
    ASSERT_EQ(m_server.MakeAddressBook("ann/contacts/"), 201);
    ASSERT_EQ(m_server.MakeCalendar("ann/calendar/"), 201);
    ASSERT_EQ(m_server.Put("ann/contacts/ann.vcf", Contact("ann", "Ann Lee")).status, 201);
    ASSERT_EQ(m_server.Put("ann/calendar/meeting.ics", Event("meeting", "Meeting")).status, 201);
    std::ofstream(m_server.ItemFile("ann/contacts", "broken.vcf"), std::ios::binary)
        << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Broken\r\n";
    WriteProfile();
    const DispatchRef nameSpace = LogOn();
    HRESULT status = S_OK;
    DefaultFolder(nameSpace, 10).Object(u"Items").CallObject(u"GetFirst", {}, &status);
    EXPECT_EQ(status, E_FAIL);
    EXPECT_TRUE(Reported(QStringLiteral("HTTP 500"))) << Reports().join('\n').toStdString();
    EXPECT_EQ(Subjects(DefaultFolder(nameSpace, 9)), QStringList{"Meeting"});
}

// A server item with REV or LAST-MODIFIED has that time; one without has none, as the server
// does not tell when it last changed.
TEST_F(DavReadTest, ModificationTimeComesFromTheText)
{
    ASSERT_EQ(m_server.MakeAddressBook("ann/contacts/"), 201);
    ASSERT_EQ(m_server.Put("ann/contacts/a.vcf", Contact("a", "Ann Lee", "REV:20240301T120000Z\r\n")).status,
              201);
    ASSERT_EQ(m_server.Put("ann/contacts/b.vcf", Contact("b", "Bob Ray")).status, 201);
    WriteProfile();
    const std::vector<DispatchRef> items = Items(DefaultFolder(LogOn(), 10));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(OutlookDate::Format(items[0].Date(u"LastModificationTime")),
              QStringLiteral("2024-03-01 13:00:00"));
    EXPECT_EQ(items[1].Date(u"LastModificationTime"), OutlookDate::Missing);
}
