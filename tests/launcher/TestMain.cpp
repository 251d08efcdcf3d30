// Runs one launcher test class, named as the first argument, under QtTest; the remaining arguments
// go to QtTest as usual.

#include "KestroWindowTest.h"
#include "StartAppTest.h"
#include "resources/BlueGlass.h"

#include <QApplication>
#include <QTest>
#include <cstring>
#include <memory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    BlueGlass::Apply(app);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s KestroWindowTest|StartAppTest [QtTest options]\n", argv[0]);
        return 2;
    }

    std::unique_ptr<QObject> test;
    if (std::strcmp(argv[1], "KestroWindowTest") == 0)
        test = std::make_unique<KestroWindowTest>();
    else if (std::strcmp(argv[1], "StartAppTest") == 0)
        test = std::make_unique<StartAppTest>();
    if (!test) {
        std::fprintf(stderr, "no test class %s\n", argv[1]);
        return 2;
    }
    // QtTest reads the program name first, then its own options.
    argv[1] = argv[0];
    return QTest::qExec(test.get(), argc - 1, argv + 1);
}
