#pragma once
// Reads a WebDAV multistatus answer (RFC 4918) for what a server account needs of it: per
// response its address and, of the properties the server found (those in a propstat with a 2xx
// status), those of discovery (resource type, display name, principal, home sets, calendar
// components, RFC 6352 and 4791) and of reading (ETag, last modification, address or calendar
// data). A property in a propstat of another status is as good as absent.
//
// A bad answer stops the reader, never the program: a DTD is refused outright (no entity
// expansion), and broken XML ends the reading with the line where it broke; the responses read
// before it stay.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <vector>

struct DavEntry
{
    QUrl url;       // the response's href, resolved against the address that answered
    int status = 0; // a status of the response as a whole, else 0
    bool collection = false;
    bool addressBook = false;
    bool calendar = false;
    unsigned components = 0; // calendar components offered (DavMultistatus::Event ...), 0: not said
    QString displayName;
    QByteArray etag;
    QString lastModified; // an HTTP date
    QList<QUrl> principal;
    QList<QUrl> addressBookHomes;
    QList<QUrl> calendarHomes;
    bool hasData = false;
    bool tooLarge = false; // the data was larger than MaxItemSize and is not held
    QByteArray data;       // address-data or calendar-data, UTF-8
};

class DavMultistatus
{
public:
    enum Component : unsigned
    {
        Event = 1,
        Todo = 2,
        Journal = 4,
    };

    // The most text one element may hold, as written in the answer: an item larger than this is
    // cut out of the answer before it is ever held whole (the file stores' bound is 16 MiB of
    // decoded text; escapes may double its written size).
    static constexpr qint64 MaxItemSize = qint64(32) << 20;

    // Reads `body`, an answer of `base`. False, with the reason in `problem`, when the answer is
    // not a multistatus or breaks off; `entries` then holds the responses read before the break.
    // The text of an element larger than MaxItemSize is cut out of `body` in place first, so the
    // memory reading takes stays near the answer's own size.
    static bool Parse(QByteArray body, const QUrl& base, std::vector<DavEntry>* entries, QString* problem);
};
