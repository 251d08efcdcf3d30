#pragma once
// Gives KContacts and KCalendarCore an item's text in UTF-8, whatever character sets its writer
// used. The libraries read every value without a CHARSET parameter as UTF-8 and turn bytes that
// are not into U+FFFD, so that "J\xF6rg" and "J\xFCrg" (Windows-1252, as Outlook's vCard 2.1
// exports write names) would both read as "J\uFFFDrg" and compare equal. Here each property line
// is decoded as its writer meant it, after unfolding (a character may be split across a folded
// line):
//   - a CHARSET parameter is honoured for its own line;
//   - a value without one is UTF-8 when its bytes are well-formed UTF-8 (the rule of vCard 3.0
//     and 4.0 and of iCalendar), else in the character set the item declares on another line,
//     else Windows-1252 (what Outlook and Windows exports use);
//   - quoted-printable values follow the same rules for their decoded bytes.
// Windows-1252 is decoded without loss: its five unassigned bytes stay the C1 controls of the
// same number, as Windows reads them, so no two inputs become one text. A value that cannot be
// decoded at all (a CHARSET nobody knows, bytes that are not in the declared one) makes the whole
// item unreadable: it is reported and left as content no item owns, never shown with a
// replacement character that could make it compare equal to another item.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TextCharsets
{
public:
    // `item` with every line in UTF-8 and without CHARSET parameters, into `utf8`; or why it cannot
    // be decoded (then `utf8` is unspecified). Lines of ASCII without CHARSET stay as written; line
    // breaks become CR LF, as the libraries want them (a CR alone or CR CR LF is one break).
    static const char* ToUtf8(std::string_view item, std::string* utf8);
    // A file's bytes that begin with a UTF-16 byte-order mark (Windows tools write such exports),
    // as UTF-8 without the mark, in place: true. False, and nothing changes, for any other text,
    // or when the bytes after the mark are not UTF-16 (`*broken` is then set).
    static bool FromUtf16(std::string* bytes, bool* broken);
    // For a file that begins with a UTF-16 byte-order mark: its text as UTF-8 (as FromUtf16 gives
    // it) into `utf8`, and for each byte of that text, and for its end, the file offset of the
    // character the byte belongs to, into `fileOffsets`; so that a range of the text is a range of
    // the file. False for any other file, and for UTF-16 that is not well-formed (an unpaired
    // surrogate, an odd length): such text has no exact UTF-8 form.
    static bool Utf16Offsets(std::string_view file, std::string* utf8,
                             std::vector<std::uint32_t>* fileOffsets);
    // UTF-8 text as UTF-16 in the byte order of `mark` (a file's first two bytes, a UTF-16
    // byte-order mark), without the mark: the way back of Utf16Offsets for well-formed text.
    static std::string ToUtf16(std::string_view utf8, std::string_view mark);
    // Bytes of Windows-1252 as UTF-8, appended to `out`.
    static void AppendWindows1252(std::string_view bytes, std::string* out);
};
