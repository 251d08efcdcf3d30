/*
 * Brings item text to UTF-8 and converts whole texts between UTF-8 and UTF-16. ToUtf8 rebuilds an
 * item property by property: it joins the folded lines, undoes quoted-printable, decodes the
 * bytes, and writes the line back without its CHARSET parameter. A declared character set is
 * binding, and a value that does not fit it makes the item fail; undeclared bytes are tried as
 * UTF-8, then in the set named elsewhere in the item, and last as Windows-1252, which accepts
 * every byte. The UTF-16 functions choose the byte order by the mark at the start, and
 * Utf16Offsets also records where in the file each UTF-8 byte came from.
 */
#include "platform/outlook/format/TextCharsets.h"

#include "platform/outlook/base/AsciiText.h"
#include "platform/outlook/format/ComponentScanner.h"
#include "platform/outlook/format/RawProperties.h"

#include <QTextCodec>

#include <algorithm>

namespace {
using AsciiText::ContainsNoCase;
using AsciiText::EqualNoCase;
using AsciiText::IsBlank;
using AsciiText::StartsWithNoCase;

bool IsAscii(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// The end of the physical line at `position` (before its line break) and the start of the next.
// Lines end in CR LF, LF, CR CR LF or CR alone.
void SplitLine(std::string_view text, std::size_t position, std::size_t* end, std::size_t* next)
{
    // On a last line without a break, both results become the size of the text, which ends the
    // callers' loops.
    std::size_t i = position;
    while (i < text.size() && text[i] != '\n' && text[i] != '\r')
        ++i;
    *end = i;
    *next = i < text.size() && text[i] == '\r' ? i + AsciiText::LineBreakAt(text, i) : std::min(i + 1, text.size());
}

// Whether a line of the text ends in CR alone or in CR CR LF: the libraries split lines at LF and
// would read such an item as one line, or with a stray CR in every value.
bool OddLineBreaks(std::string_view text)
{
    // In CR CR LF the first CR is followed by another CR and so is caught; CR LF and a bare LF
    // pass.
    for (std::size_t at = text.find('\r'); at != std::string_view::npos; at = text.find('\r', at + 1))
        if (at + 1 == text.size() || text[at + 1] != '\n')
            return true;
    return false;
}

// The lines of `text` with CR LF line breaks, appended to `out`.
void AppendLines(std::string_view text, std::string* out)
{
    // The last line gets a CR LF even if it had no break. Leading blanks stay, so folded lines
    // remain folded.
    std::size_t position = 0;
    while (position < text.size()) {
        std::size_t end = 0;
        const std::size_t start = position;
        SplitLine(text, position, &end, &position);
        out->append(text.substr(start, end - start));
        out->append("\r\n");
    }
}

void AppendQuotedPrintable(std::string_view bytes, std::string* out)
{
    static const char kHex[] = "0123456789ABCDEF";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // The '=' must be escaped, or it would be read as the start of an escape; CR and LF are
        // too, which keeps the value on one line. The bytes C3 A4 come out as "=C3=A4".
        if (byte >= 0x80 || byte == '=' || (byte < 0x20 && byte != '\t')) {
            out->push_back('=');
            out->push_back(kHex[byte >> 4]);
            out->push_back(kHex[byte & 15]);
        } else {
            out->push_back(c);
        }
    }
}

// The first CHARSET parameter value of the item, when it names something other than UTF-8 or
// ASCII: the character set its writer used for what it left undeclared.
std::string ItemCharset(std::string_view item)
{
    // A declaration of UTF-8 or ASCII is passed over and the search goes on, so the first other
    // name wins. The whole text is searched, values as well as parameters. An empty result means
    // there is no set to fall back on.
    for (std::size_t i = 0; i + 8 <= item.size(); ++i) {
        if (!EqualNoCase(item.substr(i, 8), "charset="))
            continue;
        std::size_t end = i + 8;
        while (end < item.size() && item[end] != ';' && item[end] != ':' && item[end] != '\r' && item[end] != '\n')
            ++end;
        const std::string_view name = AsciiText::Unquote(item.substr(i + 8, end - i - 8));
        if (!EqualNoCase(name, "utf-8") && !EqualNoCase(name, "utf8") && !EqualNoCase(name, "us-ascii"))
            return std::string(name);
    }
    return std::string();
}

// `bytes` in the named character set as UTF-8; false when the set is unknown or the bytes are not
// text in it.
bool Decode(std::string_view charset, std::string_view bytes, std::string* out)
{
    if (EqualNoCase(charset, "utf-8") || EqualNoCase(charset, "utf8")) {
        // Nothing needs converting here, but the bytes are still checked, so that a false
        // declaration is noticed.
        if (!ComponentScanner::IsUtf8(bytes))
            return false;
        out->append(bytes);
        return true;
    }
    // Uses the table in AppendWindows1252, which has a character for every byte, so this branch
    // cannot fail.
    if (EqualNoCase(charset, "windows-1252") || EqualNoCase(charset, "cp1252") ||
        EqualNoCase(charset, "x-cp1252")) {
        TextCharsets::AppendWindows1252(bytes, out);
        return true;
    }
    QTextCodec* codec = QTextCodec::codecForName(QByteArray(charset.data(), int(charset.size())));
    if (!codec)
        return false;
    // The state makes failures visible: invalidChars counts what could not be decoded, and
    // remainingChars what an unfinished sequence left at the end. Output is appended after both
    // are checked, so a failure adds nothing.
    QTextCodec::ConverterState state;
    const QString text = codec->toUnicode(bytes.data(), int(bytes.size()), &state);
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return false;
    out->append(text.toUtf8().toStdString());
    return true;
}

// Undeclared bytes: UTF-8 when they are, else the item's own character set, else Windows-1252.
void DecodeUndeclared(std::string_view bytes, const std::string& itemCharset, std::string* out)
{
    if (IsAscii(bytes) || ComponentScanner::IsUtf8(bytes)) {
        out->append(bytes);
        return;
    }
    // The old length is kept so that the last resort starts from the same point, whatever the
    // attempt before it left in the output.
    const std::size_t size = out->size();
    if (!itemCharset.empty() && Decode(itemCharset, bytes, out))
        return;
    out->resize(size);
    TextCharsets::AppendWindows1252(bytes, out);
}

// The colon that ends a property line's name and parameters (not one inside a quoted parameter).
std::size_t ValueColon(std::string_view line)
{
    // The same quote rule as in RawProperties: a colon between double quotes belongs to a
    // parameter value. A quote that is never closed hides every later colon, and the line then
    // counts as having none.
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted)
            return i;
    }
    return std::string_view::npos;
}
} // namespace

