// The cleaner's wizard on an Evolution Data Server profile: the user names the profile on the
// source page, and the whole road removes the duplicates from a real EDS (started for the test on
// a private D-Bus session), the removed items' copies landing in the profile's local Deleted
// Items. What EDS holds afterwards is asked of EDS itself.

// The server's GLib headers first: Qt's keyword macros would otherwise rename their members.
#include "tests/EdsServer.h"

#include "WizardFixture.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

namespace {
// Runs the whole wizard against a live Evolution Data Server and asks the server which items are
// left. Before the test, init starts the server and writes a profile that points to it. The test
// calls Seed, which stores duplicates built by Card and Component, then drives the wizard by
// clicks and waits for the cleaning to end. HasContact and HasComponent then look items up by UID
// through the clients of m_eds, the same server the items were stored in. Copies of one item share
// their content and differ in UID and modification time, which decides the one that stays.
QByteArray Card(const char* uid, const char* first, const char* last, const char* rev)
{
    // N holds the family name first and FN the given name first, so Ann Lee becomes "N:Lee;Ann;;;"
    // and "FN:Ann Lee". REV carries the time by which the copies are told apart.
    return QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%1\r\nN:%3;%2;;;\r\nFN:%2 %3\r\n"
                          "EMAIL;TYPE=INTERNET:%2@example.com\r\nREV:%4\r\nEND:VCARD\r\n")
        .arg(QString::fromLatin1(uid), QString::fromLatin1(first), QString::fromLatin1(last),
             QString::fromLatin1(rev))
        .toUtf8();
}

// A component of kind `kind` (VEVENT, VTODO, VJOURNAL); EDS keeps LAST-MODIFIED only beside CREATED.
QByteArray Component(const char* kind, const char* uid, const char* summary, const char* modified)
{
    // The fixed CREATED lies before both modification times that Seed uses, 2023 and 2024, so no
    // item is changed before it was created.
    QByteArray text = QByteArray("BEGIN:") + kind + "\r\nUID:" + uid + "\r\nDTSTAMP:" + modified +
                      "\r\nCREATED:20220101T000000Z\r\nLAST-MODIFIED:" + modified + "\r\nSUMMARY:" + summary + "\r\n";
    // Only an event needs a start and an end. Both copies get the same ones, so they remain
    // duplicates.
    if (qstrcmp(kind, "VEVENT") == 0)
        text += "DTSTART:20240304T090000Z\r\nDTEND:20240304T103000Z\r\n";
    return text + "END:" + kind + "\r\n";
}
} // namespace

class EdsWizardTest : public WizardFixture
{
    Q_OBJECT

    void Seed()
    {
        EBookClient* book = m_eds.Book("system-address-book");
        QVERIFY(book);
        // Three copies of Ann Lee and a single Bob Ray. The newest Ann is added between the other
        // two, so keeping simply the first or the last copy would fail the test.
        for (const QByteArray& card : {Card("ann-early", "Ann", "Lee", "20230101T000000Z"),
                                       Card("ann-late", "Ann", "Lee", "20240301T000000Z"),
                                       Card("ann-middle", "Ann", "Lee", "20240101T000000Z"),
                                       Card("bob", "Bob", "Ray", "20240101T000000Z")}) {
            EContact* contact = e_contact_new_from_vcard(card.constData());
            QVERIFY(e_book_client_add_contact_sync(book, contact, E_BOOK_OPERATION_FLAG_NONE, nullptr, nullptr,
                                                   nullptr));
            // The add call does not take over the caller's reference, so it is released here.
            g_object_unref(contact);
        }
        // One row for each calendar-like store; the loop below puts two copies of a single item
        // into each.
        const struct
        {
            const char* source;
            ECalClientSourceType type;
            const char* kind;
            const char* summary;
        } calendars[] = {{"system-calendar", E_CAL_CLIENT_SOURCE_TYPE_EVENTS, "VEVENT", "Team meeting"},
                         {"system-task-list", E_CAL_CLIENT_SOURCE_TYPE_TASKS, "VTODO", "Write report"},
                         {"system-memo-list", E_CAL_CLIENT_SOURCE_TYPE_MEMOS, "VJOURNAL", "Idea"}};
        for (const auto& calendar : calendars) {
            ECalClient* client = m_eds.Calendar(calendar.source, calendar.type);
            QVERIFY(client);
            for (const char* age : {"early", "late"}) {
                // Gives UIDs such as "VEVENT-early", which the checks after the cleaning and the
                // names of the files in Deleted Items rely on.
                const QByteArray uid = QByteArray(calendar.kind) + "-" + age;
                const QByteArray text = Component(calendar.kind, uid.constData(), calendar.summary,
                                                  qstrcmp(age, "early") == 0 ? "20230101T000000Z" : "20240301T000000Z");
                ICalComponent* component = i_cal_component_new_from_string(text.constData());
                QVERIFY(component);
                QVERIFY(e_cal_client_create_object_sync(client, component, E_CAL_OPERATION_FLAG_NONE, nullptr,
                                                        nullptr, nullptr));
                g_object_unref(component);
            }
        }
    }

