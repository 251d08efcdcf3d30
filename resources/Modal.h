#pragma once
// Every message box and modal dialog of both programs opens through this class, so that a test can
// answer it in advance and no test ever blocks on a window waiting for a click.

#include <QList>
#include <QMessageBox>
#include <QString>
#include <functional>

class QDialog;

class Modal
{
public:
    // What a message box showed, as a test sees it.
    struct ShownMessage
    {
        QString caption;
        QString text;
        QMessageBox::Icon icon;
    };

    // Shows a message box over parent with the given caption, text, icon and buttons and returns the
    // button pressed (Escape or closing the box gives the escape button Qt chooses).
    static QMessageBox::StandardButton Message(QWidget* parent, const QString& caption, const QString& text,
                                               QMessageBox::Icon icon,
                                               QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                               QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    // Runs dialog modally and returns its result.
    static int Exec(QDialog& dialog);

    // For tests. While answering in advance, nothing modal is ever shown: each message is recorded
    // and answered with the next queued button (or, with none queued, its default button, else
    // NoButton); each dialog is handed to the next queued handler, whose return value is its result
    // (with none queued, QDialog::Rejected).
    static void SetAnswerInAdvance(bool on);
    static void QueueAnswer(QMessageBox::StandardButton button);
    static void QueueDialogAnswer(std::function<int(QDialog&)> handler);
    static QList<ShownMessage> ShownMessages();
    static void Reset(); // forgets queued answers and shown messages
};
