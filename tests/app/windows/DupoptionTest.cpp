// The duplicate criteria dialog: which kinds it shows, what OK stores and Cancel does not, and the
// way to the Troubleshooting dialog.

#include "CleanerFixture.h"

#include "app/logic/Apputil.h"
#include "app/windows/Debugger.h"
#include "app/windows/Dupoption.h"
#include "app/windows/Main.h"
#include "resources/Modal.h"
#include "resources/SkinForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

namespace {

// Drives the duplicate criteria dialog with simulated clicks and keys and compares what it shows
// with the global g_AppOption, the record it is filled from and stores to. Two tables carry the
// expectations: kKinds describes the tabs, and kCriteria ties each box to a member of AppOption,
// so that a loop can set, click or check them. A test writes g_AppOption first and calls Open
// afterwards, because Open is where the boxes are filled. It then clicks through ClickEveryBoxOf
// and ClickBox, closes the dialog and compares the record with a copy taken beforehand.
struct Kind
{
    // Tested against AppOption::AppFlag with a bitwise and, so several kinds can be chosen at
    // once.
    int appFlag;
    // Object name of the tab's page, used to find the page whatever its index is.
    const char* tab;
    const char* title;
};
// The order matters: formMatchesItsDesign expects the tabs in this order, and the first shown
// entry is the one expected in front when the dialog opens.
const Kind kKinds[] = {
    {APP_CONTACTS, "tAddr", "Contacts"},
    {APP_CALENDAR, "tDate", "Calendar"},
    {APP_TASKS, "tTask", "Task"},
    {APP_NOTES, "tNote", "Notes"},
};

// Every criteria box: its caption, the criterion it edits and the kind whose tab holds it.
struct Criterion
{
    // Boxes are looked up by object name because captions repeat: "Notes" labels a calendar, a
    // task and a notes box.
    const char* box;
    const char* caption;
    // A pointer to member, so the same row can address the criterion in g_AppOption or in a copy
    // of it.
    bool AppOption::*field;
    int appFlag;
};
const Criterion kCriteria[] = {
    {"cbAddrFirstName", "First Name", &AppOption::AddrFirstName, APP_CONTACTS},
    {"cbAddrMiddleName", "Middle Name", &AppOption::AddrMiddleName, APP_CONTACTS},
    {"cbAddrLastName", "Last Name", &AppOption::AddrLastName, APP_CONTACTS},
    {"cbAddrBusiPhone", "Business Phone", &AppOption::AddrBusiPhone, APP_CONTACTS},
    {"cbAddrHomePhone", "Home Phone", &AppOption::AddrHomePhone, APP_CONTACTS},
    {"cbAddrEmail1", "Email Address 1", &AppOption::AddrEmail1, APP_CONTACTS},
    {"cbAddrEmail2", "Email Address 2", &AppOption::AddrEmail2, APP_CONTACTS},
    {"cbAddrEmail3", "Email Address 3", &AppOption::AddrEmail3, APP_CONTACTS},
    {"cbAddrBusiAddr", "Business Address", &AppOption::AddrBusiAddr, APP_CONTACTS},
    {"cbAddrHomeAddr", "Home Address", &AppOption::AddrHomeAddr, APP_CONTACTS},
    {"cbAddrMobilePhone", "Mobile Phone", &AppOption::AddrMobilePhone, APP_CONTACTS},
    {"cbAddrCompany", "Company", &AppOption::AddrCompany, APP_CONTACTS},
    {"cbAddrTitle", "Job Title", &AppOption::AddrTitle, APP_CONTACTS},
    {"cbAddrFax", "Fax Number", &AppOption::AddrFax, APP_CONTACTS},
    {"cbDateDesc", "Description", &AppOption::DateDesc, APP_CALENDAR},
    {"cbDateStartTime", "Start Time", &AppOption::DateStartTime, APP_CALENDAR},
    {"cbDateEndTime", "End Time", &AppOption::DateEndTime, APP_CALENDAR},
    {"cbDateAllDayEvent", "All Day Event", &AppOption::DateAllDayEvent, APP_CALENDAR},
    {"cbDateLocation", "Location", &AppOption::DateLocation, APP_CALENDAR},
    {"cbDateNotes", "Notes", &AppOption::DateNotes, APP_CALENDAR},
    {"cbDateRepeat", "Recurrence", &AppOption::DateRepeat, APP_CALENDAR},
    {"cbTaskDesc", "Description", &AppOption::TodoDesc, APP_TASKS},
    {"cbTaskPriority", "Priority", &AppOption::TodoPriority, APP_TASKS},
    {"cbTaskDueDate", "Due Date", &AppOption::TodoDueDate, APP_TASKS},
    {"cbTaskNotes", "Notes", &AppOption::TodoNotes, APP_TASKS},
    {"cbMemoDesc", "Description", &AppOption::MemoDesc, APP_NOTES},
    {"cbMemoNotes", "Notes", &AppOption::MemoNotes, APP_NOTES},
};

// Sets the criteria alternately, starting with `first` for the first one, so that neighbours
// differ and a box wired to the wrong criterion shows.
void SetCriteriaAlternately(bool first)
{
    // The alternation runs on across the kinds. With `first` true, cbAddrFirstName is set,
    // cbAddrMiddleName clear, and cbTaskDesc, the 22nd row, is clear.
    bool value = first;
    for (const Criterion& criterion : kCriteria) {
        g_AppOption.*criterion.field = value;
        value = !value;
    }
}

// Clicks a check box on its box: a box stretched by its layout does not take clicks beyond its text.
void ClickBox(QCheckBox* box)
{
    // Six pixels from the left edge falls on the indicator. Without a position QTest clicks the
    // centre, which in a box 300 pixels wide is at 150 and may lie past the caption.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

} // namespace

// The tests share g_AppOption, so each one sets the members it depends on before opening the
// dialog. Qt Test pairs a slot with the one of the same name ending in _data and runs it once for
// every row.
class DupoptionTest : public CleanerFixture
{
    Q_OBJECT

private slots:
    void formMatchesItsDesign();
    void showsTheChosenKindsWithTheirCriteria_data();
    void showsTheChosenKindsWithTheirCriteria();
    void okStoresTheShownKindsAndTheCaseFlag_data();
    void okStoresTheShownKindsAndTheCaseFlag();
    void cancelStoresNothing_data();
    void cancelStoresNothing();
    void debugOptionsOpenTheTroubleshootingDialogOverTheMainWindow();

private:
    // A dialog filled from the settings and shown, as the review page shows it.
    static std::unique_ptr<TfmDupOption> Open(QWidget* owner = nullptr);
    // Brings the tab of `kind` to the front with a click on its tab, and clicks each of its boxes.
    static void ClickEveryBoxOf(TfmDupOption& dialog, const Kind& kind);
};

// Returns null when the window does not appear. QVERIFY cannot be used here, as it returns without
// a value, so the callers check the pointer themselves.
std::unique_ptr<TfmDupOption> DupoptionTest::Open(QWidget* owner)
{
    auto dialog = std::make_unique<TfmDupOption>(owner);
    // Fills the boxes from g_AppOption; the opposite direction, into the record, is left to the OK
    // button.
    dialog->UpdateData(false);
    dialog->show();
    if (!QTest::qWaitForWindowExposed(dialog.get()))
        return nullptr;
    return dialog;
}

// Works only for a kind whose tab is visible, because a hidden tab has an empty rectangle and
// nothing to click. Each box is clicked once, so its state ends up as the opposite of what it was.
void DupoptionTest::ClickEveryBoxOf(TfmDupOption& dialog, const Kind& kind)
{
    auto* pages = Child<QTabWidget>(&dialog, "pFields");
    const int index = pages->indexOf(Child<QWidget>(&dialog, kind.tab));
    // The click goes to the tab bar, not the tab widget, because tabRect is in the bar's own
    // coordinates. It has to come before the box clicks: boxes on a page behind another are not
    // visible and cannot take them.
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(index).center());
    for (const Criterion& criterion : kCriteria) {
        if (criterion.appFlag == kind.appFlag)
            ClickBox(Child<QCheckBox>(&dialog, criterion.box));
    }
}

