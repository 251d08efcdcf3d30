#include "tests/platform/outlook/StoreFixture.h"

#include "platform/com/ClassRegistry.h"
#include "platform/outlook/automation/OutlookStandin.h"
#include "platform/outlook/base/StandinLog.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {
// Local time in these tests is Central European, so that conversions between time zones show.
class LocalZone : public ::testing::Environment
{
public:
    // Runs once, before the first test. Setting TZ is not enough by itself; tzset makes the C
    // library read it again.
    void SetUp() override
    {
        ::setenv("TZ", "Europe/Berlin", 1);
        ::tzset();
    }
};
// The variable exists so that the registration runs during static initialisation, before
// RUN_ALL_TESTS. GoogleTest owns the environment and deletes it.
const auto* const g_localZone = ::testing::AddGlobalTestEnvironment(new LocalZone);

// Gives the owner full access again below `root`, because entries cannot be removed from a
// directory that denies writing or searching.
void MakeWritable(const fs::path& root)
{
    std::error_code error;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, error);
    // A directory gets its permissions back in the loop body, before the increment descends into
    // it, so one that was unreadable can still be entered.
    for (auto it =
             fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        // fs::permissions follows links, so a link is skipped lest its target, perhaps outside the
        // home, be changed.
        if (!it->is_symlink())
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
}
} // namespace

void StoreFixture::SetUp()
{
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/standin-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_home = pattern;
    ::setenv("HOME", m_home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (m_home + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (m_home + "/data").c_str(), 1);
    ClassRegistry::Reset();
    ASSERT_EQ(OutlookStandin::Register(), S_OK);
    StandinLog::SetSink([this](const QString& line) { m_reports << line; });
}

void StoreFixture::TearDown()
{
    // The sink captures `this`, so it must go before the fixture does; a later log line would
    // otherwise write to a destroyed m_reports.
    StandinLog::SetSink(nullptr);
    ClassRegistry::Reset();
    MakeWritable(m_home);
    std::error_code error;
    fs::remove_all(m_home, error);
}

std::string StoreFixture::Store() const
{
    // Has to agree with the XDG_DATA_HOME that SetUp and Pimstore set.
    return m_home + "/data/pimstore/Outlook";
}

void StoreFixture::Write(const std::string& relative, const std::string& text) const
{
    const fs::path path = fs::path(Store()) / relative;
    fs::create_directories(path.parent_path());
    // Binary mode keeps line ends and UTF-16 bytes as given, and an existing file is replaced.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string StoreFixture::FixturePath(const std::string& fixture)
{
    return std::string(KESTRIN_TEST_DATA) + "/pimstore/" + fixture;
}

void StoreFixture::CopyFixture(const std::string& fixture, const std::string& relative) const
{
    std::ifstream in(FixturePath(fixture), std::ios::binary);
    // A failed assertion leaves only this helper; the calling test goes on without the file.
    ASSERT_TRUE(in.good()) << fixture;
    std::stringstream text;
    text << in.rdbuf();
    Write(relative, text.str());
}

std::string StoreFixture::Read(const std::string& relative) const
{
    // A missing file reads as an empty string, like an empty file; Exists tells them apart.
    std::ifstream in(fs::path(Store()) / relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool StoreFixture::Exists(const std::string& relative) const
{
    return fs::exists(fs::path(Store()) / relative);
}

std::vector<std::string> StoreFixture::FilesIn(const std::string& relative) const
{
    std::vector<std::string> names;
    std::error_code error;
    // With the error code, a missing folder gives an empty list instead of an exception. The order
    // of iteration is unspecified, hence the sort below.
    for (const auto& entry : fs::directory_iterator(fs::path(Store()) / relative, error)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name[0] != '.')
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

DispatchRef StoreFixture::NameSpace() const
{
    CLSID clsid;
    if (FAILED(CLSIDFromProgID(u"Outlook.Application", &clsid)))
        return DispatchRef();
    IDispatch* application = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_IDispatch,
                                reinterpret_cast<void**>(&application))))
        return DispatchRef();
    // Takes over the reference from CoCreateInstance and releases it on return.
    const DispatchRef app(application);
    return app.CallObject(u"GetNameSpace", {DispatchRef::Text(QStringLiteral("MAPI"))});
}

DispatchRef StoreFixture::Folder(int number) const
{
    return NameSpace().CallObject(u"GetDefaultFolder", {DispatchRef::Number(number)});
}

std::vector<DispatchRef> StoreFixture::Walk(const DispatchRef& folder, std::u16string_view collectionName)
{
    std::vector<DispatchRef> objects;
    const DispatchRef collection = folder.Object(collectionName);
    // The walk stops at the first empty reference, so a failing GetNext looks the same as the end.
    // Both calls go to one collection object, as GetNext carries on from where GetFirst began.
    for (DispatchRef object = collection.CallObject(u"GetFirst"); object;
         object = collection.CallObject(u"GetNext"))
        objects.push_back(object);
    return objects;
}

ToolRun StoreFixture::Pimstore(const QStringList& arguments, const QByteArray& input) const
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(Home()));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(Home() + "/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(Home() + "/data"));
    environment.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(PIMSTORE_PROGRAM), arguments);
    ToolRun run;
    // A program that does not start within ten seconds leaves the default status of -1 and empty
    // output.
    if (!process.waitForStarted(10000))
        return run;
    process.write(input);
    // The program sees the end of its input only once this channel is closed; one that reads to
    // the end would otherwise wait.
    process.closeWriteChannel();
    process.waitForFinished(120000);
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

bool StoreFixture::Reported(const QString& part) const
{
    for (const QString& line : m_reports)
        if (line.contains(part))
            return true;
    return false;
}

std::string VCard(const std::string& uid, const std::string& lines)
{
    // An empty `uid` leaves the UID line out. `lines` must bring its own final CRLF, or END:VCARD
    // would join the last property.
    return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + (uid.empty() ? std::string() : "UID:" + uid + "\r\n") + lines +
           "END:VCARD\r\n";
}

std::string Utf16(const std::string& utf8, bool littleEndian)
{
    std::string bytes;
    // Iterates over code units, so a character beyond U+FFFF gives four bytes. 'A' (0x0041)
    // becomes 41 00 in little-endian order and 00 41 in big-endian.
    for (const QChar c : QString::fromStdString(utf8)) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        bytes += littleEndian ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
}

std::string Calendar(const std::string& components)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Kestrin tests//EN\r\n" + components +
           "END:VCALENDAR\r\n";
}
