#pragma once
// The look both programs share: the "BlueGlass" style sheet, the logo and the application pictures,
// all built into the programs as resources under ":/kestrin/".

#include <QIcon>
#include <QString>

class QApplication;

class BlueGlass
{
public:
    // Makes the resources available; safe to call more than once. A window whose form shows one of
    // the pictures calls this before building itself, so it does not depend on start-up order.
    static void LoadResources();

    // The style sheet's text, or an empty text when the resource is missing.
    static QString StyleSheet();

    // The toolkit's logo, for window icons and captions.
    static QIcon Logo();

    // Applies the style sheet and the logo to the whole application; false when the style sheet
    // could not be read (the application then keeps the platform's look).
    static bool Apply(QApplication& app);
};
