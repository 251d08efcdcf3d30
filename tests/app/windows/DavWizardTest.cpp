// The cleaner's wizard on a CardDAV/CalDAV account: the user picks the account's profile with its
// password on the source page, and the whole road deletes the duplicates on a real Radicale
// server, the deleted items' copies landing in the profile's local Deleted Items. A wrong
// password keeps the wizard on the source page, with the status in the debug log.

#include "RadicaleServer.h"
#include "WizardFixture.h"

#include "app/logic/Apputil.h"
#include "common/misc/CxDebugUtil.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace {
const QString kEarly = QStringLiteral("20230101T000000Z");
const QString kMiddle = QStringLiteral("20240101T000000Z");
const QString kLate = QStringLiteral("20240301T000000Z");
} // namespace

class DavWizardTest : public WizardFixture
{
    Q_OBJECT

    // Three equal contacts and one other; two equal events, to-dos and journals each, in one
    // address book and one calendar of user "ann".
    void SeedServer()
    {
        QCOMPARE(m_server->MakeAddressBook("ann/contacts/", "Contacts"), 201);
        QCOMPARE(m_server->MakeCalendar("ann/calendar/", "Calendar"), 201);
        auto put = [this](const QString& path, const QString& text) {
            QCOMPARE(m_server->Put(path.toStdString(), text.toStdString()).status, 201);
        };
        const std::pair<QString, QString> contacts[] = {
            {"ann-early", kEarly}, {"ann-late", kLate}, {"ann-middle", kMiddle}};
        for (const auto& [name, stamp] : contacts)
            put("ann/contacts/" + name + ".vcf",
                WithUid(Contact("Ann", "Lee", "ann@example.com", stamp), name));
        put(QStringLiteral("ann/contacts/bob.vcf"),
            WithUid(Contact("Bob", "Ray", "bob@example.com", kMiddle), QStringLiteral("bob")));
        for (const QString& stamp : {kEarly, kLate}) {
            put("ann/calendar/meeting-" + stamp + ".ics",
                Event("Team meeting", "20240304T090000", "20240304T103000", stamp));
            put("ann/calendar/report-" + stamp + ".ics", Todo("Write report", stamp));
            put("ann/calendar/idea-" + stamp + ".ics", Note("Idea", stamp));
        }
    }

    static QString WithUid(QString card, const QString& uid)
    {
        return card.replace(QStringLiteral("VERSION:3.0\r\n"),
                            QStringLiteral("VERSION:3.0\r\nUID:%1\r\n").arg(uid));
    }

    void WriteProfile() const
    {
        const QString config = HomePath() + QStringLiteral("/config/pimstore");
        QVERIFY(QDir().mkpath(config));
        QFile profiles(config + QStringLiteral("/profiles.ini"));
        QVERIFY(profiles.open(QIODevice::WriteOnly));
        profiles.write(QStringLiteral("[Work]\nUrl=%1\nUser=ann\n").arg(m_server->Url()).toUtf8());
    }

    // On the open window's source page.
    void LogOnAs(const QString& password)
    {
        Click("rbtnSpecificProfile");
        QTest::keyClicks(Control<QLineEdit>("edtProfileName"), QStringLiteral("Work"));
        QTest::keyClicks(Control<QLineEdit>("edtPassword"), password);
        Click("btnNext");
    }

    int Status(const QString& path) const { return m_server->Get(path.toStdString()).status; }

    QString DebugLog() const
    {
        QFile log(DataFolder() + QStringLiteral("appdebug.log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    std::unique_ptr<RadicaleServer> m_server;

private slots:
    void init()
    {
        WizardFixture::init();
        m_server = std::make_unique<RadicaleServer>();
        std::string problem;
        QVERIFY2(m_server->Start(RadicaleServer::Options(), &problem), problem.c_str());
        WriteProfile();
    }
    void cleanup()
    {
        WizardFixture::cleanup();
        m_server.reset();
    }

    void wholeRoadDeletesTheDuplicatesOnTheServer()
    {
        SeedServer();
        OpenWindow();
        LogOnAs(QStringLiteral("secret"));
        QCOMPARE(fmMain->Step(), 1);
        Click("btnNext");
        QCOMPARE(fmMain->Step(), 2);
        QVERIFY(WaitForCleaning());

        const QStringList log = LogLines();
        for (const char* line :
             {"\t2 duplicate contact items deleted.", "\t1 duplicate calendar items deleted.",
              "\t1 duplicate task items deleted.", "\t1 duplicate note items deleted."})
            QVERIFY2(log.contains(QString::fromLatin1(line)), line);
        QVERIFY(!log.contains(QStringLiteral("Deletion failed.")));

        // The newest of each group and the other contact stayed on the server; the older copies
        // went, and their texts are in the profile's local Deleted Items.
        QCOMPARE(Status("ann/contacts/ann-late.vcf"), 200);
        QCOMPARE(Status("ann/contacts/bob.vcf"), 200);
        QCOMPARE(Status("ann/contacts/ann-early.vcf"), 404);
        QCOMPARE(Status("ann/contacts/ann-middle.vcf"), 404);
        for (const char* kind : {"meeting", "report", "idea"}) {
            QCOMPARE(Status(QStringLiteral("ann/calendar/%1-%2.ics").arg(kind, kLate)), 200);
            QCOMPARE(Status(QStringLiteral("ann/calendar/%1-%2.ics").arg(kind, kEarly)), 404);
        }
        QCOMPARE(QDir(HomePath() + QStringLiteral("/data/pimstore/Work/Deleted Items"))
                     .entryList(QDir::Files, QDir::Name),
                 (QStringList{"ann-early.vcf", "ann-middle.vcf", "idea-20230101T000000Z.ics",
                              "meeting-20230101T000000Z.ics", "report-20230101T000000Z.ics"}));

        Click("btnCancel"); // Finish
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(fmMain, nullptr);
    }

    void wrongPasswordStaysOnTheSourcePage()
    {
        SeedServer();
        OpenWindow();
        g_DebugUtil.SetEnabled(true);
        g_DebugUtil.SetLevel(DEBUG_MEDIUM);
        LogOnAs(QStringLiteral("Wr0ng-pa55word"));
        QCOMPARE(fmMain->Step(), 0);
        QCOMPARE(g_pAddrUtil, nullptr);
        const QString log = DebugLog();
        QVERIFY2(log.contains(QStringLiteral("Failed to log on to Outlook profile Work, hr=0x80070005")),
                 qPrintable(log));
        QVERIFY(!log.contains(QStringLiteral("Wr0ng")));
        QCOMPARE(m_server->FailedLogins(), 1); // one wrong password, one failed log-in on the server
        QCOMPARE(Status("ann/contacts/ann-early.vcf"), 200);
    }
};

QTEST_MAIN(DavWizardTest)
#include "DavWizardTest.moc"
