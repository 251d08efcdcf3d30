#include "app/windows/DetailForm.h"

#include "common/misc/CxAssert.h"
#include "resources/BlueGlass.h"
#include "resources/SkinForm.h"

#include <QAbstractButton>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

namespace {

// In a memo Ctrl+Tab types the tab that Tab, which moves the focus, no longer types.
class MemoTabKey : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Tab || key->modifiers() != Qt::ControlModifier)
            return false;
        auto* memo = qobject_cast<QPlainTextEdit*>(watched);
        if (memo && !memo->isReadOnly())
            memo->insertPlainText(QStringLiteral("\t"));
        return true;
    }
};

} // namespace

void SetUpDetailFrame(QDialog& dialog, SkinForm& frame, QPushButton& btnClose, int clientWidth,
                      int clientHeight)
{
    auto* tabKey = new MemoTabKey(&dialog);
    for (QPlainTextEdit* memo : dialog.findChildren<QPlainTextEdit*>()) {
        memo->setTabChangesFocus(true);
        memo->installEventFilter(tabKey);
    }

    dialog.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    dialog.setWindowIcon(BlueGlass::Logo());
    dialog.setFixedSize(clientWidth + 2, clientHeight + SkinForm::CaptionHeight + 2);
    frame.SetTitleButtons(SkinForm::CloseButton);
    // A viewer has no default button: Enter in an edit must not close it.
    btnClose.setAutoDefault(false);
    QObject::connect(&btnClose, &QPushButton::clicked, &dialog, &QDialog::reject);

    // Placed now, so that showing the window does not centre it over its owner instead.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area(QPoint(0, 0), dialog.size());
        area.moveCenter(screen->availableGeometry().center());
        dialog.move(area.topLeft());
    }
}

void SetControlText(QWidget& form, const char* control, const QString& text)
{
    QWidget* widget = form.findChild<QWidget*>(QString::fromLatin1(control));
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(text);
        edit->setCursorPosition(0); // a long text shows its beginning
        return;
    }
    auto* memo = qobject_cast<QPlainTextEdit*>(widget);
    CX_ASSERT(memo != nullptr);
    memo->setPlainText(text);
}

void SetControlChecked(QWidget& form, const char* control, bool checked)
{
    auto* button = form.findChild<QAbstractButton*>(QString::fromLatin1(control));
    CX_ASSERT(button != nullptr);
    button->setChecked(checked);
}
