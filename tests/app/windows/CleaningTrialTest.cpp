// Kill trials of the cleaner's deletion run: the whole road of the real program (olkestro_clean_run:
// the main window, Next, Next, the cleaning page deleting through the adapters) in a process of its
// own, on a store with duplicates in vdirs and in multi-item files of every kind, killed with
// SIGKILL at a random moment of its run. After each kill a fresh process (pimstore dump) reads the
// store: every item must be in its folder or in Deleted Items, exactly once, and every item file
// must parse whole. Each trial starts from a fresh store.
//
// The number of trials is KESTRIN_KILL_TRIALS (default 12, kept small for the ordinary test run);
// the counts of each run are printed.
//
// Besides, the cleaning page on a store that cannot take what a deletion writes: a full disk (a
// small tmpfs, filled up, that holds the store and the cleaner's settings) and a read-only store (a
// read-only bind mount). Each deletion that cannot complete shows "Deletion failed.", nothing is
// lost or half-written, and the settings file survives a save that fails. Making the mounts needs
// root (CAP_SYS_ADMIN); where that is not permitted these trials are skipped with the reason.

#include "WizardFixture.h"

#include <KCalendarCore/ICalFormat>
#include <KCalendarCore/MemoryCalendar>
#include <KContacts/VCardConverter>

#include <QDirIterator>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <random>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// One item of the store as the object model shows it: its subject and modification time, which
// together tell it from every other item (copies of a duplicate differ in their times).
struct Item
{
    QString folder; // the default folder it was written into: contacts, calendar, tasks, notes
    QString subject;
    QString modified; // as pimstore prints LastModificationTime
    bool operator==(const Item& other) const
    {
        return folder == other.folder && subject == other.subject && modified == other.modified;
    }
};

// "20240101T000100Z" for minute n, and the local time pimstore prints for it.
QString Stamp(int minute)
{
    return QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC)
        .addSecs(60 * minute)
        .toString("yyyyMMdd'T'HHmmss'Z'");
}
QString Printed(int minute)
{
    return QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC)
        .addSecs(60 * minute)
        .toLocalTime()
        .toString("yyyy-MM-dd HH:mm:ss");
}

QString VCalendar(const QString& components)
{
    return QStringLiteral(
               "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Kestrin//Kill trials//EN\r\n"
               "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:STANDARD\r\nDTSTART:19701025T030000\r\n"
               "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
               "END:STANDARD\r\nBEGIN:DAYLIGHT\r\nDTSTART:19700329T020000\r\n"
               "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
               "END:DAYLIGHT\r\nEND:VTIMEZONE\r\n") +
           components + QStringLiteral("END:VCALENDAR\r\n");
}

int Count(const QByteArray& text, const QByteArray& word)
{
    return int(text.count(word));
}

// A mount made for one trial and undone with it.
class ScopedMount
{
public:
    // A tmpfs of `bytes` at `path`; null, with the reason, when it cannot be made.
    static std::unique_ptr<ScopedMount> Tmpfs(const QString& path, qint64 bytes, QString* why)
    {
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
        if (::mount("kestrin-trial", path.toLocal8Bit().constData(), "tmpfs", 0, options.constData()) != 0) {
            *why = QString::fromLocal8Bit(std::strerror(errno));
            return nullptr;
        }
        return std::unique_ptr<ScopedMount>(new ScopedMount(path));
    }
    // `path` bound onto itself, read-only.
    static std::unique_ptr<ScopedMount> ReadOnly(const QString& path, QString* why)
    {
        const QByteArray where = path.toLocal8Bit();
        if (::mount(where.constData(), where.constData(), nullptr, MS_BIND, nullptr) != 0) {
            *why = QString::fromLocal8Bit(std::strerror(errno));
            return nullptr;
        }
        std::unique_ptr<ScopedMount> mount(new ScopedMount(path));
        if (::mount(nullptr, where.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            *why = QString::fromLocal8Bit(std::strerror(errno));
            return nullptr;
        }
        return mount;
    }
    ~ScopedMount() { ::umount2(m_path.toLocal8Bit().constData(), MNT_DETACH); }

private:
    explicit ScopedMount(QString path) : m_path(std::move(path)) {}
    QString m_path;
};

// Fills the file system of `folder` to the last byte.
bool FillUp(const QString& folder)
{
    const int fd = ::open((folder + QStringLiteral("/filler")).toLocal8Bit().constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const std::string chunk(65536, 'f');
    for (std::size_t size = chunk.size(); size > 0; size /= 2)
        while (::write(fd, chunk.data(), size) == ssize_t(size)) {
        }
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

// Every file under a folder with its content, hidden ones included.
QMap<QString, QByteArray> Snapshot(const QString& root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            files.insert(it.filePath(), file.readAll());
    }
    return files;
}

} // namespace

class CleaningTrialTest : public WizardFixture
{
    Q_OBJECT