void DupoptionTest::formMatchesItsDesign()
{
    // 15 sets the bits of all four kinds, so every tab is shown.
    g_AppOption.AppFlag = 15;
    auto dialog = Open();
    QVERIFY(dialog);

    QCOMPARE(dialog->windowTitle(), QStringLiteral("Set Outlook Kestrin Options"));
    QCOMPARE(Child<SkinForm>(dialog.get(), "suiForm1")->CaptionText(),
             QStringLiteral("Set Outlook Kestrin Options"));
    QVERIFY(Child<QToolButton>(dialog.get(), "skinClose")->isVisible());
    // Only lower bounds, so fonts or styles that make the dialog larger do not fail the test.
    QVERIFY(dialog->width() >= 270 && dialog->height() >= 50);
    QCOMPARE(
        Child<QLabel>(dialog.get(), "Label1")->text(),
        QStringLiteral("You may customize the duplicate criteria here, Outlook Kestrin will check the data "
                       "fields below:"));
    QCOMPARE(Child<QCheckBox>(dialog.get(), "cbCaseSensitive")->text(), QStringLiteral("Case Sensitive"));
    QCOMPARE(Child<QPushButton>(dialog.get(), "btnOK")->text(), QStringLiteral("&OK"));
    QCOMPARE(Child<QPushButton>(dialog.get(), "btnCancel")->text(), QStringLiteral("&Cancel"));
    QCOMPARE(Child<QPushButton>(dialog.get(), "btnDebug")->text(), QStringLiteral("&Debug Options ..."));

    auto* pages = Child<QTabWidget>(dialog.get(), "pFields");
    // The cast is needed because QCOMPARE wants both sides of one type, and std::size gives an
    // unsigned one.
    QCOMPARE(pages->count(), static_cast<int>(std::size(kKinds)));
    for (int i = 0; i < pages->count(); ++i) {
        QCOMPARE(pages->widget(i)->objectName(), QString::fromLatin1(kKinds[i].tab));
        QCOMPARE(pages->tabText(i), QString::fromLatin1(kKinds[i].title));
    }
    // The case flag belongs to no kind, so its box must stay reachable whichever tab is in front.
    QVERIFY(!pages->isAncestorOf(Child<QWidget>(dialog.get(), "cbCaseSensitive")));
    for (const Criterion& criterion : kCriteria) {
        auto* box = Child<QCheckBox>(dialog.get(), criterion.box);
        QVERIFY2(box, criterion.box);
        QCOMPARE(box->text(), QString::fromLatin1(criterion.caption));
        // The search always succeeds, since every flag used in kCriteria also has a row in kKinds;
        // a criterion of a new kind needs its row there before `kind` may be dereferenced below.
        const Kind* kind = std::find_if(std::begin(kKinds), std::end(kKinds),
                                        [&](const Kind& k) { return k.appFlag == criterion.appFlag; });
        // Any depth of nesting inside the page is accepted; what counts is that the box sits under
        // the right tab.
        QVERIFY2(Child<QWidget>(dialog.get(), kind->tab)->isAncestorOf(box), criterion.box);
    }
}

