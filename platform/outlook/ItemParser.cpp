/*
 * Turns the text of vCard and iCalendar files into ParsedItem records. ReadFile has the store file
 * split its content into blocks and flag the removed ones, then passes them to the reader for the
 * file's kind. The readers parse with the KDE libraries, let a mapper fill in the item's values,
 * and finish with Complete, which adds the common members and the EntryID. An unreadable block is
 * reported with its line number and skipped, so the other items still come through.
 */
#include "platform/outlook/ItemParser.h"

#include "platform/outlook/ContactMapper.h"
#include "platform/outlook/ContentHash.h"
#include "platform/outlook/FileOps.h"
#include "platform/outlook/IncidenceMapper.h"
#include "platform/outlook/OleDate.h"
#include "platform/outlook/RawProperties.h"
#include "platform/outlook/StandinLog.h"

#include <KCalendarCore/ICalFormat>
#include <KCalendarCore/MemoryCalendar>
#include <KContacts/VCardConverter>

#include <algorithm>
#include <map>

namespace {
// Line numbers for reports, counted once through the file.
class LineCounter
{
public:
    explicit LineCounter(std::string_view text) : m_text(text) {}
    int LineAt(std::size_t offset)
    {
        // Reports usually move forward, so counting resumes at the last offset. ReadCalendar's
        // second pass can report an earlier block than its first pass did, and the count then
        // restarts from the top.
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
    std::string_view m_text;
    std::size_t m_offset = 0;
    int m_line = 1;
};

void ReportSkip(const StoreFile& file, LineCounter& lines, const Block& block, const QString& why)
{
    StandinLog::Report(QStringLiteral("skipped an item of %1 at line %2: %3")
                           .arg(FileOps::Display(file.Path()))
                           .arg(lines.LineAt(block.begin))
                           .arg(why));
}

const char* MessageClass(ItemClass itemClass)
{
    switch (itemClass) {
    case ItemClass::Contact:
        return "IPM.Contact";
    case ItemClass::DistList:
        return "IPM.DistList";
    case ItemClass::Appointment:
        return "IPM.Appointment";
    case ItemClass::Task:
        return "IPM.Task";
    default:
        return "IPM.StickyNote";
    }
}

// The members every item has, filled after the item's own so that what its text says comes first.
void Complete(const StoreFile& file, std::uint64_t firstHash, int occurrence, ParsedItem* item)
{
    ItemValues& values = item->values;
    values.SetLong(MemberId::Class, ItemParser::ClassCode(item->itemClass));
    values.SetText(MemberId::MessageClass, QString::fromLatin1(MessageClass(item->itemClass)));
    values.SetBool(MemberId::Saved, true);
    // The EntryID depends on the file's path and the text of the item's first block, so it changes
    // when either does. The zero byte keeps the path and the hash apart.
    std::string identity = file.Path() + '\0' + ContentHash::Hex(firstHash);
    // The first copy of a text gets no suffix, the second "#1", the third "#2".
    if (occurrence > 0)
        identity += '#' + std::to_string(occurrence);
    values.SetText(MemberId::EntryID, QString::fromLatin1(ContentHash::Hex(ContentHash::Of(identity)).c_str()));
    // Nanoseconds are cut to whole milliseconds: 1,500,000,000 becomes 1500.
    values.SetDate(MemberId::LastModificationTime,
                   OleDate::FromDateTime(QDateTime::fromMSecsSinceEpoch(file.ModifiedNs() / 1000000)));
    values.Shrink();
}

std::string UidOf(std::string_view text, bool* isException)
{
    std::string uid;
    *isException = false;
    // The first UID that is not empty wins. The walk goes on after it, as RECURRENCE-ID may come
    // later in the text.
    RawProperties::ForEach(text, [&](const RawProperty& property) {
        if (RawProperties::Is(property.name, "UID") && uid.empty())
            uid = RawProperties::TextValue(property);
        else if (RawProperties::Is(property.name, "RECURRENCE-ID"))
            *isException = true;
        return true;
    });
    // Trailing blanks are dropped because ReadCalendar compares UIDs exactly to match exceptions
    // with their main component.
    while (!uid.empty() && (uid.back() == ' ' || uid.back() == '\t'))
        uid.pop_back();
    return uid;
}

BlockRef RefOf(const Block& block, std::string_view content)
{
    // The reference records where the block starts, its length in bytes and the hash of exactly
    // those bytes.
    const std::string_view bytes = content.substr(block.begin, block.end - block.begin);
    return BlockRef{std::int64_t(block.begin), std::uint32_t(bytes.size()), ContentHash::Of(bytes)};
}

// Counts earlier items of the file with the same text, so that exact copies get distinct EntryIDs.
int Occurrence(std::map<std::uint64_t, int>& seen, std::uint64_t hash)
{
    // A new hash starts at zero and the old count is returned, so three equal texts give 0, 1 and
    // 2.
    return seen[hash]++;
}

void ReadVCards(StoreFile& file, const std::string& content, const ComponentScan& scan,
                const std::vector<bool>& removed, std::vector<ParsedItem>* items)
{
    KContacts::VCardConverter converter;
    LineCounter lines(content);
    std::map<std::uint64_t, int> seen;
    for (std::size_t i = 0; i < scan.blocks.size(); ++i) {
        const Block& block = scan.blocks[i];
        // removed runs parallel to scan.blocks, one flag for each block, so both are read with the
        // same index.
        if (removed[i])
            continue;
        if (block.problem) {
            ReportSkip(file, lines, block, QString::fromLatin1(block.problem));
            continue;
        }
        const std::string_view text(content.data() + block.begin, block.end - block.begin);
        // fromRawData wraps the bytes without copying them; content stays alive and unchanged
        // throughout the call.
        const KContacts::Addressee contact =
            converter.parseVCard(QByteArray::fromRawData(text.data(), int(text.size())));
        if (contact.isEmpty()) {
            ReportSkip(file, lines, block, QStringLiteral("not a readable vCard"));
            continue;
        }
        ParsedItem item;
        item.blocks.push_back(RefOf(block, content));
        // The mapper gets both the parsed contact and the raw text of the card.
        item.itemClass = ContactMapper::Map(contact, text, &item.values);
        // UidOf needs somewhere to put its exception flag, which matters only for calendar
        // components.
        bool unused = false;
        item.uid = UidOf(text, &unused);
        Complete(file, item.blocks.front().hash, Occurrence(seen, item.blocks.front().hash), &item);
        items->push_back(std::move(item));
    }
}

void ReadCalendar(StoreFile& file, const std::string& content, const ComponentScan& scan,
                  const std::vector<bool>& removed, std::vector<ParsedItem>* items)
{
    LineCounter lines(content);
    // Group each calendar's components into items: a main component and the exceptions that
    // share its UID.
    struct Group
    {
        // Block indexes into scan.blocks, with the main component first. Later steps rely on
        // front() for the item's position, mapping and EntryID.
        std::vector<std::size_t> blocks;
        std::string uid;
    };
    std::vector<Group> groups;
    // Maps a calendar's number and a UID to an index in groups. The number is part of the key
    // because one file can hold several calendars, and equal UIDs in different ones must not be
    // joined.
    std::map<std::pair<std::uint32_t, std::string>, std::size_t> mains;
    std::vector<std::pair<std::size_t, std::string>> exceptions;
    for (std::size_t i = 0; i < scan.blocks.size(); ++i) {
        const Block& block = scan.blocks[i];
        if (removed[i] || block.kind == BlockKind::TimeZone)
            continue;
        if (block.problem) {
            ReportSkip(file, lines, block, QString::fromLatin1(block.problem));
            continue;
        }
        if (block.kind == BlockKind::Other)
            continue; // free/busy and unknown components are no Outlook items
        bool isException = false;
        const std::string uid =
            UidOf(std::string_view(content).substr(block.begin, block.end - block.begin), &isException);
        // Exceptions wait until all blocks have been seen, since one may stand before its main
        // component in the file. One without a UID cannot be matched and becomes an item of its
        // own below.
        if (isException && !uid.empty()) {
            exceptions.emplace_back(i, uid);
            continue;
        }
        // emplace keeps the first entry. A second main component with the same UID still becomes
        // an item, but the exceptions go to the first.
        if (!uid.empty())
            mains.emplace(std::make_pair(block.calendar, uid), groups.size());
        groups.push_back(Group{{i}, uid});
    }
    // An exception whose main component was not found forms its own group. Two such exceptions
    // with the same UID stay separate items.
    for (const auto& [index, uid] : exceptions) {
        auto main = mains.find(std::make_pair(scan.blocks[index].calendar, uid));
        if (main != mains.end())
            groups[main->second].blocks.push_back(index);
        else
            groups.push_back(Group{{index}, uid});
    }
    // Unmatched exceptions were appended last, so file order has to be restored. With an unmatched
    // exception in block 0 and a main component in block 1, the groups are {1}, {0} before the
    // sort and {0}, {1} after it.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Group& a, const Group& b) { return a.blocks.front() < b.blocks.front(); });

    KCalendarCore::ICalFormat format;
    std::map<std::uint64_t, int> seen;
    const char* lineBreak = scan.crlf ? "\r\n" : "\n";
    for (const Group& group : groups) {
        const Block& main = scan.blocks[group.blocks.front()];
        // Each group is parsed as a small calendar of its own, made of the calendar's prefix, the
        // group's blocks and a closing line. A group that fails to parse thus costs only its own
        // item.
        std::string text = file.CalendarPrefix(main.calendar);
        for (const std::size_t index : group.blocks) {
            const Block& block = scan.blocks[index];
            text.append(content, block.begin, block.end - block.begin);
            // A block may end without a line break, for instance at the end of the file, and the
            // next line would otherwise be joined to its last one.
            if (text.back() != '\n')
                text += lineBreak;
        }
        text += std::string("END:VCALENDAR") + lineBreak;

        KCalendarCore::MemoryCalendar::Ptr calendar(new KCalendarCore::MemoryCalendar(QTimeZone::systemTimeZone()));
        if (!format.fromRawString(calendar, QByteArray::fromRawData(text.data(), int(text.size())))) {
            ReportSkip(file, lines, main, QStringLiteral("not a readable iCalendar component"));
            continue;
        }
        KCalendarCore::Incidence::Ptr chosen;
        for (const KCalendarCore::Incidence::Ptr& incidence : calendar->rawIncidences()) {
            // Takes the first incidence, but replaces an exception with the first main one that
            // follows. An unmatched exception is alone in its group and is chosen itself.
            if (!chosen || (chosen->hasRecurrenceId() && !incidence->hasRecurrenceId()))
                chosen = incidence;
        }
        if (!chosen) {
            ReportSkip(file, lines, main, QStringLiteral("not a readable iCalendar component"));
            continue;
        }
        ParsedItem item;
        // The item refers to all its blocks, exceptions included, in the order of the group.
        for (const std::size_t index : group.blocks)
            item.blocks.push_back(RefOf(scan.blocks[index], content));
        const std::string_view mainText(content.data() + main.begin, main.end - main.begin);
        item.itemClass = IncidenceMapper::Map(*chosen, mainText, &item.values);
        item.uid = group.uid;
        // Only the main block's hash goes into the EntryID, so a change to an exception alone
        // leaves the ID as it was.
        Complete(file, item.blocks.front().hash, Occurrence(seen, item.blocks.front().hash), &item);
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

// Appends to items without clearing it. False means that the file as a whole could not be read; a
// file in which single items were skipped still returns true.
bool ItemParser::ReadFile(StoreFile& file, bool journalListed, std::vector<ParsedItem>* items)
{
    std::string content;
    ComponentScan scan;
    std::vector<bool> removed;
    QString problem;
    if (!file.Read(&content, &scan, &removed, journalListed, &problem)) {
        StandinLog::Report(QStringLiteral("skipped %1: %2").arg(FileOps::Display(file.Path()), problem));
        return false;
    }
    // These problems concern the file but did not stop the read, so they are logged and its items
    // are still parsed.
    for (const QString& fileProblem : scan.problems)
        StandinLog::Report(QStringLiteral("%1: %2").arg(FileOps::Display(file.Path()), fileProblem));
    if (file.Kind() == FileKind::VCard)
        ReadVCards(file, content, scan, removed, items);
    else
        ReadCalendar(file, content, scan, removed, items);
    return true;
}