    QList<Item> m_items;
    int m_duplicates = 0; // copies the run deletes: all but one of each group

    void Add(const QString& folder, const QString& subject, int minute)
    {
        m_items.append(Item{folder, subject, Printed(minute)});
    }

    // Contacts, events, tasks and notes in groups of copies, some in files of their own (vdirs),
    // most in one export file per folder, so that the run moves files and rewrites exports.
    void WriteStore()
    {
        QDir(Store()).removeRecursively();
        m_items.clear();
        m_duplicates = 0;
        int minute = 1;
        QString contacts;
        for (int group = 0; group < 12; ++group) {
            for (int copy = 0; copy < 3; ++copy, ++minute) {
                const QString first = QStringLiteral("Person%1").arg(group);
                const QString text = Contact(first, QStringLiteral("Lee"),
                                             QStringLiteral("p%1@example.com").arg(group), Stamp(minute));
                if (copy == 1 && group % 2 == 0)
                    WriteItem(QStringLiteral("Contacts/p%1-%2.vcf").arg(group).arg(copy), text);
                else
                    contacts += text;
                Add(QStringLiteral("contacts"), first + QStringLiteral(" Lee"), minute);
            }
            m_duplicates += 2;
        }
        WriteItem(QStringLiteral("Contacts/export.vcf"), contacts);

        auto component = [](const QString& kind, const QString& subject, int minute, const QString& extra) {
            return QStringLiteral(
                       "BEGIN:%1\r\nUID:%2-%3\r\nDTSTAMP:%4\r\nSUMMARY:%2\r\n%5LAST-MODIFIED:%4\r\n"
                       "END:%1\r\n")
                .arg(kind, subject)
                .arg(minute)
                .arg(Stamp(minute), extra);
        };
        QString events;
        for (int group = 0; group < 8; ++group) {
            for (int copy = 0; copy < 2; ++copy, ++minute) {
                const QString subject = QStringLiteral("Meeting %1").arg(group);
                const QString event =
                    component(QStringLiteral("VEVENT"), subject, minute,
                              QStringLiteral("DTSTART;TZID=Europe/Berlin:202403%1T090000\r\n"
                                             "DTEND;TZID=Europe/Berlin:202403%1T100000\r\n")
                                  .arg(10 + group));
                if (copy == 0 && group % 2 == 0)
                    WriteItem(QStringLiteral("Calendar/m%1-%2.ics").arg(group).arg(copy), VCalendar(event));
                else
                    events += event;
                Add(QStringLiteral("calendar"), subject, minute);
            }
            m_duplicates += 1;
        }
        WriteItem(QStringLiteral("Calendar/export.ics"), VCalendar(events));

        QString todos;
        for (int group = 0; group < 7; ++group) {
            for (int copy = 0; copy < 2; ++copy, ++minute) {
                const QString subject = QStringLiteral("Task %1").arg(group);
                const QString todo = component(QStringLiteral("VTODO"), subject, minute, QString());
                if (group == 6)
                    WriteItem(QStringLiteral("Tasks/t%1-%2.ics").arg(group).arg(copy), VCalendar(todo));
                else
                    todos += todo;
                Add(QStringLiteral("tasks"), subject, minute);
            }
            m_duplicates += 1;
        }
        WriteItem(QStringLiteral("Tasks/tasks.ics"), VCalendar(todos));

        QString notes;
        for (int group = 0; group < 4; ++group) {
            for (int copy = 0; copy < 2; ++copy, ++minute) {
                const QString subject = QStringLiteral("Note %1").arg(group);
                notes += component(QStringLiteral("VJOURNAL"), subject, minute,
                                   QStringLiteral("DESCRIPTION:%1\r\n").arg(subject));
                Add(QStringLiteral("notes"), subject, minute);
            }
            m_duplicates += 1;
        }
        WriteItem(QStringLiteral("Notes/notes.ics"), VCalendar(notes));
        QDir().mkpath(Store() + QStringLiteral("/Deleted Items"));
    }

