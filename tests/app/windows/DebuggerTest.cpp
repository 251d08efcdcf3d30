// The Troubleshooting dialog: how it shows the stored choices, what OK stores and applies to the
// running log and Cancel does not, and how it shows and opens the log's folder and file.

#include "CleanerFixture.h"

#include "app/logic/Apputil.h"
#include "app/windows/Debugger.h"
#include "common/misc/CxDebugUtil.h"
#include "resources/Modal.h"
#include "resources/SkinForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cstring>
#include <memory>

namespace {

// Drives a TfmDebug dialog through its named controls and checks what it shows and what it leaves
// in g_AppOption and the running log. A test that depends on settings puts them into the globals
// first, lets Open fill and show the dialog, acts as a user would, and then compares the dialog's
// result with the stored values. The tests of the running log end with WriteProbes and
// ProbesWritten, which turn the level in force into the list of lines that got through. The order
// matters because the controls are filled before the user acts.
const char* const kLevelTexts[] = {
    "Critical - Only log critical error information.",
    "High - Log high level debug information.",
    "Low - Log very detail debug information.",
};

// The colour the read-only path fields are filled with: the pale green of Delphi's clMoneyGreen.
const QColor kMoneyGreen(0xc0, 0xdc, 0xc0);

// The colour a field shows inside its border, left of its text.
QColor FieldBackground(QLineEdit* field)
{
    // The widget is rendered into an image because the palette alone would not show what is really
    // painted. Column 3 lies past the border but before the first letter, and half the height
    // keeps clear of the top and bottom edges.
    const QImage image = field->grab().toImage();
    return image.pixelColor(3, image.height() / 2);
}

// Clicks a check box on its box: a box stretched by its layout does not take clicks beyond its text.
void ClickBox(QCheckBox* box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data is not a test itself:
// it fills the table for its namesake, which then runs once per row. Helpers belong in the plain
// private section, or they would be run as tests too.
class DebuggerTest : public CleanerFixture
{
    Q_OBJECT

private slots:
    void formMatchesItsDesign();
    void controlsShowTheStoredChoices_data();
    void controlsShowTheStoredChoices();
    void okStoresAndAppliesToTheRunningLog_data();
    void okStoresAndAppliesToTheRunningLog();
    void storedLevelTwoIsStoredAsThree();
    void cancelStoresAndAppliesNothing_data();
    void cancelStoresAndAppliesNothing();
    void pathFieldsShowAndOpenTheLog();
    void missingLogFileIsOnlyReported_data();
    void missingLogFileIsOnlyReported();
    void withoutDataFolderOnlyThePathsAreMissing();
    void logoAndLabelOpenTheHomePage_data();
    void logoAndLabelOpenTheHomePage();

private:
    // A dialog filled from the settings and shown, as ShowDebugDialog shows it.
    std::unique_ptr<TfmDebug> Open();
    // The probe messages the running log wrote, in order.
    QStringList ProbesWritten() const;
    // Writes one probe line at each level.
    static void WriteProbes();
};

std::unique_ptr<TfmDebug> DebuggerTest::Open()
{
    auto dialog = std::make_unique<TfmDebug>(nullptr);
    // False is the direction from the settings to the controls, so a test has to set g_AppOption
    // before it calls Open. Later changes to the globals would not reach this dialog.
    dialog->UpdateData(false);
    dialog->show();
    // QVERIFY expands to a return without a value and cannot stand in a function that returns
    // something. A null pointer carries the failure out instead, which is why callers check the
    // dialog before using it.
    if (!QTest::qWaitForWindowExposed(dialog.get()))
        return nullptr;
    return dialog;
}

void DebuggerTest::WriteProbes()
{
    // The probes go from the least to the most detailed level, so what a setting lets through is
    // the start of this sequence: critical at level 0, critical and high at level 1, all four at
    // level 3.
    DEBUG_PRINT(DEBUG_CRITICAL, "probe critical");
    DEBUG_PRINT(DEBUG_HIGH, "probe high");
    DEBUG_PRINT(DEBUG_MEDIUM, "probe medium");
    DEBUG_PRINT(DEBUG_LOW, "probe low");
}

QStringList DebuggerTest::ProbesWritten() const
{
    // The fixture points the log at the scratch home.
    QFile file(HomePath() + QStringLiteral("/appdebug.log"));
    QStringList probes;
    // A log that cannot be opened gives the same empty list as a log without probes. The tests
    // still notice, since each list they expect holds at least "critical".
    if (!file.open(QIODevice::ReadOnly))
        return probes;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // The marker is 10 characters long, so the word starts at at + 10. A line ending in "] -
        // probe high" followed by a carriage return yields "high" once trimmed. Other lines of the
        // log lack the marker and are skipped.
        const int at = line.indexOf("] - probe ");
        if (at >= 0)
            probes << QString::fromLatin1(line.mid(at + 10).trimmed());
    }
    return probes;
}

void DebuggerTest::formMatchesItsDesign()
{
    // The dialog has to be on screen here, because isVisible is false for every child of a hidden
    // window and the checks of the caption buttons would mean nothing.
    auto dialog = Open();
    QVERIFY(dialog);

    QCOMPARE(dialog->windowTitle(), QStringLiteral("Kestrin Debug Log Options"));
    QCOMPARE(Child<SkinForm>(dialog.get(), "suiForm1")->CaptionText(),
             QStringLiteral("Kestrin Debug Log Options"));
    QVERIFY(Child<QToolButton>(dialog.get(), "skinClose")->isVisible());
    QVERIFY(!Child<QToolButton>(dialog.get(), "skinMinimize")->isVisible());
    QCOMPARE(Child<SkinForm>(dialog.get(), "suiForm1")->contentsRect().size(), QSize(555, 396));
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());

