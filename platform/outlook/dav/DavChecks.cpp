/*
 * Decides by text alone whether an address, an entity tag or a header may go into a request.
 * InsideCollection compares scheme, host and port, then has Segments decode and split both paths
 * so they can be compared piece by piece; EntityTag and Header scan bytes. The functions keep no
 * state and send nothing, and a refused address also gets its reason in `why`.
 */
#include "platform/outlook/dav/DavChecks.h"

#include "platform/outlook/base/AsciiText.h"

#include <QList>

namespace {
int PortOf(const QUrl& url)
{
    return url.port(AsciiText::EqualNoCase(url.scheme().toStdString(), "https") ? 443 : 80);
}

// The path percent-decoded and split into segments, or false when a segment could be read as
// another place: ".", "..", an empty one inside the path, a backslash or a control character
// (after decoding, as a server may decode before it resolves).
bool Segments(const QUrl& url, QList<QByteArray>* segments)
{
    // Decoding comes before the split, so an encoded slash separates segments too: /a%2Fb becomes
    // `a` and `b`.
    const QByteArray decoded = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    for (const char c : decoded) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || c == '\\')
            return false;
    }
    if (!decoded.startsWith('/'))
        return false;
    *segments = decoded.mid(1).split('/');
    if (!segments->isEmpty() && segments->last().isEmpty())
        segments->removeLast(); // a collection's closing slash
    for (const QByteArray& segment : *segments)
        if (segment.isEmpty() || segment == "." || segment == "..")
            return false;
    return true;
}
} // namespace

namespace DavChecks {

bool InsideCollection(const QUrl& collection, const QUrl& item, QString* why)
{
    if (item.scheme().compare(collection.scheme(), Qt::CaseInsensitive) != 0 ||
        item.host().compare(collection.host(), Qt::CaseInsensitive) != 0 ||
        PortOf(item) != PortOf(collection)) {
        *why = QStringLiteral("it is on another server than its collection");
        return false;
    }
    if (item.hasQuery() || item.hasFragment() || !item.userInfo().isEmpty()) {
        *why = QStringLiteral("its address holds a query, fragment or user name");
        return false;
    }
    QList<QByteArray> outer;
    QList<QByteArray> inner;
    if (!Segments(collection, &outer) || !Segments(item, &inner)) {
        *why = QStringLiteral("its address holds dot segments, empty segments or control characters");
        return false;
    }
    // Whole segments are compared, not characters: for the collection /dav/cal/ the item
    // /dav/cal/a.ics gives three segments starting with the collection's two, while
    // /dav/calendar/a.ics differs in the second. An equal count would be the collection itself.
    if (inner.size() <= outer.size() || inner.mid(0, outer.size()) != outer) {
        *why = QStringLiteral("it lies outside its collection");
        return false;
    }
    return true;
}

bool EntityTag(const QByteArray& tag)
{
    int start = tag.startsWith("W/") ? 2 : 0;
    // The length check keeps one quote from serving as both ends: a lone quote has size 1, below
    // the 2 needed. An empty quoted string passes.
    if (tag.size() < start + 2 || tag[start] != '"' || tag[tag.size() - 1] != '"')
        return false;
    for (int i = start + 1; i < tag.size() - 1; ++i) {
        const unsigned char u = static_cast<unsigned char>(tag[i]);
        if (u <= 0x20 || u == '"' || u == 0x7f)
            return false;
    }
    return true;
}

bool Header(const QByteArray& name, const QByteArray& value)
{
    if (name.isEmpty())
        return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'))
            return false;
    for (const char c : value) {
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u < 0x20 && u != '\t') || u == 0x7f)
            return false;
    }
    return true;
}

} // namespace DavChecks
