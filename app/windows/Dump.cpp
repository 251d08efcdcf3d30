#include "app/windows/Dump.h"

#include "ui_Dump.h"

#include "app/windows/Debugger.h"
#include "app/windows/Main.h"
#include "common/misc/WinUtil.h"
#include "resources/BlueGlass.h"
#include "resources/SkinForm.h"

#include <QUrl>

namespace {

constexpr int kClientWidth = 556;
constexpr int kClientHeight = 396;

// Modal results, numbered as the callers expect them.
constexpr int kResultOK = 1;
constexpr int kResultCancel = 2;

const char* const kSupportMail = KESTRIN_SUPPORT_MAIL;
const char* const kBugReportSubject = "Outlook Kestrin Bug Report";

// "mailto:<address>?subject=<subject>", with everything but the address's "@" and the unreserved
// characters percent-encoded: a blank left as it is ends the link for some mail programs and
// becomes "+" or "_" in others.
QByteArray SupportMailLink()
{
    return "mailto:" + QUrl::toPercentEncoding(QString::fromUtf8(kSupportMail), "@") +
           "?subject=" + QUrl::toPercentEncoding(QString::fromUtf8(kBugReportSubject));
}

} // namespace

TfmDump::TfmDump(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), m_ui(new Ui::TfmDump)
{
    BlueGlass::LoadResources();
    m_ui->setupUi(this);
    // No title-bar buttons: OK and "Quit Kestrin" are the two ways on.
    m_ui->suiForm1->FitWindow(kClientWidth, kClientHeight, SkinForm::NoButtons);
    m_ui->lblSupport->setText(QString::fromUtf8(kSupportMail));

    connect(m_ui->btnFolder, &QPushButton::clicked, this, [this] { btnFolderClick(); });
    connect(m_ui->btnFile, &QPushButton::clicked, this, [this] { btnFileClick(); });
    connect(m_ui->btnDebug, &QPushButton::clicked, this, [this] { btnDebugClick(); });
    connect(m_ui->btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(m_ui->btnExit, &QPushButton::clicked, this, [this] { btnExitClick(); });
    OnLabelClick(m_ui->lblSupport, [this] { lblSupportClick(); });
    OnLabelClick(m_ui->imgLogo, [] { OpenHomePage(); });
    OnLabelClick(m_ui->Label6, [] { OpenHomePage(); });
}

TfmDump::~TfmDump() = default;

bool TfmDump::UpdateData(bool save)
{
    if (!save)
        FillLogPaths(m_ui->edtFolder, m_ui->btnFolder, m_ui->edtFile, m_ui->btnFile);
    return true;
}

void TfmDump::reject()
{
    done(kResultCancel);
}

void TfmDump::lblSupportClick()
{
    RunProgram(SupportMailLink().constData());
}

void TfmDump::btnFolderClick()
{
    OpenLogFolder(m_ui->edtFolder);
}

void TfmDump::btnFileClick()
{
    OpenLogFile(this, m_ui->edtFile);
}

void TfmDump::btnDebugClick()
{
    // Over the main window, as from the wizard; this dialog stays open underneath. Its path fields
    // need no refresh: the Troubleshooting dialog does not move the log.
    ShowDebugDialog(fmMain ? static_cast<QWidget*>(fmMain) : this);
}

void TfmDump::btnOKClick()
{
    done(kResultOK);
}

void TfmDump::btnExitClick()
{
    done(kResultCancel);
    // The main window closes once the caller's handling has returned, through its ordinary path:
    // FormDestroy saves the settings and releases Outlook. A main window that is gone by then
    // takes the queued call with it.
    if (fmMain)
        QMetaObject::invokeMethod(
            fmMain,
            [] {
                if (fmMain)
                    fmMain->close();
            },
            Qt::QueuedConnection);
}