    // True only when EDS returns the contact. No error is asked for, so any failed call reads as
    // absent.
    bool HasContact(const char* uid)
    {
        EContact* contact = nullptr;
        if (!e_book_client_get_contact_sync(m_eds.Book("system-address-book"), uid, &contact, nullptr, nullptr))
            return false;
        // A successful lookup hands over a reference, which must be released even though only its
        // existence matters.
        g_object_unref(contact);
        return true;
    }

    bool HasComponent(const char* source, ECalClientSourceType type, const char* uid)
    {
        ICalComponent* component = nullptr;
        // The null after the UID is the recurrence id: the item itself is wanted, not one instance
        // of a series.
        if (!e_cal_client_get_object_sync(m_eds.Calendar(source, type), uid, nullptr, &component, nullptr, nullptr))
            return false;
        g_object_unref(component);
        return true;
    }

    // Started in init and stopped in cleanup, so every test gets a server of its own.
    EdsServer m_eds;

private slots:
    void init()
    {
        // Comes first because the paths below are built from HomePath.
        WizardFixture::init();
        // Set before the server starts, so that processes started from here inherit a cache inside
        // the test's home.
        qputenv("XDG_CACHE_HOME", (HomePath() + QStringLiteral("/cache")).toUtf8());
        std::string problem;
        QVERIFY2(m_eds.Start((HomePath() + QStringLiteral("/run")).toStdString(), &problem), problem.c_str());
        const QString config = HomePath() + QStringLiteral("/config/pimstore");
        QVERIFY(QDir().mkpath(config));
        QFile profiles(config + QStringLiteral("/profiles.ini"));
        QVERIFY(profiles.open(QIODevice::WriteOnly));
        // The section name is the profile name that the test types in the wizard. The file is
        // flushed and closed when `profiles` goes out of scope, before the test opens the window.
        profiles.write("[Gnome]\nEds=1\n");
    }
    void cleanup()
    {
        // The reverse of init: the window side is taken down while the server is still running.
        WizardFixture::cleanup();
        m_eds.Stop();
    }

    void wholeRoadRemovesTheDuplicatesFromEds()
    {
        // The items must be in place before the wizard connects and looks for duplicates.
        Seed();
        OpenWindow();
        // Chosen before the name is typed, so that the name applies to a specific profile.
        Click("rbtnSpecificProfile");
        QTest::keyClicks(Control<QLineEdit>("edtProfileName"), QStringLiteral("Gnome"));
        Click("btnNext");
        QCOMPARE(fmMain->Step(), 1);
        Click("btnNext");
        QCOMPARE(fmMain->Step(), 2);
        QVERIFY(WaitForCleaning());

        const QStringList log = LogLines();
        // Each count is the copies less the one kept: 3 - 1 = 2 contacts, and 2 - 1 = 1 for each
        // of the other kinds.
        for (const char* line :
             {"\t2 duplicate contact items deleted.", "\t1 duplicate calendar items deleted.",
              "\t1 duplicate task items deleted.", "\t1 duplicate note items deleted."})
            QVERIFY2(log.contains(QString::fromLatin1(line)), line);

        // The newest of each group and the other contact stayed; the older copies went.
        QVERIFY(HasContact("ann-late"));
        QVERIFY(HasContact("bob"));
        QVERIFY(!HasContact("ann-early"));
        QVERIFY(!HasContact("ann-middle"));
        QVERIFY(HasComponent("system-calendar", E_CAL_CLIENT_SOURCE_TYPE_EVENTS, "VEVENT-late"));
        QVERIFY(!HasComponent("system-calendar", E_CAL_CLIENT_SOURCE_TYPE_EVENTS, "VEVENT-early"));
        QVERIFY(HasComponent("system-task-list", E_CAL_CLIENT_SOURCE_TYPE_TASKS, "VTODO-late"));
        QVERIFY(!HasComponent("system-task-list", E_CAL_CLIENT_SOURCE_TYPE_TASKS, "VTODO-early"));
        QVERIFY(HasComponent("system-memo-list", E_CAL_CLIENT_SOURCE_TYPE_MEMOS, "VJOURNAL-late"));
        QVERIFY(!HasComponent("system-memo-list", E_CAL_CLIENT_SOURCE_TYPE_MEMOS, "VJOURNAL-early"));
        // One file for each removed item, named by its UID. The sort is case-sensitive, which puts
        // the capital V names before "ann".
        QCOMPARE(QDir(HomePath() + QStringLiteral("/data/pimstore/Gnome/Deleted Items"))
                     .entryList(QDir::Files, QDir::Name),
                 (QStringList{"VEVENT-early.ics", "VJOURNAL-early.ics", "VTODO-early.ics", "ann-early.vcf",
                              "ann-middle.vcf"}));
        Click("btnCancel"); // Finish
    }
};

QTEST_MAIN(EdsWizardTest)
#include "EdsWizardTest.moc"
