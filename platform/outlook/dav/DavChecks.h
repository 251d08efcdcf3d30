#pragma once
// What a server says about its items, checked before any of it is acted on: where an item lies
// and the entity tag a deletion is made conditional on. A hostile server chooses both, so an
// address outside the collection read, or a tag that could end a header, never reaches a request.

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace DavChecks {

// Whether `item` lies below `collection` (and is not the collection itself): the same scheme, host
// and port, and a path that, percent-decoded, starts with the collection's path and holds no dot
// segment, empty segment, backslash or control character. `why` says what is wrong otherwise.
bool InsideCollection(const QUrl& collection, const QUrl& item, QString* why);

// Whether `tag` is an entity tag (RFC 7232): an optional W/, then a quoted string of visible
// characters other than the double quote.
bool EntityTag(const QByteArray& tag);

// Whether a request header may be sent as `name: value`: a name of letters, digits and dashes, a
// value without control characters (either could otherwise end the header and start another, or
// a whole second request).
bool Header(const QByteArray& name, const QByteArray& value);

} // namespace DavChecks
