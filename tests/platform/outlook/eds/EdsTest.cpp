// The Evolution Data Server as a profile's back end: its sources read as the four folders, Delete
// keeps a copy in Deleted Items and removes the item from EDS only when it is unchanged. Every
// test starts its own EDS (source registry and the two factories) on a private D-Bus session, and
// checks what EDS holds through EDS itself, not through the stand-in.

// The server's GLib headers first: Qt's keyword macros would otherwise rename their members.
#include "tests/EdsServer.h"

#include "platform/outlook/automation/OutlookItem.h"
#include "tests/platform/outlook/StoreFixture.h"

#include <fstream>

// In the sanitizer run: EDS's client library keeps its D-Bus object manager when a test's private
// bus goes away under it; a leak inside the library, not ours. Full stacks, so that the
// suppression sees the library's frames below GLib's allocator.
extern "C" const char* __lsan_default_suppressions()
{
    // The sanitizer runtime looks this hook up by its plain C name, hence extern "C". The text
    // matches a function name in a leak's stack, so other leaks are still reported.
    return "leak:e_dbus_object_manager_client_new_for_bus_sync\n";
}
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

namespace {
// Puts items into a private EDS with the client library, then reads and deletes them through the
// automation objects of a profile named Gnome. HasContact() and HasComponent() ask EDS directly,
// so a wrong answer from the code under test cannot hide itself.
class EdsTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        // Home() comes from the base class, so this precedes everything that builds a path from
        // it. The cache directory is set before EDS starts because a process receives its
        // environment at launch.
        StoreFixture::SetUp();
        ::setenv("XDG_CACHE_HOME", (Home() + "/cache").c_str(), 1);
        std::string problem;
        ASSERT_TRUE(m_eds.Start(Home() + "/run", &problem)) << problem;
        WriteProfiles("[Gnome]\nEds=1\n");
    }

    void TearDown() override
    {
        // The reverse of SetUp(): EDS runs in a directory below Home(), so it is stopped before
        // the base class cleans up.
        m_eds.Stop();
        StoreFixture::TearDown();
    }

    void WriteProfiles(const std::string& text) const
    {
        // mkdir creates one level at a time, so the parent comes first. Its result is not checked
        // because a second call in the same test finds both folders already there.
        const std::string folder = Home() + "/config/pimstore";
        ::mkdir((Home() + "/config").c_str(), 0700);
        ::mkdir(folder.c_str(), 0700);
        // Opening the stream truncates the file, so each call replaces all profiles and adds to
        // none.
        std::ofstream(folder + "/profiles.ini") << text;
    }

    EBookClient* Book() { return m_eds.Book("system-address-book"); }
    ECalClient* Calendar(const char* uid, ECalClientSourceType type) { return m_eds.Calendar(uid, type); }

    void AddContact(EBookClient* book, const std::string& vcard)
    {
        EContact* contact = e_contact_new_from_vcard(vcard.c_str());
        // The UID that EDS returns is not asked for, as the vCards carry their own and the tests
        // look contacts up by it. The contact object belongs to the caller and is released
        // afterwards.
        ASSERT_TRUE(e_book_client_add_contact_sync(book, contact, E_BOOK_OPERATION_FLAG_NONE, nullptr, nullptr,
                                                   nullptr));
        g_object_unref(contact);
    }

    void AddComponent(ECalClient* calendar, const std::string& text)
    {
        // The text is a bare component such as a VEVENT, without a VCALENDAR around it. Text that
        // cannot be parsed gives null, which must not reach the client call.
        ICalComponent* component = i_cal_component_new_from_string(text.c_str());
        ASSERT_NE(component, nullptr);
        ASSERT_TRUE(e_cal_client_create_object_sync(calendar, component, E_CAL_OPERATION_FLAG_NONE, nullptr,
                                                    nullptr, nullptr));
        g_object_unref(component);
    }

    // Whether EDS still holds the contact, asked of EDS itself.
    static bool HasContact(EBookClient* book, const char* uid)
    {
        EContact* contact = nullptr;
        // Any error counts as absent, a lost connection as well as an unknown UID. A test that
        // expects false gains from also expecting true for another contact, as the delete test
        // does with bob-1.
        if (!e_book_client_get_contact_sync(book, uid, &contact, nullptr, nullptr))
            return false;
        g_object_unref(contact);
        return true;
    }

    static bool HasComponent(ECalClient* calendar, const char* uid)
    {
        ICalComponent* component = nullptr;
        // The null after the UID is the recurrence id: the component itself is wanted, not a
        // single occurrence.
        if (!e_cal_client_get_object_sync(calendar, uid, nullptr, &component, nullptr, nullptr))
            return false;
        g_object_unref(component);
        return true;
    }

    DispatchRef LogOn()
    {
        DispatchRef space = NameSpace();
        // EXPECT and not ASSERT, because this function returns a value and ASSERT can only be used
        // in functions returning void.
        EXPECT_EQ(space.CallMethod(u"Logon", {Text(u"Gnome"), Text(u"")}), S_OK);
        return space;
    }

    static VARIANT Text(std::u16string_view text)
    {
        VARIANT value;
        // A local VARIANT starts with undefined contents, so it is initialized before a value is
        // stored in it.
        VariantInit(&value);
        VariantSetString(&value, text);
        return value;
    }

    static VARIANT Number(LONG number)
    {
        VARIANT value;
        VariantInit(&value);
        VariantSetLong(&value, number);
        return value;
    }

    std::string DeletedItem(const std::string& name) const
    {
        // A missing file reads as an empty string, so a comparison with "" checks that no copy was
        // kept.
        std::ifstream in(Home() + "/data/pimstore/Gnome/Deleted Items/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    EdsServer m_eds;
};

// The UID is also the name of the copy in Deleted Items: ann-1 becomes ann-1.vcf. Bob has no EMAIL
// line, which covers the contact without an address.
const char kAnn[] = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ann-1\r\nN:Smith;Ann;;;\r\nFN:Ann Smith\r\n"
                    "EMAIL;TYPE=WORK:ann@example.org\r\nEND:VCARD\r\n";
const char kBob[] = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:bob-1\r\nN:Jones;Bob;;;\r\nFN:Bob Jones\r\nEND:VCARD\r\n";

TEST_F(EdsTest, SourcesAreTheFourFoldersWithTheirOwnKindsOfItem)
{
    AddContact(Book(), kAnn);
    AddContact(Book(), kBob);
    AddComponent(Calendar("system-calendar", E_CAL_CLIENT_SOURCE_TYPE_EVENTS),
                 "BEGIN:VEVENT\r\nUID:meet-1\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260110T090000Z\r\n"
                 "DTEND:20260110T100000Z\r\nSUMMARY:Planning\r\nLOCATION:Room 4\r\nEND:VEVENT\r\n");
    AddComponent(Calendar("system-task-list", E_CAL_CLIENT_SOURCE_TYPE_TASKS),
                 "BEGIN:VTODO\r\nUID:task-1\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Call the bank\r\nEND:VTODO\r\n");
    AddComponent(Calendar("system-memo-list", E_CAL_CLIENT_SOURCE_TYPE_MEMOS),
                 "BEGIN:VJOURNAL\r\nUID:memo-1\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Door code\r\n"
                 "DESCRIPTION:4711\r\nEND:VJOURNAL\r\n");
    const DispatchRef space = LogOn();

    QStringList names;
    for (const DispatchRef& contact : Items(space.CallObject(u"GetDefaultFolder", {Number(10)})))
        names << contact.Text(u"FullName") + "/" + contact.Text(u"Email1Address");
    // Sorted because the test does not depend on the order in which EDS returns contacts. "Bob
    // Jones/" ends at the slash, as his address is empty.
    names.sort();
    EXPECT_EQ(names, (QStringList{"Ann Smith/ann@example.org", "Bob Jones/"}));

    // One component of each kind was added, so a count of one for each folder shows that no kind
    // turns up in another's folder.
    const std::vector<DispatchRef> events = Items(space.CallObject(u"GetDefaultFolder", {Number(9)}));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Text(u"Subject"), "Planning");
    EXPECT_EQ(events[0].Text(u"Location"), "Room 4");
    const std::vector<DispatchRef> tasks = Items(space.CallObject(u"GetDefaultFolder", {Number(13)}));
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].Text(u"Subject"), "Call the bank");
    const std::vector<DispatchRef> notes = Items(space.CallObject(u"GetDefaultFolder", {Number(12)}));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].Text(u"Body"), "4711");
    // The folder carries the display name of its source, not the uid system-address-book by which
    // the source is opened.
    EXPECT_EQ(space.CallObject(u"GetDefaultFolder", {Number(10)}).Text(u"Name"), "Personal");
}

