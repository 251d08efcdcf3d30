#include "app/windows/BusyState.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <algorithm>

namespace {

BusyState* g_pBusy = nullptr;
QElapsedTimer g_sincePump;
constexpr qint64 kPumpIntervalMs = 100;

bool g_bCancelled = false;
std::function<void()> g_abortHook;

bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
        return true;
    default:
        return false;
    }
}

// Sits in front of every object of the application: while a job runs it lets through only the
// live controls' input; while the guarded window settles, it holds back input to that window.
class InputGate : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!IsUserInput(event->type()) || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (IsLive(widget))
            return false;
        if (g_pBusy)
            return true;
        return m_window && widget->window() == m_window && !Open();
    }

    bool Open() const { return !m_settle.isValid() || m_settle.elapsed() >= m_settleMs; }

    bool IsLive(const QWidget* widget) const
    {
        return std::any_of(m_live.begin(), m_live.end(),
                           [widget](const QPointer<QWidget>& live) { return live == widget; });
    }

    QPointer<QWidget> m_window;
    QList<QPointer<QWidget>> m_live;
    std::function<void()> m_jobEnded;
    QElapsedTimer m_settle;
    qint64 m_settleMs = 0;
};

InputGate* Gate()
{
    static InputGate* gate = [] {
        auto* made = new InputGate;
        QCoreApplication::instance()->installEventFilter(made);
        return made;
    }();
    return gate;
}

} // namespace

BusyState::BusyState() : m_pOuter(g_pBusy)
{
    Gate();
    g_pBusy = this;
    if (!m_pOuter) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        g_sincePump.start();
    }
}

BusyState::~BusyState()
{
    g_pBusy = m_pOuter;
    if (m_pOuter)
        return;
    QApplication::restoreOverrideCursor();
    // Input queued while the job ran reaches the window in the moments after it: it is discarded
    // with what follows within a double-click interval.
    Settle();
    if (Gate()->m_jobEnded)
        Gate()->m_jobEnded();
}

bool BusyState::IsBusy()
{
    return g_pBusy != nullptr;
}

bool BusyState::Due()
{
    return g_pBusy && g_sincePump.elapsed() >= kPumpIntervalMs;
}

void BusyState::Pump()
{
    if (!g_pBusy)
        return;
    // Input is delivered so that the live controls are heard; the gate discards the rest.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    g_sincePump.restart();
}

void BusyState::RequestCancel()
{
    g_bCancelled = true;
    if (g_abortHook)
        g_abortHook();
}

bool BusyState::Cancelled()
{
    return g_bCancelled;
}

void BusyState::ClearCancel()
{
    g_bCancelled = false;
}

void BusyState::SetAbortHook(std::function<void()> abort)
{
    g_abortHook = std::move(abort);
}

void BusyState::Guard(QWidget* window, const QList<QWidget*>& liveControls, std::function<void()> jobEnded)
{
    InputGate* gate = Gate();
    gate->m_window = window;
    gate->m_live.clear();
    for (QWidget* control : liveControls)
        gate->m_live.append(control);
    gate->m_jobEnded = window ? std::move(jobEnded) : std::function<void()>();
    gate->m_settle.invalidate();
}

void BusyState::Settle(int ms)
{
    InputGate* gate = Gate();
    const qint64 wanted = ms < 0 ? QApplication::doubleClickInterval() : ms;
    // A settle already running keeps its later end.
    if (gate->m_settle.isValid() && !gate->Open() && gate->m_settleMs - gate->m_settle.elapsed() > wanted)
        return;
    gate->m_settleMs = wanted;
    gate->m_settle.start();
}

bool BusyState::AcceptsInput()
{
    return !g_pBusy && Gate()->Open();
}
