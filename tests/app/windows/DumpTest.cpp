// The log sending dialog: its texts, the bug-report mail link, the log's folder and file, the way
// to the Troubleshooting dialog, and "Quit Kestrin" ending the program through its ordinary close.

#include "CleanerFixture.h"

#include "app/logic/Apputil.h"
#include "app/windows/Debugger.h"
#include "app/windows/Dump.h"
#include "app/windows/Main.h"
#include "resources/Modal.h"
#include "resources/SkinForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QUrlQuery>
#include <cstring>
#include <memory>

namespace {

// Exercises a TfmDump dialog in two ways. Most tests show it without a modal loop through Open and
// click its controls directly. Where a dialog is run modally, by "Debug Options" or by
// ShowDumpDialog, the test first queues an answer with Modal, which acts on the opened dialog and
// notes what it sees in local variables checked afterwards. Settings travel through g_AppOption,
// and the quit test follows them as far as the ini file.
const QColor kMoneyGreen(0xc0, 0xdc, 0xc0);

// The colour a field shows inside its border, left of its text.
QColor FieldBackground(QLineEdit* field)
{
    // Grabbing the widget gives the colour as painted, whatever set it. The point is 3 pixels in
    // and halfway down, clear of the frame and of the text.
    const QImage image = field->grab().toImage();
    return image.pixelColor(3, image.height() / 2);
}

// Clicks a check box on its box: a box stretched by its layout does not take clicks beyond its text.
void ClickBox(QCheckBox* box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

} // namespace

// Open is static and kept out of the slots, so Qt Test does not take it for a test. The slots
// ending in _data supply rows to the tests they are named after.
class DumpTest : public CleanerFixture
{
    Q_OBJECT

private slots:
    void formMatchesItsDesign();
    void supportLinkStartsTheBugReportMail();
    void pathFieldsShowAndOpenTheLog();
    void withoutDataFolderThePathButtonsAreDisabled();
    void okAndEscapeClose_data();
    void okAndEscapeClose();
    void debugOptionsOpenTheTroubleshootingDialog();
    void quitKestrinEndsTheProgramWithItsSettings();
    void logoAndLabelOpenTheHomePage_data();
    void logoAndLabelOpenTheHomePage();

private:
    // A dialog filled and shown, as ShowDumpDialog shows it.
    static std::unique_ptr<TfmDump> Open(QWidget* owner = nullptr);
};

std::unique_ptr<TfmDump> DumpTest::Open(QWidget* owner)
{
    auto dialog = std::make_unique<TfmDump>(owner);
    dialog->UpdateData(false);
    dialog->show();
    // A window that never appears is reported as null, since QVERIFY cannot be used in a function
    // that returns a value. Each caller checks for it before going on.
    if (!QTest::qWaitForWindowExposed(dialog.get()))
        return nullptr;
    return dialog;
}

void DumpTest::formMatchesItsDesign()
{
    auto dialog = Open();
    QVERIFY(dialog);

    QCOMPARE(dialog->windowTitle(), QStringLiteral("Handle Kestrin Exception"));
    QCOMPARE(Child<SkinForm>(dialog.get(), "suiForm1")->CaptionText(),
             QStringLiteral("Handle Kestrin Exception"));
    // A title bar without buttons.
    QVERIFY(!Child<QToolButton>(dialog.get(), "skinClose")->isVisible());
    QVERIFY(!Child<QToolButton>(dialog.get(), "skinMinimize")->isVisible());
    QCOMPARE(Child<SkinForm>(dialog.get(), "suiForm1")->contentsRect().size(), QSize(556, 396));
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());

