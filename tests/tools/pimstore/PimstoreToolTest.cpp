// The pimstore tool as a user runs it: its commands, exit statuses and errors, sample data that is
// the same for the same seed and holds duplicates, and dumps as the object model reports items.

#include "tests/platform/outlook/StoreFixture.h"

#include <QRegularExpression>
#include <QSet>

#include <fstream>
#include <sys/stat.h>

namespace {
// Adds a way to compare dumps of different profiles to what StoreFixture offers for running the
// tool and writing store files.
class PimstoreToolTest : public StoreFixture
{
protected:
    // A dump's lines without the EntryID column, which names the file an item lies in.
    static QStringList WithoutEntryIds(const QString& dump)
    {
        // Equal items in two profiles lie in different files, so their third column differs and
        // has to go before dumps are compared. Lines with fewer than three columns pass through
        // unchanged.
        QStringList lines;
        for (const QString& line : dump.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            QStringList fields = line.split(QLatin1Char('\t'));
            if (fields.size() > 2)
                fields.removeAt(2);
            lines << fields.join(QLatin1Char('\t'));
        }
        return lines;
    }
};
} // namespace

TEST_F(PimstoreToolTest, HelpAndWrongUsage)
{
    const ToolRun help = Pimstore({QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: pimstore COMMAND")));
    // In order: no command, an unknown command, a missing profile, a missing folder, an unknown
    // folder, a count that is not a number, and a profile name that would lead out of the data
    // folder.
    const QStringList wrong[] = {
        {},
        {QStringLiteral("fly")},
        {QStringLiteral("demo")},
        {QStringLiteral("dump"), QStringLiteral("Outlook")},
        {QStringLiteral("dump"), QStringLiteral("Outlook"), QStringLiteral("mail")},
        {QStringLiteral("demo"), QStringLiteral("Outlook"), QStringLiteral("--contacts"),
         QStringLiteral("many")},
        {QStringLiteral("init"), QStringLiteral("../up")},
    };
    for (const QStringList& arguments : wrong) {
        const ToolRun run = Pimstore(arguments);
        // Status 2 marks wrong usage; a well-formed command that is refused, such as a dump
        // without its password, ends with 1.
        EXPECT_EQ(run.status, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("pimstore: "))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}

TEST_F(PimstoreToolTest, InitAddsAProfileAndItsPrivateStore)
{
    // Before any init, a built-in Outlook profile is listed as the default. Once Work has been
    // added, the list holds Work alone, and Work is the default.
    EXPECT_EQ(
        Pimstore({QStringLiteral("profiles")}).out,
        QStringLiteral("Outlook\t%1/data/pimstore/Outlook\tdefault\n").arg(QString::fromStdString(Home())));
    ASSERT_EQ(Pimstore({QStringLiteral("init"), QStringLiteral("Work")}).status, 0);
    const ToolRun profiles = Pimstore({QStringLiteral("profiles")});
    EXPECT_EQ(profiles.out,
              QStringLiteral("Work\t%1/data/pimstore/Work\tdefault\n").arg(QString::fromStdString(Home())));
    for (const char* folder : {"Contacts", "Calendar", "Tasks", "Notes", "Deleted Items"}) {
        struct stat st;
        ASSERT_EQ(::stat((Home() + "/data/pimstore/Work/" + folder).c_str(), &st), 0) << folder;
        // Only the owner may enter the store's folders or list them.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }
}

TEST_F(PimstoreToolTest, APasswordIsKeptAsAHashAndAskedForByDump)
{
    // The password arrives on standard input, so it does not appear among the command's arguments.
    // The profile file must then hold a PBKDF2 hash and no trace of the text.
    ASSERT_EQ(Pimstore({QStringLiteral("init"), QStringLiteral("Safe"), QStringLiteral("--password-stdin")},
                       "s3cret words\n")
                  .status,
              0);
    std::ifstream in(Home() + "/config/pimstore/profiles.ini");
    const std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(ini.find("s3cret"), std::string::npos);
    EXPECT_NE(ini.find("PasswordHash=pbkdf2-sha256$"), std::string::npos);

    // Without the password option the dump must fail with status 1; the same command given the
    // password on standard input then succeeds.
    const ToolRun refused =
        Pimstore({QStringLiteral("dump"), QStringLiteral("Safe"), QStringLiteral("contacts")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("refused the password")));
    EXPECT_FALSE(refused.err.contains(QStringLiteral("s3cret")));
    const ToolRun allowed = Pimstore({QStringLiteral("dump"), QStringLiteral("Safe"),
                                      QStringLiteral("contacts"), QStringLiteral("--password-stdin")},
                                     "s3cret words\n");
    EXPECT_EQ(allowed.status, 0) << allowed.err.toStdString();
}

TEST_F(PimstoreToolTest, DemoDataIsTheSameForASeedAndHoldsDuplicates)
{
    // The counts add up to 120 items. At a rate of 0.25, 30 events give 7.5 copies and 10 notes
    // give 2.5, which become 8 and 3, so halves round up.
    const QStringList sizes{
        QStringLiteral("--contacts"), QStringLiteral("60"),      QStringLiteral("--events"),
        QStringLiteral("30"),         QStringLiteral("--tasks"), QStringLiteral("20"),
        QStringLiteral("--notes"),    QStringLiteral("10"),      QStringLiteral("--dup-rate"),
        QStringLiteral("0.25"),       QStringLiteral("--seed"),  QStringLiteral("9")};
    // Two profiles are filled with identical arguments, seed included, so that their dumps can be
    // compared.
    ASSERT_EQ(Pimstore({QStringLiteral("init"), QStringLiteral("A")}).status, 0);
    ASSERT_EQ(Pimstore({QStringLiteral("init"), QStringLiteral("B")}).status, 0);
    const ToolRun demo = Pimstore(QStringList{QStringLiteral("demo"), QStringLiteral("A")} + sizes);
    ASSERT_EQ(demo.status, 0) << demo.err.toStdString();
    // 120 items, a quarter of each kind copies (15 + 8 + 5 + 3, rounded per kind).
    EXPECT_TRUE(demo.out.startsWith(QStringLiteral("120 items written"))) << demo.out.toStdString();
    ASSERT_EQ(Pimstore(QStringList{QStringLiteral("demo"), QStringLiteral("B")} + sizes).status, 0);
    // Sample data goes only into an empty store: a second run on A is refused, which also keeps A
    // comparable with B below.
    const ToolRun again = Pimstore(QStringList{QStringLiteral("demo"), QStringLiteral("A")} + sizes);
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("not empty")));

    for (const char* folder : {"contacts", "calendar", "tasks", "notes"}) {
        const ToolRun a =
            Pimstore({QStringLiteral("dump"), QStringLiteral("A"), QString::fromLatin1(folder)});
        const ToolRun b =
            Pimstore({QStringLiteral("dump"), QStringLiteral("B"), QString::fromLatin1(folder)});
        ASSERT_EQ(a.status, 0) << folder;
        EXPECT_TRUE(a.err.isEmpty()) << a.err.toStdString();
        // The lists are compared in order, so the sequence of items must match as well as their
        // content.
        EXPECT_EQ(WithoutEntryIds(a.out), WithoutEntryIds(b.out)) << folder;
    }

    // Contacts under the default criteria (first, middle and last name and first e-mail address,
    // letter case counting): the 15 copies are the only duplicates; no two originals share a name.
    const QStringList lines =
        Pimstore({QStringLiteral("dump"), QStringLiteral("A"), QStringLiteral("contacts")})
            .out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), 60);
    QSet<QString> keys;
    QSet<QString> names;
    for (const QString& line : lines) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        // Checked with ASSERT because the lines below index into the columns.
        ASSERT_EQ(fields.size(), 12);
        EXPECT_TRUE(fields[0] == QLatin1String("Contacts") ||
                    fields[0] == QLatin1String("Contacts/Imported"));
        EXPECT_EQ(fields[1], QStringLiteral("40"));
        // Columns 4 to 7 are the three name parts and the first e-mail address, which together
        // form the duplicate key; the next line takes the names alone.
        keys << fields.mid(4, 4).join(QLatin1Char('|'));
        names << fields.mid(4, 3).join(QLatin1Char('|'));
    }
    // 60 contacts less 15 copies leave 45 distinct keys. The same count for names alone shows that
    // no two originals differ merely in their address.
    EXPECT_EQ(keys.size(), 45);
    EXPECT_EQ(names.size(), 45);
    // The count of 4 belongs to this seed and these sizes, so a change in how sample data is
    // generated can alter it. The tab in the pattern ends the folder column, which excludes longer
    // folder names.
    EXPECT_TRUE(lines.filter(QRegularExpression(QStringLiteral("^Contacts/Imported\t"))).size() == 4);
}