void DupoptionTest::showsTheChosenKindsWithTheirCriteria_data()
{
    QTest::addColumn<int>("appFlag");
    // The start value for SetCriteriaAlternately; using both values across the rows keeps a box
    // that is stuck in one state from passing unnoticed.
    QTest::addColumn<bool>("firstCriterion");
    QTest::addColumn<bool>("caseSensitive");

    QTest::newRow("all four kinds") << 15 << true << true;
    QTest::newRow("contacts") << APP_CONTACTS << false << false;
    QTest::newRow("calendar") << APP_CALENDAR << true << false;
    QTest::newRow("tasks") << APP_TASKS << false << true;
    QTest::newRow("notes") << APP_NOTES << true << true;
    QTest::newRow("contacts and tasks") << (APP_CONTACTS | APP_TASKS) << false << true;
    // 16 and 64 match no entry of kKinds, so only the calendar tab may appear.
    QTest::newRow("other bits are ignored") << (16 | APP_CALENDAR | 64) << false << false;
    // With no tab visible there is no front page to check; firstShown stays null in the test and
    // that comparison is skipped.
    QTest::newRow("no kind") << 0 << true << false;
}

void DupoptionTest::showsTheChosenKindsWithTheirCriteria()
{
    QFETCH(int, appFlag);
    QFETCH(bool, firstCriterion);
    QFETCH(bool, caseSensitive);

    g_AppOption.AppFlag = appFlag;
    g_AppOption.CaseSensitive = caseSensitive;
    SetCriteriaAlternately(firstCriterion);
    auto dialog = Open();
    QVERIFY(dialog);

    auto* pages = Child<QTabWidget>(dialog.get(), "pFields");
    const Kind* firstShown = nullptr;
    for (const Kind& kind : kKinds) {
        // For contacts and tasks together, the contacts and task tabs must be visible and the
        // calendar and notes tabs hidden.
        const bool shown = (appFlag & kind.appFlag) != 0;
        QCOMPARE(pages->isTabVisible(pages->indexOf(Child<QWidget>(dialog.get(), kind.tab))), shown);
        if (shown && !firstShown)
            firstShown = &kind;
    }
    if (firstShown)
        QCOMPARE(pages->currentWidget()->objectName(), QString::fromLatin1(firstShown->tab));
    for (const Criterion& criterion : kCriteria) {
        // In the row for contacts and tasks, cbDateStartTime has its criterion set, yet its box
        // must be clear because the calendar is not shown; cbTaskDesc is set and shown, so its box
        // must be checked.
        const bool shown = (appFlag & criterion.appFlag) != 0;
        // A hidden kind's boxes are left as the form has them: clear.
        const bool expected = shown && g_AppOption.*criterion.field;
        QVERIFY2(Child<QCheckBox>(dialog.get(), criterion.box)->isChecked() == expected, criterion.box);
    }
    QCOMPARE(Child<QCheckBox>(dialog.get(), "cbCaseSensitive")->isChecked(), caseSensitive);
}

