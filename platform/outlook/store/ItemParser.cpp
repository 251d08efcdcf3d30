/*
 * Turns the text of one store file into items with their values, source byte ranges and EntryIDs.
 * ReadFile loads the file, which also splits it into components, and ReadText hands the text to
 * the vCard or the calendar reader. Component offsets index into the same content string, so the
 * two must come from one read. Each reader checks a block, converts it to UTF-8, parses it, maps
 * it to values and then completes the item; a block that fails on the way is reported and the next
 * one is tried. Working state lives in locals, since FolderReadAhead runs ReadFile on several
 * threads at once.
 */
#include "platform/outlook/store/ItemParser.h"

#include "platform/outlook/store/CalendarTexts.h"
#include "platform/outlook/format/ContactMapper.h"
#include "platform/outlook/base/ContentHash.h"
#include "platform/outlook/store/FileOps.h"
#include "platform/outlook/format/IncidenceMapper.h"
#include "platform/outlook/format/OutlookDate.h"
#include "platform/outlook/format/ParseGuard.h"
#include "platform/outlook/format/RawProperties.h"
#include "platform/outlook/format/TextCharsets.h"
#include "platform/outlook/base/StandinLog.h"

#include <KCalendarCore/ICalFormat>
#include <KCalendarCore/MemoryCalendar>
#include <KContacts/VCardConverter>

#include <algorithm>
#include <map>
#include <unordered_map>

