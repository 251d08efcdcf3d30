// The task viewer: its controls, the priority as its number, the due date text, the two check
// boxes, multi-line notes, and that nothing typed reaches the record.

#include "CleanerFixture.h"
#include "DetailViewerTestUtil.h"

#include "app/windows/Tododetail.h"

#include <QLabel>
#include <QTest>

// Checks the task viewer on records made in memory. Task supplies one ordinary Outlook task; a
// test changes the field it is about, passes the result through Built, hands it to the dialog with
// SetRecord and reads the controls by object name. The _data methods supply the rows for the test
// of the same name, which runs once per row. Changes go into the Outlook record before Built, so
// the conversion is tested together with the display.
class TododetailTest : public CleanerFixture
{
    Q_OBJECT

private slots:
    void windowMatchesItsForm();
    void textsShowTheTask();
    void priorityShowsItsNumber_data();
    void priorityShowsItsNumber();
    void dueDateShowsTheDateOrNA_data();
    void dueDateShowsTheDateOrNA();
    void checkBoxesFollowTheRecord_data();
    void checkBoxesFollowTheRecord();
    void editingNeverReachesTheRecord();
    void withoutRecordNothingIsFilled();
};

namespace {

// The common starting point: normal importance, a due date, and neither the completed nor the
// private state set.
std::unique_ptr<OlTaskRec> Task()
{
    auto ol = ZeroedRecord<OlTaskRec>();
    std::strcpy(ol->Subject, "Send the quarterly report");
    // Four line breaks, two of them in a row, make five lines with the fourth empty. Both the text
    // and the line count are checked, so a lost empty line is noticed.
    std::strcpy(ol->Body, "Figures from:\r\n- sales\r\n- purchasing\r\n\r\nAsk Ann first.");
    std::strcpy(ol->Categories, "Work; Reports");
    ol->Importance = 1;
    ol->DueDate = OleDate(2011, 5, 20);
    return ol;
}

} // namespace

void TododetailTest::windowMatchesItsForm()
{
    TfmTodoDetail dialog(nullptr);
    VerifyDetailFrame(dialog, QStringLiteral("Task detail information"), 586, 428);
    // The frame check returns only from its own helper when it fails, so the rest is skipped here.
    if (QTest::currentTestFailed())
        return;

    // No pages: every control lies on the window itself.
    QVERIFY(dialog.findChildren<QTabWidget*>().isEmpty());
    // Collects the captions in the order in which the dialog holds its labels, without those named
    // "skin...". An added, missing or reordered caption fails the comparison.
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (!label->objectName().startsWith(QLatin1String("skin")))
            labels << label->text();
    }
    QCOMPARE(labels, (QStringList{"Description:", "Priority:", "Due Date:", "Category:", "Notes:"}));
    QCOMPARE(Control<QCheckBox>(dialog, "cbCompleted")->text(), QStringLiteral("Completed"));
    QCOMPARE(Control<QCheckBox>(dialog, "cbPrivate")->text(), QStringLiteral("Private"));
    // The null test comes before isReadOnly, so a missing field is reported by its name instead of
    // crashing the test.
    for (const char* edit : {"edtDesc", "edtPriority", "edtDueDate", "edtCategory"})
        QVERIFY2(Control<QLineEdit>(dialog, edit) != nullptr &&
                     !Control<QLineEdit>(dialog, edit)->isReadOnly(),
                 edit);
    auto* memNotes = Control<QPlainTextEdit>(dialog, "memNotes");
    QVERIFY(memNotes != nullptr && !memNotes->isReadOnly());
    // The bar is there even when the notes are short enough not to need it.
    QCOMPARE(memNotes->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    // Top to bottom; Due Date right of Priority, Private right of Completed.
    dialog.show();
    // Positions are taken in the dialog's coordinates, so controls with different parents can be
    // compared. The dialog is shown first so that its geometry is settled.
    const auto top = [&dialog](const char* name) {
        return Control(dialog, name)->mapTo(&dialog, QPoint()).y();
    };
    const auto left = [&dialog](const char* name) {
        return Control(dialog, name)->mapTo(&dialog, QPoint()).x();
    };
    QVERIFY(top("edtDesc") < top("edtPriority"));
    // Equal tops mean the same row; the next check then gives the order within that row.
    QCOMPARE(top("edtDueDate"), top("edtPriority"));
    QVERIFY(left("edtDueDate") > left("edtPriority"));
    QVERIFY(top("edtPriority") < top("cbCompleted"));
    QCOMPARE(top("cbPrivate"), top("cbCompleted"));
    QVERIFY(left("cbPrivate") > left("cbCompleted"));
    QVERIFY(top("cbCompleted") < top("edtCategory"));
    QVERIFY(top("edtCategory") < top("memNotes"));
    QVERIFY(top("memNotes") < top("btnClose"));
}

void TododetailTest::textsShowTheTask()
{
    auto rec = Built(*Task());
    TfmTodoDetail dialog(nullptr);
    dialog.SetRecord(rec.get());

    QCOMPARE(ControlText(dialog, "edtDesc"), QStringLiteral("Send the quarterly report"));
    QCOMPARE(ControlText(dialog, "edtCategory"), QStringLiteral("Work; Reports"));
    QCOMPARE(ControlText(dialog, "memNotes"),
             QStringLiteral("Figures from:\n- sales\n- purchasing\n\nAsk Ann first."));
    QCOMPARE(Control<QPlainTextEdit>(dialog, "memNotes")->blockCount(), 5);
}