    const struct
    {
        const char* name;
        const char* text;
    } texts[] = {
        {"Label6", "Kestrin"},
        {"Label1", "We're sorry that an unhandled exception occurred  in Kestrin."},
        {"Label2", "Please contact us at:"},
        {"lblSupport", KESTRIN_SUPPORT_MAIL},
        {"Label3", "It is very appreciated if you can include the debug information in your error report."},
        {"Label4", "Log Folder:"},
        {"Label5", "Log File:"},
        {"btnFolder", "..."},
        {"btnFile", "..."},
        {"btnDebug", "&Debug Options"},
        {"btnOK", "&OK"},
        {"btnExit", "Quit Kestrin"},
    };
    for (const auto& expected : texts) {
        QObject* control = Child<QObject>(dialog.get(), expected.name);
        QVERIFY2(control, expected.name);
        // Reading the text as a property lets one loop serve both labels and buttons. The double
        // space in Label1 belongs to the expected text and must match.
        QCOMPARE(control->property("text").toString(), QString::fromLatin1(expected.text));
    }
    QCOMPARE(Child<QGroupBox>(dialog.get(), "suiGroupBox1")->title(), QStringLiteral(" Debug Information "));
    for (const char* name : {"Label3", "edtFolder", "edtFile", "btnFolder", "btnFile"})
        QVERIFY2(
            Child<QGroupBox>(dialog.get(), "suiGroupBox1")->isAncestorOf(Child<QWidget>(dialog.get(), name)),
            name);
    for (const char* name : {"imgLogo", "Label6", "lblSupport"})
        QCOMPARE(Child<QWidget>(dialog.get(), name)->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(Child<QWidget>(dialog.get(), "Panel1")->isAncestorOf(Child<QWidget>(dialog.get(), "imgLogo")));
    QVERIFY(!Child<QLabel>(dialog.get(), "imgLogo")->pixmap(Qt::ReturnByValue).isNull());
    // The wide button.
    QVERIFY(Child<QWidget>(dialog.get(), "btnExit")->width() >
            Child<QWidget>(dialog.get(), "btnOK")->width());
}

void DumpTest::supportLinkStartsTheBugReportMail()
{
    auto dialog = Open();
    QVERIFY(dialog);
    // The address is a label and not a button, so a real mouse click is sent to it.
    QTest::mouseClick(Child<QLabel>(dialog.get(), "lblSupport"), Qt::LeftButton);

    const QString link = OpenedText();
    // The spaces have to be percent-encoded: QUrlQuery decodes %20 but leaves a plus sign as it
    // is, so "Outlook+Kestrin" would not come back as two words below.
    QCOMPARE(link,
             QStringLiteral("mailto:" KESTRIN_SUPPORT_MAIL "?subject=Outlook%20Kestrin%20Bug%20Report"));
    // As a mail program reads it.
    const QUrl url(link, QUrl::StrictMode);
    QVERIFY(url.isValid());
    QCOMPARE(url.scheme(), QStringLiteral("mailto"));
    QCOMPARE(url.path(), QStringLiteral(KESTRIN_SUPPORT_MAIL));
    QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
             QStringLiteral("Outlook Kestrin Bug Report"));
    QVERIFY(dialog->isVisible());
}

void DumpTest::pathFieldsShowAndOpenTheLog()
{
    auto dialog = Open();
    QVERIFY(dialog);
    auto* folder = Child<QLineEdit>(dialog.get(), "edtFolder");
    auto* file = Child<QLineEdit>(dialog.get(), "edtFile");
    // The folder text ends in its own separator, so the file name follows directly.
    const QString logPath = DataFolder() + QStringLiteral("appdebug.log");

    QCOMPARE(folder->text(), DataFolder());
    QCOMPARE(file->text(), logPath);
    for (QLineEdit* field : {folder, file}) {
        QVERIFY(field->isReadOnly());
        QCOMPARE(FieldBackground(field), kMoneyGreen);
    }

    QTest::mouseClick(Child<QPushButton>(dialog.get(), "btnFolder"), Qt::LeftButton);
    QCOMPARE(OpenedText(), DataFolder());

    // No log written yet: said so, nothing opened, the dialog stays.
    QTest::mouseClick(Child<QPushButton>(dialog.get(), "btnFile"), Qt::LeftButton);
    // The size is checked before the first element is read, since a failed comparison leaves the
    // test.
    QCOMPARE(Modal::ShownMessages().size(), 1);
    QCOMPARE(Modal::ShownMessages()[0].caption, QStringLiteral("Error"));
    QCOMPARE(Modal::ShownMessages()[0].text, QStringLiteral("Debug log file doesn't exist"));
    QCOMPARE(Modal::ShownMessages()[0].icon, QMessageBox::Information);
    QVERIFY(OpenerNotStarted());
    QVERIFY(dialog->isVisible());

    // The file appears while the dialog is open, so the same button that has just reported it
    // missing must look again on the next click.
    QFile log(logPath);
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.write("a line\r\n");
    log.close();
    QTest::mouseClick(Child<QPushButton>(dialog.get(), "btnFile"), Qt::LeftButton);
    QCOMPARE(OpenedText(), logPath);
    // The recorded messages accumulate, so a count still at 1 means the second click reported
    // nothing.
    QCOMPARE(Modal::ShownMessages().size(), 1);
}

