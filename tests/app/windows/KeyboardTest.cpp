// The cleaner's windows from the keyboard and their small courtesies: the password's mask, the
// profile buttons as one group, the viewers' memos and Tab, review rows opened by key, readable
// column captions, the log's scroll range, and no dialog in the second before the cleaning run.

#include "WizardFixture.h"

#include "app/windows/Addrdetail.h"
#include "app/windows/Datedetail.h"
#include "app/windows/ElidedHeader.h"
#include "app/windows/LogView.h"
#include "app/windows/Notedetail.h"
#include "app/windows/Oldata.h"
#include "app/windows/RecordListModel.h"
#include "app/windows/Tododetail.h"
#include "resources/Modal.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>
#include <memory>

// Sends key and mouse events to the wizard, to the four record viewers and to a bare log view,
// then checks focus, text and dialogs. Tests on the wizard write their store files first, call
// OpenWindow, and then find controls by object name through Control; the viewers and the log are
// built directly, without the wizard. Where a dialog is expected, or must not come, its answer is
// queued before the key or click that could open it, because the outcome is read as soon as that
// event returns.
class KeyboardTest : public WizardFixture
{
    Q_OBJECT

    void WriteDuplicateContacts()
    {
        // Two cards for the same person that differ only in their modified stamp. The stamp is
        // also in the file name, as in ann-20230101T000000Z.vcf, so the second card does not
        // overwrite the first.
        for (const char* stamp : {"20230101T000000Z", "20240101T000000Z"})
            WriteItem(QStringLiteral("Contacts/ann-%1.vcf").arg(QLatin1String(stamp)),
                      Contact("Ann", "Lee", "ann@example.com", QLatin1String(stamp)));
    }

    // A widget has focus only while its window is the active one, so the window is activated
    // first. The change may arrive through the event loop, hence the wait. A failed QVERIFY here
    // leaves only this helper: the test is marked failed but its next lines still run.
    static void Focus(QWidget* widget)
    {
        QApplication::setActiveWindow(widget->window());
        widget->setFocus(Qt::OtherFocusReason);
        QVERIFY(QTest::qWaitFor([widget] { return widget->hasFocus(); }));
    }

private slots:
    void passwordShowsAStarPerCharacter()
    {
        OpenWindow();
        Click("rbtnSpecificProfile");
        auto* password = Control<QLineEdit>("edtPassword");
        QTest::keyClicks(password, QStringLiteral("s3cr#t"));
        QCOMPARE(password->text(), QStringLiteral("s3cr#t"));
        // text() is what the field holds and displayText() what it paints: six characters typed
        // give six stars, the last one included.
        QCOMPARE(password->displayText(), QStringLiteral("******"));
    }

    void profileButtonsAreOneTabStopChosenByArrows()
    {
        OpenWindow();
        auto* byDefault = Control<QRadioButton>("rbtnDefaultProfile");
        auto* specific = Control<QRadioButton>("rbtnSpecificProfile");
        QVERIFY(byDefault->isChecked());
        Focus(byDefault);
        // The key goes to whichever widget has the focus. Tab has to leave the group, so landing
        // on the second radio button would mean that each button is a tab stop of its own.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != specific);

        // Tab has moved the focus away, so it is put back before the arrows are tried.
        Focus(byDefault);
        QTest::keyClick(byDefault, Qt::Key_Down);
        QVERIFY(specific->isChecked());
        QVERIFY(!byDefault->isChecked());
        // The name field follows the chosen button in both directions: enabled after Down,
        // disabled again after Up.
        QVERIFY(Control<QLineEdit>("edtProfileName")->isEnabled());
        QTest::keyClick(specific, Qt::Key_Up);
        QVERIFY(byDefault->isChecked());
        QVERIFY(!Control<QLineEdit>("edtProfileName")->isEnabled());
    }

