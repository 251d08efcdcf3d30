#include "launcher/Main.h"

#include "ui_Main.h"

#include "common/misc/CxIniUtil.h"
#include "launcher/Apputil.h"
#include "resources/BlueGlass.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <cstdio>

TfmMain::TfmMain(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_ui(new Ui::TfmMain)
{
    BlueGlass::LoadResources();
    m_ui->setupUi(this);
    // The skinned frame draws the caption and has no title-bar buttons: "Exit" is the way out.
    setFixedSize(683, 371);
    setWindowIcon(BlueGlass::Logo());

    connect(m_ui->cbApp, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { cbAppChange(); });
    connect(m_ui->btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
    connect(m_ui->btnExit, &QPushButton::clicked, this, [this] { btnExitClick(); });
    m_ui->lblApp->installEventFilter(this);

    FormCreate();
}

TfmMain::~TfmMain()
{
    FormDestroy();
}

void TfmMain::FormCreate()
{
    // Without a usable data folder the settings file stays in the program's folder.
    char szFolder[MAX_PATH];
    if (GetDataFolder(szFolder)) {
        char szIniPath[MAX_PATH];
        const int length = std::snprintf(szIniPath, sizeof(szIniPath), "%squorvel.ini", szFolder);
        if (length > 0 && length < static_cast<int>(sizeof(szIniPath)))
            g_IniUtil.SetIniPath(szIniPath);
    }
    LoadAppID();
    FillAppList();
    SelectCurrentApp();
}

void TfmMain::FormDestroy()
{
    SaveAppID();
}

void TfmMain::cbAppChange()
{
    if (m_bFilling)
        return;
    const int index = m_ui->cbApp->currentIndex();
    if (index < 0)
        return;
    g_AppID = m_ui->cbApp->itemData(index).toInt();
    ShowAppImage();
}

void TfmMain::btnStartClick()
{
    // A program that cannot be started is not reported: the launcher simply stays as it was.
    StartApp();
}

void TfmMain::btnExitClick()
{
    close();
}

void TfmMain::lblAppClick()
{
    OpenHomePage();
}

void TfmMain::FillAppList()
{
    m_bFilling = true;
    m_ui->cbApp->clear();
    for (const AppItem& item : g_AppList)
        m_ui->cbApp->addItem(QString::fromUtf8(item.szCaption), item.nAppID);
    m_bFilling = false;
}

void TfmMain::SelectCurrentApp()
{
    const int index = m_ui->cbApp->findData(g_AppID);
    if (index < 0)
        return;
    m_ui->cbApp->setCurrentIndex(index);
    ShowAppImage();
}

void TfmMain::ShowAppImage()
{
    // Hide every picture first, so that at most one is ever visible.
    for (const AppItem& item : g_AppList) {
        if (QWidget* picture = findChild<QWidget*>(QString::fromLatin1(item.szPicture)))
            picture->setVisible(false);
    }
    if (const AppItem* item = FindAppItem(g_AppID)) {
        if (QWidget* picture = findChild<QWidget*>(QString::fromLatin1(item->szPicture)))
            picture->setVisible(true);
    }
}

bool TfmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->lblApp && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        m_ui->lblApp->rect().contains(static_cast<QMouseEvent*>(event)->pos())) {
        lblAppClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfmMain::showEvent(QShowEvent* event)
{
    // Centred on the desktop the first time it is shown.
    if (!m_bPlaced) {
        m_bPlaced = true;
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen != nullptr) {
            QRect frame(QPoint(0, 0), size());
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QWidget::showEvent(event);
}
