/*
 * Draws a caption bar and border inside its own widget and keeps the caption in step with the
 * top-level window it sits in. WatchWindow finds that window and hooks into its events; event and
 * eventFilter then pass title changes to UpdateCaption, and eventFilter also turns mouse events on
 * the caption into window moves. A new parent can mean a different top-level window, so the hook
 * is checked again on each parent change.
 */
#include "resources/SkinForm.h"

#include "resources/BlueGlass.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>
#include <QWindow>

namespace {

// Title-bar glyphs drawn in code, so they follow the caption's size on any screen.
QIcon CaptionGlyph(bool close)
{
    // The pixmap has 24 x 24 pixels at a ratio of 2, so the painter works in 12 x 12 units: a line
    // from 2.5 to 9.5 runs from pixel 5 to pixel 19.
    QPixmap pixmap(QSize(12, 12) * 2);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
    if (close) {
        painter.drawLine(QPointF(2.5, 2.5), QPointF(9.5, 9.5));
        painter.drawLine(QPointF(9.5, 2.5), QPointF(2.5, 9.5));
    } else {
        painter.drawLine(QPointF(2.5, 9.0), QPointF(9.5, 9.0));
    }
    return QIcon(pixmap);
}

QToolButton* CaptionButton(QWidget* parent, const char* name, bool close)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(CaptionGlyph(close));
    button->setFixedSize(22, 20);
    button->setFocusPolicy(Qt::NoFocus);
    // An explicitly hidden child stays hidden when its parent is shown, so no button appears until
    // SetTitleButtons asks for it.
    button->hide();
    return button;
}

} // namespace

SkinForm::SkinForm(QWidget* parent)
    : QWidget(parent)
    , m_caption(new QFrame(this))
    , m_icon(new QLabel(m_caption))
    , m_text(new QLabel(m_caption))
    , m_minimize(CaptionButton(m_caption, "skinMinimize", false))
    , m_close(CaptionButton(m_caption, "skinClose", true))
{
    m_caption->setObjectName(QStringLiteral("skinCaption"));
    m_text->setObjectName(QStringLiteral("skinCaptionText"));
    m_icon->setObjectName(QStringLiteral("skinCaptionIcon"));
    m_icon->setPixmap(BlueGlass::Logo().pixmap(QSize(18, 18)));
    m_icon->setFixedSize(18, 18);

    auto* layout = new QHBoxLayout(m_caption);
    layout->setContentsMargins(8, 0, 4, 0);
    layout->setSpacing(6);
    layout->addWidget(m_icon);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_minimize);
    layout->addWidget(m_close);

    connect(m_minimize, &QToolButton::clicked, this, [this] { window()->showMinimized(); });
    connect(m_close, &QToolButton::clicked, this, [this] { window()->close(); });

    // The form's own layout fills what lies below the caption and inside the border.
    setContentsMargins(1, CaptionHeight + 1, 1, 1);
    m_caption->installEventFilter(this);
    // Clicks on the labels must reach the caption beneath, whose event filter handles dragging.
    m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    WatchWindow();
}

void SkinForm::SetTitleButtons(TitleButtons buttons)
{
    m_minimize->setVisible(buttons.testFlag(MinimizeButton));
    m_close->setVisible(buttons.testFlag(CloseButton));
}

void SkinForm::FitWindow(int clientWidth, int clientHeight, TitleButtons buttons)
{
    QWidget* shown = window();
    // One pixel of border on each side plus the caption: a 400 x 300 client area gives a window of
    // 402 x 330.
    shown->setFixedSize(clientWidth + 2, clientHeight + CaptionHeight + 2);
    shown->setWindowIcon(BlueGlass::Logo());
    SetTitleButtons(buttons);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        shown->move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, shown->size(),
                                        screen->availableGeometry())
                        .topLeft());
}

QString SkinForm::CaptionText() const
{
    return m_text->text();
}

bool SkinForm::event(QEvent* event)
{
    // A form that is its own window gets title changes here, since WatchWindow installs no filter
    // on it; otherwise they come through eventFilter.
    if (event->type() == QEvent::ParentChange)
        WatchWindow();
    else if (event->type() == QEvent::WindowTitleChange && isWindow())
        UpdateCaption();
    return QWidget::event(event);
}

bool SkinForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watched && event->type() == QEvent::WindowTitleChange) {
        UpdateCaption();
    } else if (watched == m_caption) {
        // The caption gets other events too: each is taken as a mouse event only in its own case.
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                // Let the window manager move the window where it can; follow the mouse otherwise.
                QWindow* handle = window()->windowHandle();
                // Once the system takes over the move, m_dragging stays false, so the MouseMove
                // case does nothing.
                if (handle != nullptr && handle->startSystemMove())
                    return true;
                m_dragging = true;
                // The grab point relative to the window's corner: pressing at (500, 300) with the
                // frame at (420, 290) stores (80, 10), and a move to (510, 320) then puts the
                // window at (430, 310).
                m_dragOffset =
                    static_cast<QMouseEvent*>(event)->globalPos() - window()->frameGeometry().topLeft();
                return true;
            }
            break;
        case QEvent::MouseMove:
            if (m_dragging) {
                window()->move(static_cast<QMouseEvent*>(event)->globalPos() - m_dragOffset);
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            m_dragging = false;
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SkinForm::paintEvent(QPaintEvent*)
{
    // A plain widget draws its style sheet's background and border only when asked to.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void SkinForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The caption is in no layout of the form, so its place inside the border is set again on each
    // resize.
    m_caption->setGeometry(1, 1, width() - 2, CaptionHeight);
}

void SkinForm::WatchWindow()
{
    QWidget* top = window();
    if (top == m_watched)
        return;
    // The QPointer is null at the first call and after the watched window is destroyed; there is
    // then no filter to remove.
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = top;
    if (m_watched != this)
        m_watched->installEventFilter(this);
    UpdateCaption();
}

void SkinForm::UpdateCaption()
{
    m_text->setText(window()->windowTitle());
}
