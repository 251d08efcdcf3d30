#include "app/windows/BusyState.h"

#include <QApplication>
#include <QElapsedTimer>

namespace {

BusyState* g_pBusy = nullptr;
QElapsedTimer g_sincePump;
constexpr qint64 kPumpIntervalMs = 100;

} // namespace

BusyState::BusyState() : m_pOuter(g_pBusy)
{
    g_pBusy = this;
    if (!m_pOuter) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        g_sincePump.start();
    }
}

BusyState::~BusyState()
{
    g_pBusy = m_pOuter;
    if (!m_pOuter)
        QApplication::restoreOverrideCursor();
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
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    g_sincePump.restart();
}
