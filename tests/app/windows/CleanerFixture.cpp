#include "CleanerFixture.h"

#include "app/logic/Apputil.h"
#include "common/misc/CxDebugUtil.h"
#include "common/misc/CxIniUtil.h"
#include "platform/win32/ShellExecute.h"
#include "resources/BlueGlass.h"
#include "resources/Modal.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <cstring>

void CleanerFixture::initTestCase()
{
    BlueGlass::Apply(*qApp);
}

void CleanerFixture::init()
{
    m_home = std::make_unique<TempFolder>();
    QVERIFY(!m_home->Path().empty());
    qputenv("HOME", m_home->Path().c_str());
    qputenv("XDG_DATA_HOME", (m_home->Path() / "data").c_str());
    qputenv("XDG_CONFIG_HOME", (m_home->Path() / "config").c_str());

    m_openerFolder = std::make_unique<TempFolder>();
    m_opener = std::make_unique<RecordingOpener>(*m_openerFolder, false);
    SetShellOpenerForTesting(m_opener->Program().c_str());

    Modal::Reset();
    Modal::SetAnswerInAdvance(true);
    // As at program start: the settings file lies beside the program until the data folder is
    // known, the record is all zero and the log is off.
    g_IniUtil.SetIniPath(
        (QCoreApplication::applicationDirPath() + QStringLiteral("/quorvel.ini")).toLocal8Bit().constData());
    std::memset(&g_AppOption, 0, sizeof(g_AppOption));
    g_DebugUtil.SetLogFolder((m_home->Folder()).c_str());
    g_DebugUtil.SetEnabled(false);
}

void CleanerFixture::cleanup()
{
    SetShellOpenerForTesting(nullptr);
    m_opener.reset();
    m_openerFolder.reset();
    g_DebugUtil.SetEnabled(false);
    m_home.reset();
}

QString CleanerFixture::HomePath() const
{
    return QString::fromStdString(m_home->Path().string());
}

QString CleanerFixture::DataFolder() const
{
    return HomePath() + QStringLiteral("/data/quorvel/OL-Kestro/");
}

QString CleanerFixture::IniPath() const
{
    return DataFolder() + QStringLiteral("quorvel.ini");
}

QString CleanerFixture::ReadIni() const
{
    QFile file(IniPath());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QString CleanerFixture::OpenedText()
{
    const std::string record = m_opener->WaitForRecord();
    // pid, parent pid, argument count, then each argument in brackets
    const QStringList lines = QString::fromStdString(record).split(QLatin1Char('\n'));
    QString text;
    if (lines.size() >= 4 && lines[3].startsWith(QLatin1Char('[')) && lines[3].endsWith(QLatin1Char(']')))
        text = lines[3].mid(1, lines[3].size() - 2);
    // Ready for the next start.
    QFile::remove(QString::fromStdString(m_openerFolder->File("opener.record")));
    return text;
}

bool CleanerFixture::OpenerNotStarted() const
{
    QCoreApplication::processEvents();
    // A started opener writes its record at once; give it a moment to show up.
    QTest::qWait(200);
    return !QFile::exists(QString::fromStdString(m_openerFolder->File("opener.record")));
}
