// OLKestro, the Outlook Kestrin cleaner: program start and end.

#include "app/logic/Apputil.h"
#include "app/windows/Main.h"
#include "platform/outlook/automation/OutlookStandin.h"
#include "resources/BlueGlass.h"

#include <exception>

int main(int argc, char* argv[])
{
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    CleanerApplication app(argc, argv);
    BlueGlass::Apply(app);

    // The Outlook the cleaner talks to: our automation server over the user's PIM store.
    OutlookStandin::Register();
    const bool automation = StartAutomation();

    try {
        auto* window = new TfmMain; // deletes itself when closed
        window->show();
        app.exec();
    } catch (const std::exception& error) {
        CleanerApplication::HandleException(error.what());
    } catch (...) {
        CleanerApplication::HandleException(nullptr);
    }
    // Ended by an exception, the window may still be there: closing it runs FormDestroy.
    delete fmMain;
    if (automation)
        EndAutomation();
    return 0;
}
