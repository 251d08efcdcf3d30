#pragma once
// Text from users' files on its way to a terminal (pimstore's dumps, the stand-in's diagnostic
// lines): every control character is written as an escape, so that a hostile name cannot move the
// cursor, retitle the window or ring the bell.

#include <QString>

class TerminalText
{
public:
    // Backslash, tab, line feed and carriage return as \\ \t \n \r; any other C0 control and DEL
    // as \xHH, C1 controls (U+0080 to U+009F) as \u00HH. Everything else stays as it is.
    static QString Escape(const QString& text);
};
