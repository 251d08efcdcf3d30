#include "app/windows/Dupoption.h"

#include "ui_Dupoption.h"

#include "app/logic/Apputil.h"
#include "app/windows/Main.h"
#include "resources/BlueGlass.h"
#include "resources/SkinForm.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <span>

namespace {

constexpr int kClientWidth = 480;
constexpr int kClientHeight = 366;

// Modal results, numbered as the callers expect them.
constexpr int kResultOK = 1;
constexpr int kResultCancel = 2;

// One check box and the criterion it edits.
struct CriterionBox
{
    QCheckBox* Ui::TfmDupOption::*box;
    bool AppOption::*criterion;
};

using Form = Ui::TfmDupOption;

constexpr CriterionBox kAddrBoxes[] = {
    {&Form::cbAddrFirstName, &AppOption::AddrFirstName},
    {&Form::cbAddrMiddleName, &AppOption::AddrMiddleName},
    {&Form::cbAddrLastName, &AppOption::AddrLastName},
    {&Form::cbAddrBusiPhone, &AppOption::AddrBusiPhone},
    {&Form::cbAddrHomePhone, &AppOption::AddrHomePhone},
    {&Form::cbAddrEmail1, &AppOption::AddrEmail1},
    {&Form::cbAddrEmail2, &AppOption::AddrEmail2},
    {&Form::cbAddrEmail3, &AppOption::AddrEmail3},
    {&Form::cbAddrBusiAddr, &AppOption::AddrBusiAddr},
    {&Form::cbAddrHomeAddr, &AppOption::AddrHomeAddr},
    {&Form::cbAddrMobilePhone, &AppOption::AddrMobilePhone},
    {&Form::cbAddrCompany, &AppOption::AddrCompany},
    {&Form::cbAddrTitle, &AppOption::AddrTitle},
    {&Form::cbAddrFax, &AppOption::AddrFax},
};
constexpr CriterionBox kDateBoxes[] = {
    {&Form::cbDateDesc, &AppOption::DateDesc},
    {&Form::cbDateStartTime, &AppOption::DateStartTime},
    {&Form::cbDateEndTime, &AppOption::DateEndTime},
    {&Form::cbDateAllDayEvent, &AppOption::DateAllDayEvent},
    {&Form::cbDateLocation, &AppOption::DateLocation},
    {&Form::cbDateNotes, &AppOption::DateNotes},
    {&Form::cbDateRepeat, &AppOption::DateRepeat},
};
constexpr CriterionBox kTaskBoxes[] = {
    {&Form::cbTaskDesc, &AppOption::TodoDesc},
    {&Form::cbTaskPriority, &AppOption::TodoPriority},
    {&Form::cbTaskDueDate, &AppOption::TodoDueDate},
    {&Form::cbTaskNotes, &AppOption::TodoNotes},
};
constexpr CriterionBox kNoteBoxes[] = {
    {&Form::cbMemoDesc, &AppOption::MemoDesc},
    {&Form::cbMemoNotes, &AppOption::MemoNotes},
};

// The four kinds in their order: the AppFlag bit that shows a kind, its tab and its boxes.
struct KindCriteria
{
    int appFlag;
    QWidget* Form::*tab;
    std::span<const CriterionBox> boxes;
};
constexpr KindCriteria kKinds[] = {
    {APP_CONTACTS, &Form::tAddr, kAddrBoxes},
    {APP_CALENDAR, &Form::tDate, kDateBoxes},
    {APP_TASKS, &Form::tTask, kTaskBoxes},
    {APP_NOTES, &Form::tNote, kNoteBoxes},
};

} // namespace

TfmDupOption::TfmDupOption(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), m_ui(new Ui::TfmDupOption)
{
    BlueGlass::LoadResources();
    m_ui->setupUi(this);
    setFixedSize(kClientWidth + 2, kClientHeight + SkinForm::CaptionHeight + 2);
    setWindowIcon(BlueGlass::Logo());
    m_ui->suiForm1->SetTitleButtons(SkinForm::CloseButton);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry())
                 .topLeft());

    connect(m_ui->btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(m_ui->btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_ui->btnDebug, &QPushButton::clicked, this, [this] { btnDebugClick(); });
}

TfmDupOption::~TfmDupOption() = default;

bool TfmDupOption::UpdateData(bool save)
{
    const Form& ui = *m_ui;
    for (const KindCriteria& kind : kKinds) {
        const bool shown = (g_AppOption.AppFlag & kind.appFlag) != 0;
        if (!save)
            m_ui->pFields->setTabVisible(m_ui->pFields->indexOf(ui.*kind.tab), shown);
        if (!shown)
            continue;
        for (const CriterionBox& entry : kind.boxes) {
            if (save)
                g_AppOption.*entry.criterion = (ui.*entry.box)->isChecked();
            else
                (ui.*entry.box)->setChecked(g_AppOption.*entry.criterion);
        }
    }
    if (save) {
        g_AppOption.CaseSensitive = m_ui->cbCaseSensitive->isChecked();
    } else {
        m_ui->cbCaseSensitive->setChecked(g_AppOption.CaseSensitive);
        // Open on the first kind shown.
        for (const KindCriteria& kind : kKinds) {
            if (g_AppOption.AppFlag & kind.appFlag) {
                m_ui->pFields->setCurrentWidget(ui.*kind.tab);
                break;
            }
        }
    }
    return true;
}

void TfmDupOption::reject()
{
    done(kResultCancel);
}

void TfmDupOption::btnOKClick()
{
    if (UpdateData(true))
        done(kResultOK);
}

void TfmDupOption::btnDebugClick()
{
    // Over the main window, as from the wizard; this dialog stays open underneath.
    ShowDebugDialog(fmMain ? static_cast<QWidget*>(fmMain) : this);
}