void DumpTest::withoutDataFolderThePathButtonsAreDisabled()
{
    // A file where the company folder should be: the data folder cannot be made.
    QVERIFY(QDir().mkpath(HomePath() + QStringLiteral("/data")));
    // The plain file occupies the name a directory would need, so creating the folder fails and
    // there is no path to show or open.
    QFile blocker(HomePath() + QStringLiteral("/data/quorvel"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    auto dialog = Open();
    QVERIFY(dialog);
    for (const char* name : {"edtFolder", "edtFile"})
        QVERIFY2(Child<QLineEdit>(dialog.get(), name)->text().isEmpty(), name);
    // With both fields empty the buttons have nothing to open, and being disabled they cannot be
    // clicked with an empty path.
    for (const char* name : {"btnFolder", "btnFile"})
        QVERIFY2(!Child<QPushButton>(dialog.get(), name)->isEnabled(), name);
}

void DumpTest::okAndEscapeClose_data()
{
    QTest::addColumn<bool>("escape");
    QTest::addColumn<int>("result");
    QTest::newRow("OK") << false << 1;
    // Escape has to work although this dialog shows no close box, and it ends with 2 where
    // QDialog::Rejected would be 0.
    QTest::newRow("Escape") << true << 2;
}

void DumpTest::okAndEscapeClose()
{
    QFETCH(bool, escape);
    QFETCH(int, result);

    AppOption before;
    // A byte copy includes any padding, so the memcmp at the end covers the whole structure
    // without false differences.
    std::memcpy(&before, &g_AppOption, sizeof(before));
    auto dialog = Open();
    QVERIFY(dialog);
    if (escape)
        QTest::keyClick(Child<QWidget>(dialog.get(), "btnDebug"), Qt::Key_Escape);
    else
        QTest::mouseClick(Child<QPushButton>(dialog.get(), "btnOK"), Qt::LeftButton);

    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), result);
    QCOMPARE(std::memcmp(&before, &g_AppOption, sizeof(before)), 0);
}

void DumpTest::debugOptionsOpenTheTroubleshootingDialog()
{
    // The main window is declared before the dialog that takes it as owner. Locals are destroyed
    // in reverse order, so the dialog goes first.
    std::unique_ptr<TfmMain> main = std::make_unique<TfmMain>();
    g_AppOption.EnableDebug = false;
    g_AppOption.LogLevel = 3;
    auto dialog = Open(main.get());
    QVERIFY(dialog);
    const QString folderShown = Child<QLineEdit>(dialog.get(), "edtFolder")->text();

    // The flags start as false, so the checks also fail if no dialog is opened and the answer
    // never runs.
    bool troubleshooting = false;
    bool overMainWindow = false;
    bool dumpStillOpen = false;
    // The answer has to be queued before the click, because the click returns only after the modal
    // dialog has ended. Capturing by reference is sound for the same reason: the locals are still
    // alive while it runs.
    Modal::QueueDialogAnswer([&](QDialog& opened) {
        troubleshooting = qobject_cast<TfmDebug*>(&opened) != nullptr;
        overMainWindow = opened.parentWidget() == fmMain;
        dumpStillOpen = dialog->isVisible();
        opened.show();
        // The controls are tested for null here because this code runs on whatever dialog was
        // opened, and a wrong one should fail the checks below and not crash the test.
        if (auto* enable = Child<QCheckBox>(&opened, "cbEnable"))
            ClickBox(enable);
        if (auto* level = Child<QComboBox>(&opened, "cbxLevel"))
            level->setCurrentIndex(1);
        if (auto* ok = Child<QPushButton>(&opened, "btnOK"))
            QTest::mouseClick(ok, Qt::LeftButton);
        return opened.result();
    });
    QTest::mouseClick(Child<QPushButton>(dialog.get(), "btnDebug"), Qt::LeftButton);

    QVERIFY(troubleshooting);
    QVERIFY(overMainWindow);
    QVERIFY(dumpStillOpen);
    QVERIFY(dialog->isVisible());
    // Stored as from the wizard.
    QVERIFY(g_AppOption.EnableDebug);
    // The stored 3 has become 1, the level of the second list item, so OK in the nested dialog
    // took effect while this one stayed open.
    QCOMPARE(g_AppOption.LogLevel, 1);
    QCOMPARE(Child<QLineEdit>(dialog.get(), "edtFolder")->text(), folderShown);
}