bool TextCharsets::FromUtf16(std::string* bytes, bool* broken)
{
    *broken = false;
    // False with `*broken` still false means that the text carries no UTF-16 mark; false with it
    // true means a marked text that cannot be decoded. In both cases `*bytes` is left as it was.
    if (bytes->size() < 2)
        return false;
    const auto first = static_cast<unsigned char>((*bytes)[0]);
    const auto second = static_cast<unsigned char>((*bytes)[1]);
    const bool little = first == 0xFF && second == 0xFE;
    if (!little && !(first == 0xFE && second == 0xFF))
        return false;
    QTextCodec* codec = QTextCodec::codecForName(little ? "UTF-16LE" : "UTF-16BE");
    // The mark has already fixed the byte order and is skipped by hand, so the codec is told not
    // to deal with one itself.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QString text = codec->toUnicode(bytes->data() + 2, int(bytes->size() - 2), &state);
    // An odd size leaves half a unit at the end; the mark's two bytes do not change the parity, so
    // the full size can be tested.
    if (state.invalidChars > 0 || state.remainingChars > 0 || bytes->size() % 2 != 0) {
        *broken = true;
        return false;
    }
    *bytes = text.toUtf8().toStdString();
    return true;
}

std::string TextCharsets::ToUtf16(std::string_view utf8, std::string_view mark)
{
    // The mark serves to choose the byte order and is not written to the result. Anything other
    // than FF FE, an empty mark included, gives big-endian.
    const bool little = mark.size() >= 2 && mark[0] == '\xFF' && mark[1] == '\xFE';
    const QString text = QString::fromUtf8(utf8.data(), int(utf8.size()));
    std::string bytes;
    bytes.reserve(std::size_t(text.size()) * 2);
    for (const QChar unit : text) {
        // U+20AC splits into 20 and AC, stored as AC 20 in little-endian order. Characters above
        // U+FFFF are already two units in a QString, so each half passes through here by itself.
        const char high = char(unit.unicode() >> 8);
        const char low = char(unit.unicode() & 0xFF);
        bytes += little ? low : high;
        bytes += little ? high : low;
    }
    return bytes;
}

