// Kestro, the Kestrin Toolkit launcher.

#include "launcher/Main.h"
#include "resources/BlueGlass.h"
#include "resources/Modal.h"

#include <QApplication>
#include <exception>

int main(int argc, char* argv[])
{
    // Sharp on high-density screens: the pictures are drawings, so they scale cleanly.
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QApplication::setApplicationName(QStringLiteral("Kestro"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kestrin Toolkit"));
    BlueGlass::Apply(app);

    // Our code throws nothing; what a library throws ends the program after one message.
    try {
        TfmMain fmMain;
        fmMain.show();
        app.exec();
        return 0;
    } catch (const std::exception& error) {
        Modal::Message(nullptr, QStringLiteral("Kestrin Toolkit"), QString::fromLocal8Bit(error.what()),
                       QMessageBox::Critical);
    } catch (...) {
        Modal::Message(nullptr, QStringLiteral("Kestrin Toolkit"), QString(), QMessageBox::Critical);
    }
    return 1;
}