    const struct
    {
        const char* name;
        const char* text;
    } texts[] = {
        {"Label6", "Kestrin"},
        {"cbEnable", "Enable Debug Log"},
        {"Label1", "Set Debug Level:"},
        {"Label4", "Log Folder:"},
        {"Label5", "Log File:"},
        {"btnFolder", "..."},
        {"btnFile", "..."},
        {"btnOK", "&OK"},
        {"btnCancel", "&Cancel"},
    };
    for (const auto& expected : texts) {
        QObject* control = Child<QObject>(dialog.get(), expected.name);
        QVERIFY2(control, expected.name);
        // Labels, check boxes and push buttons share no base class with a text function, so the
        // text is read as a Qt property. The ampersand in "&OK" is part of that text and marks the
        // shortcut letter.
        QCOMPARE(control->property("text").toString(), QString::fromLatin1(expected.text));
    }
    QCOMPARE(Child<QGroupBox>(dialog.get(), "suiGroupBox1")->title(), QStringLiteral(" Debug Information "));
    for (const char* name : {"edtFolder", "edtFile", "btnFolder", "btnFile", "Label4", "Label5"})
        QVERIFY2(
            Child<QGroupBox>(dialog.get(), "suiGroupBox1")->isAncestorOf(Child<QWidget>(dialog.get(), name)),
            name);
    for (const char* name : {"imgLogo", "Label6"}) {
        QVERIFY(Child<QWidget>(dialog.get(), "Panel1")->isAncestorOf(Child<QWidget>(dialog.get(), name)));
        QCOMPARE(Child<QWidget>(dialog.get(), name)->cursor().shape(), Qt::PointingHandCursor);
    }
    QVERIFY(!Child<QLabel>(dialog.get(), "imgLogo")->pixmap(Qt::ReturnByValue).isNull());
    QVERIFY(!Child<QComboBox>(dialog.get(), "cbxLevel")->isEditable());

    // The enable box comes first in the tab order, the level list second.
    QList<QWidget*> tabOrder;
    // The focus chain is a ring that leads back to the dialog, which ends the walk if fewer than
    // two stops are found. Widgets that refuse tab focus or are hidden also sit in the ring, so
    // they are passed over.
    for (QWidget* widget = dialog->nextInFocusChain(); widget != dialog.get() && tabOrder.size() < 2;
         widget = widget->nextInFocusChain()) {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(dialog.get()))
            tabOrder << widget;
    }
    QCOMPARE(tabOrder, (QList<QWidget*>{Child<QWidget>(dialog.get(), "cbEnable"),
                                        Child<QWidget>(dialog.get(), "cbxLevel")}));
}