    // The items of a default folder as a fresh process of the stand-in reads them.
    QList<Item> Dump(const QString& folder, const QString& as) const
    {
        QProcess dump;
        dump.start(QStringLiteral(PIMSTORE_PROGRAM),
                   {QStringLiteral("dump"), QStringLiteral("Outlook"), folder, QStringLiteral("--all")});
        if (!dump.waitForFinished(60000) || dump.exitStatus() != QProcess::NormalExit ||
            dump.exitCode() != 0) {
            qWarning("pimstore dump %s failed: %s", qPrintable(folder),
                     dump.readAllStandardError().constData());
            return {};
        }
        QList<Item> items;
        for (const QString& line :
             QString::fromUtf8(dump.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
            Item item{as, QString(), QString()};
            for (const QString& field : line.split('\t')) {
                if (field.startsWith(QLatin1String("Subject=")))
                    item.subject = field.mid(8);
                else if (field.startsWith(QLatin1String("LastModificationTime=")))
                    item.modified = field.mid(21);
            }
            items.append(item);
        }
        return items;
    }

    // Item files of the store that do not parse whole: vCards that KContacts does not read all of,
    // calendars that KCalendarCore refuses.
    QStringList Unparseable() const
    {
        QStringList broken;
        KContacts::VCardConverter converter;
        QDirIterator files(Store(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (files.fileName().startsWith('.'))
                continue;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                broken << path;
                continue;
            }
            const QByteArray text = file.readAll();
            if (path.endsWith(QLatin1String(".vcf"))) {
                const int cards = Count(text, "BEGIN:VCARD");
                if (cards == 0 || cards != Count(text, "END:VCARD") ||
                    converter.parseVCards(text).size() != cards)
                    broken << path;
            } else {
                KCalendarCore::MemoryCalendar::Ptr calendar(
                    new KCalendarCore::MemoryCalendar(QTimeZone::utc()));
                KCalendarCore::ICalFormat format;
                if (!format.fromRawString(calendar, text) || !text.contains("END:VCALENDAR"))
                    broken << path;
            }
        }
        return broken;
    }

    struct Outcome
    {
        int lost = 0;    // in neither place
        int both = 0;    // in its folder and in Deleted Items: the moment between copy and journal
        int twice = 0;   // more than once in one place
        int deleted = 0; // in Deleted Items only
        QStringList unparseable;
    };

    Outcome Check() const
    {
        Outcome outcome;
        QList<Item> live;
        for (const QString& folder : {QStringLiteral("contacts"), QStringLiteral("calendar"),
                                      QStringLiteral("tasks"), QStringLiteral("notes")})
            live += Dump(folder, folder);
        const QList<Item> deleted = Dump(QStringLiteral("deleted"), QString());
        for (const Item& item : m_items) {
            const int inFolder = int(live.count(item));
            int inDeleted = 0;
            for (const Item& d : deleted)
                inDeleted += d.subject == item.subject && d.modified == item.modified ? 1 : 0;
            outcome.lost += inFolder + inDeleted == 0 ? 1 : 0;
            outcome.twice += inFolder > 1 || inDeleted > 1 ? 1 : 0;
            outcome.both += inFolder == 1 && inDeleted == 1 ? 1 : 0;
            outcome.deleted += inFolder == 0 && inDeleted == 1 ? 1 : 0;
        }
        // Nothing else shows: no item of another folder, no half item.
        outcome.twice += int(live.size() + deleted.size()) - int(m_items.size()) - outcome.both;
        outcome.unparseable = Unparseable();
        return outcome;
    }

    int DeletedFiles() const { return Files(QStringLiteral("Deleted Items")).size(); }

    // A small store for the trials on unwritable stores: one duplicate contact in vdir files,
    // two in an export file, one duplicate event in a calendar export.
    void WriteSmallStore()
    {
        m_items.clear();
        m_duplicates = 4;
        WriteItem(QStringLiteral("Contacts/ann-1.vcf"), Contact("Ann", "Lee", "ann@example.com", Stamp(1)));
        WriteItem(QStringLiteral("Contacts/ann-2.vcf"), Contact("Ann", "Lee", "ann@example.com", Stamp(2)));
        WriteItem(QStringLiteral("Contacts/export.vcf"),
                  Contact("Bob", "Ray", "bob@example.com", Stamp(3)) +
                      Contact("Cara", "Day", "c@example.com", Stamp(4)) +
                      Contact("Bob", "Ray", "bob@example.com", Stamp(5)) +
                      Contact("Cara", "Day", "c@example.com", Stamp(6)));
        for (const auto& [subject, minute] :
             {qMakePair(QStringLiteral("Ann Lee"), 1), qMakePair(QStringLiteral("Ann Lee"), 2),
              qMakePair(QStringLiteral("Bob Ray"), 3), qMakePair(QStringLiteral("Cara Day"), 4),
              qMakePair(QStringLiteral("Bob Ray"), 5), qMakePair(QStringLiteral("Cara Day"), 6)})
            Add(QStringLiteral("contacts"), subject, minute);
        QString events;
        for (int minute : {7, 8}) {
            events += QStringLiteral(
                          "BEGIN:VEVENT\r\nUID:review-%1\r\nSUMMARY:Review\r\n"
                          "DTSTART;TZID=Europe/Berlin:20240311T090000\r\n"
                          "DTEND;TZID=Europe/Berlin:20240311T100000\r\nLAST-MODIFIED:%2\r\nEND:VEVENT\r\n")
                          .arg(minute)
                          .arg(Stamp(minute));
            Add(QStringLiteral("calendar"), QStringLiteral("Review"), minute);
        }
        WriteItem(QStringLiteral("Calendar/export.ics"), VCalendar(events));
        QVERIFY(QDir().mkpath(Store() + QStringLiteral("/Deleted Items")));
    }

    // Runs the cleaner's road in this process, as a user does, and gives the cleaning page's log.
    QStringList CleanInWindow()
    {
        OpenWindow();
        Click("btnNext");
        Click("btnNext");
        if (!WaitForCleaning())
            return {};
        const QStringList log = LogLines();
        CloseWindow();
        return log;
    }

private slots:
    void killedRunsLoseNoItemAndLeaveEveryFileWhole()
    {
        const int trials = qEnvironmentVariableIsSet("KESTRIN_KILL_TRIALS")
                               ? qEnvironmentVariableIntValue("KESTRIN_KILL_TRIALS")
                               : 12;
        std::mt19937 random(20241216);
        int inProgress = 0;
        int lost = 0;
        int both = 0;
        for (int trial = 0; trial < trials; ++trial) {
            WriteStore();
            QProcess run;
            run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            run.start(QStringLiteral(CLEAN_RUN_PROGRAM), QStringList());
            QVERIFY(run.waitForStarted(30000));
            // Kill once a random number of items has reached Deleted Items (none: while the
            // program starts or reads), a random moment later: inside a move, a copy, a journal
            // line or a rewrite.
            const int target = std::uniform_int_distribution<int>(0, m_duplicates)(random);
            while (run.state() == QProcess::Running && DeletedFiles() < target)
                QThread::usleep(200);
            QThread::usleep(std::uniform_int_distribution<int>(0, 3000)(random));
            run.kill();
            run.waitForFinished(30000);

            const Outcome outcome = Check();
            QVERIFY2(outcome.lost == 0,
                     qPrintable(QStringLiteral("trial %1: %2 items lost").arg(trial).arg(outcome.lost)));
            QVERIFY2(outcome.twice == 0,
                     qPrintable(QStringLiteral("trial %1: items shown twice").arg(trial)));
            QVERIFY2(outcome.both == 0, qPrintable(QStringLiteral("trial %1: %2 items in their folder and "
                                                                  "in Deleted Items")
                                                       .arg(trial)
                                                       .arg(outcome.both)));
            QVERIFY2(
                outcome.unparseable.isEmpty(),
                qPrintable(QStringLiteral("trial %1: %2").arg(trial).arg(outcome.unparseable.join(", "))));
            const int deleted = outcome.deleted + outcome.both;
            inProgress += deleted > 0 && deleted < m_duplicates ? 1 : 0;
            lost += outcome.lost;
            both += outcome.both;
        }
        qInfo("%d kill trials: %d killed while deleting, %d items lost, %d items in their folder and in "
              "Deleted Items",
              trials, inProgress, lost, both);
        // The kills must have hit runs at work for the trials to mean anything.
        QVERIFY(inProgress >= trials / 3);

        // A run left alone deletes every duplicate and loses nothing.
        WriteStore();
        QProcess run;
        run.start(QStringLiteral(CLEAN_RUN_PROGRAM), QStringList());
        QVERIFY(run.waitForFinished(120000));
        QCOMPARE(run.exitCode(), 0);
        const Outcome outcome = Check();
        QCOMPARE(outcome.lost, 0);
        QCOMPARE(outcome.both, 0);
        QCOMPARE(outcome.deleted, m_duplicates);
        QVERIFY(outcome.unparseable.isEmpty());
    }

    void aFullDiskFailsTheDeletionsThatWriteAndKeepsTheSettings()
    {
        const QString data = HomePath() + QStringLiteral("/data");
        QVERIFY(QDir().mkpath(data));
        QString why;
        const auto mount = ScopedMount::Tmpfs(data, 2 << 20, &why);
        if (!mount)
            QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs for the full disk (%1): it needs root with "
                                            "CAP_SYS_ADMIN")
                                 .arg(why)));
        WriteSmallStore();
        // The settings as a first run leaves them, while there is room.
        OpenWindow();
        CloseWindow();
        const QByteArray settings = ReadIni().toUtf8();
        QVERIFY(settings.contains("[OLKestroOption]"));
        QVERIFY(FillUp(data));
        const QMap<QString, QByteArray> before = Snapshot(Store());

