#pragma once
// What the tests of the four detail viewers share: records built the way the adapters build them,
// reading and editing a viewer's controls, and the checks of the skinned frame every viewer has.

#include "common/records/RecordBuilder.h"
#include "platform/win32/OleDate.h"
#include "resources/Modal.h"
#include "resources/SkinForm.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <cstring>
#include <memory>
#include <vector>

template <class T> std::unique_ptr<T> ZeroedRecord()
{
    auto rec = std::make_unique<T>();
    std::memset(static_cast<void*>(rec.get()), 0, sizeof(T));
    return rec;
}

inline DATE OleDate(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0)
{
    const SYSTEMTIME st{year, month, 0, day, hour, minute, second, 0};
    DATE date = 0;
    SystemTimeToVariantTime(&st, &date);
    return date;
}

// The common record the adapter would build from `src`.
inline std::unique_ptr<CommAddrRec> Built(const OlAddrRec& src)
{
    auto rec = ZeroedRecord<CommAddrRec>();
    BuildCommAddr(&src, rec.get(), nullptr);
    return rec;
}
inline std::unique_ptr<CommDateRec> Built(const OlDateRec& src)
{
    auto rec = ZeroedRecord<CommDateRec>();
    BuildCommDate(&src, rec.get());
    return rec;
}
inline std::unique_ptr<CommTaskRec> Built(const OlTaskRec& src)
{
    auto rec = ZeroedRecord<CommTaskRec>();
    BuildCommTask(&src, rec.get());
    return rec;
}
inline std::unique_ptr<CommNoteRec> Built(const OlNoteRec& src)
{
    auto rec = ZeroedRecord<CommNoteRec>();
    BuildCommNote(&src, rec.get());
    return rec;
}

template <class Rec> std::vector<char> Bytes(const Rec& rec)
{
    const char* first = reinterpret_cast<const char*>(&rec);
    return std::vector<char>(first, first + sizeof(Rec));
}

template <class T = QWidget> T* Control(const QWidget& form, const char* name)
{
    return form.findChild<T*>(QString::fromLatin1(name));
}

// The text an edit or memo shows; a null text when `name` is neither.
inline QString ControlText(const QWidget& form, const char* name)
{
    if (auto* edit = Control<QLineEdit>(form, name))
        return edit->text();
    if (auto* memo = Control<QPlainTextEdit>(form, name))
        return memo->toPlainText();
    return QString();
}

inline bool IsChecked(const QWidget& form, const char* name)
{
    auto* button = Control<QAbstractButton>(form, name);
    return button != nullptr && button->isChecked();
}

// The titles of the pages a page control shows, in order.
inline QStringList VisibleTabs(const QWidget& form, const char* name)
{
    QStringList titles;
    auto* tabs = Control<QTabWidget>(form, name);
    for (int i = 0; tabs != nullptr && i < tabs->count(); ++i) {
        if (tabs->isTabVisible(i))
            titles << tabs->widget(i)->objectName();
    }
    return titles;
}

// Types into every edit and memo of the viewer and clicks every check box and radio button, as a
// user changing everything would.
inline void EditEveryControl(QDialog& dialog)
{
    for (QLineEdit* edit : dialog.findChildren<QLineEdit*>())
        QTest::keyClicks(edit, QStringLiteral("typed"));
    for (QPlainTextEdit* memo : dialog.findChildren<QPlainTextEdit*>())
        QTest::keyClicks(memo, QStringLiteral("typed"));
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
        box->click();
    for (QRadioButton* button : dialog.findChildren<QRadioButton*>())
        button->click();
}

// Runs the viewer as the review page does, through Modal; the queued answer shows it, lets
// `user` act on it and then clicks "&Close". Returns the modal result.
template <class User> int ExecAndClose(QDialog& dialog, User user)
{
    Modal::QueueDialogAnswer([user](QDialog& shown) {
        shown.show();
        user(shown);
        // Accepted until the button says otherwise, so that the result shows what the click did.
        shown.setResult(QDialog::Accepted);
        QTest::mouseClick(shown.findChild<QPushButton*>(QStringLiteral("btnClose")), Qt::LeftButton);
        return shown.isVisible() ? -1 : shown.result();
    });
    return Modal::Exec(dialog);
}

// The frame of every viewer: frameless with the skinned caption, a fixed client area of the
// given size below the caption and inside the border, and "&Close" at the bottom.
inline void VerifyDetailFrame(QDialog& dialog, const QString& caption, int clientWidth, int clientHeight)
{
    QCOMPARE(dialog.windowTitle(), caption);
    QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(dialog.isWindow());
    auto* frame = Control<SkinForm>(dialog, "suiForm1");
    QVERIFY(frame != nullptr);
    QCOMPARE(frame->CaptionText(), caption);
    // The caption's own close button closes as "&Close" does.
    QVERIFY(Control(dialog, "skinClose")->isVisibleTo(&dialog));
    QVERIFY(!Control(dialog, "skinMinimize")->isVisibleTo(&dialog));
    QCOMPARE(dialog.size(), QSize(clientWidth + 2, clientHeight + SkinForm::CaptionHeight + 2));
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    dialog.show();
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY((dialog.geometry().center() - desktop.center()).manhattanLength() <= 2);
    QCOMPARE(frame->contentsRect().size(), QSize(clientWidth, clientHeight));
    auto* btnClose = Control<QPushButton>(dialog, "btnClose");
    QVERIFY(btnClose != nullptr);
    QCOMPARE(btnClose->text(), QStringLiteral("&Close"));
    QVERIFY(btnClose->isVisible());
    dialog.hide();
}
