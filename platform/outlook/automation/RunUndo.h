#pragma once
// Undoing the run of the profile this process has open: what a program's Undo reaches through
// OutlookStandin::UndoRun. Each opening of a profile (NameSpace Logon, or the default profile on
// first use) becomes the current one; its deletions are one run in the store's history, and the
// undo restores exactly that run's items (RunRestore), over the same server connection.

#include "platform/outlook/store/PimStore.h"
#include "platform/outlook/store/RunRestore.h"

#include <QStringList>

#include <memory>

class RunUndo
{
public:
    RunUndo(std::shared_ptr<PimStore> store, std::shared_ptr<ServerItemRestorer> server)
        : m_store(std::move(store)), m_server(std::move(server))
    {
    }

    // The profile opened last; the object lives as long as its connection does.
    static void SetCurrent(const std::shared_ptr<RunUndo>& undo);
    // Restores the current profile's run: one line per item in `lines`. False, with the reason as
    // the one line, when there is nothing to undo; true only when every item of the run went back.
    static bool UndoCurrent(QStringList* lines);

private:
    std::shared_ptr<PimStore> m_store;
    std::shared_ptr<ServerItemRestorer> m_server;
};