void TododetailTest::priorityShowsItsNumber_data()
{
    QTest::addColumn<int>("importance"); // Outlook's code
    QTest::addColumn<QString>("shown");

    // The number shown is not Outlook's code: 2 becomes 1, 0 becomes 2 and 1 becomes 0.
    QTest::newRow("high") << 2 << "1";
    QTest::newRow("low") << 0 << "2";
    QTest::newRow("normal") << 1 << "0";
    // A code outside 0 to 2 must not show through; 7 gives the same 0 as normal importance.
    QTest::newRow("unknown importance counts as normal") << 7 << "0";
}

void TododetailTest::priorityShowsItsNumber()
{
    QFETCH(int, importance);
    QFETCH(QString, shown);

    // A fresh task for each row, so no row sees the importance set by another.
    auto ol = Task();
    ol->Importance = importance;
    auto rec = Built(*ol);
    TfmTodoDetail dialog(nullptr);
    dialog.SetRecord(rec.get());

    QCOMPARE(ControlText(dialog, "edtPriority"), shown);
}

void TododetailTest::dueDateShowsTheDateOrNA_data()
{
    QTest::addColumn<double>("dueDate");
    QTest::addColumn<QString>("shown");

    QTest::newRow("12/31/2020") << OleDate(2020, 12, 31) << "12/31/2020";
    // Month and day are padded to two digits: March 1 shows as 03/01.
    QTest::newRow("in 2021") << OleDate(2021, 3, 1) << "03/01/2021";
    QTest::newRow("before 2000") << OleDate(1999, 7, 4) << "07/04/1999";
    // Lies past January 2038, where a signed 32-bit count of seconds since 1970 runs out. The time
    // of day, 9:30, is not shown.
    QTest::newRow("after 2038") << OleDate(2040, 1, 15, 9, 30) << "01/15/2040";
    QTest::newRow("no due date") << 0.0 << "N/A";
    // As an OLE date this number is January 1, 4501, which Outlook stores for "none", so it must
    // read N/A and not as a date.
    QTest::newRow("Outlook's missing date") << 949998.0 << "N/A";
}

void TododetailTest::dueDateShowsTheDateOrNA()
{
    QFETCH(double, dueDate);
    QFETCH(QString, shown);

    auto ol = Task();
    ol->DueDate = dueDate;
    auto rec = Built(*ol);
    TfmTodoDetail dialog(nullptr);
    dialog.SetRecord(rec.get());

    QCOMPARE(ControlText(dialog, "edtDueDate"), shown);
}

void TododetailTest::checkBoxesFollowTheRecord_data()
{
    QTest::addColumn<int>("complete");
    // Every code here other than 0 checks the Private box, so personal (1) and confidential (3)
    // count as private just as 2 does.
    QTest::addColumn<int>("sensitivity"); // Outlook's code
    QTest::addColumn<bool>("completed");
    QTest::addColumn<bool>("privateTask");

    QTest::newRow("open, normal") << 0 << 0 << false << false;
    QTest::newRow("completed") << 1 << 0 << true << false;
    QTest::newRow("personal") << 0 << 1 << false << true;
    QTest::newRow("completed and private") << 1 << 2 << true << true;
    QTest::newRow("confidential") << 0 << 3 << false << true;
}

void TododetailTest::checkBoxesFollowTheRecord()
{
    QFETCH(int, complete);
    QFETCH(int, sensitivity);
    QFETCH(bool, completed);
    QFETCH(bool, privateTask);

    auto ol = Task();
    // The test column is an int, because QFETCH needs the exact type of the column; the value is
    // narrowed to the record's flag type here.
    ol->Complete = static_cast<FlagByte>(complete);
    ol->Sensitivity = sensitivity;
    auto rec = Built(*ol);
    TfmTodoDetail dialog(nullptr);
    dialog.SetRecord(rec.get());

    QCOMPARE(IsChecked(dialog, "cbCompleted"), completed);
    QCOMPARE(IsChecked(dialog, "cbPrivate"), privateTask);
}

void TododetailTest::editingNeverReachesTheRecord()
{
    auto rec = Built(*Task());
    // Copied before the dialog sees the record, so the final comparison covers filling, editing
    // and UpdateData(true) alike.
    const std::vector<char> before = Bytes(*rec);
    TfmTodoDetail dialog(nullptr);
    dialog.SetRecord(rec.get());

    bool edited = false;
    const int result = ExecAndClose(dialog, [&edited](QDialog& shown) {
        EditEveryControl(shown);
        // Task sets neither flag, so two checked boxes can only come from the edit. This guards
        // against a pass in which nothing was changed.
        edited = ControlText(shown, "edtPriority").contains(QStringLiteral("typed")) &&
                 IsChecked(shown, "cbCompleted") && IsChecked(shown, "cbPrivate");
        // With a record set UpdateData(true) reports success, yet the bytes must stay the same.
        QVERIFY(static_cast<TfmTodoDetail&>(shown).UpdateData(true));
    });

    QCOMPARE(result, static_cast<int>(QDialog::Rejected));
    QVERIFY(edited);
    QVERIFY(Bytes(*rec) == before);
}

void TododetailTest::withoutRecordNothingIsFilled()
{
    TfmTodoDetail dialog(nullptr);
    // Both directions report failure while no record has been set.
    QVERIFY(!dialog.UpdateData(false));
    QVERIFY(!dialog.UpdateData(true));
    dialog.SetRecord(nullptr);
    // The due date must be empty here too: N/A is for a task without a date, not for a missing
    // task.
    for (const char* control : {"edtDesc", "edtPriority", "edtDueDate", "edtCategory", "memNotes"})
        QVERIFY2(ControlText(dialog, control).isEmpty(), control);
    QVERIFY(!IsChecked(dialog, "cbCompleted"));
    QVERIFY(!IsChecked(dialog, "cbPrivate"));
}

QTEST_MAIN(TododetailTest)
#include "TododetailTest.moc"