void DebuggerTest::controlsShowTheStoredChoices_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("storedLevel");
    QTest::addColumn<int>("shownIndex");

    QTest::newRow("off, critical") << false << 0 << 0;
    QTest::newRow("on, high") << true << 1 << 1;
    // The list has no entry for level 2, so the stored 2 falls to the last item, the one that
    // carries 3.
    QTest::newRow("on, medium shows as low") << true << 2 << 2;
    QTest::newRow("off, low") << false << 3 << 2;
    // Values outside the known levels, 7 as well as -1, also select the last item, so the list
    // never comes up without a selection.
    QTest::newRow("above the levels") << true << 7 << 2;
    QTest::newRow("below the levels") << false << -1 << 2;
}

void DebuggerTest::controlsShowTheStoredChoices()
{
    QFETCH(bool, enabled);
    QFETCH(int, storedLevel);
    QFETCH(int, shownIndex);

    g_AppOption.EnableDebug = enabled;
    g_AppOption.LogLevel = storedLevel;
    TfmDebug dialog(nullptr);
    // Filling twice leaves the three items once each.
    dialog.UpdateData(false);
    dialog.UpdateData(false);

    auto* level = Child<QComboBox>(&dialog, "cbxLevel");
    QCOMPARE(level->count(), 3);
    // An item's position and its level differ at the end of the list: position 2 carries level 3.
    // Code that stored the position itself would write 2 for "Low".
    const int carried[] = {0, 1, 3};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(level->itemText(i), QString::fromLatin1(kLevelTexts[i]));
        QCOMPARE(level->itemData(i).toInt(), carried[i]);
    }
    QCOMPARE(level->currentIndex(), shownIndex);
    QCOMPARE(Child<QCheckBox>(&dialog, "cbEnable")->isChecked(), enabled);
}

void DebuggerTest::okStoresAndAppliesToTheRunningLog_data()
{
    QTest::addColumn<bool>("enable");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("storedLevel");
    QTest::addColumn<QStringList>("written");

    QTest::newRow("on, critical: as if off") << true << 0 << 0 << QStringList{"critical"};
    QTest::newRow("on, high: not the progress lines") << true << 1 << 1 << QStringList{"critical", "high"};
    QTest::newRow("on, low: everything")
        << true << 2 << 3 << QStringList{"critical", "high", "medium", "low"};
    // Switching the log off does not touch the chosen level: 3 is stored all the same, while the
    // running log lets only critical lines through.
    QTest::newRow("off: only critical lines") << false << 2 << 3 << QStringList{"critical"};
}

void DebuggerTest::okStoresAndAppliesToTheRunningLog()
{
    QFETCH(bool, enable);
    QFETCH(int, index);
    QFETCH(int, storedLevel);
    QFETCH(QStringList, written);

    // The opposite of the choice, so that every row changes both.
    g_AppOption.EnableDebug = !enable;
    // Position 0 stands for level 0, so that row starts from 3. The other rows end at 1 or 3 and
    // start from 0.
    g_AppOption.LogLevel = index == 0 ? 3 : 0;
    // The running log gets the same opposite state as the settings. In the row "on, low" it starts
    // disabled at level 0, so the three further probes can appear only if OK has really changed
    // it.
    g_DebugUtil.SetEnabled(!enable);
    g_DebugUtil.SetLevel(g_AppOption.LogLevel);
    auto dialog = Open();
    QVERIFY(dialog);

    // A click toggles the box, which was filled with !enable, and so leaves it at enable.
    ClickBox(Child<QCheckBox>(dialog.get(), "cbEnable"));
    Child<QComboBox>(dialog.get(), "cbxLevel")->setCurrentIndex(index);
    QTest::mouseClick(Child<QPushButton>(dialog.get(), "btnOK"), Qt::LeftButton);

    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), 1);
    QCOMPARE(g_AppOption.EnableDebug, enable);
    QCOMPARE(g_AppOption.LogLevel, storedLevel);
    // The probes are written only after OK, so they meet the log as the dialog left it.
    WriteProbes();
    QCOMPARE(ProbesWritten(), written);
}