    void memoTabMovesFocusAndCtrlTabTypesATab_data()
    {
        // The number picks the dialog in the switch of the test, and the text is the object name
        // of the memo to look up in it.
        QTest::addColumn<int>("viewer");
        QTest::addColumn<QString>("memo");
        QTest::newRow("contact notes") << 0 << QStringLiteral("memNotes");
        QTest::newRow("contact business street") << 0 << QStringLiteral("memBusiStreet");
        QTest::newRow("calendar notes") << 1 << QStringLiteral("memNotes");
        QTest::newRow("task notes") << 2 << QStringLiteral("memNotes");
        QTest::newRow("note text") << 3 << QStringLiteral("memNotes");
    }
    void memoTabMovesFocusAndCtrlTabTypesATab()
    {
        QFETCH(int, viewer);
        QFETCH(QString, memo);
        std::unique_ptr<QDialog> dialog;
        switch (viewer) {
        case 0:
            dialog = std::make_unique<TfmAddrDetail>(nullptr);
            break;
        case 1:
            dialog = std::make_unique<TfmDateDetail>(nullptr);
            break;
        case 2:
            dialog = std::make_unique<TfmTodoDetail>(nullptr);
            break;
        // Takes viewer 3, the note.
        default:
            dialog = std::make_unique<TfmNoteDetail>(nullptr);
            break;
        }
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        auto* edit = dialog->findChild<QPlainTextEdit*>(memo);
        QVERIFY(edit);
        Focus(edit);
        // Ctrl+Tab goes first and leaves one tab character in the empty memo. The plain Tab must
        // then leave that text as it is, still a single tab, and move the focus away.
        QTest::keyClick(edit, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(edit->toPlainText(), QStringLiteral("\t"));
        QTest::keyClick(edit, Qt::Key_Tab);
        QCOMPARE(edit->toPlainText(), QStringLiteral("\t"));
        QVERIFY(!edit->hasFocus());
    }

    void keyOnAReviewRowOpensItsViewer_data()
    {
        QTest::addColumn<int>("key");
        // Qt gives the main Enter key and the keypad's Enter different codes, so each needs its
        // own row.
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void keyOnAReviewRowOpensItsViewer()
    {
        QFETCH(int, key);
        WriteDuplicateContacts();
        OpenWindow();
        Click("btnNext");
        QCOMPARE(fmMain->Step(), 1);
        WaitForInput();
        auto* list = Control<QTreeView>("lvAddr");
        // An empty list would give an invalid index below, and the key would have no row to act
        // on.
        QVERIFY(list->model()->rowCount() > 0);
        list->setCurrentIndex(list->model()->index(0, 0));
        QString shown;
        // The answer notes the class of the dialog and rejects it, so the key press returns
        // without a user. If no dialog opens, the name stays empty and the comparison fails.
        Modal::QueueDialogAnswer([&](QDialog& dialog) {
            shown = QString::fromLatin1(dialog.metaObject()->className());
            return QDialog::Rejected;
        });
        Focus(list);
        QTest::keyClick(list, Qt::Key(key));
        QCOMPARE(shown, QStringLiteral("TfmAddrDetail"));
    }

    void reviewCaptionsAreMeasuredBoldAndTipped()
    {
        OpenWindow();
        for (const char* name : {"lvAddr", "lvDate", "lvTask", "lvNote"}) {
            auto* list = Control<QTreeView>(name);
            QVERIFY(list->header()->font().bold());
            const QAbstractItemModel* model = list->model();
            // Measured in the header's own bold font; the list's plain font would give widths that
            // do not match the drawn captions.
            const QFontMetrics metrics(list->header()->font());
            for (int column = 0; column < model->columnCount(); ++column) {
                const QVariant caption = model->headerData(column, Qt::Horizontal, Qt::DisplayRole);
                // The tip holds the whole caption, so a shortened one can still be read in full.
                QCOMPARE(model->headerData(column, Qt::Horizontal, Qt::ToolTipRole), caption);
                // What the header draws fits inside the section's padding, whole or ending in "…".
                const int width = list->header()->sectionSize(column);
                const QString shown = ElidedHeader::Fitted(caption.toString(), width, list->header()->font());
                // In a section 100 pixels wide the shown text may take up to 87.
                QVERIFY2(metrics.horizontalAdvance(shown) <= width - 13, qPrintable(shown));
                QVERIFY2(shown == caption.toString() || shown.endsWith(QChar(0x2026)), qPrintable(shown));
            }
        }
    }

    void logScrollsToItsLongestLineAndNoFurther()
    {
        LogView log;
        log.resize(300, 200);
        // The longest line stands between two shorter ones, the last of them empty, so a range
        // taken from the last line alone would fail.
        const QString longest = QStringLiteral("\tFirst Name: Maximilian-Alexander von Hohenzollern-Sigmaringen");
        log.AppendLines({QStringLiteral("Deleting contact item ..."), longest, QString()});
        log.show();
        QVERIFY(QTest::qWaitForWindowExposed(&log));
        // The furthest scroll offset plus the visible width is the rightmost pixel that can be
        // reached: a maximum of 200 with a viewport of 280 reaches 480.
        const int reach = log.horizontalScrollBar()->maximum() + log.viewport()->width();
        // The leading tab is counted as four spaces.
        const int text = log.fontMetrics().horizontalAdvance(QString(longest).replace('\t', "    "));
        QVERIFY2(reach >= text, qPrintable(QStringLiteral("%1 < %2").arg(reach).arg(text)));
        // Up to 40 pixels of empty space past the text are accepted.
        QVERIFY2(reach <= text + 40, qPrintable(QStringLiteral("%1 > %2 + 40").arg(reach).arg(text)));
    }

    void noDialogOpensBeforeTheCleaningRun()
    {
        WriteDuplicateContacts();
        OpenWindow();
        Click("btnNext");
        Click("btnNext");
        QCOMPARE(fmMain->Step(), 2);
        bool opened = false;
        Modal::QueueDialogAnswer([&](QDialog&) {
            opened = true;
            return 0;
        });
        // At once, as a user's hurried click, while the run has not started.
        QTest::mouseClick(Control<QPushButton>("btnDebug"), Qt::LeftButton);
        // The click above is sent directly, since the fixture's Click waits until the window
        // accepts input and would miss this moment. The queued answer stays unused.
        QVERIFY(!opened);
        QVERIFY(WaitForCleaning());
        // The same button must open its dialog after the run, which shows that the earlier silence
        // came from the timing and not from a dead button.
        Click("btnDebug");
        QVERIFY(opened);
    }
};

QTEST_MAIN(KeyboardTest)

#include "KeyboardTest.moc"
