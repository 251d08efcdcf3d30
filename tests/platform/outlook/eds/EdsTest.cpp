// The Evolution Data Server as a profile's back end: its sources read as the four folders, Delete
// keeps a copy in Deleted Items and removes the item from EDS only when it is unchanged. Every
// test starts its own EDS (source registry and the two factories) on a private D-Bus session, and
// checks what EDS holds through EDS itself, not through the stand-in.

// GLib's headers first: Qt's keyword macros would otherwise rename their members.
#include <libebook/libebook.h>
#include <libecal/libecal.h>

#include "platform/outlook/automation/OutlookItem.h"
#include "tests/platform/outlook/StoreFixture.h"

#include <QProcess>
#include <QThread>

#include <csignal>
#include <fstream>
#include <memory>

namespace {
class EdsTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        ::setenv("XDG_CACHE_HOME", (Home() + "/cache").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (Home() + "/run").c_str(), 1);
        ::mkdir((Home() + "/run").c_str(), 0700);
        // A bus of our own without service files: nothing is started behind the test's back, and
        // the services are the ones this test starts.
        const std::string address = "unix:path=" + Home() + "/run/bus";
        const std::string config = Home() + "/run/bus.conf";
        std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                 " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                 "<busconfig><type>session</type><listen>"
                              << address
                              << "</listen><policy context=\"default\"><allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                                 "<allow own=\"*\"/></policy></busconfig>\n";
        Start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--config-file=") + QString::fromStdString(config), QStringLiteral("--nofork")});
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        for (int i = 0; i < 100 && ::access((Home() + "/run/bus").c_str(), F_OK) != 0; ++i)
            QThread::msleep(50);
        // GLib ends a program with SIGTERM when its session bus closes, and this test closes its
        // bus at the end while EDS's libraries may still hold connections to it.
        std::signal(SIGTERM, SIG_IGN);
        Start(QStringLiteral("/usr/libexec/evolution-source-registry"), {QStringLiteral("--disable-migration")});
        // The registry answers once it owns its name on the bus; the factories need it at start.
        for (int i = 0; i < 200 && !OnBus("org.gnome.evolution.dataserver.Sources"); ++i)
            QThread::msleep(100);
        m_registry = e_source_registry_new_sync(nullptr, nullptr);
        ASSERT_NE(m_registry, nullptr) << "the source registry did not start";
        Start(QStringLiteral("/usr/libexec/evolution-addressbook-factory"), {QStringLiteral("--keep-running")});
        Start(QStringLiteral("/usr/libexec/evolution-calendar-factory"), {QStringLiteral("--keep-running")});
        for (int i = 0; i < 200 && !(OnBus("org.gnome.evolution.dataserver.AddressBook") &&
                                     OnBus("org.gnome.evolution.dataserver.Calendar"));
             ++i)
            QThread::msleep(100);
        WriteProfiles("[Gnome]\nEds=1\n");
    }

    void TearDown() override
    {
        for (EClient* client : m_clients)
            g_object_unref(client);
        if (m_registry)
            g_object_unref(m_registry);
        for (auto it = m_services.rbegin(); it != m_services.rend(); ++it) {
            (*it)->terminate();
            if (!(*it)->waitForFinished(5000))
                (*it)->kill();
            (*it)->waitForFinished(5000);
        }
        StoreFixture::TearDown();
    }

    void Start(const QString& program, const QStringList& arguments)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->start(program, arguments);
        ASSERT_TRUE(process->waitForStarted(10000)) << program.toStdString();
        m_services.push_back(std::move(process));
    }

    // Whether a name starting with `prefix` is owned on the session bus.
    static bool OnBus(const char* prefix)
    {
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (!bus)
            return false;
        GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "ListNames", nullptr,
                                                      G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, 5000,
                                                      nullptr, nullptr);
        bool found = false;
        if (reply) {
            GVariantIter* names = nullptr;
            g_variant_get(reply, "(as)", &names);
            const gchar* name = nullptr;
            while (g_variant_iter_loop(names, "&s", &name))
                found = found || g_str_has_prefix(name, prefix);
            g_variant_iter_free(names);
            g_variant_unref(reply);
        }
        g_object_unref(bus);
        return found;
    }

    void WriteProfiles(const std::string& text) const
    {
        const std::string folder = Home() + "/config/pimstore";
        ::mkdir((Home() + "/config").c_str(), 0700);
        ::mkdir(folder.c_str(), 0700);
        std::ofstream(folder + "/profiles.ini") << text;
    }

    EBookClient* Book()
    {
        ESource* source = e_source_registry_ref_source(m_registry, "system-address-book");
        EClient* client = e_book_client_connect_sync(source, guint32(-1), nullptr, nullptr);
        g_object_unref(source);
        m_clients.push_back(client);
        return E_BOOK_CLIENT(client);
    }

    ECalClient* Calendar(const char* uid, ECalClientSourceType type)
    {
        ESource* source = e_source_registry_ref_source(m_registry, uid);
        EClient* client = e_cal_client_connect_sync(source, type, guint32(-1), nullptr, nullptr);
        g_object_unref(source);
        m_clients.push_back(client);
        return E_CAL_CLIENT(client);
    }

    void AddContact(EBookClient* book, const std::string& vcard)
    {
        EContact* contact = e_contact_new_from_vcard(vcard.c_str());
        ASSERT_TRUE(e_book_client_add_contact_sync(book, contact, E_BOOK_OPERATION_FLAG_NONE, nullptr, nullptr,
                                                   nullptr));
        g_object_unref(contact);
    }

    void AddComponent(ECalClient* calendar, const std::string& text)
    {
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
        if (!e_book_client_get_contact_sync(book, uid, &contact, nullptr, nullptr))
            return false;
        g_object_unref(contact);
        return true;
    }

    static bool HasComponent(ECalClient* calendar, const char* uid)
    {
        ICalComponent* component = nullptr;
        if (!e_cal_client_get_object_sync(calendar, uid, nullptr, &component, nullptr, nullptr))
            return false;
        g_object_unref(component);
        return true;
    }

    DispatchRef LogOn()
    {
        DispatchRef space = NameSpace();
        EXPECT_EQ(space.CallMethod(u"Logon", {Text(u"Gnome"), Text(u"")}), S_OK);
        return space;
    }

    static VARIANT Text(std::u16string_view text)
    {
        VARIANT value;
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
        std::ifstream in(Home() + "/data/pimstore/Gnome/Deleted Items/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    ESourceRegistry* m_registry = nullptr;
    std::vector<EClient*> m_clients;
    std::vector<std::unique_ptr<QProcess>> m_services;
};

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
    names.sort();
    EXPECT_EQ(names, (QStringList{"Ann Smith/ann@example.org", "Bob Jones/"}));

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

    EXPECT_FALSE(HasContact(book, "ann-1"));
    EXPECT_TRUE(HasContact(book, "bob-1"));
    EXPECT_FALSE(HasComponent(tasks, "task-1"));
    EXPECT_NE(DeletedItem("ann-1.vcf").find("FN:Ann Smith"), std::string::npos);
    EXPECT_NE(DeletedItem("task-1.ics").find("SUMMARY:Call"), std::string::npos);
    // The copies are what Deleted Items shows.
    QStringList deleted;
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
    const std::vector<DispatchRef> contacts = Items(space.CallObject(u"GetDefaultFolder", {Number(10)}));
    ASSERT_EQ(contacts.size(), 1u);

    EContact* changed = e_contact_new_from_vcard(
        "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ann-1\r\nN:Smith;Ann;;;\r\nFN:Ann Smith\r\nTEL:+49 30 1234\r\nEND:VCARD\r\n");
    ASSERT_TRUE(e_book_client_modify_contact_sync(book, changed, E_BOOK_OPERATION_FLAG_NONE, nullptr, nullptr));
    g_object_unref(changed);

    EXPECT_EQ(contacts[0].CallMethod(u"Delete"), OutlookItem::ObjectChanged);
    EXPECT_TRUE(HasContact(book, "ann-1"));
    EXPECT_EQ(DeletedItem("ann-1.vcf"), ""); // the copy was withdrawn
    EXPECT_TRUE(Reported("changed since it was read"));
}

TEST_F(EdsTest, AMissingSourceOrNoRunningServerIsAnErrorThatNamesIt)
{
    WriteProfiles("[Gnome]\nEds=1\nContacts=no-such-book\n");
    DispatchRef space = NameSpace();
    EXPECT_EQ(space.CallMethod(u"Logon", {Text(u"Gnome"), Text(u"")}), E_FAIL);
    EXPECT_TRUE(Reported("no contacts source \"no-such-book\"")) << Reports().join("\n").toStdString();

    // With the registry gone, the profile cannot open and says why.
    m_services[1]->kill();
    m_services[1]->waitForFinished(5000);
    WriteProfiles("[Gnome]\nEds=1\n");
    ClearReports();
    g_object_unref(m_registry);
    m_registry = nullptr;
    space = NameSpace();
    EXPECT_EQ(space.CallMethod(u"Logon", {Text(u"Gnome"), Text(u"")}), E_FAIL);
    EXPECT_TRUE(Reported("Evolution Data Server")) << Reports().join("\n").toStdString();
}
} // namespace