void DupoptionTest::okStoresTheShownKindsAndTheCaseFlag_data()
{
    QTest::addColumn<int>("appFlag");

    QTest::newRow("calendar only") << APP_CALENDAR;
    QTest::newRow("contacts only") << APP_CONTACTS;
    QTest::newRow("tasks and notes") << (APP_TASKS | APP_NOTES);
    QTest::newRow("all four kinds") << 15;
}

void DupoptionTest::okStoresTheShownKindsAndTheCaseFlag()
{
    QFETCH(int, appFlag);

    g_AppOption.AppFlag = appFlag;
    g_AppOption.CaseSensitive = true;
    // The dialog has no box for these two settings. Giving them values other than zero lets the
    // comparison of the whole record catch an OK that resets them.
    g_AppOption.EnableDebug = true;
    g_AppOption.LogLevel = 1;
    SetCriteriaAlternately(true);
    AppOption expected;
    // Copied byte by byte, padding included, because the record is later compared with memcmp; a
    // plain assignment need not carry the padding over.
    std::memcpy(&expected, &g_AppOption, sizeof(expected));
    auto dialog = Open();
    QVERIFY(dialog);

    // Every box of every shown kind turned over, and the case flag.
    for (const Kind& kind : kKinds) {
        // Hidden kinds are left out because their tabs cannot be clicked; their criteria must come
        // through OK unchanged.
        if (appFlag & kind.appFlag)
            ClickEveryBoxOf(*dialog, kind);
    }
    ClickBox(Child<QCheckBox>(dialog.get(), "cbCaseSensitive"));
    QTest::mouseClick(Child<QPushButton>(dialog.get(), "btnOK"), Qt::LeftButton);

    QVERIFY(!dialog->isVisible());
    // 1 is QDialog::Accepted.
    QCOMPARE(dialog->result(), 1);
    // The expected record gets the same change as the clicks made. With only the calendar shown,
    // DateDesc goes from true to false while AddrFirstName stays true.
    for (const Criterion& criterion : kCriteria) {
        if (appFlag & criterion.appFlag)
            expected.*criterion.field = !(expected.*criterion.field);
    }
    expected.CaseSensitive = false;
    // Comparing criterion by criterion first makes a failure name the box, which the byte
    // comparison below cannot do.
    for (const Criterion& criterion : kCriteria)
        QVERIFY2(g_AppOption.*criterion.field == expected.*criterion.field, criterion.box);
    // Nothing else of the record changed.
    QCOMPARE(std::memcmp(&expected, &g_AppOption, sizeof(expected)), 0);

    // The next opening shows what was stored.
    auto again = Open();
    QVERIFY(again);
    for (const Criterion& criterion : kCriteria) {
        // Only shown kinds are compared, because a hidden kind's boxes stay clear even where its
        // stored criterion is set.
        if (appFlag & criterion.appFlag)
            QVERIFY2(Child<QCheckBox>(again.get(), criterion.box)->isChecked() ==
                         g_AppOption.*criterion.field,
                     criterion.box);
    }
    QVERIFY(!Child<QCheckBox>(again.get(), "cbCaseSensitive")->isChecked());
}