namespace {
// Line numbers for reports, counted once through the file.
class LineCounter
{
public:
    explicit LineCounter(std::string_view text) : m_text(text) {}
    // Counts on from the offset asked for last, so rising offsets cost one pass over the text in
    // total. A smaller offset starts again from the top. In "a\nb\nc", offset 4 passes two line
    // ends and gives 3; asking for offset 2 after that resets the count and gives 2.
    int LineAt(std::size_t offset)
    {
        if (offset < m_offset) {
            m_offset = 0;
            m_line = 1;
        }
        for (; m_offset < offset && m_offset < m_text.size(); ++m_offset)
            if (m_text[m_offset] == '\n')
                ++m_line;
        return m_line;
    }

private:
    // Only a view: the content must outlive the counter.
    std::string_view m_text;
    std::size_t m_offset = 0;
    int m_line = 1;
};

// A stray block is worded as kept, not as a skipped item. The line given is where the block begins
// in the file, not where the problem was found.
void ReportSkip(const StoreFile& file, LineCounter& lines, const Block& block, const QString& why)
{
    const QString format = block.kind == BlockKind::Stray
                               ? QStringLiteral("kept %1 at line %2: %3")
                               : QStringLiteral("skipped an item of %1 at line %2: %3");
    StandinLog::Report(format.arg(FileOps::Display(file.Path())).arg(lines.LineAt(block.begin)).arg(why));
}

// Kinds without a case of their own are given the sticky note class, while ClassCode gives 0 for
// kinds it does not list.
QString MessageClass(ItemClass itemClass)
{
    switch (itemClass) {
    case ItemClass::Contact:
        return QStringLiteral("IPM.Contact");
    case ItemClass::DistList:
        return QStringLiteral("IPM.DistList");
    case ItemClass::Appointment:
        return QStringLiteral("IPM.Appointment");
    case ItemClass::Task:
        return QStringLiteral("IPM.Task");
    default:
        return QStringLiteral("IPM.StickyNote");
    }
}

// The members every item has, filled after the item's own so that what its text says comes first.
void Complete(const StoreFile& file, std::uint64_t firstHash, int occurrence, ParsedItem* item)
{
    ItemValues& values = item->values;
    values.SetLong(MemberId::Class, ItemParser::ClassCode(item->itemClass));
    values.SetText(MemberId::MessageClass, MessageClass(item->itemClass));
    values.SetBool(MemberId::Saved, true);
    // The ID depends on the path and the text of the item's first block, so it stays the same from
    // one read to the next while both do. The NUL cannot occur in a path, which keeps path and
    // hash apart.
    std::string identity = file.Path() + '\0' + ContentHash::Hex(firstHash);
    // The first copy gets no suffix and so has the ID it would have alone; the second copy of the
    // same text adds "#1", the third "#2".
    if (occurrence > 0)
        identity += '#' + std::to_string(occurrence);
    values.SetText(MemberId::EntryID,
                   QString::fromLatin1(ContentHash::Hex(ContentHash::Of(identity)).c_str()));
    // The file's own time stands in only when the item's text gave none. It is cut to whole
    // seconds: 2500000000 ns becomes 2.
    if (!values.Has(MemberId::LastModificationTime) && file.ModifiedNs() != StoreFile::NoTime)
        values.SetDate(MemberId::LastModificationTime,
                       OutlookDate::FromEpochSeconds(file.ModifiedNs() / 1000000000));
    values.Pack();
}

// Takes the first UID that is not empty and notes whether a RECURRENCE-ID occurs anywhere in the
// text. The flag is set even if there is no UID; the caller has to test both.
std::string UidOf(std::string_view text, bool* isException)
{
    std::string uid;
    *isException = false;
    RawProperties::ForEach(text, [&](const RawProperty& property) {
        if (RawProperties::Is(property.name, "UID") && uid.empty())
            uid = RawProperties::TextValue(property);
        else if (RawProperties::Is(property.name, "RECURRENCE-ID"))
            *isException = true;
        // Goes on after the UID is found, because RECURRENCE-ID may follow it.
        return true;
    });
    // Blanks at the end are dropped so that an exception and its main component still match when
    // only one of them carries them.
    while (!uid.empty() && (uid.back() == ' ' || uid.back() == '\t'))
        uid.pop_back();
    return uid;
}

// Stores start and length, not start and end: a block from 100 to 350 becomes offset 100, length
// 250.
BlockRef RefOf(const StoreFile::Component& component)
{
    const Block& block = component.block;
    return BlockRef{std::int64_t(block.begin), std::uint32_t(block.end - block.begin), component.hash};
}

// Counts earlier items of the file with the same text, so that exact copies get distinct EntryIDs.
class Occurrences
{
public:
    // Gives the count before this one: 0 for a new hash, since the map starts it at zero, then 1,
    // 2 and so on.
    int Next(std::uint64_t hash) { return m_seen[hash]++; }

private:
    std::unordered_map<std::uint64_t, int> m_seen;
};

void ReadVCards(const StoreFile& file, const std::string& content, std::vector<ParsedItem>* items)
{
    KContacts::VCardConverter converter;
    LineCounter lines(content);
    Occurrences seen;
    for (const StoreFile::Component& component : file.Components()) {
        const Block& block = component.block;
        // Removed blocks are passed over without a report, ahead of the problem check.
        if (component.removed)
            continue;
        if (block.problem) {
            ReportSkip(file, lines, block, QString::fromLatin1(block.problem));
            continue;
        }
        const std::string_view text(content.data() + block.begin, block.end - block.begin);
        // The guard has to see the raw text before the conversion and the parser do.
        if (const char* problem = ParseGuard::VCardProblem(text)) {
            ReportSkip(file, lines, block, QString::fromLatin1(problem));
            continue;
        }
        std::string utf8;
        if (const char* problem = TextCharsets::ToUtf8(text, &utf8)) {
            ReportSkip(file, lines, block, QString::fromLatin1(problem));
            continue;
        }
        // fromRawData does not copy, so utf8 must stay alive and unchanged through the parse.
        const KContacts::Addressee contact =
            converter.parseVCard(QByteArray::fromRawData(utf8.data(), int(utf8.size())));
        if (contact.isEmpty()) {
            ReportSkip(file, lines, block, QStringLiteral("not a readable vCard"));
            continue;
        }
        ParsedItem item;
        item.blocks.push_back(RefOf(component));
        item.itemClass = ContactMapper::Map(contact, utf8, &item.values);
        // Next is called only for contacts that are kept, so a skipped block does not use up an
        // occurrence number.
        Complete(file, component.hash, seen.Next(component.hash), &item);
        items->push_back(std::move(item));
    }
}

// Works in two passes. The first sorts the components into groups, one for each item to be; the
// second builds, parses and maps each group's text. Reports from the first pass therefore come
// before those of the second, even where the blocks lie later in the file.
void ReadCalendar(const StoreFile& file, const std::string& content, std::vector<ParsedItem>* items)
{
    const std::vector<StoreFile::Component>& components = file.Components();
    LineCounter lines(content);
    // Group each calendar's components into items: a main component and the exceptions that
    // share its UID. A file may hold several copies of one recurring item, each with its own
    // exceptions: an exception belongs to the nearest main component with its UID before it in
    // its calendar (else the first one after it), so that each copy keeps exactly its own.
    struct Group
    {
        // Indexes into the file's components. The front one is the main component, even when an
        // exception stands before it in the file; later code takes the item's hash, line and main
        // text from it.
        std::vector<std::size_t> blocks;
        std::string uid;
    };
    std::vector<Group> groups;
    // Per calendar and UID: the main components' block indexes (ascending) and their groups.
    std::map<std::pair<std::uint32_t, std::string>, std::vector<std::pair<std::size_t, std::size_t>>> mains;
    // Held back until the main components are all known, since an exception may come before its
    // own.
    std::vector<std::pair<std::size_t, std::string>> exceptions;
    for (std::size_t i = 0; i < components.size(); ++i) {
        const Block& block = components[i].block;
        if (components[i].removed || block.kind == BlockKind::TimeZone)
            continue;
        // Tested before the kind, so that a damaged component of an otherwise ignored kind is
        // still reported.
        if (block.problem) {
            ReportSkip(file, lines, block, QString::fromLatin1(block.problem));
            continue;
        }
        if (block.kind == BlockKind::Other)
            continue; // free/busy and unknown components are no Outlook items
        bool isException = false;
        const std::string uid =
            UidOf(std::string_view(content).substr(block.begin, block.end - block.begin), &isException);
        // An exception without a UID cannot be matched to anything, so it falls through and
        // becomes a group of its own.
        if (isException && !uid.empty()) {
            exceptions.emplace_back(i, uid);
            continue;
        }
        // groups.size() is the index the group pushed just below will get, so this must stay ahead
        // of that push.
        if (!uid.empty())
            mains[std::make_pair(block.calendar, uid)].emplace_back(i, groups.size());
        groups.push_back(Group{{i}, uid});
    }
    for (const auto& [index, uid] : exceptions) {
        auto candidates = mains.find(std::make_pair(components[index].block.calendar, uid));
        // No main component in this calendar has the UID: the exception becomes an item by itself.
        if (candidates == mains.end()) {
            groups.push_back(Group{{index}, uid});
            continue;
        }
        const auto& list = candidates->second;
        // Finds the first main component after the exception; the one before that is the nearest
        // preceding. With mains at 0 and 3, an exception at 5 goes to 3 and one at 2 goes to 0.
        // With a single main at 4, an exception at 1 has none before it and goes to 4. The list is
        // never empty, because an entry is made only together with its first main.
        auto after = std::upper_bound(list.begin(), list.end(), std::make_pair(index, std::size_t(0)),
                                      [](const auto& a, const auto& b) { return a.first < b.first; });
        const auto& owner = after == list.begin() ? *after : *(after - 1);
        groups[owner.second].blocks.push_back(index);
    }
    // Exceptions left on their own were appended at the end; this puts items back in file order.
    // The group indexes held in mains no longer hold after it.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Group& a, const Group& b) { return a.blocks.front() < b.blocks.front(); });

    KCalendarCore::ICalFormat format;
    Occurrences seen;
    CalendarTexts texts(file, content);
    for (const Group& group : groups) {
        const Block& main = components[group.blocks.front()].block;
        std::string written;
        if (const char* refused = texts.ItemText(group.blocks, &written)) {
            ReportSkip(file, lines, main, QString::fromLatin1(refused));
            continue;
        }
        std::string text;
        std::string mainText;
        // Two texts are needed in UTF-8: the group's composed text for the parser and the main
        // component's own text for the mapper.
        const char* undecodable = TextCharsets::ToUtf8(written, &text);
        if (!undecodable)
            undecodable = TextCharsets::ToUtf8(
                std::string_view(content.data() + main.begin, main.end - main.begin), &mainText);
        if (undecodable) {
            ReportSkip(file, lines, main, QString::fromLatin1(undecodable));
            continue;
        }

        // A new calendar for each group, so that copies with the same UID cannot meet in one
        // calendar and rawIncidences holds this item only.
        KCalendarCore::MemoryCalendar::Ptr calendar(
            new KCalendarCore::MemoryCalendar(QTimeZone::systemTimeZone()));
        if (!format.fromRawString(calendar, QByteArray::fromRawData(text.data(), int(text.size())))) {
            ReportSkip(file, lines, main, QStringLiteral("not a readable iCalendar component"));
            continue;
        }
        KCalendarCore::Incidence::Ptr chosen;
        // Prefers an incidence without a recurrence ID, whatever order the calendar lists them in.
        // An exception standing alone is chosen itself.
        for (const KCalendarCore::Incidence::Ptr& incidence : calendar->rawIncidences()) {
            if (!chosen || (chosen->hasRecurrenceId() && !incidence->hasRecurrenceId()))
                chosen = incidence;
        }
        if (!chosen) {
            ReportSkip(file, lines, main, QStringLiteral("not a readable iCalendar component"));
            continue;
        }
        ParsedItem item;
        for (const std::size_t index : group.blocks)
            item.blocks.push_back(RefOf(components[index]));
        const char* problem = nullptr;
        item.itemClass = IncidenceMapper::Map(*chosen, mainText, &item.values, &problem);
        if (problem) {
            ReportSkip(file, lines, main, QString::fromLatin1(problem));
            continue;
        }
        // KCalendarCore reads a time in a zone it cannot find as floating local time, silently.
        const std::string zone = texts.UnknownZone(
            main.calendar, std::string_view(content).substr(main.begin, main.end - main.begin));
        // Only a report: the item is kept, with its times as they were read.
        if (!zone.empty())
            StandinLog::Report(QStringLiteral("%1 at line %2: no time zone \"%3\" is known: its times are read as local time")
                                   .arg(FileOps::Display(file.Path()))
                                   .arg(lines.LineAt(main.begin))
                                   .arg(QString::fromStdString(zone)));
        // Copies are told apart by the main block's hash alone, so two copies with equal main
        // components but different exceptions count as occurrences 0 and 1.
        Complete(file, item.blocks.front().hash, seen.Next(item.blocks.front().hash), &item);
        items->push_back(std::move(item));
    }
}
} // namespace

