/*
 * Gives each launcher test a fresh temporary home and drives the real window in it. init() points
 * the environment at that home and resets the launcher's globals, which would otherwise carry over
 * from the test before. A test then writes settings, opens the window, chooses with the keyboard,
 * closes it and reads the file back. Started programs inherit the marker folder through the
 * environment and report there.
 */
#include "LauncherFixture.h"

#include "common/misc/CxIniUtil.h"
#include "launcher/Apputil.h"
#include "launcher/Main.h"
#include "resources/Modal.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

// Another process leaves the markers; this is how long the test waits for it, not a speed check.
constexpr int MARKER_WAIT_MS = 30000;

} // namespace

QString LauncherFixture::ProgramFolder()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

// init() leaves this folder unmade, so tests can watch it being created or block its place.
QString LauncherFixture::DataFolder() const
{
    return m_home->path() + QStringLiteral("/data");
}

QString LauncherFixture::IniPath() const
{
    return DataFolder() + QStringLiteral("/quorvel/Kestro/quorvel.ini");
}

QString LauncherFixture::MarkerFolder() const
{
    return m_home->path() + QStringLiteral("/markers");
}

void LauncherFixture::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    QVERIFY(QDir().mkpath(MarkerFolder()));
    // Nothing a test does may reach the real home.
    qputenv("HOME", m_home->path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", DataFolder().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (m_home->path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("KESTRIN_TEST_MARKERS", MarkerFolder().toLocal8Bit());

    Modal::Reset();
    Modal::SetAnswerInAdvance(true);
    // As at program start: the settings file first lies in the program's folder.
    g_IniUtil.SetIniPath((ProgramFolder() + QStringLiteral("quorvel.ini")).toLocal8Bit().constData());
    g_AppID = 1;
}

// The window goes first, while its home still exists, because destroying it stores the choice; a
// message box shown on the way is still counted.
void LauncherFixture::cleanup()
{
    m_window.reset();
    // Every test ends without a single message box: the launcher never shows one on its own.
    QCOMPARE(Modal::ShownMessages().size(), 0);
    m_home.reset();
}

// A failed check here marks the test as failed but returns only from this helper; the caller goes
// on.
void LauncherFixture::WriteIni(const QString& path, const QByteArray& text) const
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(text), qint64(text.size()));
}

// Searches the text itself instead of using the launcher's reader, and takes the first AppID line
// in any section.
QString LauncherFixture::ReadAppID(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    const QString text = QString::fromUtf8(file.readAll());
    const QRegularExpression line(QStringLiteral("^\\s*AppID\\s*=(.*)$"),
                                  QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = line.match(text);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

TfmMain* LauncherFixture::OpenWindow()
{
    // The new window is built before an old one is destroyed, so call CloseWindow() first when
    // reopening.
    m_window = std::make_unique<TfmMain>();
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        qWarning("the launcher window was not exposed");
    return m_window.get();
}

void LauncherFixture::CloseWindow()
{
    m_window.reset();
}

QStringList LauncherFixture::VisiblePictures() const
{
    QStringList visible;
    for (const char* name : {"imgOL", "imgWab", "imgPD", "imgGG", "imgACT", "imgLN"}) {
        QWidget* picture = m_window->findChild<QWidget*>(QString::fromLatin1(name));
        if (picture != nullptr && picture->isVisibleTo(m_window.get()))
            visible << QString::fromLatin1(name);
    }
    return visible;
}

// Home makes the index absolute, whatever was selected: index 2 is Home and two Downs, which gives
// Palm Desktop.
void LauncherFixture::ChooseWithKeys(int index)
{
    auto* list = Control<QComboBox>("cbApp");
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(list, Qt::Key_Down);
}

QList<StartedProgram> LauncherFixture::WaitForMarkers(int count) const
{
    QDir folder(MarkerFolder());
    // The pattern passes over "*.marker.part", the name a marker has while it is being written.
    const QStringList filter{QStringLiteral("*.marker")};
    // Too few markers after the wait show in the caller's count check.
    (void)QTest::qWaitFor([&] { return folder.entryList(filter, QDir::Files).size() >= count; }, MARKER_WAIT_MS);

    QList<StartedProgram> started;
    for (const QString& name : folder.entryList(filter, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        // For "71", "2", "/bin/prog", "-x", "/tmp", the first two lines are taken off, the next
        // two become the arguments, and index 2 of the rest is the folder.
        QStringList lines = QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'));
        if (lines.size() < 3)
            continue;
        StartedProgram program;
        program.pid = lines.takeFirst().toLongLong();
        const int argc = lines.takeFirst().toInt();
        program.arguments = lines.mid(0, argc);
        program.folder = lines.value(argc);
        started << program;
    }
    return started;
}