void DebuggerTest::storedLevelTwoIsStoredAsThree()
{
    g_AppOption.EnableDebug = true;
    g_AppOption.LogLevel = 2;
    auto dialog = Open();
    QVERIFY(dialog);
    QCOMPARE(Child<QComboBox>(dialog.get(), "cbxLevel")->currentText(), QString::fromLatin1(kLevelTexts[2]));

    // Nothing is changed before OK. The dialog writes the level carried by the selected item, so
    // merely confirming turns a stored 2 into 3.
    QTest::mouseClick(Child<QPushButton>(dialog.get(), "btnOK"), Qt::LeftButton);
    QCOMPARE(dialog->result(), 1);
    QCOMPARE(g_AppOption.LogLevel, 3);
}

void DebuggerTest::cancelStoresAndAppliesNothing_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Cancel") << "btnCancel";
    // The two button rows hold object names and are clicked directly; "escape" names no control
    // and is told apart in the test.
    QTest::newRow("the frame's close box") << "skinClose";
    QTest::newRow("Escape") << "escape";
}

void DebuggerTest::cancelStoresAndAppliesNothing()
{
    QFETCH(QString, way);

    g_AppOption.EnableDebug = true;
    g_AppOption.LogLevel = 3;
    g_DebugUtil.SetEnabled(true);
    g_DebugUtil.SetLevel(3);
    AppOption before;
    // Copying the raw bytes takes any padding along, so the memcmp below compares the whole
    // structure and cannot fail on padding that an ordinary copy may leave different.
    std::memcpy(&before, &g_AppOption, sizeof(before));
    auto dialog = Open();
    QVERIFY(dialog);

    // Both controls are moved away from the stored values first, since closing an untouched dialog
    // would prove nothing about discarding.
    ClickBox(Child<QCheckBox>(dialog.get(), "cbEnable"));
    Child<QComboBox>(dialog.get(), "cbxLevel")->setCurrentIndex(0);
    if (way == QLatin1String("escape"))
        QTest::keyClick(Child<QWidget>(dialog.get(), "cbEnable"), Qt::Key_Escape);
    else
        QTest::mouseClick(Child<QAbstractButton>(dialog.get(), way.toLatin1().constData()), Qt::LeftButton);

    QVERIFY(!dialog->isVisible());
    // Cancelling ends with 2 in all three ways, not with QDialog::Rejected, which is 0. A plain
    // reject() would therefore not satisfy this check.
    QCOMPARE(dialog->result(), 2);
    QCOMPARE(std::memcmp(&before, &g_AppOption, sizeof(before)), 0);
    WriteProbes();
    // All four probes show that the log is still enabled at level 3. Had the dialog applied its
    // controls, only "critical" would be here.
    QCOMPARE(ProbesWritten(), (QStringList{"critical", "high", "medium", "low"}));
}

void DebuggerTest::pathFieldsShowAndOpenTheLog()
{
    auto dialog = Open();
    QVERIFY(dialog);
    auto* folder = Child<QLineEdit>(dialog.get(), "edtFolder");
    auto* file = Child<QLineEdit>(dialog.get(), "edtFile");

    QCOMPARE(folder->text(), DataFolder());
    // The file name is appended without a slash, so the folder text has to end in a separator.
    QCOMPARE(file->text(), DataFolder() + QStringLiteral("appdebug.log"));
    for (QLineEdit* field : {folder, file}) {
        QVERIFY(field->isReadOnly());
        QCOMPARE(FieldBackground(field), kMoneyGreen);
    }

    QTest::mouseClick(Child<QPushButton>(dialog.get(), "btnFolder"), Qt::LeftButton);
    QCOMPARE(OpenedText(), DataFolder());

    // The test puts the file there itself, because the button opens only a log that exists.
    QFile log(file->text());
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.write("a line\r\n");
    log.close();
    QTest::mouseClick(Child<QPushButton>(dialog.get(), "btnFile"), Qt::LeftButton);
    QCOMPARE(OpenedText(), DataFolder() + QStringLiteral("appdebug.log"));
    QVERIFY(Modal::ShownMessages().isEmpty());
    QVERIFY(dialog->isVisible());
}

