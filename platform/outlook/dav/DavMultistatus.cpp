/*
 * Turns the XML of a multistatus answer into DavEntry records in two passes. The first,
 * CutOversizedText(), compacts the raw bytes and replaces oversized content with a marker; the
 * second walks the result with one QXmlStreamReader that all the Read functions share. Each of
 * those is entered on an element's start tag and must leave the reader on the matching end tag, or
 * its caller's loop loses its place. Properties collect in a temporary DavEntry per propstat and
 * reach the real entry through Merge() only when the status allows it.
 */
#include "platform/outlook/dav/DavMultistatus.h"

#include <QXmlStreamReader>

#include <cstring>
#include <vector>

namespace {
// Left where an element's oversized text was cut out.
const char kCutMarker[] = "<?kestrin-cut?>";
// Must stay equal to the target inside kCutMarker: this name is how ItemData() recognizes a cut.
const QLatin1String kCutTarget("kestrin-cut");
// Elements nested deeper than this are not measured (no item lies that deep).
constexpr std::size_t kMaxMeasuredDepth = 64;

// Where the construct at `from` (after its opening) ends: just past `close`, or the end.
int Past(const QByteArray& body, int from, const char* close)
{
    // An unclosed construct runs to the end of the body, so the scan always moves forward and
    // stops, and the reader is left to report the error.
    const int at = body.indexOf(close, from);
    return at < 0 ? body.size() : at + int(std::strlen(close));
}

// Where a tag starting at `from` ends: past its '>', quoted attribute values skipped.
int PastTag(const QByteArray& body, int from)
{
    // Holds the quote character that opened the current value, so the other kind of quote and any
    // '>' inside it are passed over. In <a b=">"> the tag ends after the ninth byte, not the
    // seventh.
    char quote = 0;
    for (int i = from + 1; i < body.size(); ++i) {
        const char c = body[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return body.size();
}

// Cuts, in place, the text of every element whose own text as written passes `limit` bytes,
// leaving kCutMarker there: QXmlStreamReader holds a text run whole (twice over, as UTF-16),
// however it is fed, so an oversized item must go before the reader sees it. The written size
// bounds the text: escapes only shrink when read.
void CutOversizedText(QByteArray* body, qint64 limit)
{
    // One measured element that is still open; the innermost is last in the vector.
    struct Open
    {
        int contentStart; // in the written (compacted) text
        qint64 text;
    };
    // `depth` counts all open elements, `open` just the measured ones. The two are equal exactly
    // when the innermost element is measured, which is what the checks on depth == open.size()
    // ask.
    std::vector<Open> open;
    std::size_t depth = 0;
    char* data = body->data();
    int write = 0;
    int read = 0;
    // Moves the bytes from `read` up to `end` down to `write` and advances both. `write` never
    // passes `read`, so the unread part of the body is still intact when it is searched.
    const auto copy = [&](int end) {
        if (write != read)
            std::memmove(data + write, data + read, std::size_t(end - read));
        write += end - read;
        read = end;
    };
    // Credits text to the innermost element alone. Inside an element too deep to measure nothing
    // is counted, and its bytes do not fall to an ancestor.
    const auto countText = [&](qint64 bytes) {
        if (!open.empty() && depth == open.size())
            open.back().text += bytes;
    };
    while (read < body->size()) {
        if (data[read] != '<') {
            int end = body->indexOf('<', read);
            if (end < 0)
                end = body->size();
            countText(end - read);
            copy(end);
            continue;
        }
        // Nine bytes are enough for the longest opening tested, <![CDATA[, and the raw view copies
        // nothing.
        const QByteArray head =
            QByteArray::fromRawData(data + read, int(std::min<int>(9, body->size() - read)));
        if (head.startsWith("<!--")) {
            copy(Past(*body, read + 4, "-->"));
        } else if (head.startsWith("<![CDATA[")) {
            const int end = Past(*body, read + 9, "]]>");
            // The CDATA wrapper counts too: <![CDATA[abc]]> adds 15 bytes, not 3.
            countText(end - read);
            copy(end);
        } else if (head.startsWith("<?")) {
            copy(Past(*body, read + 2, "?>"));
        } else if (head.startsWith("<!")) {
            break; // a DTD, which reading refuses anyway
        } else if (head.startsWith("</")) {
            if (!open.empty() && depth == open.size()) {
                if (open.back().text > limit) {
                    // Going back to contentStart drops child elements along with the text. The
                    // marker fits because the text dropped is longer than `limit`, which must
                    // therefore be no smaller than the marker. With a limit of 20, <a>, 30 letters
                    // and </a> shrink from 37 bytes to 22: 3 for the start tag, 15 for the marker,
                    // 4 for the end tag.
                    write = open.back().contentStart;
                    std::memcpy(data + write, kCutMarker, sizeof(kCutMarker) - 1);
                    write += int(sizeof(kCutMarker) - 1);
                }
                open.pop_back();
            }
            if (depth > 0)
                --depth;
            copy(PastTag(*body, read));
        } else {
            const int end = PastTag(*body, read);
            // An element such as <a/> has no end tag to come, so it must not raise the depth.
            const bool empty = end >= 2 && data[end - 2] == '/';
            copy(end);
            if (!empty) {
                // Past the depth limit only `depth` grows. Matching end tags bring it back down to
                // open.size(), and measuring resumes there.
                if (depth == open.size() && open.size() < kMaxMeasuredDepth)
                    open.push_back(Open{write, 0});
                ++depth;
            }
        }
    }
    copy(body->size()); // what follows a DTD is kept as it is
    body->resize(int(write));
}

// An item's data, unless it was cut out for its size.
QByteArray ItemData(QXmlStreamReader& reader, bool* tooLarge)
{
    // After a cut the marker is all the element holds, so the text comes back empty with
    // `tooLarge` set. Child elements are skipped whole, which makes the first end tag seen the
    // item's own.
    QString text;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::Characters)
            text += reader.text();
        else if (token == QXmlStreamReader::ProcessingInstruction &&
                 reader.processingInstructionTarget() == kCutTarget)
            *tooLarge = true;
        else if (token == QXmlStreamReader::StartElement)
            reader.skipCurrentElement();
        else if (token == QXmlStreamReader::EndElement)
            break;
    }
    return text.toUtf8();
}
const QString kDav = QStringLiteral("DAV:");
const QString kCardDav = QStringLiteral("urn:ietf:params:xml:ns:carddav");
const QString kCalDav = QStringLiteral("urn:ietf:params:xml:ns:caldav");

// Compares the namespace and the local name, so the prefix a server picks does not matter.
bool Is(const QXmlStreamReader& reader, const QString& space, const char* name)
{
    return reader.namespaceUri() == space && reader.name() == QLatin1String(name);
}

// Child elements are left out of the text. An oversized text reads as empty, since the reader
// passes over the marker as a processing instruction.
QString Text(QXmlStreamReader& reader)
{
    return reader.readElementText(QXmlStreamReader::SkipChildElements);
}

// "HTTP/1.1 404 Not Found" -> 404; 0 when the line says no status.
int StatusCode(const QString& line)
{
    // Runs of white space collapse first, so a status line broken or indented in the XML still has
    // its code as the second word. A second word that is no number gives 0.
    const QStringList words = line.simplified().split(QLatin1Char(' '));
    return words.size() >= 2 ? words[1].toInt() : 0;
}

QUrl Resolve(const QUrl& base, const QString& href)
{
    // With a base path of /dav/book/, "a.vcf" becomes /dav/book/a.vcf and "/x/a.vcf" becomes
    // /x/a.vcf. Trimming allows for hrefs set on lines of their own.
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
        // Needed after a match as well, because the tests consume nothing. Without it the next
        // call would meet the end tag of <collection/>, return false and end the loop before a
        // following <addressbook/>.
        reader.skipCurrentElement();
    }
}