void DupoptionTest::cancelStoresNothing_data()
{
    // Holds the object name of the button to click, or "escape" for the key.
    QTest::addColumn<QString>("way");
    QTest::newRow("Cancel") << "btnCancel";
    QTest::newRow("the frame's close box") << "skinClose";
    QTest::newRow("Escape") << "escape";
}

void DupoptionTest::cancelStoresNothing()
{
    QFETCH(QString, way);

    g_AppOption.AppFlag = 15;
    g_AppOption.CaseSensitive = true;
    SetCriteriaAlternately(false);
    AppOption before;
    std::memcpy(&before, &g_AppOption, sizeof(before));
    auto dialog = Open();
    QVERIFY(dialog);

    for (const Kind& kind : kKinds)
        ClickEveryBoxOf(*dialog, kind);
    ClickBox(Child<QCheckBox>(dialog.get(), "cbCaseSensitive"));
    // Shows that the clicks really changed the form; otherwise an unchanged record would prove
    // nothing about cancelling.
    QVERIFY(!Child<QCheckBox>(dialog.get(), "cbCaseSensitive")->isChecked());
    // The key is sent to a check box, which has no use for Escape and lets it pass up to the
    // dialog.
    if (way == QLatin1String("escape"))
        QTest::keyClick(Child<QWidget>(dialog.get(), "cbCaseSensitive"), Qt::Key_Escape);
    else
        QTest::mouseClick(Child<QAbstractButton>(dialog.get(), way.toLatin1().constData()), Qt::LeftButton);

    QVERIFY(!dialog->isVisible());
    // All three ways must give 2, which is not QDialog::Rejected (0); code that tests for Rejected
    // would miss it.
    QCOMPARE(dialog->result(), 2);
    QCOMPARE(std::memcmp(&before, &g_AppOption, sizeof(before)), 0);
}

void DupoptionTest::debugOptionsOpenTheTroubleshootingDialogOverTheMainWindow()
{
    std::unique_ptr<TfmMain> main = std::make_unique<TfmMain>();
    g_AppOption.AppFlag = 15;
    g_AppOption.EnableDebug = false;
    // Declared after its owner, so it is destroyed first. In the other order the main window could
    // delete a child that this pointer still holds.
    auto dialog = Open(main.get());
    QVERIFY(dialog);

    // The callback only records what it sees, and the checks follow after the click, because
    // QVERIFY cannot be used in a function that returns a value.
    bool troubleshooting = false;
    bool overMainWindow = false;
    bool criteriaStillOpen = false;
    bool filled = false;
    // Queued before the click, since the click does not return until the modal dialog has been
    // answered.
    Modal::QueueDialogAnswer([&](QDialog& opened) {
        troubleshooting = qobject_cast<TfmDebug*>(&opened) != nullptr;
        overMainWindow = opened.parentWidget() == fmMain;
        criteriaStillOpen = dialog->isVisible();
        // Filled before it is shown.
        if (auto* level = Child<QWidget>(&opened, "cbxLevel"))
            filled = level->property("count").toInt() == 3;
        return 2;
    });
    QTest::mouseClick(Child<QPushButton>(dialog.get(), "btnDebug"), Qt::LeftButton);

    QVERIFY(troubleshooting);
    QVERIFY(overMainWindow);
    QVERIFY(criteriaStillOpen);
    QVERIFY(filled);
    QVERIFY(dialog->isVisible());
    // Neither 1 nor 2: answering the inner dialog must not finish the criteria dialog.
    QCOMPARE(dialog->result(), 0);
}

// The class is declared in a .cpp file, so the moc output is included below it, where the
// declaration is already known.
QTEST_MAIN(DupoptionTest)
#include "DupoptionTest.moc"
