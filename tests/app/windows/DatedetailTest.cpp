// The calendar viewer: its pages and controls, the General and Notes fields, which repetition page
// each kind of recurrence shows, the weekday boxes, the range start and the range end up to the
// year 2100, and that nothing typed reaches the record.

#include "CleanerFixture.h"
#include "DetailViewerTestUtil.h"

#include "app/windows/Datedetail.h"

#include <QGroupBox>
#include <QLabel>
#include <QTest>

// Feeds hand-filled Outlook records through Built into the calendar viewer and reads the result
// back from its widgets, which are found by object name. Meeting supplies the common record, a
// test changes the fields it is about, and SetRecord fills the dialog. Layout, plain fields,
// recurrence pages and range are checked apart, mostly as tables with one row per case. The last
// two tests cover the limits: edits must leave the record's bytes alone, and a dialog without a
// record stays empty. Each test makes its own dialog and record, so the tests do not depend on
// their order.
class DatedetailTest : public CleanerFixture
{
    Q_OBJECT

private slots:
    void windowMatchesItsForm();
    // Qt Test pairs a slot with its table by name: the slot with the _data suffix runs first, then
    // the test runs once per row. Renaming one without the other cuts the test off from its rows.
    void generalAndNotesShowTheItem_data();
    void generalAndNotesShowTheItem();
    void endDateIsShownNowhere();
    void checkBoxesFollowTheRecord_data();
    void checkBoxesFollowTheRecord();
    void recurrenceShowsThePageOfItsKind_data();
    void recurrenceShowsThePageOfItsKind();
    void rangeStartIsThePatternStartElseTheItemsDate_data();
    void rangeStartIsThePatternStartElseTheItemsDate();
    void rangeEndsByADateBeforeTheYear2100_data();
    void rangeEndsByADateBeforeTheYear2100();
    void editingNeverReachesTheRecord();
    void withoutRecordNothingIsFilled();
};

namespace {

// The recurrence test walks this whole list, so besides the edit a row names it also proves that
// the other three stay empty.
const char* const kIntervalEdits[] = {"edtRecurDays", "edtRecurWeeks", "edtRecurMonths", "edtRecurYears"};
// Boxes are looked up by name and compared with a row's list, so the order here carries no
// meaning; a box left out would simply go unchecked.
const char* const kWeekdayBoxes[] = {"cbSunday",   "cbMonday", "cbTuesday", "cbWednesday",
                                     "cbThursday", "cbFriday", "cbSaturday"};

// A meeting on 2011-05-20 from 14:03:07 to 15:30:00, recurring as `recurrenceType` says (Outlook's
// codes, -1 for none) every 3 units, with a weekday mask of Monday, Wednesday and Friday.
std::unique_ptr<OlDateRec> Meeting(int recurrenceType)
{
    // Starting from zeroes matters for -1: the block for recurring items is skipped, and
    // IsRecurring, the interval and the weekday mask stay 0.
    auto ol = ZeroedRecord<OlDateRec>();
    // strcpy does not check the length, so a longer sample text must still fit its field together
    // with the terminating zero.
    std::strcpy(ol->Subject, "Project review");
    std::strcpy(ol->Location, "Room 4.02");
    std::strcpy(ol->Body, "Agenda:\r\n1. Budget\r\n2. Dates");
    std::strcpy(ol->Categories, "Work");
    ol->Start = OleDate(2011, 5, 20, 14, 3, 7);
    ol->End = OleDate(2011, 5, 20, 15, 30, 0);
    ol->RecurrenceType = recurrenceType;
    // The test is >= 0 because 0 is a real code, daily; a check for non-zero would turn daily
    // items into single ones.
    if (recurrenceType >= 0) {
        ol->IsRecurring = 1;
        ol->Interval = 3;
        // Outlook's mask gives Sunday 1 and doubles for each following day, so Monday 2, Wednesday
        // 8 and Friday 32 add up to 42. The mask is set for each recurring type, not just weekly,
        // which lets the daily, monthly and yearly rows show that it ticks no box there.
        ol->DayOfWeekMask = 2 | 8 | 32;
        ol->DayOfMonth = 15;
        ol->MonthOfYear = 5;
        ol->Instance = 2;
    }
    return ol;
}

} // namespace

