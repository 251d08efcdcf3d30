#pragma once
// The window stays alive while a long job (reading, scanning, deleting) runs on the one
// user-interface thread: while a BusyState exists the wait cursor shows and Pump lets the windows
// repaint now and then.
//
// What the user types or clicks meanwhile is discarded, never replayed after the job: a click meant
// for the page being left must not land on the page that comes next. Only the live controls (Cancel
// and the window's close box) are heard during a job; they ask the job to stop (RequestCancel), and
// the long loops poll Cancelled and stop after the item in hand. After a job, and after the guarded
// window changes its page, input to that window waits a double-click interval, so that no click or
// key acts on a page before the user has seen it.

#include <QList>
#include <QObject>
#include <functional>

class QWidget;

class BusyState
{
public:
    BusyState();
    ~BusyState();
    BusyState(const BusyState&) = delete;
    BusyState& operator=(const BusyState&) = delete;

    static bool IsBusy();

    // True when a tenth of a second has passed since the last Pump: time to update what the
    // window shows and Pump. Cheap, so a job may ask after every item.
    static bool Due();
    // Lets pending paint and timer events run, and the live controls' input; other input is
    // discarded.
    static void Pump();

    // Asks the running job (and any that would follow it before the window closes) to stop.
    // Cancelled stays true until ClearCancel. The abort hook, when set, is called at once: it is
    // where a server request in flight is aborted.
    static void RequestCancel();
    static bool Cancelled();
    static void ClearCancel();
    static void SetAbortHook(std::function<void()> abort);

    // The window whose input is gated, the controls of it that stay live during a job, and what
    // runs when the outermost job has ended (the window restores its step label, or closes when it
    // was asked to while busy). Null forgets the window.
    static void Guard(QWidget* window, const QList<QWidget*>& liveControls, std::function<void()> jobEnded);
    // Input to the guarded window (live controls aside) is discarded for `ms` from now; a negative
    // value means the double-click interval.
    static void Settle(int ms = -1);
    // True when input to the guarded window is acted on now.
    static bool AcceptsInput();

private:
    BusyState* m_pOuter;
};