void ReadComponents(QXmlStreamReader& reader, DavEntry* entry)
{
    while (reader.readNextStartElement()) {
        if (Is(reader, kCalDav, "comp")) {
            // Upper-cased so that "vevent" counts too. The bits add up: VEVENT and VTODO together
            // give 1 | 2 = 3, while a component of another name sets nothing.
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
            props->data = ItemData(reader, &props->tooLarge);
            // Set even when the data is empty or was cut out, so a caller can tell that from data
            // the server did not return.
            props->hasData = true;
        } else
            reader.skipCurrentElement();
    }
}

// Takes what a propstat found into the entry.
void Merge(const DavEntry& props, DavEntry* entry)
{
    // Flags and components only accumulate, and an empty string does not wipe a value from an
    // earlier propstat.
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
    // The three data fields are taken together, so `tooLarge` always describes the `data` beside
    // it.
    if (props.hasData) {
        entry->hasData = true;
        entry->tooLarge = props.tooLarge;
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
            // Held apart until the propstat ends, because its status may come after its
            // properties.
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
            // A propstat without a readable status keeps 0 and is dropped. With an ETag under 200
            // and a display name under 404, only the ETag reaches the entry.
            if (status >= 200 && status < 300)
                Merge(props, entry);
        } else
            reader.skipCurrentElement();
    }
}
} // namespace

bool DavMultistatus::Parse(QByteArray body, const QUrl& base, std::vector<DavEntry>* entries,
                           QString* problem)
{
    // Has to run before the reader is given the body, since the reader would otherwise take in the
    // oversized text.
    CutOversizedText(&body, MaxItemSize);
    QXmlStreamReader reader(body);
    // The prologue, looked at token by token: a DTD could declare entities, and is never needed.
    while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::StartElement) {
        if (reader.tokenType() == QXmlStreamReader::DTD) {
            *problem = QStringLiteral("the answer declares a DTD");
            return false;
        }
    }
    // Reached on the root element, at the end of the input or on an error; only a DAV: multistatus
    // root goes on.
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
        // Checked before the entry is stored: an error makes the nested loops return early,
        // leaving this entry half filled. Entries stored before it remain, and the error is
        // reported below.
        if (reader.hasError())
            break; // a response cut short is not taken
        entries->push_back(std::move(entry));
    }
    // On to the end of the document: text after the multistatus is an error as well.
    while (!reader.atEnd())
        reader.readNext();
    // Catches errors from the loop above as well as from the tail, so true means the document was
    // read to its end without one.
    if (reader.hasError()) {
        *problem = QStringLiteral("the answer is not readable XML (line %1: %2)")
                       .arg(reader.lineNumber())
                       .arg(reader.errorString());
        return false;
    }
    return true;
}