void DatedetailTest::windowMatchesItsForm()
{
    TfmDateDetail dialog(nullptr);
    VerifyDetailFrame(dialog, QStringLiteral("Calendar detail information"), 594, 435);
    // A failed check inside the helper returns from the helper only; without this test the
    // function would carry on with a dialog already known to be wrong.
    if (QTest::currentTestFailed())
        return;

    auto* pDate = Control<QTabWidget>(dialog, "pDate");
    QVERIFY(pDate != nullptr);
    // No record has been set here, so the Recurrence tab is still present; a single appointment
    // would hide it.
    QCOMPARE(VisibleTabs(dialog, "pDate"), (QStringList{"tGen", "tRecur", "tNotes"}));
    QCOMPARE(pDate->tabText(0), QStringLiteral("General"));
    QCOMPARE(pDate->tabText(1), QStringLiteral("Recurrence"));
    QCOMPARE(pDate->tabText(2), QStringLiteral("Notes"));
    QCOMPARE(pDate->currentWidget()->objectName(), QStringLiteral("tGen"));

    auto* pRecur = Control<QTabWidget>(dialog, "pRecur");
    QVERIFY(pRecur != nullptr);
    QVERIFY(Control(dialog, "tRecur")->isAncestorOf(pRecur));
    QCOMPARE(VisibleTabs(dialog, "pRecur"), (QStringList{"tDaily", "tWeekly", "tMonthly", "tYearly"}));
    QCOMPARE(pRecur->tabText(0), QStringLiteral("Daily"));
    QCOMPARE(pRecur->tabText(1), QStringLiteral("Weekly"));
    QCOMPARE(pRecur->tabText(2), QStringLiteral("Monthly"));
    QCOMPARE(pRecur->tabText(3), QStringLiteral("Yearly"));
    QCOMPARE(pRecur->currentWidget()->objectName(), QStringLiteral("tDaily"));

    auto* range = Control<QGroupBox>(dialog, "suiGroupBox1");
    QVERIFY(range != nullptr);
    QCOMPARE(range->title(), QStringLiteral(" Recurrence Range "));
    QVERIFY(Control(dialog, "tRecur")->isAncestorOf(range));
    // The range group belongs to the Recurrence tab but not to the inner tab widget, so it does
    // not go away when a different repetition page is chosen.
    QVERIFY(!pRecur->isAncestorOf(range));
    for (const char* inRange : {"edtRecurStart", "rbtnNoEnd", "rbtnEndBy", "edtRecurEnd"})
        QVERIFY2(range->isAncestorOf(Control(dialog, inRange)), inRange);

    // Each control on its page with its text.
    const struct
    {
        // Object name of an ancestor at whatever depth, not necessarily the direct parent: the two
        // range buttons are listed under tRecur although they sit inside suiGroupBox1.
        const char* page;
        const char* control;
        const char* text; // a check box's or radio button's own text
    } controls[] = {
        {"tGen", "edtDesc", nullptr},
        {"tGen", "edtDate", nullptr},
        {"tGen", "cbAllday", "All day event"},
        {"tGen", "edtStartTime", nullptr},
        {"tGen", "edtEndTime", nullptr},
        {"tGen", "edtLocation", nullptr},
        {"tGen", "cbAlarm", "Alarm"},
        {"tGen", "cbPrivate", "Private"},
        {"tGen", "edtCategory", nullptr},
        {"tNotes", "memNotes", nullptr},
        {"tDaily", "edtRecurDays", nullptr},
        {"tWeekly", "edtRecurWeeks", nullptr},
        {"tWeekly", "cbMonday", "Monday"},
        {"tWeekly", "cbTuesday", "Tuesday"},
        {"tWeekly", "cbWednesday", "Wednesday"},
        {"tWeekly", "cbThursday", "Thursday"},
        {"tWeekly", "cbFriday", "Friday"},
        {"tWeekly", "cbSaturday", "Saturday"},
        {"tWeekly", "cbSunday", "Sunday"},
        {"tMonthly", "edtRecurMonths", nullptr},
        {"tMonthly", "rbtnDate", "Date"},
        {"tMonthly", "rbtnDay", "Day"},
        {"tYearly", "edtRecurYears", nullptr},
        {"tRecur", "rbtnNoEnd", "No end date"},
        {"tRecur", "rbtnEndBy", "End by"},
    };
    for (const auto& control : controls) {
        // The null check comes first in the condition below, so a missing control fails with its
        // name instead of being passed on.
        QWidget* widget = Control(dialog, control.control);
        QVERIFY2(widget != nullptr && Control(dialog, control.page)->isAncestorOf(widget), control.control);
        // Edits have no caption of their own and carry nullptr. Check boxes and radio buttons
        // share QAbstractButton, so one cast reads the text of both.
        if (control.text != nullptr)
            QCOMPARE(Control<QAbstractButton>(dialog, control.control)->text(),
                     QString::fromLatin1(control.text));
    }
    auto* memNotes = Control<QPlainTextEdit>(dialog, "memNotes");
    QCOMPARE(memNotes->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    // The labels around the controls.
    const struct
    {
        const char* page;
        // The lists are compared in order, so they also fix the sequence in which findChildren
        // returns the labels. That search goes through nested widgets too, which is why the inner
        // pages and the range group are listed one by one instead of tRecur as a whole.
        QStringList labels;
    } labels[] = {
        {"tGen", {"Description:", "Date:", "Start time:", "End time:", "Location:", "Category:"}},
        {"tDaily", {"Every", "days."}},
        {"tWeekly", {"Every", "weeks on:"}},
        {"tMonthly", {"Every", "months", "By:"}},
        {"tYearly", {"Every", "years"}},
        {"suiGroupBox1", {"Start:"}},
    };
    for (const auto& page : labels) {
        QStringList shown;
        for (const QLabel* label : Control(dialog, page.page)->findChildren<QLabel*>())
            shown << label->text();
        QCOMPARE(shown, page.labels);
    }
}

void DatedetailTest::generalAndNotesShowTheItem_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("shown");

    // The same times that Meeting sets; the test writes start and end into the record for each
    // row, so rows with ordinary times must repeat them.
    const double start = OleDate(2011, 5, 20, 14, 3, 7);
    const double end = OleDate(2011, 5, 20, 15, 30, 0);
    QTest::newRow("description") << start << end << "edtDesc"
                                 << "Project review";
    QTest::newRow("location") << start << end << "edtLocation"
                              << "Room 4.02";
    QTest::newRow("category") << start << end << "edtCategory"
                              << "Work";
    // The record's body separates lines with CR LF, while the text read back from the control has
    // a bare LF.
    QTest::newRow("notes, every line") << start << end << "memNotes"
                                       << "Agenda:\n1. Budget\n2. Dates";
    QTest::newRow("date") << start << end << "edtDate"
                          << "05/20/2011";
    QTest::newRow("start time") << start << end << "edtStartTime"
                                << "14:03:07";
    QTest::newRow("end time") << start << end << "edtEndTime"
                              << "15:30:00";
    QTest::newRow("single digits padded")
        << OleDate(2012, 1, 2, 3, 4, 5) << OleDate(2012, 1, 2, 6, 7, 8) << "edtDate"
        << "01/02/2012";
    QTest::newRow("single-digit times padded")
        << OleDate(2012, 1, 2, 3, 4, 5) << OleDate(2012, 1, 2, 6, 7, 8) << "edtEndTime"
        << "06:07:08";
    // Over midnight: the start date, the two times; the end date is shown nowhere.
    const double lateStart = OleDate(2011, 12, 31, 23, 0, 0);
    const double nextDay = OleDate(2012, 1, 1, 1, 0, 0);
    QTest::newRow("over midnight: date") << lateStart << nextDay << "edtDate"
                                         << "12/31/2011";
    QTest::newRow("over midnight: start") << lateStart << nextDay << "edtStartTime"
                                          << "23:00:00";
    QTest::newRow("over midnight: end") << lateStart << nextDay << "edtEndTime"
                                        << "01:00:00";
}

