// The demo store that `pimstore demo` writes, read and scanned by the cleaner with its default
// criteria: the share of each kind's items found to be duplicates is the --dup-rate asked for.

#include "WizardFixture.h"

#include "app/logic/Apputil.h"
#include "app/windows/RecordListModel.h"
#include "common/misc/CxList.h"
#include "common/outlook/OlAddr.h"
#include "common/outlook/OlDate.h"
#include "common/outlook/OlNote.h"
#include "common/outlook/OlTask.h"

#include <QProcess>
#include <QTest>
#include <cmath>

// Runs the demo program as a separate process for each row, then opens the cleaner, moves it one
// step on and compares the duplicate lists with the totals of the four data managers. The store
// has to be complete before the window opens, so the process is awaited first. Totals, duplicate
// lists and list views are all indexed by the same kind number, so their order must agree.
class DemoShareTest : public WizardFixture
{
    Q_OBJECT

private slots:
    void duplicateShareIsTheRateAsked_data()
    {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("seed");
        QTest::newRow("0.1") << QStringLiteral("0.1") << QStringLiteral("3");
        QTest::newRow("0.2, the default") << QString() << QStringLiteral("1");
        QTest::newRow("0.35") << QStringLiteral("0.35") << QStringLiteral("7");
    }
    void duplicateShareIsTheRateAsked()
    {
        QFETCH(QString, rate);
        QFETCH(QString, seed);
        QStringList arguments{QStringLiteral("demo"), QStringLiteral("Outlook"), QStringLiteral("--seed"), seed};
        // An empty rate leaves the option out, so the program falls back on its own default, which
        // is then expected to be 0.2.
        if (!rate.isEmpty())
            arguments << QStringLiteral("--dup-rate") << rate;
        QProcess demo;
        demo.start(QStringLiteral(PIMSTORE_PROGRAM), arguments);
        QVERIFY(demo.waitForFinished(60000));
        QCOMPARE(demo.exitCode(), 0);

        OpenWindow();
        Click("btnNext");
        QCOMPARE(fmMain->Step(), 1);
        const double asked = rate.isEmpty() ? 0.2 : rate.toDouble();
        const int totals[4] = {int(g_pAddrUtil->GetDataMgr()->GetCount()), int(g_pDateUtil->GetDataMgr()->GetCount()),
                               int(g_pTaskUtil->GetDataMgr()->GetCount()), int(g_pNoteUtil->GetDataMgr()->GetCount())};
        const CxList* dupLists[4] = {g_pAddrDupList, g_pDateDupList, g_pTaskDupList, g_pNoteDupList};
        for (int kind = 0; kind < 4; ++kind) {
            // The floor rules out a division by zero and keeps one item from weighing too much.
            QVERIFY(totals[kind] >= 30);
            const double share = double(dupLists[kind]->GetCount()) / totals[kind];
            // With 30 items and a rate of 0.2, 6 duplicates match exactly, while 5 give 0.167 and
            // already miss the tolerance.
            QVERIFY2(std::abs(share - asked) <= 0.03,
                     qPrintable(QStringLiteral("kind %1: %2 of %3 found")
                                    .arg(kind)
                                    .arg(dupLists[kind]->GetCount())
                                    .arg(totals[kind])));
            // The list shows exactly the duplicates found.
            QCOMPARE(List(kind)->Count(), int(dupLists[kind]->GetCount()));
        }
    }
};

QTEST_MAIN(DemoShareTest)

#include "DemoShareTest.moc"