void DebuggerTest::missingLogFileIsOnlyReported_data()
{
    QTest::addColumn<bool>("folderInItsPlace");
    QTest::newRow("no file") << false;
    // A folder called appdebug.log passes a bare test for existence, so this row requires the
    // dialog to tell files from folders.
    QTest::newRow("a folder of that name") << true;
}

void DebuggerTest::missingLogFileIsOnlyReported()
{
    QFETCH(bool, folderInItsPlace);

    auto dialog = Open();
    QVERIFY(dialog);
    // The folder is made after the dialog was filled, so the button has to look at the disk when
    // it is clicked.
    if (folderInItsPlace)
        QVERIFY(QDir().mkpath(DataFolder() + QStringLiteral("appdebug.log")));
    QTest::mouseClick(Child<QPushButton>(dialog.get(), "btnFile"), Qt::LeftButton);

    const QList<Modal::ShownMessage> shown = Modal::ShownMessages();
    // This check comes before shown[0] is read; a failed QCOMPARE leaves the test, so an empty
    // list is never indexed.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].caption, QStringLiteral("Error"));
    QCOMPARE(shown[0].text, QStringLiteral("Debug log file doesn't exist"));
    QCOMPARE(shown[0].icon, QMessageBox::Information);
    QVERIFY(OpenerNotStarted());
    QVERIFY(dialog->isVisible());
}

void DebuggerTest::withoutDataFolderOnlyThePathsAreMissing()
{
    // A file where the company folder should be: the data folder cannot be made.
    QVERIFY(QDir().mkpath(HomePath() + QStringLiteral("/data")));
    // A plain file already holds the name, so no directory can be created there or below it.
    QFile blocker(HomePath() + QStringLiteral("/data/quorvel"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    g_AppOption.EnableDebug = false;
    g_AppOption.LogLevel = 3;

    auto dialog = Open();
    QVERIFY(dialog);
    for (const char* name : {"edtFolder", "edtFile"})
        QVERIFY2(Child<QLineEdit>(dialog.get(), name)->text().isEmpty(), name);
    for (const char* name : {"btnFolder", "btnFile"})
        QVERIFY2(!Child<QPushButton>(dialog.get(), name)->isEnabled(), name);

    // The remaining controls must still work: the click turns false into true and position 1
    // replaces the stored 3 with level 1.
    ClickBox(Child<QCheckBox>(dialog.get(), "cbEnable"));
    Child<QComboBox>(dialog.get(), "cbxLevel")->setCurrentIndex(1);
    QTest::mouseClick(Child<QPushButton>(dialog.get(), "btnOK"), Qt::LeftButton);
    QCOMPARE(dialog->result(), 1);
    QVERIFY(g_AppOption.EnableDebug);
    QCOMPARE(g_AppOption.LogLevel, 1);
}

void DebuggerTest::logoAndLabelOpenTheHomePage_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("logo") << "imgLogo";
    QTest::newRow("label") << "Label6";
}

void DebuggerTest::logoAndLabelOpenTheHomePage()
{
    QFETCH(QString, control);

    auto dialog = Open();
    QVERIFY(dialog);
    QTest::mouseClick(Child<QWidget>(dialog.get(), control.toLatin1().constData()), Qt::LeftButton);
    // Only the end is compared, which leaves room for whatever precedes the address in the
    // recorded text.
    QVERIFY(OpenedText().endsWith(QStringLiteral(KESTRIN_HOME_PAGE)));
    QVERIFY(dialog->isVisible());
}

// QTEST_MAIN supplies a main function with a QApplication, which widgets need. The moc output is
// included below it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(DebuggerTest)
#include "DebuggerTest.moc"