void DatedetailTest::generalAndNotesShowTheItem()
{
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(QString, control);
    QFETCH(QString, shown);

    // A single appointment is enough here, since these fields are not about recurrence.
    auto ol = Meeting(-1);
    ol->Start = start;
    ol->End = end;
    // Declared before the dialog and therefore destroyed after it, so the pointer handed to
    // SetRecord stays valid for the dialog's whole life. The other tests keep the same order.
    auto rec = Built(*ol);
    TfmDateDetail dialog(nullptr);
    dialog.SetRecord(rec.get());

    QCOMPARE(ControlText(dialog, control.toLatin1().constData()), shown);
}

void DatedetailTest::endDateIsShownNowhere()
{
    auto ol = Meeting(-1);
    ol->Start = OleDate(2011, 12, 31, 23, 0, 0);
    ol->End = OleDate(2012, 1, 1, 1, 0, 0);
    auto rec = Built(*ol);
    TfmDateDetail dialog(nullptr);
    dialog.SetRecord(rec.get());

    // Proves that the dialog was filled; on an empty form the search below would pass without
    // showing anything.
    QCOMPARE(ControlText(dialog, "edtDate"), QStringLiteral("12/31/2011"));
    // Searches for the date as part of the text, so an edit that showed it together with a time
    // would be caught as well.
    for (const QLineEdit* edit : dialog.findChildren<QLineEdit*>())
        QVERIFY2(!edit->text().contains(QStringLiteral("01/01/2012")), qPrintable(edit->objectName()));
}

