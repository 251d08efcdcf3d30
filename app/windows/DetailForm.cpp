#include "app/windows/DetailForm.h"

#include "common/misc/CxAssert.h"
#include "resources/BlueGlass.h"
#include "resources/SkinForm.h"

#include <QAbstractButton>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

void SetUpDetailFrame(QDialog& dialog, SkinForm& frame, QPushButton& btnClose, int clientWidth,
                      int clientHeight)
{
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
