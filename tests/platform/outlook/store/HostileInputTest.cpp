// Items and folder trees on which the libraries under the stand-in, or the stand-in's own walk,
// used to loop for ever or work without bound. Each read runs in a child process that is killed
// when it has not finished after a generous while, so that a regression fails the test instead
// of hanging the suite. The inputs are files of tests/data/pimstore/hostile.

#include "tests/platform/outlook/StoreFixture.h"

#include "platform/outlook/format/OutlookDate.h"
#include "platform/outlook/base/StandinLog.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// What one item of a read showed: where it was and the members these tests look at.
struct ReadItem
{
    QString folder;
    QString subject;
    QString body;
    QString start;
    QString patternEnd;
};

struct BoundedRead
{
    bool finished = false;
    std::vector<ReadItem> items;
    QStringList reports;

    QStringList Subjects() const
    {
        QStringList subjects;
        for (const ReadItem& item : items)
            subjects << item.subject;
        return subjects;
    }
    const ReadItem* Find(const QString& subject) const
    {
        for (const ReadItem& item : items)
            if (item.subject == subject)
                return &item;
        return nullptr;
    }
    int ReportsWith(const QString& part) const
    {
        int count = 0;
        for (const QString& line : reports)
            count += line.contains(part) ? 1 : 0;
        return count;
    }
};

// Longer than any of these reads takes, under the sanitizers too; far shorter than the old
// behaviour, which never ended or took many minutes.
constexpr int kReadTimeoutSeconds = 60;

QString Escaped(QString text)
{
    return text.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"))
        .replace(QLatin1Char('\r'), QLatin1String("\\r"))
        .replace(QLatin1Char('\t'), QLatin1String("\\t"));
}