void DatedetailTest::checkBoxesFollowTheRecord_data()
{
    QTest::addColumn<int>("allDay");
    QTest::addColumn<int>("alarm");
    QTest::addColumn<int>("privateItem");

    QTest::newRow("none") << 0 << 0 << 0;
    QTest::newRow("all day") << 1 << 0 << 0;
    QTest::newRow("alarm") << 0 << 1 << 0;
    QTest::newRow("private") << 0 << 0 << 1;
    // Together with the rows that set one flag each, this shows that the boxes are independent: no
    // flag ticks or clears another's box.
    QTest::newRow("all three") << 1 << 1 << 1;
}

void DatedetailTest::checkBoxesFollowTheRecord()
{
    QFETCH(int, allDay);
    QFETCH(int, alarm);
    QFETCH(int, privateItem);

    auto ol = Meeting(-1);
    ol->AllDayEvent = static_cast<FlagByte>(allDay);
    auto rec = Built(*ol);
    // The adapter never sets these two; a record from another source may.
    rec->Alarm = alarm;
    rec->Private = privateItem;
    TfmDateDetail dialog(nullptr);
    dialog.SetRecord(rec.get());

    QCOMPARE(IsChecked(dialog, "cbAllday"), allDay != 0);
    QCOMPARE(IsChecked(dialog, "cbAlarm"), alarm != 0);
    QCOMPARE(IsChecked(dialog, "cbPrivate"), privateItem != 0);
}

