// pimstore and server accounts: init --url/--user adds a profile that stores no password and keeps
// only Deleted Items locally, profiles lists it, and dump reads the server with the password from
// standard input.

#include "tests/platform/outlook/dav/DavFixture.h"

#include <filesystem>
#include <fstream>

namespace {
using DavPimstoreTest = DavFixture;

std::string ReadText(const std::string& path)
{
    // The file is read as raw bytes, so the line-end checks see exactly what was written. One that
    // cannot be opened yields an empty string instead of an error.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
} // namespace

TEST_F(DavPimstoreTest, InitAddsAServerProfileThatStoresNoPassword)
{
    const QString url = m_server.Url(QStringLiteral("ann/"));
    const ToolRun init = Pimstore({"init", "Work", "--url", url, "--user", "ann"});
    ASSERT_EQ(init.status, 0) << init.err.toStdString();
    const QString store = QString::fromStdString(Home()) + QStringLiteral("/data/pimstore/Work");
    // An exact match on the whole output also shows that Work is the only profile listed, on one
    // tab-separated line.
    EXPECT_EQ(Pimstore({"profiles"}).out,
              QStringLiteral("Work\t%1\tdefault\tserver\t%2\tann\n").arg(store, url));
    const std::string ini = ReadText(Home() + "/config/pimstore/profiles.ini");
    EXPECT_NE(ini.find("Url=" + url.toStdString() + "\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("User=ann\n"), std::string::npos) << ini;
    // This would pass on an empty or missing file too; the two searches above are what prove that
    // the file was read.
    EXPECT_EQ(ini.find("Password"), std::string::npos) << ini;
    EXPECT_TRUE(std::filesystem::is_directory(store.toStdString() + "/Deleted Items"));
    EXPECT_FALSE(std::filesystem::exists(store.toStdString() + "/Contacts"));
}

TEST_F(DavPimstoreTest, InitRefusesWhatAServerProfileCannotHave)
{
    const QString url = m_server.Url();
    const QStringList wrong[] = {
        {"init", "Work", "--url", "http://dav.example.org/", "--user", "ann"},
        {"init", "Work", "--url", QString(url).replace("://", "://ann:secret@"), "--user", "ann"},
        {"init", "Work", "--user", "ann"},
        {"init", "Work", "--url", url, "--user", "ann", "--password-stdin"},
    };
    for (const QStringList& arguments : wrong) {
        const ToolRun run = Pimstore(arguments, "secret\n");
        EXPECT_EQ(run.status, 2) << arguments.join(' ').toStdString();
        EXPECT_FALSE(run.err.contains("secret")) << run.err.toStdString();
        // The cases share one home directory, so a profile file left by one of them would fail the
        // later ones as well.
        EXPECT_FALSE(std::filesystem::exists(Home() + "/config/pimstore/profiles.ini"));
    }
}

TEST_F(DavPimstoreTest, DumpReadsTheServerWithThePasswordFromStandardInput)
{
    ASSERT_EQ(m_server.MakeAddressBook("ann/contacts/", "Friends"), 201);
    ASSERT_EQ(
        m_server.Put("ann/contacts/ann.vcf", Contact("ann", "Ann Lee", "EMAIL:ann@example.org\r\n")).status,
        201);
    ASSERT_EQ(Pimstore({"init", "Work", "--url", m_server.Url(), "--user", "ann"}).status, 0);

    const ToolRun dump = Pimstore({"dump", "Work", "contacts", "--password-stdin"}, "secret\n");
    ASSERT_EQ(dump.status, 0) << dump.err.toStdString();
    ASSERT_TRUE(dump.out.endsWith('\n'));
    // The final line end is cut off first so that it does not stick to the last field. The count
    // below also shows that there is a single row: two rows of 12 fields have 22 tabs between them
    // and would split into 23.
    const QStringList fields = dump.out.chopped(1).split('\t');
    ASSERT_EQ(fields.size(), 12) << dump.out.toStdString();
    EXPECT_EQ(fields[0], QStringLiteral("Friends"));
    EXPECT_EQ(fields[1], QStringLiteral("40"));
    EXPECT_EQ(fields[3], QStringLiteral("Ann Lee"));
    EXPECT_EQ(fields[7], QStringLiteral("ann@example.org"));

    for (const QByteArray& password : {QByteArray("Wr0ng-pa55word\n"), QByteArray()}) {
        const ToolRun refused = Pimstore({"dump", "Work", "contacts", "--password-stdin"}, password);
        EXPECT_NE(refused.status, 0);
        EXPECT_TRUE(refused.out.isEmpty());
        EXPECT_FALSE(refused.err.contains("Wr0ng")) << refused.err.toStdString();
    }
    // Without the option the request still goes out and the server's answer is reported, with
    // status 1 and not the 2 of refused arguments.
    const ToolRun withoutPassword = Pimstore({"dump", "Work", "contacts"});
    EXPECT_EQ(withoutPassword.status, 1);
    EXPECT_TRUE(withoutPassword.err.contains("HTTP 401")) << withoutPassword.err.toStdString();
}
