#include "app/windows/Debugger.h"

#include "ui_Debugger.h"

#include "app/logic/Apputil.h"
#include "app/windows/Main.h"
#include "common/misc/CxDebugUtil.h"
#include "common/misc/WinUtil.h"
#include "resources/BlueGlass.h"
#include "resources/Modal.h"
#include "resources/SkinForm.h"

#include <QFile>
#include <QMouseEvent>
#include <iterator>

namespace {

constexpr int kClientWidth = 555;
constexpr int kClientHeight = 396;

// Modal results, numbered as the callers expect them.
constexpr int kResultOK = 1;
constexpr int kResultCancel = 2;

// The items of the level list, in order, each carrying the level it stands for. There is no item
// for DEBUG_MEDIUM: a stored level the list does not have shows as the last item.
struct LevelItem
{
    const char* text;
    int level;
};
constexpr LevelItem kLevelItems[] = {
    {"Critical - Only log critical error information.", DEBUG_CRITICAL},
    {"High - Log high level debug information.", DEBUG_HIGH},
    {"Low - Log very detail debug information.", DEBUG_LOW},
};
constexpr int kLastLevelIndex = static_cast<int>(std::size(kLevelItems)) - 1;

class LabelClickFilter : public QObject
{
public:
    LabelClickFilter(QLabel* label, std::function<void()> onClick)
        : QObject(label), m_label(label), m_onClick(std::move(onClick))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_label && event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Releasing the button away from the label cancels the click, as with a button.
            if (mouse->button() == Qt::LeftButton && m_label->rect().contains(mouse->pos())) {
                m_onClick();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QLabel* m_label;
    std::function<void()> m_onClick;
};

} // namespace

TfmDebug::TfmDebug(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), m_ui(new Ui::TfmDebug)
{
    BlueGlass::LoadResources();
    m_ui->setupUi(this);
    m_ui->suiForm1->FitWindow(kClientWidth, kClientHeight, SkinForm::CloseButton);

    connect(m_ui->btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(m_ui->btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_ui->btnFolder, &QPushButton::clicked, this, [this] { btnFolderClick(); });
    connect(m_ui->btnFile, &QPushButton::clicked, this, [this] { btnFileClick(); });
    OnLabelClick(m_ui->imgLogo, [] { OpenHomePage(); });
    OnLabelClick(m_ui->Label6, [] { OpenHomePage(); });
}

TfmDebug::~TfmDebug() = default;

bool TfmDebug::UpdateData(bool save)
{
    if (save) {
        g_AppOption.EnableDebug = m_ui->cbEnable->isChecked();
        const QVariant level = m_ui->cbxLevel->currentData();
        g_AppOption.LogLevel = level.isValid() ? level.toInt() : DEBUG_LOW;
        // The running log follows at once, from its next line on.
        g_DebugUtil.SetEnabled(g_AppOption.EnableDebug);
        g_DebugUtil.SetLevel(g_AppOption.LogLevel);
        return true;
    }

    FillLogPaths(m_ui->edtFolder, m_ui->btnFolder, m_ui->edtFile, m_ui->btnFile);
    m_ui->cbEnable->setChecked(g_AppOption.EnableDebug);
    m_ui->cbxLevel->clear();
    int selected = kLastLevelIndex;
    for (const LevelItem& item : kLevelItems) {
        if (item.level == g_AppOption.LogLevel)
            selected = m_ui->cbxLevel->count();
        m_ui->cbxLevel->addItem(QString::fromLatin1(item.text), item.level);
    }
    m_ui->cbxLevel->setCurrentIndex(selected);
    return true;
}

void TfmDebug::reject()
{
    done(kResultCancel);
}

void TfmDebug::btnOKClick()
{
    if (UpdateData(true))
        done(kResultOK);
}

void TfmDebug::btnFolderClick()
{
    OpenLogFolder(m_ui->edtFolder);
}

void TfmDebug::btnFileClick()
{
    OpenLogFile(this, m_ui->edtFile);
}

bool FillLogPaths(QLineEdit* edtFolder, QPushButton* btnFolder, QLineEdit* edtFile, QPushButton* btnFile)
{
    char szFolder[MAX_PATH];
    const bool haveFolder = GetDataFolder(szFolder);
    const QString folder = haveFolder ? QFile::decodeName(szFolder) : QString();
    edtFolder->setText(folder);
    edtFile->setText(haveFolder ? folder + QStringLiteral("appdebug.log") : QString());
    // A path longer than its field shows from its start, and whole in its tool tip.
    for (QLineEdit* field : {edtFolder, edtFile}) {
        field->setCursorPosition(0);
        field->setToolTip(field->text());
    }
    btnFolder->setEnabled(haveFolder);
    btnFile->setEnabled(haveFolder);
    return haveFolder;
}

void OpenLogFolder(const QLineEdit* edtFolder)
{
    RunProgram(QFile::encodeName(edtFolder->text()).constData());
}

void OpenLogFile(QWidget* owner, const QLineEdit* edtFile)
{
    const QByteArray path = QFile::encodeName(edtFile->text());
    // A log the desktop could not read either (not a regular file, or unreadable) counts as absent.
    if (GetFileSize(path.constData()) < 0) {
        Modal::Message(owner, QStringLiteral("Error"), QStringLiteral("Debug log file doesn't exist"),
                       QMessageBox::Information, QMessageBox::Ok);
        return;
    }
    RunProgram(path.constData());
}

void OnLabelClick(QLabel* label, std::function<void()> onClick)
{
    label->installEventFilter(new LabelClickFilter(label, std::move(onClick)));
}