void DatedetailTest::recurrenceShowsThePageOfItsKind_data()
{
    QTest::addColumn<int>("recurrenceType"); // Outlook's code; -1 none
    QTest::addColumn<int>("repeatKind");     // set on the built record when not negative
    // Whether the outer Recurrence tab is shown. It is separate from the list of inner pages,
    // because a hidden tab still has its four pages in place.
    QTest::addColumn<bool>("recurrenceTab");
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<QString>("intervalEdit");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("checkedBy");
    QTest::addColumn<QStringList>("weekdays");

    const QStringList all{"tDaily", "tWeekly", "tMonthly", "tYearly"};
    const QStringList none;
    // Without recurrence the outer tab goes away, but the inner pages are left as they were, so
    // the list still holds all four.
    QTest::newRow("single appointment") << -1 << -1 << false << all << ""
                                        << ""
                                        << "" << none;
    QTest::newRow("daily") << 0 << -1 << true << QStringList{"tDaily"} << "edtRecurDays"
                           << "3"
                           << "" << none;
    QTest::newRow("weekly") << 1 << -1 << true << QStringList{"tWeekly"} << "edtRecurWeeks"
                            << "3"
                            << "" << QStringList{"cbMonday", "cbWednesday", "cbFriday"};
    QTest::newRow("monthly on a date") << 2 << -1 << true << QStringList{"tMonthly"} << "edtRecurMonths"
                                       << "3"
                                       << "rbtnDate" << none;
    QTest::newRow("monthly on the n-th day") << 3 << -1 << true << QStringList{"tMonthly"} << "edtRecurMonths"
                                             << "3"
                                             << "rbtnDay" << none;
    // A yearly item repeats every year whatever the pattern's interval.
    QTest::newRow("yearly on a date") << 5 << -1 << true << QStringList{"tYearly"} << "edtRecurYears"
                                      << "1"
                                      << "" << none;
    // Here the interval of 3 from Meeting is shown as it is, unlike the row above, so the two
    // yearly types need separate expectations.
    QTest::newRow("yearly on the n-th day") << 6 << -1 << true << QStringList{"tYearly"} << "edtRecurYears"
                                            << "3"
                                            << "" << none;
    // Meeting marks this item as recurring, yet the expected result is that of a single
    // appointment: no Recurrence tab, and no interval or weekday filled.
    QTest::newRow("an Outlook kind without a page") << 4 << -1 << false << all << ""
                                                    << ""
                                                    << "" << none;
    // The record is built as weekly and its kind is then replaced. The tab stays, since the item
    // still recurs, but no page is singled out, and neither the interval of 3 nor the weekday mask
    // may reach a control.
    QTest::newRow("unknown kind 9") << 1 << 9 << true << all << ""
                                    << ""
                                    << "" << none;
    QTest::newRow("unknown kind -2") << 1 << -2 << true << all << ""
                                     << ""
                                     << "" << none;
}

void DatedetailTest::recurrenceShowsThePageOfItsKind()
{
    QFETCH(int, recurrenceType);
    QFETCH(int, repeatKind);
    QFETCH(bool, recurrenceTab);
    QFETCH(QStringList, pages);
    QFETCH(QString, intervalEdit);
    QFETCH(QString, interval);
    QFETCH(QString, checkedBy);
    QFETCH(QStringList, weekdays);

    // The raw record is a temporary that is gone after this statement, so the built record must
    // hold its own copy of whatever the viewer shows.
    auto rec = Built(*Meeting(recurrenceType));
    // -1 keeps the kind that Built worked out; another value replaces it, including the -2 of the
    // last row.
    if (repeatKind != -1)
        rec->RepeatKind = repeatKind;
    TfmDateDetail dialog(nullptr);
    dialog.SetRecord(rec.get());
    // The visibility check further down needs this: isVisible is false for a widget whose window
    // has not been shown.
    dialog.show();

    QCOMPARE(VisibleTabs(dialog, "pDate").contains(QStringLiteral("tRecur")), recurrenceTab);
    // Recurring items open on General too; the viewer must not jump to the Recurrence tab by
    // itself.
    QCOMPARE(Control<QTabWidget>(dialog, "pDate")->currentWidget()->objectName(), QStringLiteral("tGen"));
    QCOMPARE(VisibleTabs(dialog, "pRecur"), pages);
    if (pages.size() == 1) {
        // The inner page counts as visible only while its outer tab is the current one, so the
        // test switches there first.
        Control<QTabWidget>(dialog, "pDate")->setCurrentWidget(Control(dialog, "tRecur"));
        QCOMPARE(Control<QTabWidget>(dialog, "pRecur")->currentWidget()->objectName(), pages.first());
        QVERIFY(Control(dialog, pages.first().toLatin1().constData())->isVisible());
    }
    // At most one edit holds the interval. For a weekly item edtRecurWeeks must show 3 and the
    // other three nothing; for a row with an empty name all four must be empty.
    for (const char* edit : kIntervalEdits)
        QCOMPARE(ControlText(dialog, edit), intervalEdit == QLatin1String(edit) ? interval : QString());
    QCOMPARE(IsChecked(dialog, "rbtnDate"), checkedBy == QLatin1String("rbtnDate"));
    QCOMPARE(IsChecked(dialog, "rbtnDay"), checkedBy == QLatin1String("rbtnDay"));
    for (const char* box : kWeekdayBoxes)
        QCOMPARE(IsChecked(dialog, box), weekdays.contains(QLatin1String(box)));
}

