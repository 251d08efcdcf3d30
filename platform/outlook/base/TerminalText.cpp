#include "platform/outlook/base/TerminalText.h"

QString TerminalText::Escape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const ushort code = c.unicode();
        if (code == '\\')
            out += QStringLiteral("\\\\");
        else if (code == '\t')
            out += QStringLiteral("\\t");
        else if (code == '\n')
            out += QStringLiteral("\\n");
        else if (code == '\r')
            out += QStringLiteral("\\r");
        else if (code < 0x20 || code == 0x7f)
            out += QStringLiteral("\\x%1").arg(code, 2, 16, QLatin1Char('0'));
        else if (code >= 0x80 && code < 0xa0)
            out += QStringLiteral("\\u%1").arg(code, 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}
