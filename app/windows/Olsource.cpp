#include "app/windows/Olsource.h"

#include "ui_Olsource.h"

#include "app/logic/Apputil.h"
#include "app/windows/BusyState.h"
#include "app/windows/KindPages.h"
#include "app/windows/Main.h"
#include "common/misc/TextCut.h"
#include "platform/win32/OutlookProfiles.h"

#include <QCompleter>
#include <QPalette>
#include <cstring>
#include <exception>

namespace {

// Calls `visit` with each item kind's box and its bit of AppFlag.
template <class Visit> void ForEachKindBox(const QWidget* page, Visit visit)
{
    ForEachKind([&]<class OlRec>() {
        visit(page->findChild<QCheckBox*>(QString::fromLatin1(KindPages<OlRec>::kSourceBox)),
              KindTraits<OlRec>::kAppFlag);
    });
}

// Stores a typed text as UTF-8 in a 256-byte settings field, cut at a character boundary.
void StoreText(char (&field)[256], const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    CopyText(field, bytes.constData(), sizeof(field) - 1);
}

} // namespace

TfmOLSource::TfmOLSource(QWidget* parent) : QWidget(parent), m_ui(new Ui::TfmOLSource)
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Widget);
    QPalette page = palette();
    page.setColor(QPalette::Window, QColor(231, 231, 231));
    setPalette(page);

    // The profile name stays a text box of its own; the names of the profiles there are come as
    // completions while typing.
    QStringList profiles;
    for (const std::string& name : OutlookProfileNames())
        profiles << QString::fromStdString(name);
    auto* completer = new QCompleter(profiles, m_ui->edtProfileName);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_ui->edtProfileName->setCompleter(completer);

    // The two profile buttons form one group; checking one unchecks the other.
    connect(m_ui->rbtnDefaultProfile, &QRadioButton::clicked, this, [this] { CheckProfileButton(false); });
    connect(m_ui->rbtnSpecificProfile, &QRadioButton::clicked, this, [this] { CheckProfileButton(true); });
    connect(m_ui->btnSelAll, &QPushButton::clicked, this, [this] { btnSelAllClick(); });
    connect(m_ui->btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
}

TfmOLSource::~TfmOLSource() = default;

bool TfmOLSource::UpdateData(bool save)
{
    if (!save) {
        if (g_AppOption.ProfileName[0] != '\0') {
            CheckProfileButton(true);
            m_ui->edtProfileName->setText(QString::fromUtf8(g_AppOption.ProfileName));
            m_ui->edtPassword->setText(QString::fromUtf8(g_AppOption.Password));
        } else {
            // The edits keep what they hold.
            CheckProfileButton(false);
        }
        ForEachKindBox(this,
                       [](QCheckBox* box, int flag) { box->setChecked((g_AppOption.AppFlag & flag) != 0); });
        m_ui->cbSubFolder->setChecked(g_AppOption.SubFolder);
        return true;
    }

    if (m_ui->rbtnDefaultProfile->isChecked()) {
        g_AppOption.ProfileName[0] = '\0';
    } else {
        // Taken as typed: not trimmed, not compared with the profiles there are.
        const QString name = m_ui->edtProfileName->text();
        if (name.isEmpty()) {
            ShowAppMessage(this, MSG_INVALID_PROFILE, QMessageBox::Critical);
            return false;
        }
        StoreText(g_AppOption.ProfileName, name);
        StoreText(g_AppOption.Password, m_ui->edtPassword->text());
    }

    g_AppOption.AppFlag = 0;
    ForEachKindBox(this, [](QCheckBox* box, int flag) {
        if (box->isChecked())
            g_AppOption.AppFlag += flag;
    });
    if (g_AppOption.AppFlag == 0) {
        ShowAppMessage(this, MSG_NO_APPLICATION, QMessageBox::Critical);
        return false;
    }
    g_AppOption.SubFolder = m_ui->cbSubFolder->isChecked();
    return Connect();
}

bool TfmOLSource::Connect()
{
    try {
        BusyState busy;
        if (fmMain)
            fmMain->ShowProgress(tr("Connecting to Outlook ..."));
        BusyState::Pump();
        return ConnectOutlook();
    } catch (...) {
        // Whatever the connection throws, the user may send the log; the wizard stays here.
        ShowDumpDialog(fmMain);
        if (fmMain)
            fmMain->UpdateStep();
        return false;
    }
}

void TfmOLSource::CheckProfileButton(bool specific)
{
    m_ui->rbtnDefaultProfile->setChecked(!specific);
    m_ui->rbtnSpecificProfile->setChecked(specific);
    // One Tab stop for the pair, the checked button; the arrow keys choose between them.
    m_ui->rbtnDefaultProfile->setFocusPolicy(specific ? Qt::ClickFocus : Qt::StrongFocus);
    m_ui->rbtnSpecificProfile->setFocusPolicy(specific ? Qt::StrongFocus : Qt::ClickFocus);
    if (specific)
        rbtnSpecificProfileClick();
    else
        rbtnDefaultProfileClick();
}

void TfmOLSource::rbtnDefaultProfileClick()
{
    SetProfileEditsActive(false);
}

void TfmOLSource::rbtnSpecificProfileClick()
{
    SetProfileEditsActive(true);
}

void TfmOLSource::SetProfileEditsActive(bool active)
{
    // Inactive edits are painted in the light 3-D colour, active ones in the window colour. A
    // password shows one "*" per character, whatever mark the style would choose.
    const QPalette system = QApplication::palette();
    const QColor background = system.color(active ? QPalette::Base : QPalette::Midlight);
    const QString sheet = QStringLiteral("QLineEdit { background: %1; lineedit-password-character: 42; }")
                              .arg(background.name());
    for (QLineEdit* edit : {m_ui->edtProfileName, m_ui->edtPassword}) {
        edit->setEnabled(active);
        edit->setStyleSheet(sheet);
    }
}

void TfmOLSource::btnSelAllClick()
{
    ForEachKindBox(this, [](QCheckBox* box, int) { box->setChecked(true); });
}

void TfmOLSource::btnClearClick()
{
    ForEachKindBox(this, [](QCheckBox* box, int) { box->setChecked(false); });
}
