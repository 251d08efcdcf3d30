#pragma once
// The window stays alive while a long job (reading, scanning, deleting) runs on the one
// user-interface thread: while a BusyState exists the wait cursor shows and Pump lets the windows
// repaint now and then. User input is not handled inside the job, so no handler can run inside
// another; what the user typed or clicked meanwhile waits and is handled after the job, in order,
// as with any program that is busy.

#include <QObject>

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
    // Lets pending paint and timer events run; user input stays queued.
    static void Pump();

private:
    BusyState* m_pOuter;
};
