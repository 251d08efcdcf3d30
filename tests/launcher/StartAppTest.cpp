// "Start Now" and the title link: what the launcher starts, from where, and how.

#include "StartAppTest.h"

#include "launcher/Apputil.h"
#include "launcher/Main.h"
#include "platform/win32/ShellExecute.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// How long the test waits for the system to reap a finished program; not a speed check.
constexpr int REAP_WAIT_MS = 30000;

bool ProcessGone(qint64 pid)
{
    return !QFile::exists(QStringLiteral("/proc/%1").arg(pid));
}

} // namespace

void StartAppTest::programFolderHasBlanks()
{
    // The rest of this suite relies on it: the launcher's folder has blanks in its path.
    QVERIFY(ProgramFolder().contains(QLatin1Char(' ')));
}

void StartAppTest::startNowStartsTheChosenProgram_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("program");

    QTest::newRow("Microsoft Outlook") << 0 << "OLKestro";
    QTest::newRow("Outlook Express") << 1 << "WABKestro";
}

void StartAppTest::startNowStartsTheChosenProgram()
{
    QFETCH(int, position);
    QFETCH(QString, program);

    OpenWindow();
    ChooseWithKeys(position);
    QTest::mouseClick(Control<QPushButton>("btnStart"), Qt::LeftButton);

    const QList<StartedProgram> started = WaitForMarkers(1);
    QCOMPARE(started.size(), 1);
    // Its own path and no other argument, from the launcher's folder, in the launcher's current folder.
    QCOMPARE(started[0].arguments, QStringList{ProgramFolder() + program});
    QCOMPARE(started[0].folder, QDir::currentPath());
    QVERIFY(started[0].pid != QCoreApplication::applicationPid());
    // The launcher stays as it was.
    QVERIFY(Window()->isVisible());
    QCOMPARE(Control<QComboBox>("cbApp")->currentIndex(), position);
}

void StartAppTest::startNowTwiceStartsTwo()
{
    OpenWindow();
    QTest::mouseClick(Control<QPushButton>("btnStart"), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>("btnStart"), Qt::LeftButton);

    const QList<StartedProgram> started = WaitForMarkers(2);
    QCOMPARE(started.size(), 2);
    QVERIFY(started[0].pid != started[1].pid);
    for (const StartedProgram& program : started)
        QCOMPARE(program.arguments, QStringList{ProgramFolder() + QStringLiteral("OLKestro")});
}

void StartAppTest::startedProgramIsNotLeftAZombie()
{
    OpenWindow();
    QTest::mouseClick(Control<QPushButton>("btnStart"), Qt::LeftButton);
    const QList<StartedProgram> started = WaitForMarkers(1);
    QCOMPARE(started.size(), 1);

    // The program ends right after its marker; once reaped, its process entry is gone. A zombie
    // would keep it until the launcher ends.
    const qint64 pid = started[0].pid;
    QVERIFY2(QTest::qWaitFor([pid] { return ProcessGone(pid); }, REAP_WAIT_MS),
             "the finished program was not reaped");
}

void StartAppTest::missingProgramDoesNothingVisible()
{
    QVERIFY(!QFile::exists(ProgramFolder() + QStringLiteral("PDKestro")));
    OpenWindow();
    const QWidgetList windowsBefore = QApplication::topLevelWidgets();
    ChooseWithKeys(2);
    QTest::mouseClick(Control<QPushButton>("btnStart"), Qt::LeftButton);

    QCOMPARE(QApplication::topLevelWidgets(), windowsBefore);
    QVERIFY(Window()->isVisible());
    QCOMPARE(Control<QComboBox>("cbApp")->currentText(), QStringLiteral("Palm Desktop"));
    QCOMPARE(VisiblePictures(), QStringList{QStringLiteral("imgPD")});
    // (no message box either: the fixture checks that after every test)

    // The launcher still works afterwards.
    ChooseWithKeys(0);
    QTest::mouseClick(Control<QPushButton>("btnStart"), Qt::LeftButton);
    const QList<StartedProgram> started = WaitForMarkers(1);
    QCOMPARE(started.size(), 1);
    QCOMPARE(started[0].arguments, QStringList{ProgramFolder() + QStringLiteral("OLKestro")});
}

void StartAppTest::titleOpensTheUserGuide()
{
    // A stand-in for the desktop's opener leaves a marker instead of opening a browser.
    SetShellOpenerForTesting(KESTRIN_TEST_OPENER);
    OpenWindow();
    QTest::mouseClick(Control<QLabel>("lblApp"), Qt::LeftButton);
    const QList<StartedProgram> started = WaitForMarkers(1);
    SetShellOpenerForTesting(nullptr);

    QCOMPARE(started.size(), 1);
    QCOMPARE(started[0].arguments.mid(1), QStringList{ProgramFolder() + QStringLiteral("OL-Kestro.html")});
}