TEST_F(EdsTest, DeleteKeepsACopyAndRemovesOnlyThatItemFromEds)
{
    EBookClient* book = Book();
    AddContact(book, kAnn);
    AddContact(book, kBob);
    ECalClient* tasks = Calendar("system-task-list", E_CAL_CLIENT_SOURCE_TYPE_TASKS);
    AddComponent(tasks, "BEGIN:VTODO\r\nUID:task-1\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Call\r\nEND:VTODO\r\n");
    const DispatchRef space = LogOn();

    for (const DispatchRef& contact : Items(space.CallObject(u"GetDefaultFolder", {Number(10)}))) {
        if (contact.Text(u"FullName") == "Ann Smith") {
            EXPECT_EQ(contact.CallMethod(u"Delete"), S_OK);
        }
    }
    const std::vector<DispatchRef> taskItems = Items(space.CallObject(u"GetDefaultFolder", {Number(13)}));
    ASSERT_EQ(taskItems.size(), 1u);
    EXPECT_EQ(taskItems[0].CallMethod(u"Delete"), S_OK);

    // Ann and the task must be gone while Bob, from the same address book, must still be there.
    EXPECT_FALSE(HasContact(book, "ann-1"));
    EXPECT_TRUE(HasContact(book, "bob-1"));
    EXPECT_FALSE(HasComponent(tasks, "task-1"));
    EXPECT_NE(DeletedItem("ann-1.vcf").find("FN:Ann Smith"), std::string::npos);
    EXPECT_NE(DeletedItem("task-1.ics").find("SUMMARY:Call"), std::string::npos);
    // The copies are what Deleted Items shows.
    QStringList deleted;
    // A single folder shows both kinds of copy, and a contact's Subject is its full name.
    for (const DispatchRef& item : Items(space.CallObject(u"GetDefaultFolder", {Number(3)})))
        deleted << item.Text(u"Subject");
    deleted.sort();
    EXPECT_EQ(deleted, (QStringList{"Ann Smith", "Call"}));
}

