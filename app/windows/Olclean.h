#pragma once
// The wizard's last step: deletes every record the user left ticked, kind after kind, with a log
// of each item and a progress bar, and ends with how many items of each kind were deleted.

#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TfmOLClean;
}
class QTimer;

class TfmOLClean : public QWidget
{
    Q_OBJECT

public:
    explicit TfmOLClean(QWidget* parent);
    ~TfmOLClean() override;

    // false: empties the log, writes its head and starts the one-shot timer that runs the
    // deletion once the page is on screen; true: nothing. Both return true.
    bool UpdateData(bool save);

    // Items of each kind deleted so far (0 contacts, 1 calendar, 2 tasks, 3 notes).
    int Deleted(int kind) const { return m_nDeleted[kind]; }

    // What puts back every item the run deleted, one line per item: the program's start sets it
    // (the Outlook stand-in's undo), since the page itself knows only the automation interface.
    // It returns false when an item could not be put back or nothing was to be undone.
    using UndoHook = std::function<bool(QStringList* lines)>;
    static void SetUndoHook(UndoHook undo);
    // Whether the run has ended having deleted something, not yet undone, and an undo is offered.
    bool CanUndo() const;
    // Puts the run's items back, and logs each and the end of the undo on the page.
    void Undo();

signals:
    // The run (or its undo) has ended.
    void RunEnded();

private:
    void tmStartTimer();
    void AppendLine(const char* text);
    void FlushLog();
    template <class OlRec> void DeleteKind();
    template <class OlRec> void DeleteEntry(OlRec* rec);

    const std::unique_ptr<Ui::TfmOLClean> m_ui;
    QTimer* m_tmStart;
    // Lines appended since the log was last shown: the log takes them in one piece whenever the
    // window is painted.
    QStringList m_pendingLines;
    int m_nDeleted[4] = {};
    int m_nTotal = 0;
    int m_nDone = 0;
    bool m_bRunEnded = false;
    bool m_bUndone = false;
};