void DatedetailTest::rangeStartIsThePatternStartElseTheItemsDate_data()
{
    QTest::addColumn<int>("recurrenceType");
    QTest::addColumn<int>("patternYear");
    QTest::addColumn<int>("patternMonth");
    QTest::addColumn<int>("patternDay");
    QTest::addColumn<QString>("shown");

    QTest::newRow("single appointment, no pattern start") << -1 << 0 << 0 << 0 << "05/20/2011";
    QTest::newRow("weekly, no pattern start") << 1 << 0 << 0 << 0 << "05/20/2011";
    QTest::newRow("weekly with a pattern start") << 1 << 2010 << 3 << 7 << "03/07/2010";
    // This row and the two after it blank one part each. A pattern start counts only when year,
    // month and day are all non-zero; otherwise the item's own start date is shown, not a
    // half-filled date.
    QTest::newRow("pattern start without a day") << 1 << 2010 << 3 << 0 << "05/20/2011";
    QTest::newRow("pattern start without a month") << 1 << 2010 << 0 << 7 << "05/20/2011";
    QTest::newRow("pattern start without a year") << 1 << 0 << 3 << 7 << "05/20/2011";
}

void DatedetailTest::rangeStartIsThePatternStartElseTheItemsDate()
{
    QFETCH(int, recurrenceType);
    QFETCH(int, patternYear);
    QFETCH(int, patternMonth);
    QFETCH(int, patternDay);
    QFETCH(QString, shown);

    auto rec = Built(*Meeting(recurrenceType));
    // The adapter never fills the pattern start; a record from another source may.
    rec->PatternStart.wYear = static_cast<WORD>(patternYear);
    rec->PatternStart.wMonth = static_cast<WORD>(patternMonth);
    rec->PatternStart.wDay = static_cast<WORD>(patternDay);
    TfmDateDetail dialog(nullptr);
    dialog.SetRecord(rec.get());

    QCOMPARE(ControlText(dialog, "edtRecurStart"), shown);
}

void DatedetailTest::rangeEndsByADateBeforeTheYear2100_data()
{
    QTest::addColumn<int>("recurrenceType");
    QTest::addColumn<double>("patternEnd");
    QTest::addColumn<bool>("endBy");
    QTest::addColumn<QString>("shown");

    // The limit is checked from both sides: the last day of 2099 still counts as an end, even at
    // 23:59:59 in the next row, while 01/01/2100 at midnight no longer does.
    QTest::newRow("ends on 12/31/2099") << 1 << OleDate(2099, 12, 31) << true << "12/31/2099";
    QTest::newRow("ends late on 12/31/2099")
        << 0 << OleDate(2099, 12, 31, 23, 59, 59) << true << "12/31/2099";
    QTest::newRow("ends on 06/30/2012") << 2 << OleDate(2012, 6, 30) << true << "06/30/2012";
    QTest::newRow("ends on 01/01/2100") << 1 << OleDate(2100, 1, 1) << false << "";
    QTest::newRow("ends in 2101") << 5 << OleDate(2101, 7, 1) << false << "";
    // Read as a count of days in an OLE date, 949998 lies far beyond 73051, which is 01/01/2100,
    // so the limit turns it into no end date.
    QTest::newRow("Outlook's missing date") << 1 << 949998.0 << false << "";
    QTest::newRow("no end date") << 1 << 0.0 << false << "";
    // The upper limit alone would let 1.0 through and show a date; the row pins a lower bound as
    // well.
    QTest::newRow("end date of 1.0 counts as none") << 1 << 1.0 << false << "";
    // Even an item that does not recur gets the button for no end date checked, whereas a dialog
    // without a record has neither button checked.
    QTest::newRow("single appointment") << -1 << 0.0 << false << "";
}