void DumpTest::quitKestrinEndsTheProgramWithItsSettings()
{
    // The window is expected to delete itself when it closes, so no smart pointer owns it.
    // QPointer turns null at that moment, which is what the later checks read.
    QPointer<TfmMain> main = new TfmMain;
    // Frees the window if a check leaves the test early. After a normal run the pointer is null
    // and the delete does nothing.
    const auto leftOpen = qScopeGuard([&] { delete main; });
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    // The entry must be absent at first, or finding it at the end would not show that closing
    // wrote it.
    QVERIFY(!ReadIni().contains(QStringLiteral("AddrEmail3=1")));
    // Choices of this run, which only the main window's closing writes.
    g_AppOption.AddrEmail3 = true;
    g_AppOption.LogLevel = 1;

    bool closedFirst = false;
    bool mainStillOpen = false;
    int result = 0;
    Modal::QueueDialogAnswer([&](QDialog& opened) {
        opened.show();
        if (auto* quit = Child<QPushButton>(&opened, "btnExit"))
            QTest::mouseClick(quit, Qt::LeftButton);
        // These are noted inside the answer, right after the click: the dialog must already be
        // gone while the main window is still there.
        closedFirst = !opened.isVisible();
        mainStillOpen = main && main->isVisible();
        result = opened.result();
        return result;
    });
    ShowDumpDialog(main);

    QVERIFY(closedFirst);
    QVERIFY(mainStillOpen);
    QCOMPARE(result, 2);
    // The caller's handling has returned: the queued close runs, and the window goes as it does
    // on every close.
    QVERIFY(main);
    // This delivers the queued close. Deletion requested by deleteLater is not carried out by
    // processEvents here, so the next call sends those events explicitly; without it the window
    // would still exist at the check.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!main);
    QVERIFY(!fmMain);
    const QString ini = ReadIni();
    // The leading newline ties the match to the start of a line, so a longer key that merely ends
    // in the same letters does not count.
    QVERIFY(ini.contains(QStringLiteral("\nAddrEmail3=1")));
    QVERIFY(ini.contains(QStringLiteral("\nLogLevel=1")));
}

void DumpTest::logoAndLabelOpenTheHomePage_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("logo") << "imgLogo";
    QTest::newRow("label") << "Label6";
}

void DumpTest::logoAndLabelOpenTheHomePage()
{
    QFETCH(QString, control);

    auto dialog = Open();
    QVERIFY(dialog);
    // The row names the control, and either one is clicked through the common QWidget type, so the
    // picture and the text must both react to a plain left click.
    QTest::mouseClick(Child<QWidget>(dialog.get(), control.toLatin1().constData()), Qt::LeftButton);
    QVERIFY(OpenedText().endsWith(QStringLiteral(KESTRIN_HOME_PAGE)));
    QVERIFY(dialog->isVisible());
}

QTEST_MAIN(DumpTest)
#include "DumpTest.moc"
