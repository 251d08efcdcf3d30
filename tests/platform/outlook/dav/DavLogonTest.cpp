// Logging on to a server account: a wrong password, a server that is down, a certificate no one
// trusts and an address the password may not travel to each make Logon fail with one clear
// line naming the status, never the password; a server profile never opens without Logon.

#include "tests/platform/outlook/dav/DavFixture.h"

#include "platform/outlook/dav/DavClient.h"

#include <filesystem>
#include <fstream>

namespace {
using DavLogonTest = DavFixture;

const QString kWrongPassword = QStringLiteral("Wr0ng-pa55word");

bool MentionsPassword(const QStringList& reports)
{
    for (const QString& line : reports)
        if (line.contains(kWrongPassword) || line.contains(QStringLiteral("secret")))
            return true;
    return false;
}
} // namespace

TEST_F(DavLogonTest, TheRightPasswordOpensTheAccount)
{
    ASSERT_EQ(m_server.MakeAddressBook("ann/contacts/"), 201);
    WriteProfile();
    HRESULT status = E_FAIL;
    const DispatchRef nameSpace = LogOn(QStringLiteral("secret"), &status);
    EXPECT_EQ(status, S_OK) << Reports().join('\n').toStdString();
    EXPECT_EQ(nameSpace.Text(u"CurrentProfileName"), QStringLiteral("Work"));
    EXPECT_EQ(DefaultFolder(nameSpace, 10).Text(u"Name"),
              QStringLiteral("ann/contacts")); // as Radicale names it
}

TEST_F(DavLogonTest, AWrongPasswordIsRefusedWithTheStatusOnly)
{
    WriteProfile();
    HRESULT status = S_OK;
    LogOn(kWrongPassword, &status);
    EXPECT_EQ(status, E_ACCESSDENIED);
    EXPECT_TRUE(
        Reported(QStringLiteral("profile \"Work\": the server refused the user name or password (HTTP 401)")))
        << Reports().join('\n').toStdString();
    EXPECT_FALSE(MentionsPassword(Reports()));
    EXPECT_EQ(m_server.FailedLogins(), 1);

    // Asked again at once, as a program opening its folders one by one does, the same password
    // is not sent again; the right one is.
    LogOn(kWrongPassword, &status);
    EXPECT_EQ(status, E_ACCESSDENIED);
    EXPECT_EQ(m_server.FailedLogins(), 1);
    LogOn(QStringLiteral("secret"), &status);
    EXPECT_EQ(status, S_OK);
    EXPECT_FALSE(MentionsPassword(Reports()));
}

TEST_F(DavLogonTest, AServerThatIsDownFailsLogon)
{
    WriteProfile();
    m_server.Stop();
    HRESULT status = S_OK;
    LogOn(QStringLiteral("secret"), &status);
    EXPECT_EQ(status, E_FAIL);
    EXPECT_TRUE(Reported(QStringLiteral("profile \"Work\": cannot reach %1").arg(m_server.Url())))
        << Reports().join('\n').toStdString();
    EXPECT_FALSE(MentionsPassword(Reports()));
}

TEST_F(DavLogonTest, ACertificateTheSystemDoesNotTrustIsRefused)
{
    RadicaleServer tlsServer;
    RadicaleServer::Options options;
    options.tls = true;
    std::string problem;
    ASSERT_TRUE(tlsServer.Start(options, &problem)) << problem;
    WriteProfile(tlsServer.Url());
    HRESULT status = S_OK;
    LogOn(QStringLiteral("secret"), &status);
    EXPECT_EQ(status, E_FAIL);
    EXPECT_TRUE(Reported(QStringLiteral("the server's certificate is not trusted")))
        << Reports().join('\n').toStdString();
}

// Plain HTTP anywhere but this computer is refused before anything is sent (192.0.2.1 is a
// documentation address that no request could reach).
TEST_F(DavLogonTest, ThePasswordGoesOnlyOverTlsOrToThisComputer)
{
    const std::pair<const char*, bool> addresses[] = {
        {"https://dav.example.org/", true},  {"http://127.0.0.1:5232/", true},
        {"http://127.8.9.10/", true},        {"http://[::1]:5232/", true},
        {"http://localhost/", true},         {"http://LOCALHOST:80/", true},
        {"http://dav.example.org/", false},  {"http://192.0.2.1/", false},
        {"http://127.0.0.1.nip.io/", false}, {"http://localhost.example.org/", false},
        {"ftp://127.0.0.1/", false},         {"dav.example.org", false},
    };
    for (const auto& [address, safe] : addresses) {
        QString why;
        EXPECT_EQ(DavClient::SafeTransport(QUrl(QString::fromLatin1(address)), &why), safe) << address;
        EXPECT_EQ(why.isEmpty(), safe) << address;
    }
    WriteProfile(QStringLiteral("http://192.0.2.1/"));
    HRESULT status = S_OK;
    LogOn(QStringLiteral("secret"), &status);
    EXPECT_EQ(status, E_ACCESSDENIED);
    EXPECT_TRUE(Reported(QStringLiteral("http://192.0.2.1/ is not encrypted")))
        << Reports().join('\n').toStdString();
}

TEST_F(DavLogonTest, AServerProfileOpensOnlyWithLogon)
{
    std::filesystem::create_directories(Home() + "/config/pimstore");
    std::ofstream(Home() + "/config/pimstore/profiles.ini")
        << "[General]\nDefaultProfile=Work\n[Work]\nUrl=" << m_server.Url().toStdString() << "\nUser=ann\n";
    HRESULT status = S_OK;
    EXPECT_FALSE(DefaultFolder(NameSpace(), 10, &status));
    EXPECT_EQ(status, E_ACCESSDENIED);
    EXPECT_TRUE(Reported(QStringLiteral("profile \"Work\" is a server account: log on with its password")));
}

TEST_F(DavLogonTest, AnAddressHoldingCredentialsIsRefused)
{
    WriteProfile(m_server.Url().replace(QStringLiteral("://"), QStringLiteral("://ann:secret@")));
    HRESULT status = S_OK;
    LogOn(QStringLiteral("secret"), &status);
    EXPECT_EQ(status, E_ACCESSDENIED);
    EXPECT_TRUE(Reported(QStringLiteral("Url= holds a user name or password")));
}
