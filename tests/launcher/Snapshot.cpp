// kestro_snapshot: takes a picture of the launcher window as a user sees it on an X display.
//
//     xvfb-run -a -s "-screen 0 1024x768x24" build/bin/kestro_snapshot kestro.png [APPID]
//
// It shows the very window Kestro shows, with its settings in a scratch folder (the real ones are
// neither read nor changed), optionally with application APPID (1 to 6) chosen, and saves what the
// screen holds in the window's place as a PNG file.

#include "launcher/Main.h"
#include "resources/BlueGlass.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png [APPID]\n", argv[0]);
        return 2;
    }
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::fprintf(stderr, "%s: cannot make a scratch folder\n", argv[0]);
        return 1;
    }
    qputenv("XDG_DATA_HOME", scratch.path().toLocal8Bit());
    if (argc > 2) {
        const QString folder = scratch.path() + QStringLiteral("/quorvel/Kestro");
        QDir().mkpath(folder);
        QFile ini(folder + QStringLiteral("/quorvel.ini"));
        if (ini.open(QIODevice::WriteOnly))
            ini.write(QByteArray("[Kestro]\nAppID=").append(argv[2]).append("\n"));
    }

    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Kestrin Toolkit"));
    BlueGlass::Apply(app);

    TfmMain window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "%s: the window was not shown\n", argv[0]);
        return 1;
    }
    QTest::qWait(300); // let the display settle before the picture is taken

    QScreen* screen = window.screen();
    const QRect place = window.frameGeometry();
    const QPixmap picture = screen->grabWindow(0, place.x(), place.y(), place.width(), place.height());
    if (picture.isNull() || !picture.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "%s: cannot save %s\n", argv[0], argv[1]);
        return 1;
    }
    std::printf("%s: %dx%d\n", argv[1], picture.width(), picture.height());
    return 0;
}
