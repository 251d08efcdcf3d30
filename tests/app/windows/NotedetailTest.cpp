// The note viewer: its controls, the category and the whole text of a long multi-line note, the
// subject and colour left out, and that nothing typed reaches the record.

#include "CleanerFixture.h"
#include "DetailViewerTestUtil.h"

#include "app/windows/Notedetail.h"

#include <QLabel>
#include <QScrollBar>
#include <QTest>

// Checks the note viewer on records made in memory. Note fills an Outlook record, Built turns it
// into the record the viewer takes, SetRecord puts that into the controls, and the tests read the
// controls back by object name. Each record is declared before its dialog and so outlives it.
class NotedetailTest : public CleanerFixture
{
    Q_OBJECT

private slots:
    void windowMatchesItsForm();
    void longMultiLineNoteShowsWholeAndScrolls();
    void subjectAndColourAreNotShown();
    void editingNeverReachesTheRecord();
    void withoutRecordNothingIsFilled();
};

namespace {

// A note of `lines` numbered lines, with Outlook's line breaks.
std::unique_ptr<OlNoteRec> Note(int lines)
{
    auto ol = ZeroedRecord<OlNoteRec>();
    // The word "subject" occurs in this field and not in the body, so finding it in a control
    // means that the subject was shown.
    std::strcpy(ol->Subject, "Shopping subject");
    std::strcpy(ol->Categories, "Personal");
    ol->Color = 3;
    QByteArray body;
    for (int line = 1; line <= lines; ++line) {
        // Breaks go between lines and not after the last, so Note(3) has two breaks and three
        // lines.
        if (line > 1)
            body += "\r\n";
        body += "Line " + QByteArray::number(line) + " of the note, with some words to fill it.";
    }
    // strcpy checks no length, so Body needs room for the longest note asked for: 200 lines make
    // 10090 characters and the closing zero.
    std::strcpy(ol->Body, body.constData());
    return ol;
}

} // namespace

void NotedetailTest::windowMatchesItsForm()
{
    TfmNoteDetail dialog(nullptr);
    VerifyDetailFrame(dialog, QStringLiteral("Note detail information"), 587, 430);
    // A failed check inside VerifyDetailFrame returns from that helper only, so the test has to
    // stop itself.
    if (QTest::currentTestFailed())
        return;

    QVERIFY(dialog.findChildren<QTabWidget*>().isEmpty());
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        // Labels named "skin..." are left out, so the list holds just the captions. Their order
        // counts in the comparison.
        if (!label->objectName().startsWith(QLatin1String("skin")))
            labels << label->text();
    }
    QCOMPARE(labels, (QStringList{"Category:", "Notes:"}));
    auto* edtCategory = Control<QLineEdit>(dialog, "edtCategory");
    auto* memNotes = Control<QPlainTextEdit>(dialog, "memNotes");
    QVERIFY(edtCategory != nullptr && !edtCategory->isReadOnly());
    QVERIFY(memNotes != nullptr && !memNotes->isReadOnly());
    QCOMPARE(memNotes->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    dialog.show();
    // Both positions are mapped to the dialog, so they compare even if the controls have different
    // parents.
    QVERIFY(edtCategory->mapTo(&dialog, QPoint()).y() < memNotes->mapTo(&dialog, QPoint()).y());
}

void NotedetailTest::longMultiLineNoteShowsWholeAndScrolls()
{
    auto ol = Note(200);
    auto rec = Built(*ol);
    TfmNoteDetail dialog(nullptr);
    dialog.SetRecord(rec.get());
    dialog.show();

    QCOMPARE(ControlText(dialog, "edtCategory"), QStringLiteral("Personal"));
    auto* memNotes = Control<QPlainTextEdit>(dialog, "memNotes");
    // The memo gives its text with plain line feeds while the record keeps CR LF, so the expected
    // text is converted first.
    QCOMPARE(memNotes->toPlainText(),
             QString::fromUtf8(rec->Note).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    QCOMPARE(memNotes->blockCount(), 200);
    // Compares with a literal and not with the record, so a note cut short before it reached the
    // viewer fails too.
    QVERIFY(memNotes->toPlainText().endsWith(
        QStringLiteral("Line 200 of the note, with some words to fill it.")));
    QVERIFY(memNotes->verticalScrollBar()->maximum() > 0);
}

void NotedetailTest::subjectAndColourAreNotShown()
{
    auto rec = Built(*Note(1));
    TfmNoteDetail dialog(nullptr);
    dialog.SetRecord(rec.get());

    for (const QLineEdit* edit : dialog.findChildren<QLineEdit*>())
        QVERIFY2(!edit->text().contains(QStringLiteral("subject")), qPrintable(edit->objectName()));
    QVERIFY(!ControlText(dialog, "memNotes").contains(QStringLiteral("subject")));
}

void NotedetailTest::editingNeverReachesTheRecord()
{
    auto rec = Built(*Note(3));
    // Taken before SetRecord, so a change made while filling the controls would show as well.
    const std::vector<char> before = Bytes(*rec);
    TfmNoteDetail dialog(nullptr);
    dialog.SetRecord(rec.get());

    bool edited = false;
    const int result = ExecAndClose(dialog, [&edited](QDialog& shown) {
        EditEveryControl(shown);
        // Proves that the typing arrived; without it an unchanged record would prove nothing.
        edited = ControlText(shown, "memNotes").contains(QStringLiteral("typed")) &&
                 ControlText(shown, "edtCategory").contains(QStringLiteral("typed"));
        QVERIFY(static_cast<TfmNoteDetail&>(shown).UpdateData(true));
    });

    QCOMPARE(result, static_cast<int>(QDialog::Rejected));
    QVERIFY(edited);
    QVERIFY(Bytes(*rec) == before);
}

void NotedetailTest::withoutRecordNothingIsFilled()
{
    TfmNoteDetail dialog(nullptr);
    QVERIFY(!dialog.UpdateData(false));
    QVERIFY(!dialog.UpdateData(true));
    // A null record is accepted and leaves the fields empty.
    dialog.SetRecord(nullptr);
    QVERIFY(ControlText(dialog, "edtCategory").isEmpty());
    QVERIFY(ControlText(dialog, "memNotes").isEmpty());
}

QTEST_MAIN(NotedetailTest)
#include "NotedetailTest.moc"
