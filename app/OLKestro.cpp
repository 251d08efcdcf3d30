// OLKestro, the Outlook Kestrin cleaner: program start and end.

#include "app/logic/Apputil.h"
#include "app/windows/BusyState.h"
#include "app/windows/Main.h"
#include "app/windows/Olclean.h"
#include "platform/outlook/automation/OutlookStandin.h"
#include "resources/BlueGlass.h"

int main(int argc, char* argv[])
{
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    CleanerApplication app(argc, argv);
    bool automation = false;
    return RunCleaner(
        [&] {
            BlueGlass::Apply(app);
            // The Outlook the cleaner talks to: our automation server over the user's PIM store.
            OutlookStandin::Register();
            // Cancel and the close box stop a server request the wait is in.
            BusyState::SetAbortHook(&OutlookStandin::AbortRequests);
            // The cleaning page's Undo puts back what the run deleted, through the stand-in.
            TfmOLClean::SetUndoHook(&OutlookStandin::UndoRun);
            automation = StartAutomation();
        },
        [&] {
            if (automation)
                EndAutomation();
        });
}
