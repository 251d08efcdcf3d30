/*
 * Copies the duplicate criteria between g_AppOption and the dialog's check boxes, with UpdateData
 * serving both directions. The constructor only builds the frame and connects the buttons, so
 * UpdateData(false) has to run before the controls show the stored options. OK runs
 * UpdateData(true) and closes with 1, while reject closes with 2 and leaves g_AppOption as it was.
 */
#include "app/windows/Dupoption.h"

#include "ui_Dupoption.h"

#include "app/logic/Apputil.h"
#include "app/logic/DupCriteria.h"
#include "app/logic/KindTraits.h"
#include "app/windows/KindPages.h"
#include "app/windows/Main.h"
#include "resources/BlueGlass.h"
#include "resources/SkinForm.h"


namespace {

constexpr int kClientWidth = 480;
constexpr int kClientHeight = 366;

// Modal results, numbered as the callers expect them.
constexpr int kResultOK = 1;
constexpr int kResultCancel = 2;

} // namespace

TfmDupOption::TfmDupOption(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), m_ui(new Ui::TfmDupOption)
{
    BlueGlass::LoadResources();
    m_ui->setupUi(this);
    m_ui->suiForm1->FitWindow(kClientWidth, kClientHeight, SkinForm::CloseButton);

    connect(m_ui->btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(m_ui->btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_ui->btnDebug, &QPushButton::clicked, this, [this] { btnDebugClick(); });
}

TfmDupOption::~TfmDupOption() = default;

bool TfmDupOption::UpdateData(bool save)
{
    // Stays null when AppFlag selects no kind; the current page is then left as it is.
    QWidget* firstShown = nullptr;
    // The lambda runs once per kind, so a return inside it skips that kind only and the case flag
    // below is still handled.
    ForEachKind([&]<class OlRec>() {
        QWidget* tab = findChild<QWidget*>(QString::fromLatin1(KindPages<OlRec>::kTab));
        const bool shown = (g_AppOption.AppFlag & KindTraits<OlRec>::kAppFlag) != 0;
        if (!save)
            m_ui->pFields->setTabVisible(m_ui->pFields->indexOf(tab), shown);
        if (!shown)
            return;
        if (!firstShown)
            firstShown = tab;
        // Each row pairs a box's name with a pointer to a member of g_AppOption, so loading and
        // storing cannot drift apart.
        for (const Criterion<OlRec>& criterion : KindCriteria<OlRec>::kRows) {
            auto* box = findChild<QCheckBox*>(QString::fromLatin1(criterion.box));
            if (save)
                g_AppOption.*criterion.option = box->isChecked();
            else
                box->setChecked(g_AppOption.*criterion.option);
        }
    });
    if (save) {
        g_AppOption.CaseSensitive = m_ui->cbCaseSensitive->isChecked();
    } else {
        m_ui->cbCaseSensitive->setChecked(g_AppOption.CaseSensitive);
        // Open on the first kind shown.
        if (firstShown)
            m_ui->pFields->setCurrentWidget(firstShown);
    }
    return true;
}

void TfmDupOption::reject()
{
    // QDialog::reject would close with 0 instead of 2.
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
