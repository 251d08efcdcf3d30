#pragma once
// The skinned window frame of the BlueGlass look: a caption bar with the logo and the window's
// title, optional title-bar buttons, and a thin border, drawn inside a frameless top-level window.
// A form places it as its outermost widget; its own layout holds the form's content below the
// caption. Dragging the caption moves the window.

#include <QFlags>
#include <QWidget>
#include <QPoint>
#include <QPointer>

class QFrame;
class QLabel;
class QToolButton;

class SkinForm : public QWidget
{
    Q_OBJECT

public:
    enum TitleButton
    {
        NoButtons = 0x0,
        MinimizeButton = 0x1,
        CloseButton = 0x2,
    };
    Q_DECLARE_FLAGS(TitleButtons, TitleButton)

    static constexpr int CaptionHeight = 28;

    explicit SkinForm(QWidget* parent = nullptr);

    void SetTitleButtons(TitleButtons buttons);
    QString CaptionText() const;
    // Makes the window this frame draws a fixed clientWidth x clientHeight below the caption and
    // inside the border, with the logo as its icon and `buttons` in the caption, centred on the
    // desktop.
    void FitWindow(int clientWidth, int clientHeight, TitleButtons buttons);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void WatchWindow();
    void UpdateCaption();

    QFrame* m_caption;
    QLabel* m_icon;
    QLabel* m_text;
    QToolButton* m_minimize;
    QToolButton* m_close;
    QPointer<QWidget> m_watched;
    bool m_dragging = false;
    QPoint m_dragOffset;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(SkinForm::TitleButtons)