        const QStringList log = CleanInWindow();
        QVERIFY(!log.isEmpty());
        // Every deletion writes into Deleted Items: a copy, or for a vdir file (which moves by a
        // rename, needing no room) the line of the history that lets the run be undone. A full
        // disk refuses each, and nothing is deleted that could not be put back.
        QCOMPARE(log.count(QStringLiteral("Deletion failed.")), 4);
        QCOMPARE(log.count(QStringLiteral("Deletion succeeded.")), 0);
        QVERIFY(log.contains(QStringLiteral("\t0 duplicate contact items deleted.")));
        QVERIFY(log.contains(QStringLiteral("\t0 duplicate calendar items deleted.")));
        const Outcome outcome = Check();
        QCOMPARE(outcome.lost, 0);
        QCOMPARE(outcome.both, 0);
        QCOMPARE(outcome.twice, 0);
        QCOMPARE(outcome.deleted, 0);
        QVERIFY2(outcome.unparseable.isEmpty(), qPrintable(outcome.unparseable.join(", ")));
        // The export files are as they were, and nothing half-written was left behind.
        const QMap<QString, QByteArray> after = Snapshot(Store());
        for (const QString& file :
             {QStringLiteral("/Contacts/export.vcf"), QStringLiteral("/Calendar/export.ics")})
            QCOMPARE(after.value(Store() + file), before.value(Store() + file));
        QCOMPARE(after.size(), before.size());
        // The save at the end found no room: the settings file is the one from before.
        QCOMPARE(ReadIni().toUtf8(), settings);
    }

    void aReadOnlyStoreFailsEveryDeletionAndChangesNothing()
    {
        WriteSmallStore();
        QString why;
        const auto mount = ScopedMount::ReadOnly(Store(), &why);
        if (!mount)
            QSKIP(qPrintable(
                QStringLiteral("cannot make a read-only bind mount of the store (%1): it needs root "
                               "with CAP_SYS_ADMIN")
                    .arg(why)));
        const QMap<QString, QByteArray> before = Snapshot(Store());
        const QStringList log = CleanInWindow();
        QVERIFY(!log.isEmpty());
        QCOMPARE(log.count(QStringLiteral("Deletion failed.")), m_duplicates);
        QCOMPARE(log.count(QStringLiteral("Deletion succeeded.")), 0);
        QVERIFY(log.contains(QStringLiteral("\t0 duplicate contact items deleted.")));
        const Outcome outcome = Check();
        QCOMPARE(outcome.lost, 0);
        QCOMPARE(outcome.deleted, 0);
        QCOMPARE(Snapshot(Store()), before);
        // The settings live outside the store and were saved.
        QVERIFY(ReadIni().contains(QStringLiteral("[OLKestroOption]")));
    }
};

QTEST_MAIN(CleaningTrialTest)
#include "CleaningTrialTest.moc"
