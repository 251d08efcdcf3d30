/*
 * Gives each test a Radicale server of its own on top of the private home set up by StoreFixture,
 * and one QCoreApplication to the whole test run. A test seeds m_server, calls WriteProfile and
 * then LogOn, which reads that profile through the object model. The remaining helpers read
 * folders back, list the local copies of deleted items and build item texts.
 */
#include "tests/platform/outlook/dav/DavFixture.h"

#include <QCoreApplication>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {
// The program's Qt application object, as the cleaner and pimstore have one.
class QtApplication : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Static because QCoreApplication keeps references to argc and argv, which must stay valid
        // as long as it lives.
        static int argc = 1;
        static char name[] = "test_platform_outlook_dav";
        static char* argv[] = {name, nullptr};
        m_application = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override { m_application.reset(); }

private:
    std::unique_ptr<QCoreApplication> m_application;
};
// Runs during static initialisation, so the environment is registered before the tests start;
// googletest takes ownership of the object.
const auto* const g_application = ::testing::AddGlobalTestEnvironment(new QtApplication);
} // namespace

void DavFixture::SetUp()
{
    StoreFixture::SetUp();
    std::string problem;
    ASSERT_TRUE(m_server.Start(RadicaleServer::Options(), &problem)) << problem;
}

void DavFixture::TearDown()
{
    m_server.Stop();
    StoreFixture::TearDown();
}

// `extra` lands in [Work] because that section comes last. Both arguments go in through one arg()
// call, so a percent sequence in the URL isn't taken for a placeholder.
void DavFixture::WriteProfile(const QString& url, const QString& extra) const
{
    std::filesystem::create_directories(Home() + "/config/pimstore");
    std::ofstream(Home() + "/config/pimstore/profiles.ini", std::ios::binary | std::ios::trunc)
        << QStringLiteral("[General]\nDefaultProfile=Outlook\n[Outlook]\n[Work]\nUrl=%1\nUser=ann\n%2")
               .arg(url.isEmpty() ? m_server.Url() : url, extra)
               .toStdString();
}

// The namespace is returned even when Logon fails; only `status` tells.
DispatchRef DavFixture::LogOn(const QString& password, HRESULT* status) const
{
    DispatchRef nameSpace = NameSpace();
    const HRESULT hr = nameSpace.CallMethod(
        u"Logon", {DispatchRef::Text(QStringLiteral("Work")), DispatchRef::Text(password)});
    if (status)
        *status = hr;
    return nameSpace;
}

DispatchRef DavFixture::DefaultFolder(const DispatchRef& nameSpace, int number, HRESULT* status)
{
    return nameSpace.CallObject(u"GetDefaultFolder", {DispatchRef::Number(number)}, status);
}

QStringList DavFixture::Subjects(const DispatchRef& folder)
{
    QStringList subjects;
    for (const DispatchRef& item : Items(folder))
        subjects << item.Text(u"Subject");
    return subjects;
}

std::string DavFixture::DeletedItems() const
{
    return Home() + "/data/pimstore/Work/Deleted Items";
}

std::vector<std::string> DavFixture::DeletedFiles() const
{
    std::vector<std::string> names;
    // With the error code, a folder not yet created gives an empty list instead of an exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(DeletedItems(), error)) {
        const std::string name = entry.path().filename().string();
        // Leaves out dot files such as the deletion journal.
        if (name[0] != '.')
            names.push_back(name);
    }
    // Directory order is unspecified, and tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

std::string Contact(const std::string& uid, const std::string& name, const std::string& extra)
{
    return VCard(uid, "FN:" + name + "\r\nN:" + name + ";;;;\r\n" + extra);
}

// `extra` goes inside the VEVENT, so each of its lines must end in CRLF.
std::string Event(const std::string& uid, const std::string& summary, const std::string& extra)
{
    return Calendar("BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:" + summary +
                    "\r\nDTSTART:20240304T090000Z\r\nDTEND:20240304T100000Z\r\n" + extra + "END:VEVENT\r\n");
}

std::string Todo(const std::string& uid, const std::string& summary)
{
    return Calendar("BEGIN:VTODO\r\nUID:" + uid + "\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:" + summary +
                    "\r\nEND:VTODO\r\n");
}

std::string Journal(const std::string& uid, const std::string& summary)
{
    return Calendar("BEGIN:VJOURNAL\r\nUID:" + uid + "\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:" + summary +
                    "\r\nEND:VJOURNAL\r\n");
}
