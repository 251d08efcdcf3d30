// olkestro_snapshot: pictures of the cleaner's three steps as a user sees them on an X display,
// for the user guide.
//
//     xvfb-run -a -s "-screen 0 1024x768x24" build/bin/olkestro_snapshot OUTPUT_FOLDER
//
// It makes a demo store with pimstore in a scratch folder (the real settings and stores are neither
// read nor changed), walks the wizard with Next, Next as a user would, and saves source.png,
// review.png and clean.png into OUTPUT_FOLDER, with options.png, contact.png and debug.png of the
// criteria dialog, a contact's viewer and the Troubleshooting dialog taken on the review step.

#include "app/windows/Addrdetail.h"
#include "app/windows/BusyState.h"
#include "app/windows/Debugger.h"
#include "app/windows/Dupoption.h"
#include "app/windows/Main.h"
#include "app/windows/Olclean.h"
#include "app/windows/Oldata.h"
#include "app/windows/RecordListModel.h"
#include "common/records/PimRecords.h"
#include "platform/outlook/automation/OutlookStandin.h"
#include "resources/BlueGlass.h"

#include <QDir>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

bool Save(QWidget* window, const QString& path)
{
    QTest::qWait(300); // let the display settle before the picture is taken
    const QRect place = window->frameGeometry();
    const QPixmap picture =
        window->screen()->grabWindow(0, place.x(), place.y(), place.width(), place.height());
    if (picture.isNull() || !picture.save(path, "PNG")) {
        std::fprintf(stderr, "cannot save %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s: %dx%d\n", qPrintable(path), picture.width(), picture.height());
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::fprintf(stderr, "%s: cannot make a scratch folder\n", argv[0]);
        return 1;
    }
    qputenv("XDG_DATA_HOME", (scratch.path() + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (scratch.path() + QStringLiteral("/config")).toLocal8Bit());

    CleanerApplication app(argc, argv);
    BlueGlass::Apply(app);
    const QString output = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(output);

    const QString pimstore = QCoreApplication::applicationDirPath() + QStringLiteral("/pimstore");
    if (QProcess::execute(pimstore,
                          {QStringLiteral("demo"), QStringLiteral("Outlook"), QStringLiteral("--contacts"),
                           QStringLiteral("60"), QStringLiteral("--seed"), QStringLiteral("1")}) != 0) {
        std::fprintf(stderr, "%s: pimstore demo failed\n", argv[0]);
        return 1;
    }
    OutlookStandin::Register();
    TfmOLClean::SetUndoHook(&OutlookStandin::UndoRun); // as the program does, so the picture shows Undo Run

    auto* window = new TfmMain;
    window->show();
    if (!QTest::qWaitForWindowExposed(window)) {
        std::fprintf(stderr, "%s: the window was not shown\n", argv[0]);
        return 1;
    }
    auto* next = window->findChild<QPushButton*>(QStringLiteral("btnNext"));
    bool saved = Save(window, output + QStringLiteral("/source.png"));
    (void)QTest::qWaitFor([] { return BusyState::AcceptsInput(); }, 5000); // a user sees the page first
    QTest::mouseClick(next, Qt::LeftButton);
    saved = saved && Save(window, output + QStringLiteral("/review.png"));
    {
        TfmDupOption options(window);
        options.UpdateData(false);
        options.show();
        saved = saved && QTest::qWaitForWindowExposed(&options) &&
                Save(&options, output + QStringLiteral("/options.png"));
    }
    if (const RecordListModel* contacts = window->DataPage()->ListModel(0);
        contacts && contacts->Count() > 0) {
        TfmAddrDetail viewer(window);
        viewer.SetRecord(static_cast<OlAddrRec*>(contacts->Record(0))->Owner);
        viewer.show();
        saved = saved && QTest::qWaitForWindowExposed(&viewer) &&
                Save(&viewer, output + QStringLiteral("/contact.png"));
    }
    {
        TfmDebug debug(window);
        debug.UpdateData(false);
        debug.show();
        saved = saved && QTest::qWaitForWindowExposed(&debug) &&
                Save(&debug, output + QStringLiteral("/debug.png"));
    }
    (void)QTest::qWaitFor([] { return BusyState::AcceptsInput(); }, 5000); // a user sees the page first
    QTest::mouseClick(next, Qt::LeftButton);
    auto* bar = window->findChild<QProgressBar*>(QStringLiteral("pbDel"));
    if (!QTest::qWaitFor([bar] { return bar->value() == 100; }, 30000))
        std::fprintf(stderr, "%s: the deletion run did not end\n", argv[0]);
    saved = saved && Save(window, output + QStringLiteral("/clean.png"));
    window->close();
    return saved ? 0 : 1;
}