bool TextCharsets::Utf16Offsets(std::string_view file, std::string* utf8,
                                std::vector<std::uint32_t>* fileOffsets)
{
    utf8->clear();
    fileOffsets->clear();
    // Offsets are stored in 32 bits, hence the upper limit. The even size is what lets unitAt read
    // two bytes at any even position below the end.
    if (file.size() < 2 || file.size() % 2 != 0 || file.size() > UINT32_MAX)
        return false;
    const auto first = static_cast<unsigned char>(file[0]);
    const auto second = static_cast<unsigned char>(file[1]);
    const bool little = first == 0xFF && second == 0xFE;
    if (!little && !(first == 0xFE && second == 0xFF))
        return false;
    auto unitAt = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(file[i]);
        const auto b = static_cast<unsigned char>(file[i + 1]);
        return little ? unsigned(b) << 8 | a : unsigned(a) << 8 | b;
    };
    utf8->reserve(file.size());
    fileOffsets->reserve(file.size());
    for (std::size_t i = 2; i < file.size();) {
        unsigned code = unitAt(i);
        std::size_t units = 1;
        // A low surrogate here has no high one before it. Returning at this point or at the next
        // check leaves the outputs partly filled, so they are of use only after a true result.
        if (code >= 0xDC00 && code <= 0xDFFF)
            return false;
        if (code >= 0xD800 && code <= 0xDBFF) {
            // A high surrogate at the very end gets 0 as its partner, which the range test
            // refuses. The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            const unsigned low = i + 4 <= file.size() ? unitAt(i + 2) : 0;
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            units = 2;
        }
        const std::size_t before = utf8->size();
        if (code < 0x80) {
            utf8->push_back(char(code));
        } else if (code < 0x800) {
            utf8->push_back(char(0xC0 | (code >> 6)));
            utf8->push_back(char(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            utf8->push_back(char(0xE0 | (code >> 12)));
            utf8->push_back(char(0x80 | ((code >> 6) & 0x3F)));
            utf8->push_back(char(0x80 | (code & 0x3F)));
        } else {
            utf8->push_back(char(0xF0 | (code >> 18)));
            utf8->push_back(char(0x80 | ((code >> 12) & 0x3F)));
            utf8->push_back(char(0x80 | ((code >> 6) & 0x3F)));
            utf8->push_back(char(0x80 | (code & 0x3F)));
        }
        // Every UTF-8 byte of a character gets the offset of its first unit: a euro sign right
        // after the mark adds 2 three times. This keeps the vector exactly as long as the text.
        fileOffsets->insert(fileOffsets->end(), utf8->size() - before, std::uint32_t(i));
        i += 2 * units;
    }
    // One entry beyond the last byte, so that the end of a range reaching the end of the text can
    // be looked up too.
    fileOffsets->push_back(std::uint32_t(file.size()));
    return true;
}

void TextCharsets::AppendWindows1252(std::string_view bytes, std::string* out)
{
    // 0x80 to 0x9F; the unassigned five keep their own number.
    static const char16_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // Outside 0x80 to 0x9F the byte is its own code point: E4 becomes C3 A4, while 80 becomes
        // U+20AC and so E2 82 AC. The table stays below 0x10000, so three bytes are enough.
        const unsigned code = byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte;
        if (code < 0x80) {
            out->push_back(char(code));
        } else if (code < 0x800) {
            out->push_back(char(0xC0 | (code >> 6)));
            out->push_back(char(0x80 | (code & 0x3F)));
        } else {
            out->push_back(char(0xE0 | (code >> 12)));
            out->push_back(char(0x80 | ((code >> 6) & 0x3F)));
            out->push_back(char(0x80 | (code & 0x3F)));
        }
    }
}

