#include "app/windows/Datedetail.h"

#include "ui_Datedetail.h"

#include "app/windows/DetailForm.h"
#include "common/misc/CxDateTime.h"
#include "common/records/RecordBuilder.h"

namespace {

const TextField<CommDateRec> kTextFields[] = {
    {"edtDesc", FieldText<&CommDateRec::Subject>},
    {"memNotes", FieldText<&CommDateRec::Note>},
    {"edtLocation", FieldText<&CommDateRec::Location>},
    {"edtCategory", FieldText<&CommDateRec::Category>},
};

// Field numbers of the calendar record's field texts.
constexpr int kStartTimeField = 2;
constexpr int kEndTimeField = 3;
constexpr int kStartDateField = 6;

// Controls that show a field text of the calendar record.
const struct
{
    const char* control;
    int nField;
} kFieldTexts[] = {
    {"edtStartTime", kStartTimeField},
    {"edtEndTime", kEndTimeField},
    {"edtDate", kStartDateField},
};

const CheckField<CommDateRec> kCheckFields[] = {
    {"cbPrivate", FieldSet<&CommDateRec::Private>},
    {"cbAlarm", FieldSet<&CommDateRec::Alarm>},
    {"cbAllday", FieldSet<&CommDateRec::AllDayEvent>},
};

// The repetition pages in their order on the Recurrence page.
const char* const kRepeatPages[] = {"tDaily", "tWeekly", "tMonthly", "tYearly"};

// What each kind of repetition shows: the one page left visible, the edit that shows the
// interval, and the "By:" choice of the Monthly page.
const struct
{
    int kind;
    const char* page;
    const char* interval;
    const char* byChoice; // none outside the Monthly page
} kRepeatKinds[] = {
    {1, "tDaily", "edtRecurDays", nullptr},        // daily
    {2, "tWeekly", "edtRecurWeeks", nullptr},      // weekly
    {3, "tMonthly", "edtRecurMonths", "rbtnDay"},  // monthly on the n-th day of the week
    {4, "tMonthly", "edtRecurMonths", "rbtnDate"}, // monthly on a date
    {5, "tYearly", "edtRecurYears", nullptr},      // yearly on the n-th day of the week
    {6, "tYearly", "edtRecurYears", nullptr},      // yearly on a date
};
constexpr int kNoRepeat = 0;
constexpr int kWeekly = 2;

// The weekday boxes of the Weekly page and their bits in DayOfWeekMask.
const struct
{
    const char* control;
    int bit;
} kWeekdays[] = {
    {"cbSunday", 1},    {"cbMonday", 2},  {"cbTuesday", 4},   {"cbWednesday", 8},
    {"cbThursday", 16}, {"cbFriday", 32}, {"cbSaturday", 64},
};

// A recurrence that ends in this year or later counts as one without end.
constexpr int kNoEndYear = 2100;

QString DateText(const SYSTEMTIME& st)
{
    char szText[32];
    CxDateTime().SetSysTime(&st).FormatDate(szText, sizeof(szText));
    return RecordText(szText);
}

QString FieldTextOf(const CommDateRec& rec, int nField)
{
    char szText[256];
    const FieldDesc field{nField};
    DateFieldText(&rec, &field, szText, sizeof(szText));
    return RecordText(szText);
}

} // namespace

TfmDateDetail::TfmDateDetail(QWidget* owner) : QDialog(owner), m_ui(new Ui::TfmDateDetail)
{
    m_ui->setupUi(this);
    SetUpDetailFrame(*this, *m_ui->suiForm1, *m_ui->btnClose, 594, 435);
    m_ui->pDate->setCurrentWidget(m_ui->tGen);
    m_ui->pRecur->setCurrentWidget(m_ui->tDaily);
    FormCreate();
}

TfmDateDetail::~TfmDateDetail() = default;

void TfmDateDetail::FormCreate()
{
    m_pRec = nullptr;
}

void TfmDateDetail::SetRecord(CommDateRec* rec)
{
    m_pRec = rec;
    UpdateData(false);
}

bool TfmDateDetail::UpdateData(bool bSave)
{
    if (!m_pRec)
        return false;
    if (bSave)
        return true;
    FillTexts(*this, *m_pRec, kTextFields);
    for (const auto& text : kFieldTexts)
        SetControlText(*this, text.control, FieldTextOf(*m_pRec, text.nField));
    FillChecks(*this, *m_pRec, kCheckFields);
    FillRepetition();
    FillRange();
    return true;
}

void TfmDateDetail::FillRepetition()
{
    const int kind = m_pRec->RepeatKind;
    if (kind == kNoRepeat) {
        m_ui->pDate->setTabVisible(m_ui->pDate->indexOf(m_ui->tRecur), false);
        return;
    }
    for (const auto& repeat : kRepeatKinds) {
        if (repeat.kind != kind)
            continue;
        QWidget* shown = findChild<QWidget*>(QString::fromLatin1(repeat.page));
        for (const char* page : kRepeatPages) {
            QWidget* widget = findChild<QWidget*>(QString::fromLatin1(page));
            m_ui->pRecur->setTabVisible(m_ui->pRecur->indexOf(widget), widget == shown);
        }
        m_ui->pRecur->setCurrentWidget(shown);
        SetControlText(*this, repeat.interval, QString::number(m_pRec->Interval));
        if (repeat.byChoice)
            SetControlChecked(*this, repeat.byChoice, true);
        // The weekly pattern's days, ticked, so that the page says on which days it repeats.
        if (kind == kWeekly) {
            for (const auto& day : kWeekdays)
                SetControlChecked(*this, day.control, (m_pRec->DayOfWeekMask & day.bit) != 0);
        }
        return;
    }
    // A kind of repetition this viewer does not know leaves every page visible and empty.
}

void TfmDateDetail::FillRange()
{
    const SYSTEMTIME& start = m_pRec->PatternStart;
    if (start.wMonth != 0 && start.wDay != 0 && start.wYear != 0)
        m_ui->edtRecurStart->setText(DateText(start));
    else
        m_ui->edtRecurStart->setText(FieldTextOf(*m_pRec, kStartDateField));

    const SYSTEMTIME& end = m_pRec->PatternEnd;
    if (m_pRec->HasEndDate != 0 && end.wYear < kNoEndYear) {
        m_ui->rbtnEndBy->setChecked(true);
        m_ui->edtRecurEnd->setText(DateText(end));
    } else {
        m_ui->rbtnNoEnd->setChecked(true);
        m_ui->edtRecurEnd->clear();
    }
}
