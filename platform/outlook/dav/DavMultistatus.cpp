#include "platform/outlook/dav/DavMultistatus.h"

#include <QXmlStreamReader>

namespace {
const QString kDav = QStringLiteral("DAV:");
const QString kCardDav = QStringLiteral("urn:ietf:params:xml:ns:carddav");
const QString kCalDav = QStringLiteral("urn:ietf:params:xml:ns:caldav");

bool Is(const QXmlStreamReader& reader, const QString& space, const char* name)
{
    return reader.namespaceUri() == space && reader.name() == QLatin1String(name);
}

QString Text(QXmlStreamReader& reader)
{
    return reader.readElementText(QXmlStreamReader::SkipChildElements);
}

// "HTTP/1.1 404 Not Found" -> 404; 0 when the line says no status.
int StatusCode(const QString& line)
{
    const QStringList words = line.simplified().split(QLatin1Char(' '));
    return words.size() >= 2 ? words[1].toInt() : 0;
}

QUrl Resolve(const QUrl& base, const QString& href)
{
    return base.resolved(QUrl(href.trimmed(), QUrl::TolerantMode));
}

// The hrefs inside the current element.
QList<QUrl> Hrefs(QXmlStreamReader& reader, const QUrl& base)
{
    QList<QUrl> hrefs;
    while (reader.readNextStartElement()) {
        if (Is(reader, kDav, "href"))
            hrefs << Resolve(base, Text(reader));
        else
            reader.skipCurrentElement();
    }
    return hrefs;
}

void ReadResourceType(QXmlStreamReader& reader, DavEntry* entry)
{
    while (reader.readNextStartElement()) {
        if (Is(reader, kDav, "collection"))
            entry->collection = true;
        else if (Is(reader, kCardDav, "addressbook"))
            entry->addressBook = true;
        else if (Is(reader, kCalDav, "calendar"))
            entry->calendar = true;
        reader.skipCurrentElement();
    }
}

void ReadComponents(QXmlStreamReader& reader, DavEntry* entry)
{
    while (reader.readNextStartElement()) {
        if (Is(reader, kCalDav, "comp")) {
            const QString name = reader.attributes().value(QLatin1String("name")).toString().toUpper();
            if (name == QLatin1String("VEVENT"))
                entry->components |= DavMultistatus::Event;
            else if (name == QLatin1String("VTODO"))
                entry->components |= DavMultistatus::Todo;
            else if (name == QLatin1String("VJOURNAL"))
                entry->components |= DavMultistatus::Journal;
        }
        reader.skipCurrentElement();
    }
}

void ReadProp(QXmlStreamReader& reader, const QUrl& base, DavEntry* props)
{
    while (reader.readNextStartElement()) {
        if (Is(reader, kDav, "resourcetype"))
            ReadResourceType(reader, props);
        else if (Is(reader, kDav, "displayname"))
            props->displayName = Text(reader).trimmed();
        else if (Is(reader, kDav, "getetag"))
            props->etag = Text(reader).trimmed().toUtf8();
        else if (Is(reader, kDav, "getlastmodified"))
            props->lastModified = Text(reader).trimmed();
        else if (Is(reader, kDav, "current-user-principal"))
            props->principal = Hrefs(reader, base);
        else if (Is(reader, kCardDav, "addressbook-home-set"))
            props->addressBookHomes = Hrefs(reader, base);
        else if (Is(reader, kCalDav, "calendar-home-set"))
            props->calendarHomes = Hrefs(reader, base);
        else if (Is(reader, kCalDav, "supported-calendar-component-set"))
            ReadComponents(reader, props);
        else if (Is(reader, kCardDav, "address-data") || Is(reader, kCalDav, "calendar-data")) {
            props->data = Text(reader).toUtf8();
            props->hasData = true;
        } else
            reader.skipCurrentElement();
    }
}

// Takes what a propstat found into the entry.
void Merge(const DavEntry& props, DavEntry* entry)
{
    entry->collection = entry->collection || props.collection;
    entry->addressBook = entry->addressBook || props.addressBook;
    entry->calendar = entry->calendar || props.calendar;
    entry->components |= props.components;
    if (!props.displayName.isEmpty())
        entry->displayName = props.displayName;
    if (!props.etag.isEmpty())
        entry->etag = props.etag;
    if (!props.lastModified.isEmpty())
        entry->lastModified = props.lastModified;
    entry->principal << props.principal;
    entry->addressBookHomes << props.addressBookHomes;
    entry->calendarHomes << props.calendarHomes;
    if (props.hasData) {
        entry->hasData = true;
        entry->data = props.data;
    }
}

void ReadResponse(QXmlStreamReader& reader, const QUrl& base, DavEntry* entry)
{
    while (reader.readNextStartElement()) {
        if (Is(reader, kDav, "href"))
            entry->url = Resolve(base, Text(reader));
        else if (Is(reader, kDav, "status"))
            entry->status = StatusCode(Text(reader));
        else if (Is(reader, kDav, "propstat")) {
            DavEntry props;
            int status = 0;
            while (reader.readNextStartElement()) {
                if (Is(reader, kDav, "prop"))
                    ReadProp(reader, base, &props);
                else if (Is(reader, kDav, "status"))
                    status = StatusCode(Text(reader));
                else
                    reader.skipCurrentElement();
            }
            if (status >= 200 && status < 300)
                Merge(props, entry);
        } else
            reader.skipCurrentElement();
    }
}
} // namespace

bool DavMultistatus::Parse(const QByteArray& body, const QUrl& base, std::vector<DavEntry>* entries,
                           QString* problem)
{
    QXmlStreamReader reader(body);
    // The prologue, looked at token by token: a DTD could declare entities, and is never needed.
    while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::StartElement) {
        if (reader.tokenType() == QXmlStreamReader::DTD) {
            *problem = QStringLiteral("the answer declares a DTD");
            return false;
        }
    }
    if (reader.tokenType() != QXmlStreamReader::StartElement || !Is(reader, kDav, "multistatus")) {
        *problem = reader.hasError() ? QStringLiteral("the answer is not readable XML (line %1: %2)")
                                           .arg(reader.lineNumber())
                                           .arg(reader.errorString())
                                     : QStringLiteral("the answer is not a WebDAV multistatus");
        return false;
    }
    while (reader.readNextStartElement()) {
        if (!Is(reader, kDav, "response")) {
            reader.skipCurrentElement();
            continue;
        }
        DavEntry entry;
        ReadResponse(reader, base, &entry);
        if (reader.hasError())
            break; // a response cut short is not taken
        entries->push_back(std::move(entry));
    }
    // On to the end of the document: text after the multistatus is an error as well.
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError()) {
        *problem = QStringLiteral("the answer is not readable XML (line %1: %2)")
                       .arg(reader.lineNumber())
                       .arg(reader.errorString());
        return false;
    }
    return true;
}
