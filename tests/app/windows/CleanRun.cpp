// olkestro_clean_run: the cleaner's whole road as a user takes it, in a process of its own, for the
// kill trials (CleaningTrialTest): the main window on the default profile's store of the environment's
// XDG folders, Next to the review, Next to the cleaning page, and the deletion run to its end. It
// prints the cleaning page's log and ends with 0 when the run ended, 1 when it did not.
//
//     QT_QPA_PLATFORM=offscreen XDG_DATA_HOME=... XDG_CONFIG_HOME=... olkestro_clean_run

#include "app/windows/BusyState.h"
#include "app/windows/Main.h"
#include "platform/outlook/automation/OutlookStandin.h"
#include "resources/BlueGlass.h"
#include "resources/Modal.h"

#include "app/windows/LogView.h"
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <cstdio>

int main(int argc, char* argv[])
{
    CleanerApplication app(argc, argv);
    BlueGlass::Apply(app);
    // No message may wait for a click that never comes.
    Modal::SetAnswerInAdvance(true);
    OutlookStandin::Register();

    auto* window = new TfmMain; // deletes itself when closed
    window->show();
    if (!QTest::qWaitForWindowExposed(window)) {
        std::fprintf(stderr, "%s: the window was not shown\n", argv[0]);
        return 1;
    }
    auto* next = window->findChild<QPushButton*>(QStringLiteral("btnNext"));
    (void)QTest::qWaitFor([] { return BusyState::AcceptsInput(); }, 5000); // a user sees the page first
    QTest::mouseClick(next, Qt::LeftButton);
    if (window->Step() != 1) {
        std::fprintf(stderr, "%s: the review step did not come\n", argv[0]);
        return 1;
    }
    (void)QTest::qWaitFor([] { return BusyState::AcceptsInput(); }, 5000); // a user sees the page first
    QTest::mouseClick(next, Qt::LeftButton);
    auto* bar = window->findChild<QProgressBar*>(QStringLiteral("pbDel"));
    auto* log = window->findChild<LogView*>(QStringLiteral("memLog"));
    const bool ended = QTest::qWaitFor(
        [log] { return log->toPlainText().contains(QStringLiteral("Deleting duplicates finished:")); },
        120000);
    std::printf("%s\n", qPrintable(log->toPlainText()));
    if (!ended || bar->value() != 100) {
        std::fprintf(stderr, "%s: the deletion run did not end\n", argv[0]);
        return 1;
    }
    window->close();
    return 0;
}
