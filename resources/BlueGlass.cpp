#include "resources/BlueGlass.h"

#include <QApplication>
#include <QFile>

// Q_INIT_RESOURCE must be used outside any namespace: it declares the resource's own functions.
static void InitKestrinResources()
{
    Q_INIT_RESOURCE(kestrin);
}

void BlueGlass::LoadResources()
{
    // The resources live in a static library, so the linker keeps them only through this call.
    static const bool loaded = (InitKestrinResources(), true);
    (void)loaded;
}

QString BlueGlass::StyleSheet()
{
    LoadResources();
    QFile file(QStringLiteral(":/kestrin/BlueGlass.qss"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QIcon BlueGlass::Logo()
{
    LoadResources();
    return QIcon(QStringLiteral(":/kestrin/pictures/logo.svg"));
}

bool BlueGlass::Apply(QApplication& app)
{
    const QString sheet = StyleSheet();
    app.setWindowIcon(Logo());
    if (sheet.isEmpty())
        return false;
    app.setStyleSheet(sheet);
    return true;
}
