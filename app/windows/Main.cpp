#include "app/windows/Main.h"

#include "ui_Main.h"

#include "app/logic/Apputil.h"
#include "app/windows/BusyState.h"
#include "app/windows/Debugger.h"
#include "app/windows/Dump.h"
#include "app/windows/Olclean.h"
#include "app/windows/Oldata.h"
#include "app/windows/Olsource.h"
#include "common/misc/CxDebugUtil.h"
#include "common/misc/CxIniUtil.h"
#include "common/misc/WinUtil.h"
#include "resources/BlueGlass.h"
#include "resources/Modal.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <exception>

TfmMain* fmMain = nullptr;

namespace {

const char* const kAppTitle = "Outlook Kestrin";

// What each step shows in the step label.
const char* const kStepTexts[3] = {
    "Please select the appropriate Outlook applications that you need to clean.",
    "Please select the duplicate items that you want to delete.",
    "Deleting duplicate items now.",
};

// The cleaning page starts its run this long after it shows; the window takes no input meanwhile,
// so no dialog can open under the run.
constexpr int kCleaningStartMs = 1000;

} // namespace

TfmMain::TfmMain(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_ui(new Ui::TfmMain)
{
    BlueGlass::LoadResources();
    m_ui->setupUi(this);
    // A client area of 794 x 594 below the skinned caption, inside the one-pixel border.
    setFixedSize(794 + 2, 594 + SkinForm::CaptionHeight + 2);
    setWindowIcon(BlueGlass::Logo());
    setAttribute(Qt::WA_DeleteOnClose);
    m_ui->sfMain->SetTitleButtons(SkinForm::MinimizeButton | SkinForm::CloseButton);

    connect(m_ui->btnPrev, &QPushButton::clicked, this, [this] { btnPrevClick(); });
    connect(m_ui->btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    connect(m_ui->btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(m_ui->btnUndo, &QPushButton::clicked, this, [this] { btnUndoClick(); });
    connect(m_ui->btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
    connect(m_ui->btnDebug, &QPushButton::clicked, this, [this] { btnDebugClick(); });

    FormCreate();
    // Only a whole window is the main window: an exception above leaves fmMain as it was.
    fmMain = this;
    BusyState::Guard(this, {m_ui->btnCancel, m_ui->sfMain->findChild<QWidget*>(QStringLiteral("skinClose"))},
                     [this] { JobEnded(); });
}

TfmMain::~TfmMain()
{
    FormDestroy();
    if (fmMain == this) {
        fmMain = nullptr;
        BusyState::Guard(nullptr, {}, nullptr);
    }
}

void TfmMain::FormCreate()
{
    // Without a usable data folder the settings file stays beside the program and the log keeps
    // its default folder.
    char szFolder[MAX_PATH];
    const bool haveFolder = GetDataFolder(szFolder);
    if (haveFolder) {
        char szIniPath[MAX_PATH];
        const int length = std::snprintf(szIniPath, sizeof(szIniPath), "%squorvel.ini", szFolder);
        if (length > 0 && length < static_cast<int>(sizeof(szIniPath)))
            g_IniUtil.SetIniPath(szIniPath);
    }
    LoadAppOption();
    BusyState::ClearCancel();
    if (haveFolder)
        g_DebugUtil.SetLogFolder(szFolder);
    g_DebugUtil.SetEnabled(g_AppOption.EnableDebug);
    g_DebugUtil.SetLevel(g_AppOption.LogLevel);

    CreatePages();

    g_pAddrUtil = nullptr;
    g_pDateUtil = nullptr;
    g_pTaskUtil = nullptr;
    g_pNoteUtil = nullptr;
    g_pAddrDupList = nullptr;
    g_pDateDupList = nullptr;
    g_pTaskDupList = nullptr;
    g_pNoteDupList = nullptr;

    m_nStep = 0;
    SetStep(0);
}

void TfmMain::FormDestroy()
{
    SaveAppOption();
    ReleaseOutlook();
    FreePages();
}

void TfmMain::CreatePages()
{
    m_pSource = new TfmOLSource(m_ui->pClient);
    m_pData = new TfmOLData(m_ui->pClient);
    m_pClean = new TfmOLClean(m_ui->pClient);
    connect(m_pClean, &TfmOLClean::RunEnded, this, [this] { UpdateStep(); });
    for (QWidget* page : {static_cast<QWidget*>(m_pSource), static_cast<QWidget*>(m_pData),
                          static_cast<QWidget*>(m_pClean)}) {
        page->hide();
        m_ui->pClient->layout()->addWidget(page);
    }
}

void TfmMain::FreePages()
{
    delete m_pSource;
    m_pSource = nullptr;
    delete m_pData;
    m_pData = nullptr;
    delete m_pClean;
    m_pClean = nullptr;
}

void TfmMain::SetStep(int nStep)
{
    // A window asked to close while busy goes no further.
    if (BusyState::Cancelled())
        return;
    switch (nStep) {
    case 0:
        m_pSource->UpdateData(false);
        break;
    case 1:
        if (m_nStep < 1) {
            if (!m_pSource->UpdateData(true) || BusyState::Cancelled())
                return;
            m_pData->UpdateData(false);
            if (BusyState::Cancelled())
                return;
        }
        break;
    case 2:
        if (!m_pData->UpdateData(true))
            return;
        m_pClean->UpdateData(false);
        break;
    default:
        return;
    }
    const bool changed = m_nStep != nStep;
    m_nStep = nStep;
    UpdateStep();
    // The new page is acted on only once the user has seen it.
    if (changed)
        BusyState::Settle(nStep == 2 ? kCleaningStartMs + QApplication::doubleClickInterval() : -1);
}

void TfmMain::UpdateStep()
{
    m_ui->btnPrev->setEnabled(m_nStep == 1);
    m_ui->btnNext->setEnabled(m_nStep < 2);
    m_ui->btnCancel->setText(m_nStep < 2 ? QStringLiteral("&Cancel") : QStringLiteral("&Finish"));
    // Beside Finish once a run that deleted something has ended, until it is undone.
    m_ui->btnUndo->setVisible(m_nStep == 2 && m_pClean && m_pClean->CanUndo());
    m_ui->lblStep->setText(QString::fromLatin1(kStepTexts[m_nStep]));
    m_pSource->setVisible(m_nStep == 0);
    m_pData->setVisible(m_nStep == 1);
    m_pClean->setVisible(m_nStep == 2);
}

void TfmMain::ShowProgress(const QString& text)
{
    m_ui->lblStep->setText(text);
}

void TfmMain::JobEnded()
{
    // Whatever the job said while it ran, the label tells the step again.
    m_ui->lblStep->setText(QString::fromLatin1(kStepTexts[m_nStep]));
    if (m_bCloseWhenIdle)
        QTimer::singleShot(0, this, [this] { close(); });
}

void TfmMain::btnPrevClick()
{
    SetStep(m_nStep - 1);
}

void TfmMain::btnNextClick()
{
    SetStep(m_nStep + 1);
}

void TfmMain::btnUndoClick()
{
    if (!m_pClean->CanUndo() || ShowAppMessage(this, MSG_UNDO_RUN, QMessageBox::Question,
                                               QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    m_pClean->Undo();
    UpdateStep();
}

void TfmMain::btnCancelClick()
{
    close();
}

void TfmMain::btnHelpClick()
{
    // The user guide beside the program, else in the installed documentation folder; whether it
    // exists is left to the opener.
    OpenBesideProgram("OL-Kestro.html");
}

void TfmMain::btnDebugClick()
{
    ShowDebugDialog(this);
}

void TfmMain::showEvent(QShowEvent* event)
{
    // Centred on the desktop the first time it is shown.
    if (!m_bPlaced) {
        m_bPlaced = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(0, 0), size());
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QWidget::showEvent(event);
}

void TfmMain::closeEvent(QCloseEvent* event)
{
    // Not while a job runs inside a handler: the window and its pages must outlive it. The job is
    // asked to stop after the item in hand, and the window closes as soon as it has.
    if (BusyState::IsBusy()) {
        BusyState::RequestCancel();
        m_bCloseWhenIdle = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

int ShowAppMessage(QWidget* parent, int code, QMessageBox::Icon icon, QMessageBox::StandardButtons buttons)
{
    const char* text = nullptr;
    switch (code) {
    case MSG_INVALID_PROFILE:
        text = "Invalid Outlook profile.";
        break;
    case MSG_NO_APPLICATION:
        text = "No Outlook application is selected.";
        break;
    case MSG_UNDO_RUN:
        text = "Undo this cleaning run? Every item it deleted is put back where it was.";
        break;
    default:
        return -1;
    }
    return Modal::Message(parent, QString::fromLatin1(kAppTitle), QString::fromLatin1(text), icon, buttons);
}

void ShowDebugDialog(QWidget* owner)
{
    TfmDebug fmDebug(owner);
    fmDebug.UpdateData(false);
    Modal::Exec(fmDebug);
}

void ShowDumpDialog(QWidget* owner)
{
    TfmDump fmDump(owner);
    fmDump.UpdateData(false);
    Modal::Exec(fmDump);
}

bool OpenHomePage()
{
    return OpenBesideProgram(KESTRIN_HOME_PAGE) != 0;
}

CleanerApplication::CleanerApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("OLKestro"));
    setApplicationDisplayName(QString::fromLatin1(kAppTitle));
    setOrganizationName(QStringLiteral("Quorvel"));
}

bool CleanerApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        HandleException(error.what());
    } catch (...) {
        HandleException(nullptr);
    }
    return false;
}

void CleanerApplication::HandleException(const char* message)
{
    // A failure while the failure is being shown ends the program without a second round.
    static bool handling = false;
    if (handling)
        return;
    handling = true;

    const QString caption = QString::fromLatin1(kAppTitle);
    if (message) {
        Modal::Message(nullptr, caption, QString::fromLocal8Bit(message), QMessageBox::Critical);
        if (fmMain)
            ShowDumpDialog(fmMain);
    } else {
        if (fmMain)
            ShowDumpDialog(fmMain);
        Modal::Message(nullptr, caption, QString(), QMessageBox::Critical);
    }
    // The program ends as it does when its window closes: FormDestroy saves the settings and
    // releases Outlook.
    if (fmMain)
        fmMain->close();
    QCoreApplication::exit(0);
    handling = false;
}

int RunCleaner(const std::function<void()>& start, const std::function<void()>& end)
{
    try {
        start();
        auto* window = new TfmMain; // deletes itself when closed
        window->show();
        QApplication::exec();
    } catch (const std::exception& error) {
        CleanerApplication::HandleException(error.what());
    } catch (...) {
        CleanerApplication::HandleException(nullptr);
    }
    // Ended by an exception, the window may still be there: deleting it runs FormDestroy. A window
    // whose making failed was never fmMain.
    delete fmMain;
    end();
    return 0;
}