int ItemParser::ClassCode(ItemClass itemClass)
{
    switch (itemClass) {
    case ItemClass::Contact:
        return 40;
    case ItemClass::DistList:
        return 69;
    case ItemClass::Appointment:
        return 26;
    case ItemClass::Task:
        return 48;
    case ItemClass::Note:
        return 44;
    default:
        return 0;
    }
}

// Items are appended to what the vector already holds. On failure it is left alone and shared is
// false.
bool ItemParser::ReadFile(StoreFile& file, bool journalListed, std::vector<ParsedItem>* items, bool* shared)
{
    std::string content;
    QString problem;
    *shared = false;
    if (!file.Read(&content, journalListed, &problem)) {
        StandinLog::Report(QStringLiteral("skipped %1: %2").arg(FileOps::Display(file.Path()), problem));
        return false;
    }
    // Counts blocks, not finished items: a time zone and one event give 1, but an event with one
    // exception gives 2 and sets shared, though it makes a single item. Removed and unreadable
    // blocks count too.
    std::size_t components = 0;
    for (const StoreFile::Component& component : file.Components())
        components += component.block.kind != BlockKind::TimeZone ? 1 : 0;
    *shared = components > 1 || file.PendingDeletions() > 0;
    ReadText(file, content, items);
    return true;
}

// Problems of the file as a whole are reported before those of single items. A kind other than
// VCard is read as a calendar.
void ItemParser::ReadText(const StoreFile& text, const std::string& content, std::vector<ParsedItem>* items)
{
    for (const QString& problem : text.Problems())
        StandinLog::Report(QStringLiteral("%1: %2").arg(FileOps::Display(text.Path()), problem));
    if (text.Kind() == FileKind::VCard)
        ReadVCards(text, content, items);
    else
        ReadCalendar(text, content, items);
}