// Returns null on success, else the reason the item cannot be converted; `*utf8` then holds just
// the lines before the failing one.
const char* TextCharsets::ToUtf8(std::string_view item, std::string* utf8)
{
    utf8->clear();
    // Most items are ASCII or UTF-8 with nothing declared: one pass, one copy.
    if (!ContainsNoCase(item, "charset=") && !ContainsNoCase(item, "quoted-printable") &&
        ComponentScanner::IsUtf8(item) && !OddLineBreaks(item)) {
        utf8->assign(item);
        return nullptr;
    }
    // Found once for the whole item, because a declaration on one property also serves the
    // undeclared bytes of the others, earlier ones included.
    const std::string itemCharset = ItemCharset(item);
    utf8->reserve(item.size() + item.size() / 4);
    std::string logical;
    std::size_t position = 0;
    while (position < item.size()) {
        const std::size_t start = position;
        std::size_t end = 0;
        SplitLine(item, position, &end, &position);
        logical.assign(item.substr(start, end - start));
        // Joining lines changes only what follows this colon, so the index stays right for the
        // joined text.
        const std::size_t colon = ValueColon(logical);
        const bool quotedPrintable =
            colon != std::string::npos && ContainsNoCase(std::string_view(logical).substr(0, colon), "quoted-printable");
        // Unfold, as the libraries will: a continuation line starts with a blank; a
        // quoted-printable value also continues after a line ending in "=".
        while (position < item.size()) {
            // The position moves on to `after` only once the line is known to be a continuation;
            // otherwise the outer loop reads that line next.
            std::size_t nextEnd = 0;
            std::size_t after = 0;
            SplitLine(item, position, &nextEnd, &after);
            const std::string_view next = item.substr(position, nextEnd - position);
            const bool folded = !next.empty() && IsBlank(next.front());
            const bool softBreak = quotedPrintable && !logical.empty() && logical.back() == '=';
            if (!folded && !softBreak)
                break;
            if (softBreak && !folded)
                logical.pop_back();
            logical.append(folded ? next.substr(1) : next);
            position = after;
        }
        const std::string_view line = logical;
        // A line without a colon is no property but is kept. If it is not ASCII, its joined form
        // is decoded, since a fold may have cut a character of several bytes in two.
        if (colon == std::string::npos) {
            if (IsAscii(line)) {
                AppendLines(item.substr(start, position - start), utf8);
            } else {
                DecodeUndeclared(line, itemCharset, utf8);
                utf8->append("\r\n");
            }
            continue;
        }
        const std::string_view head = line.substr(0, colon);
        const std::string_view value = line.substr(colon + 1);
        // The escapes stand for bytes of the declared set, so they are undone before decoding:
        // "=E4" in ISO-8859-1 is byte E4, then C3 A4 in UTF-8, and is written back as "=C3=A4".
        const std::string decoded = quotedPrintable ? RawProperties::QuotedPrintableBytes(value) : std::string();
        const std::string_view bytes = quotedPrintable ? std::string_view(decoded) : value;
        // With nothing to convert, the original lines are copied, folds and soft breaks included,
        // and just their line breaks change. The test is on the decoded bytes, so escapes that
        // stand for ASCII do not force a rewrite.
        if (!ContainsNoCase(head, "charset=") && IsAscii(head) && IsAscii(bytes)) {
            AppendLines(item.substr(start, position - start), utf8);
            continue;
        }
        // The name and the parameters but CHARSET, which the UTF-8 text no longer needs.
        std::string charset;
        std::size_t part = 0;
        bool quoted = false;
        // Goes one step past the end to take the last piece. The first piece, with `part` at 0, is
        // the name and is written without a ';': "NOTE;CHARSET=x;LANGUAGE=de" becomes
        // "NOTE;LANGUAGE=de".
        for (std::size_t i = 0; i <= head.size(); ++i) {
            if (i < head.size() && head[i] == '"')
                quoted = !quoted;
            if (i < head.size() && (head[i] != ';' || quoted))
                continue;
            const std::string_view piece = head.substr(part, i - part);
            if (part > 0 && StartsWithNoCase(AsciiText::Trim(piece), "charset=")) {
                charset = std::string(AsciiText::Unquote(AsciiText::Trim(piece).substr(8)));
            } else {
                if (part > 0)
                    utf8->push_back(';');
                DecodeUndeclared(piece, itemCharset, utf8);
            }
            part = i + 1;
        }
        utf8->push_back(':');
        std::string text;
        // Bytes declared as ASCII are treated as undeclared, since those that need decoding here
        // contradict the declaration. For any other declared set there is no fallback: the whole
        // item is refused, and the codec lookup decides which reason is given.
        if (charset.empty() || EqualNoCase(charset, "us-ascii"))
            DecodeUndeclared(bytes, itemCharset, &text);
        else if (!Decode(charset, bytes, &text))
            return QTextCodec::codecForName(QByteArray::fromStdString(charset)) || EqualNoCase(charset, "utf-8")
                       ? "a value that is not text in its declared character set"
                       : "a value in an unknown character set";
        // The encoding parameter was kept in the head, so the value has to be encoded again to
        // match it. Either way the property is written as a single unfolded line.
        if (quotedPrintable)
            AppendQuotedPrintable(text, utf8);
        else
            utf8->append(text);
        utf8->append("\r\n");
    }
    return nullptr;
}