TEST_F(EdsTest, AnItemChangedInEdsSinceItWasReadIsRefusedAndSurvives)
{
    EBookClient* book = Book();
    AddContact(book, kAnn);
    const DispatchRef space = LogOn();
    // The contact has to be read before the change below, so that the object held here stands for
    // the older state.
    const std::vector<DispatchRef> contacts = Items(space.CallObject(u"GetDefaultFolder", {Number(10)}));
    ASSERT_EQ(contacts.size(), 1u);

    // The same UID makes this a change to the existing contact and not a second one: the e-mail
    // address goes and a telephone number is added.
    EContact* changed = e_contact_new_from_vcard(
        "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ann-1\r\nN:Smith;Ann;;;\r\nFN:Ann Smith\r\nTEL:+49 30 1234\r\nEND:VCARD\r\n");
    ASSERT_TRUE(e_book_client_modify_contact_sync(book, changed, E_BOOK_OPERATION_FLAG_NONE, nullptr, nullptr));
    g_object_unref(changed);

    // The refusal has an error code of its own, and neither the item in EDS nor Deleted Items may
    // show a trace of the attempt.
    EXPECT_EQ(contacts[0].CallMethod(u"Delete"), OutlookItem::ObjectChanged);
    EXPECT_TRUE(HasContact(book, "ann-1"));
    EXPECT_EQ(DeletedItem("ann-1.vcf"), ""); // the copy was withdrawn
    EXPECT_TRUE(Reported("changed since it was read"));
}

TEST_F(EdsTest, AMissingSourceOrNoRunningServerIsAnErrorThatNamesIt)
{
    WriteProfiles("[Gnome]\nEds=1\nContacts=no-such-book\n");
    DispatchRef space = NameSpace();
    // An unknown source already fails the logon, not just the first access to the folder.
    EXPECT_EQ(space.CallMethod(u"Logon", {Text(u"Gnome"), Text(u"")}), E_FAIL);
    EXPECT_TRUE(Reported("no contacts source \"no-such-book\"")) << Reports().join("\n").toStdString();

    // With the registry gone, the profile cannot open and says why.
    m_eds.StopRegistry();
    // The Contacts line is dropped again, so that the missing source cannot be the reason for the
    // second failure.
    WriteProfiles("[Gnome]\nEds=1\n");
    // Reports from the first logon are cleared so that they cannot satisfy the check below.
    ClearReports();
    space = NameSpace();
    EXPECT_EQ(space.CallMethod(u"Logon", {Text(u"Gnome"), Text(u"")}), E_FAIL);
    EXPECT_TRUE(Reported("Evolution Data Server")) << Reports().join("\n").toStdString();
}
} // namespace
