#include "platform/outlook/automation/RunUndo.h"

namespace {
std::weak_ptr<RunUndo>& Current()
{
    static std::weak_ptr<RunUndo> current;
    return current;
}
} // namespace

void RunUndo::SetCurrent(const std::shared_ptr<RunUndo>& undo)
{
    Current() = undo;
}

bool RunUndo::UndoCurrent(QStringList* lines)
{
    lines->clear();
    const std::shared_ptr<RunUndo> undo = Current().lock();
    const std::string run = undo ? undo->m_store->CurrentRun() : std::string();
    if (run.empty()) {
        lines->append(QStringLiteral("Nothing was deleted in this run."));
        return false;
    }
    RestoreChoice choice;
    choice.which = RestoreChoice::Which::Run;
    choice.run = run;
    RestoreReport report;
    QString problem;
    if (!RunRestore(undo->m_store, undo->m_server.get()).Restore(choice, &report, &problem)) {
        lines->append(problem);
        return false;
    }
    for (const QString& line : report.lines)
        lines->append(line);
    // Within the run's own connection every item it deleted should go back: a skipped one (kept
    // by the Evolution Data Server, changed in Deleted Items meanwhile) did not.
    return report.failed == 0 && report.skipped == 0;
}