TEST_F(PimstoreToolTest, ControlCharactersCannotReachTheTerminal)
{
    // A name that would retitle the terminal window, clear the screen and ring its bell; C1
    // controls (here CSI, U+009B) act like ESC sequences on some terminals.
    Write("Contacts/hostile.vcf",
          VCard("h", "FN:Evil\x1b]0;owned\x07 \x1b[2J\x7f\xc2\x9b!\r\nN:Evil;\x1b[31m\r\n"));
    // Here the escape sequence sits in a folder name, which the dump prints in its first column.
    Write("Contacts/Red\x1b[31mFolder/x.vcf", VCard("x", "FN:Inside\r\n"));
    // This file cannot be parsed, so its name, which also holds an escape sequence, has to reach
    // the error output.
    Write("Contacts/bad\x1b[2J.vcf", "no vCard at all\r\n");
    // Both forms of the dump are run, since the escaping must hold with and without --all.
    for (const QStringList& extra : {QStringList(), QStringList{QStringLiteral("--all")}}) {
        const ToolRun dump = Pimstore(
            QStringList{QStringLiteral("dump"), QStringLiteral("Outlook"), QStringLiteral("contacts")} +
            extra);
        ASSERT_EQ(dump.status, 0);
        // Each character of both outputs is checked. Tab and line feed are allowed as separators;
        // anything else below 0x20, or from 0x7f up to 0x9f, fails.
        for (const QString& output : {dump.out, dump.err})
            for (const QChar c : output)
                EXPECT_TRUE(c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
                            !(c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0)))
                    << "control character " << c.unicode();
        EXPECT_TRUE(dump.out.contains(QStringLiteral("Evil\\x1b]0;owned\\x07 \\x1b[2J\\x7f\\u009b!")))
            << dump.out.toStdString();
        EXPECT_TRUE(dump.out.contains(QStringLiteral("Contacts/Red\\x1b[31mFolder\t")))
            << dump.out.toStdString();
        // An unreadable file does not fail the dump, whose status is 0 above, but it is named
        // among the errors.
        EXPECT_TRUE(dump.err.contains(QStringLiteral("bad\\x1b[2J.vcf"))) << dump.err.toStdString();
    }
}

TEST_F(PimstoreToolTest, TheDocumentationHoldsTheMemberTable)
{
    const ToolRun members = Pimstore({QStringLiteral("members")});
    ASSERT_EQ(members.status, 0);
    EXPECT_TRUE(members.out.startsWith(QStringLiteral("| Member | Type | Objects | Source |")));
    // KESTRIN_DOCS has to be defined by the build as the path of the documentation folder.
    std::ifstream in(std::string(KESTRIN_DOCS) + "/pimstore.md");
    const std::string docs((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The whole output must occur in the document unchanged, so a change to the member table needs
    // the new output copied there too.
    EXPECT_NE(docs.find(members.out.toStdString()), std::string::npos)
        << "docs/pimstore.md must hold the output of `pimstore members` as it is";
}