QString Unescaped(const QString& text)
{
    QString plain;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar next = text[++i];
            plain += next == QLatin1Char('n')   ? QChar('\n')
                     : next == QLatin1Char('r') ? QChar('\r')
                     : next == QLatin1Char('t') ? QChar('\t')
                                                : next;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

class HostileInputTest : public StoreFixture
{
protected:
    // Reads default folder `number` with its sub-folders, as the cleaner does, in a child process.
    BoundedRead ReadBounded(int number)
    {
        BoundedRead read;
        int channel[2];
        if (::pipe(channel) != 0)
            return read;
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(channel[0]);
            QStringList lines;
            Collect(Folder(number), QString(), &lines);
            for (const QString& report : Reports())
                lines << QStringLiteral("report\t") + Escaped(report);
            const QByteArray out = (lines.join(QLatin1Char('\n')) + QStringLiteral("\nend\n")).toUtf8();
            for (qsizetype written = 0; written < out.size();) {
                const ssize_t n =
                    ::write(channel[1], out.constData() + written, std::size_t(out.size() - written));
                if (n <= 0)
                    ::_exit(1);
                written += n;
            }
            ::_exit(0);
        }
        ::close(channel[1]);
        QByteArray out;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kReadTimeoutSeconds);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd wait{channel[0], POLLIN, 0};
            if (left.count() <= 0 || ::poll(&wait, 1, int(left.count())) <= 0)
                break;
            char buffer[65536];
            const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            out.append(buffer, int(n));
        }
        ::close(channel[0]);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        read.finished = out.endsWith("\nend\n");
        for (const QString& line : QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList fields = line.split(QLatin1Char('\t'));
            if (fields.size() == 2 && fields[0] == QLatin1String("report"))
                read.reports << Unescaped(fields[1]);
            else if (fields.size() == 6 && fields[0] == QLatin1String("item"))
                read.items.push_back(ReadItem{Unescaped(fields[1]), Unescaped(fields[2]),
                                              Unescaped(fields[3]), fields[4], fields[5]});
        }
        return read;
    }

    // The items of a folder, then of its sub-folders, depth first.
    static void Collect(const DispatchRef& folder, const QString& path, QStringList* lines)
    {
        const QString here = path.isEmpty() ? folder.Text(u"Name") : path + '/' + folder.Text(u"Name");
        for (const DispatchRef& item : Items(folder)) {
            const DispatchRef pattern =
                item.Bool(u"IsRecurring") ? item.CallObject(u"GetRecurrencePattern") : DispatchRef();
            *lines << QStringList{QStringLiteral("item"),
                                  Escaped(here),
                                  Escaped(item.Text(u"Subject")),
                                  Escaped(item.Text(u"Body")),
                                  item.Lookup(u"Start") == S_OK ? OutlookDate::Format(item.Date(u"Start"))
                                                                : QString(),
                                  pattern ? OutlookDate::Format(pattern.Date(u"PatternEndDate")) : QString()}
                          .join(QLatin1Char('\t'));
        }
        for (const DispatchRef& sub : SubFolders(folder))
            Collect(sub, here, lines);
    }

    std::string Hostile(const std::string& name) const
    {
        std::ifstream in(FixturePath("hostile/" + name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};
} // namespace

TEST_F(HostileInputTest, AQuotedPrintableValueRunningIntoTheEndOfItsVCardIsSkippedAndTheRestRead)
{
    CopyFixture("hostile/qp-soft-break-at-end.vcf", "Contacts/export.vcf");
    const BoundedRead read = ReadBounded(10);
    ASSERT_TRUE(read.finished) << "the read did not end";
    EXPECT_EQ(read.Subjects(), QStringList{QStringLiteral("Bruno Lima")});
    // A soft line break that continues on the next line is still joined.
    ASSERT_TRUE(read.Find(QStringLiteral("Bruno Lima")));
    EXPECT_EQ(read.Find(QStringLiteral("Bruno Lima"))->body, QStringLiteral("First line\r\nSecond line"));
    EXPECT_EQ(read.ReportsWith(QStringLiteral(
                  "export.vcf at line 1: a quoted-printable value runs into the end of the vCard")),
              1);
}

TEST_F(HostileInputTest, RecurrencesWhoseEndCannotBeWorkedOutInBoundedTimeAreSkippedAndReported)
{
    const struct
    {
        const char* fixture;
        int folder;                          // Calendar, or Tasks for the file's to-dos
        QStringList read;                    // subjects, in file order
        QList<QPair<QString, QString>> ends; // subject, PatternEndDate
        QStringList skipped;                 // report texts, each once
    } cases[] = {
        {"recurrence-without-start.ics",
         9,
         {QStringLiteral("Daily until")},
         {{QStringLiteral("Daily until"), QStringLiteral("2024-03-28 00:00:00")}},
         {QStringLiteral("at line 4: its recurrence has an end but no valid start"),
          QStringLiteral("at line 9: its recurrence has an end but no valid start"),
          QStringLiteral("at line 15: its recurrence has an end but no valid start")}},
        {"recurrence-without-start.ics",
         13,
         {QStringLiteral("Task with a due date")},
         {{QStringLiteral("Task with a due date"), QStringLiteral("2024-03-29 00:00:00")}},
         {QStringLiteral("at line 4: its recurrence has an end but no valid start"),
          QStringLiteral("at line 9: its recurrence has an end but no valid start"),
          QStringLiteral("at line 15: its recurrence has an end but no valid start")}},
        {"recurrence-costly.ics",
         9,
         {QStringLiteral("Last weekday of the month"), QStringLiteral("Leap day"),
          QStringLiteral("Daily on leap days")},
         {{QStringLiteral("Last weekday of the month"), QStringLiteral("2024-03-29 00:00:00")},
          // Rare, but not never: the third leap day from 2024, the second after 2024's.
          {QStringLiteral("Leap day"), QStringLiteral("2032-02-29 00:00:00")},
          {QStringLiteral("Daily on leap days"), QStringLiteral("2032-02-29 00:00:00")}},
         {QStringLiteral("at line 4: its recurrence rule combines too many BY parts"),
          QStringLiteral("at line 10: its recurrence would take too long to work out"),
          QStringLiteral("at line 16: its recurrence would take too long to work out"),
          // A COUNT rule that never occurs: the library would walk year after year for it.
          QStringLiteral("at line 28: its recurrence would take too long to work out")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        fs::remove_all(Store() + "/Calendar");
        CopyFixture(std::string("hostile/") + c.fixture, "Calendar/items.ics");
        const BoundedRead read = ReadBounded(c.folder);
        ASSERT_TRUE(read.finished) << "the read did not end";
        EXPECT_EQ(read.Subjects(), c.read);
        for (const auto& [subject, end] : c.ends) {
            ASSERT_TRUE(read.Find(subject)) << subject.toStdString();
            EXPECT_EQ(read.Find(subject)->patternEnd, end) << subject.toStdString();
        }
        for (const QString& report : c.skipped)
            EXPECT_EQ(read.ReportsWith(report), 1) << report.toStdString();
    }
}

TEST_F(HostileInputTest, AnExportWithManyTimeZonesIsReadWithEachZoneResolvedOnce)
{
    // 100 zones of names no system zone has and 2000 events among them: the library matched
    // every zone against the system's zones for every event, for many minutes.
    const std::string fixture = Hostile("zone-and-event.ics");
    const std::size_t zonesBegin = fixture.find("BEGIN:VTIMEZONE");
    const std::size_t eventsBegin = fixture.find("BEGIN:VEVENT");
    const std::size_t eventsEnd = fixture.find("END:VCALENDAR");
    ASSERT_NE(eventsEnd, std::string::npos);
    const std::string zones = fixture.substr(zonesBegin, eventsBegin - zonesBegin);
    const std::string events = fixture.substr(eventsBegin, eventsEnd - eventsBegin);
    auto renamed = [](std::string text, int copy) {
        for (const char* zone : {"Kestrin Five", "Kestrin Central"}) {
            const std::string name = std::string(zone) + ' ' + std::to_string(copy);
            for (std::size_t at = text.find(zone); at != std::string::npos;
                 at = text.find(zone, at + name.size()))
                text.replace(at, std::strlen(zone), name);
        }
        return text;
    };
    std::string file = fixture.substr(0, zonesBegin);
    for (int copy = 0; copy < 50; ++copy)
        file += renamed(zones, copy);
    for (int copy = 0; copy < 1000; ++copy)
        file += renamed(events, copy % 50);
    file += "END:VCALENDAR\r\n";
    Write("Calendar/export.ics", file);

    const BoundedRead read = ReadBounded(9);
    ASSERT_TRUE(read.finished) << "the read did not end";
    ASSERT_EQ(read.items.size(), 2000u);
    // Local time is Berlin's: 10:00 at +05:00 is 06:00 in March; 10:00 in July at the zone's
    // summer offset (+02:00, as Berlin's) stays 10:00.
    for (std::size_t i = 0; i < read.items.size(); i += 2) {
        EXPECT_EQ(read.items[i].start, QStringLiteral("2024-03-01 06:00:00")) << i;
        EXPECT_EQ(read.items[i + 1].start, QStringLiteral("2024-07-01 10:00:00")) << i + 1;
    }
    EXPECT_EQ(read.reports, QStringList());
}

TEST_F(HostileInputTest, ACalendarWithoutVersionIsReadAsVersionTwo)
{
    CopyFixture("hostile/calendar-without-version.ics", "Calendar/hand.ics");
    const BoundedRead read = ReadBounded(9);
    ASSERT_TRUE(read.finished);
    EXPECT_EQ(read.Subjects(), QStringList{QStringLiteral("Written by hand")});
    ASSERT_EQ(read.items.size(), 1u);
    EXPECT_EQ(read.items[0].start, QStringLiteral("2024-03-01 10:00:00"));
    EXPECT_EQ(read.reports, QStringList());
    // The file itself is left as it is.
    EXPECT_EQ(Read("Calendar/hand.ics"), Hostile("calendar-without-version.ics"));
}

TEST_F(HostileInputTest, ALinkBackToTheStoreNeverShowsDeletedItems)
{
    Write("Contacts/ann.vcf", VCard("a", "FN:Ann\r\n"));
    Write("Deleted Items/old.vcf", VCard("d", "FN:Deleted copy\r\n"));
    Write("Calendar/meeting.ics", Calendar("BEGIN:VEVENT\r\nUID:m\r\nSUMMARY:Meeting\r\n"
                                           "DTSTART:20240301T090000Z\r\nEND:VEVENT\r\n"));
    ASSERT_EQ(::symlink("..", (Store() + "/Contacts/loop").c_str()), 0);
    ASSERT_EQ(::symlink("../Deleted Items", (Store() + "/Calendar/bin").c_str()), 0);
    const BoundedRead contacts = ReadBounded(10);
    ASSERT_TRUE(contacts.finished);
    EXPECT_FALSE(contacts.Find(QStringLiteral("Deleted copy")));
    EXPECT_TRUE(contacts.Find(QStringLiteral("Ann")));
    EXPECT_EQ(contacts.ReportsWith(QStringLiteral("loop/Deleted Items: it leads into Deleted Items")), 1);
    EXPECT_EQ(contacts.ReportsWith(QStringLiteral("loop/Contacts: it leads back to a folder above it")), 1);
    // Deleted Items read itself shows its items; a link into it from elsewhere is not followed.
    const BoundedRead deleted = ReadBounded(3);
    EXPECT_EQ(deleted.Subjects(), QStringList{QStringLiteral("Deleted copy")});
    const BoundedRead calendar = ReadBounded(9);
    EXPECT_EQ(calendar.Subjects(), QStringList{QStringLiteral("Meeting")});
    EXPECT_EQ(calendar.ReportsWith(QStringLiteral("Calendar/bin: it leads into Deleted Items")), 1);
}

TEST_F(HostileInputTest, EachRealFolderIsReadOnceWhateverLinksLeadToIt)
{
    // Sixteen levels, each with two links to the next: 65,536 paths to the one vCard at the bottom.
    const std::string tree = Home() + "/tree";
    for (int level = 0; level <= 16; ++level)
        fs::create_directories(tree + "/t" + std::to_string(level));
    for (int level = 0; level < 16; ++level)
        for (const char* link : {"a", "b"})
            ASSERT_EQ(::symlink(("../t" + std::to_string(level + 1)).c_str(),
                                (tree + "/t" + std::to_string(level) + "/" + link).c_str()),
                      0);
    std::ofstream(tree + "/t16/deep.vcf") << VCard("deep", "FN:At the bottom\r\n");
    Write("Contacts/ann.vcf", VCard("a", "FN:Ann\r\n"));
    ASSERT_EQ(::symlink((tree + "/t0").c_str(), (Store() + "/Contacts/tree").c_str()), 0);
    // A file that is a link to itself, in a folder that a second link reaches too.
    fs::create_directories(Store() + "/Contacts/A");
    ASSERT_EQ(::symlink("self.vcf", (Store() + "/Contacts/A/self.vcf").c_str()), 0);
    ASSERT_EQ(::symlink("A", (Store() + "/Contacts/B").c_str()), 0);

    const BoundedRead read = ReadBounded(10);
    ASSERT_TRUE(read.finished) << "the read did not end";
    EXPECT_EQ(read.Subjects(), (QStringList{QStringLiteral("Ann"), QStringLiteral("At the bottom")}));
    ASSERT_TRUE(read.Find(QStringLiteral("At the bottom")));
    EXPECT_EQ(read.Find(QStringLiteral("At the bottom"))->folder,
              QStringLiteral("Contacts/tree/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a"));
    EXPECT_EQ(read.ReportsWith(QStringLiteral("self.vcf")), 1);
    EXPECT_EQ(read.ReportsWith(QStringLiteral("Contacts/B: it is ")), 1);
}