void DatedetailTest::rangeEndsByADateBeforeTheYear2100()
{
    QFETCH(int, recurrenceType);
    QFETCH(double, patternEnd);
    QFETCH(bool, endBy);
    QFETCH(QString, shown);

    auto ol = Meeting(recurrenceType);
    // Set before Built, so the end date goes through the conversion as well; the pattern start in
    // the test above is written to the finished record instead.
    ol->PatternEndDate = patternEnd;
    auto rec = Built(*ol);
    TfmDateDetail dialog(nullptr);
    dialog.SetRecord(rec.get());

    QCOMPARE(IsChecked(dialog, "rbtnEndBy"), endBy);
    QCOMPARE(IsChecked(dialog, "rbtnNoEnd"), !endBy);
    QCOMPARE(ControlText(dialog, "edtRecurEnd"), shown);
}

void DatedetailTest::editingNeverReachesTheRecord()
{
    // A weekly item gives the edits something to flip both ways: Monday starts checked and Sunday
    // unchecked.
    auto ol = Meeting(1);
    ol->PatternEndDate = OleDate(2012, 6, 30);
    auto rec = Built(*ol);
    // Taken before SetRecord, so a change made while the dialog is being filled would show up too,
    // not only one caused by typing.
    const std::vector<char> before = Bytes(*rec);
    TfmDateDetail dialog(nullptr);
    dialog.SetRecord(rec.get());

    // Carries the outcome out of the callback, where a failed QVERIFY would leave only the lambda.
    // Without it, an edit helper that changed nothing would let the byte comparison pass for no
    // reason.
    bool edited = false;
    const int result = ExecAndClose(dialog, [&edited](QDialog& shown) {
        EditEveryControl(shown);
        edited = ControlText(shown, "edtDesc").contains(QStringLiteral("typed")) &&
                 IsChecked(shown, "cbPrivate") && !IsChecked(shown, "cbMonday") &&
                 IsChecked(shown, "cbSunday");
        // Asks for the transfer out of the controls explicitly. It must report success and still
        // write nothing, which the comparison after closing confirms.
        QVERIFY(static_cast<TfmDateDetail&>(shown).UpdateData(true));
    });

    QCOMPARE(result, static_cast<int>(QDialog::Rejected));
    QVERIFY(edited);
    QVERIFY(Bytes(*rec) == before);
}

void DatedetailTest::withoutRecordNothingIsFilled()
{
    TfmDateDetail dialog(nullptr);
    // Both directions must report failure without a record, before SetRecord has been called at
    // all.
    QVERIFY(!dialog.UpdateData(false));
    QVERIFY(!dialog.UpdateData(true));
    // Null is a legal argument and must leave the form as it was built, which the checks below
    // confirm.
    dialog.SetRecord(nullptr);
    for (const QLineEdit* edit : dialog.findChildren<QLineEdit*>())
        QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
    QVERIFY(ControlText(dialog, "memNotes").isEmpty());
    // Covers the radio buttons too, so neither end of the range may be preselected.
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        QVERIFY2(!button->isChecked(), qPrintable(button->objectName()));
    // The Recurrence tab stays, because it is hidden for a given item that does not recur, not for
    // the lack of an item.
    QCOMPARE(VisibleTabs(dialog, "pDate"), (QStringList{"tGen", "tRecur", "tNotes"}));
}

// Supplies main with an application object, which widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(DatedetailTest)
#include "DatedetailTest.moc"
