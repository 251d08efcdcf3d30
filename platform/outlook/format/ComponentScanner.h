#pragma once
// Finds the components of a vCard or iCalendar file as byte ranges of the file: each vCard, and
// each component of each VCALENDAR (events, to-dos, journals, time zones). The stand-in parses
// and deletes items by these ranges, so the rest of a file stays byte for byte as it was.
//
// Every byte of the file is accounted for. A byte-order mark at the start of a line, blank lines
// and the lines that frame a calendar (BEGIN:VCALENDAR, the calendar's own properties,
// END:VCALENDAR) are the file's layout. Everything else lies in a block: a component, or a run of
// text outside any component (a stray block). A component that cannot be read (cut short,
// mis-nested, binary, too large) and every stray block carry the reason and are left
// alone: they are content that no item owns, so the file keeps them whatever is deleted.
// A vCard ends at its END line or, without one, where the next vCard begins (vCards nest only
// under a vCard 2.1 AGENT property); an event, to-do, journal, free/busy or time zone ends at its
// END line or, without one, where a sibling component begins.

#include <QString>

#include <cstdint>
#include <string_view>
#include <vector>

enum class BlockKind : std::uint8_t
{
    VCard,
    Event,
    Todo,
    Journal,
    TimeZone,
    Other, // a component the stand-in has no item for (VFREEBUSY, an unknown X- component)
    Stray, // text outside any component, kept as it stands
};

struct Block
{
    BlockKind kind = BlockKind::Other;
    std::uint32_t calendar = 0;    // the enclosing VCALENDAR, for calendar components
    std::size_t begin = 0;         // start of its BEGIN line
    std::size_t end = 0;           // after the line break of its END line
    const char* problem = nullptr; // why it cannot be read (always set for a stray block), or null
};

// Where one component of an item stands in its file, and what it held when read: what an item
// keeps of its components, and what the deletion journal records.
struct BlockRef
{
    std::int64_t offset = 0;
    std::uint32_t length = 0;
    std::uint64_t hash = 0; // of the component's bytes (ContentHash)
    friend bool operator==(const BlockRef&, const BlockRef&) = default;
};

// One VCALENDAR of a calendar file: its own property lines (VERSION, PRODID ...) lie between
// headerBegin and headerEnd.
struct CalendarFrame
{
    std::size_t headerBegin = 0;
    std::size_t headerEnd = 0;
};

struct ComponentScan
{
    std::vector<Block> blocks;
    std::vector<CalendarFrame> calendars;
    // Problems of the file as a whole (no component at all, a missing END:VCALENDAR).
    std::vector<QString> problems;
    bool crlf = true; // the file's line breaks, for text the stand-in writes in its style
};

class ComponentScanner
{
public:
    // A component larger than this is not parsed (a runaway photo or attachment).
    static constexpr std::size_t MaxComponentSize = std::size_t(16) << 20;

    static ComponentScan ScanVCards(std::string_view text);
    static ComponentScan ScanCalendar(std::string_view text);
    // UTF-8 well-formedness (TextCharsets judges each property line by it).
    static bool IsUtf8(std::string_view text);
};
