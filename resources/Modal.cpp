/*
 * Sends message boxes and dialogs down one of two paths: a real window, or an answer queued
 * beforehand. One process-wide state holds the switch between them, a queue for each kind of
 * prompt and a record of the messages. Answers are taken in the order they were queued, and wait
 * untouched while the switch is off.
 */
#include "resources/Modal.h"

#include <QDialog>
#include <QQueue>

namespace {

struct ModalState
{
    bool answerInAdvance = false;
    QQueue<QMessageBox::StandardButton> answers;
    QQueue<std::function<int(QDialog&)>> dialogAnswers;
    QList<Modal::ShownMessage> shown;
};

ModalState& State()
{
    static ModalState state;
    return state;
}

} // namespace

QMessageBox::StandardButton Modal::Message(QWidget* parent, const QString& caption, const QString& text,
                                           QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton)
{
    ModalState& state = State();
    if (state.answerInAdvance) {
        state.shown.append({caption, text, icon});
        if (!state.answers.isEmpty())
            return state.answers.dequeue();
        return defaultButton;
    }
    QMessageBox box(icon, caption, text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

int Modal::Exec(QDialog& dialog)
{
    ModalState& state = State();
    if (state.answerInAdvance) {
        // The handler leaves the queue before it runs, so one that opens another dialog through
        // Exec gets the next handler in line.
        if (!state.dialogAnswers.isEmpty())
            return state.dialogAnswers.dequeue()(dialog);
        return QDialog::Rejected;
    }
    return dialog.exec();
}

void Modal::SetAnswerInAdvance(bool on)
{
    State().answerInAdvance = on;
}

void Modal::QueueAnswer(QMessageBox::StandardButton button)
{
    State().answers.enqueue(button);
}

void Modal::QueueDialogAnswer(std::function<int(QDialog&)> handler)
{
    State().dialogAnswers.enqueue(std::move(handler));
}

QList<Modal::ShownMessage> Modal::ShownMessages()
{
    return State().shown;
}

void Modal::Reset()
{
    // The switch keeps its value, so answering in advance stays on after a reset if it was on.
    ModalState& state = State();
    state.answers.clear();
    state.dialogAnswers.clear();
    state.shown.clear();
}
