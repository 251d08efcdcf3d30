#include "platform/outlook/store/StoreFile.h"

#include "platform/outlook/base/ContentHash.h"
#include "platform/outlook/store/DeletionJournal.h"
#include "platform/outlook/format/RawProperties.h"
#include "platform/outlook/format/TextCharsets.h"
#include "platform/outlook/base/StandinLog.h"
#include "platform/posix/FileReplace.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace {
// Every file whose items are alive has an entry, a million in a large address book: looked up by
// hash, since a search tree of that size misses the caches at every level of every lookup.
std::unordered_map<std::string, std::weak_ptr<StoreFile>>& Registry()
{
    static std::unordered_map<std::string, std::weak_ptr<StoreFile>> files;
    return files;
}

} // namespace

std::shared_ptr<StoreFile> StoreFile::Open(const std::string& path, FileKind kind)
{
    auto& files = Registry();
    auto found = files.find(path);
    if (found != files.end()) {
        if (std::shared_ptr<StoreFile> alive = found->second.lock())
            return alive;
    }
    std::shared_ptr<StoreFile> file(new StoreFile(path, kind));
    files[path] = file;
    return file;
}

std::shared_ptr<StoreFile> StoreFile::OpenDetached(const std::string& path, FileKind kind)
{
    return std::shared_ptr<StoreFile>(new StoreFile(path, kind));
}

bool StoreFile::TakeUp(const std::shared_ptr<StoreFile>& file)
{
    std::weak_ptr<StoreFile>& entry = Registry()[file->m_path];
    if (!entry.expired())
        return false;
    entry = file;
    return true;
}

bool StoreFile::Unchanged() const
{
    FileIdentity now;
    return m_known && !m_gone && FileOps::Identify(m_path, &now) && now == m_identity;
}

std::shared_ptr<StoreFile> StoreFile::FromText(std::string label, FileKind kind, const std::string& content,
                                               std::int64_t modifiedNs)
{
    std::shared_ptr<StoreFile> text(new StoreFile(std::move(label), kind));
    FileIdentity identity;
    identity.size = std::int64_t(content.size());
    identity.mtimeNs = modifiedNs;
    text->Adopt(content, identity, false);
    return text;
}

StoreFile::StoreFile(std::string path, FileKind kind) : m_path(std::move(path)), m_kind(kind) {}

StoreFile::~StoreFile()
{
    auto& files = Registry();
    if (auto entry = files.find(m_path); entry != files.end() && entry->second.expired())
        files.erase(entry);
    // Only deletions of this process are carried out here: reading changes nothing, so a journal
    // found from an earlier run waits for the next deletion in the file.
    if (m_journal && m_journal->Written() && m_journalEntries > 0) {
        QString problem;
        if (!Compact(&problem))
            StandinLog::Report(QStringLiteral("could not rewrite %1 without its deleted items (%2); "
                                              "its journal keeps them deleted")
                                   .arg(FileOps::Display(m_path), problem));
    }
}

void StoreFile::Adopt(const std::string& content, const FileIdentity& identity, bool journalListed)
{
    const std::string_view text(content);
    const ComponentScan scan =
        m_kind == FileKind::VCard ? ComponentScanner::ScanVCards(text) : ComponentScanner::ScanCalendar(text);
    m_contentHash = ContentHash::Of(text);
    m_blocks.clear();
    m_blocks.reserve(scan.blocks.size());
    for (const Block& block : scan.blocks) {
        // A vdir file is one component: its hash is the file's.
        const bool whole = block.begin == 0 && block.end == text.size();
        m_blocks.push_back(BlockState{
            block, whole ? m_contentHash : ContentHash::Of(text.substr(block.begin, block.end - block.begin)),
            false});
    }
    m_crlf = scan.crlf;
    m_problems = scan.problems;
    m_calendarPrefix.clear();
    const char* lineBreak = m_crlf ? "\r\n" : "\n";
    for (std::size_t c = 0; c < scan.calendars.size(); ++c) {
        const CalendarFrame& frame = scan.calendars[c];
        std::string prefix = std::string("BEGIN:VCALENDAR") + lineBreak;
        prefix.append(text.substr(frame.headerBegin, frame.headerEnd - frame.headerBegin));
        if (!prefix.empty() && prefix.back() != '\n')
            prefix += lineBreak;
        for (const BlockState& state : m_blocks)
            if (state.block.calendar == c && state.block.kind == BlockKind::TimeZone && !state.block.problem)
                prefix.append(text.substr(state.block.begin, state.block.end - state.block.begin));
        if (!prefix.empty() && prefix.back() != '\n')
            prefix += lineBreak;
        m_calendarPrefix.push_back(std::move(prefix));
    }
    m_identity = identity;
    m_known = true;
    m_gone = false;

    // The journal on disk is looked at afresh for the new content.
    m_journalEntries = 0;
    m_staleJournal = false;
    if (m_journal)
        m_journal->Close();
    if (!journalListed)
        return;
    std::vector<DeletionJournal::Entry> entries;
    const DeletionJournal::State state = Journal().Load(identity.size, m_contentHash, &entries);
    if (state == DeletionJournal::State::Mismatch) {
        // The file was rewritten after the journal was started (by the stand-in's own rewrite,
        // cut short before the journal went, or by another program): its deletions are not those
        // of this content. Their copies are in Deleted Items already. The journal goes with the
        // next deletion in the file; reading leaves it.
        StandinLog::Report(QStringLiteral("ignored the deletion journal of %1: it does not match the file")
                               .arg(FileOps::Display(m_path)));
        m_staleJournal = true;
        return;
    }
    if (entries.empty())
        return;
    std::unordered_map<std::int64_t, std::size_t> byOffset;
    byOffset.reserve(m_blocks.size());
    for (std::size_t i = 0; i < m_blocks.size(); ++i)
        byOffset.emplace(std::int64_t(m_blocks[i].block.begin), i);
    for (const DeletionJournal::Entry& entry : entries) {
        const BlockRef& ref = entry.block;
        const auto found = byOffset.find(ref.offset);
        if (found == byOffset.end())
            continue;
        BlockState& state = m_blocks[found->second];
        if (state.removed || state.block.end - state.block.begin != ref.length || state.hash != ref.hash)
            continue;
        // A moved component is gone from the file only once its copy holds it: a crash between
        // the line and the copy's naming leaves it here, not nowhere.
        std::string copied;
        if (!entry.copy.empty() && !(FileOps::ReadRange(entry.copy, entry.copyOffset, ref.length, &copied) &&
                                     ContentHash::Of(copied) == ref.hash))
            continue;
        state.removed = true;
        ++m_journalEntries;
    }
}

bool StoreFile::Decode(std::string* content, std::string* raw, QString* problem)
{
    std::string exact;
    std::vector<std::uint32_t> offsets;
    const bool cuttable = TextCharsets::Utf16Offsets(*content, &exact, &offsets);
    const std::string mark = content->substr(0, 2);
    if (cuttable && raw)
        *raw = *content;
    bool broken = false;
    if (!TextCharsets::FromUtf16(content, &broken)) {
        m_utf16Mark.clear();
        m_fileOffsets.clear();
        if (broken)
            *problem = QStringLiteral("not UTF-16 text after its UTF-16 byte-order mark");
        return !broken;
    }
    // The ranges of the text are those of the file only where the text is exactly the file's.
    m_utf16Mark = mark;
    m_fileOffsets.clear();
    if (cuttable && exact == *content)
        m_fileOffsets = std::move(offsets);
    return true;
}

bool StoreFile::ReadComponent(const Block& block, std::string* text) const
{
    if (m_utf16Mark.empty())
        return FileOps::ReadRange(m_path, std::int64_t(block.begin), block.end - block.begin, text);
    if (block.end >= m_fileOffsets.size())
        return false;
    const std::uint32_t begin = m_fileOffsets[block.begin];
    std::string bytes;
    if (!FileOps::ReadRange(m_path, begin, m_fileOffsets[block.end] - begin, &bytes))
        return false;
    *text = m_utf16Mark + bytes;
    bool broken = false;
    return TextCharsets::FromUtf16(text, &broken);
}

bool StoreFile::Read(std::string* content, bool journalListed, QString* problem)
{
    FileIdentity identity;
    if (!FileOps::ReadFile(m_path, content, &identity, problem) || !Decode(content, nullptr, problem))
        return false;
    const bool unchanged =
        m_known && !m_gone && identity == m_identity && ContentHash::Of(*content) == m_contentHash;
    if (unchanged)
        return true;
    // Deletions of an earlier run that did not get to rewrite the file are applied, not carried
    // out: the next deletion in the file does that.
    Adopt(*content, identity, journalListed || (m_journal && m_journal->Written()));
    return true;
}

const std::string& StoreFile::CalendarPrefix(std::uint32_t calendar) const
{
    static const std::string kNone;
    return calendar < m_calendarPrefix.size() ? m_calendarPrefix[calendar] : kNone;
}

bool StoreFile::Refresh(QString* problem)
{
    FileIdentity now;
    if (!FileOps::Identify(m_path, &now)) {
        *problem = QStringLiteral("the file is gone");
        m_gone = true;
        return false;
    }
    if (m_known && !m_gone && now == m_identity)
        return true;
    std::string content;
    FileIdentity identity;
    if (!FileOps::ReadFile(m_path, &content, &identity, problem) || !Decode(&content, nullptr, problem))
        return false;
    Adopt(content, identity, true);
    return true;
}

int StoreFile::Locate(const BlockRef& ref, const std::vector<int>& taken) const
{
    auto free = [&](std::size_t i) {
        if (m_blocks[i].removed)
            return false;
        for (const int t : taken)
            if (t == int(i))
                return false;
        return true;
    };
    for (std::size_t i = 0; i < m_blocks.size(); ++i) {
        const Block& block = m_blocks[i].block;
        if (std::int64_t(block.begin) == ref.offset && block.end - block.begin == ref.length &&
            m_blocks[i].hash == ref.hash && free(i))
            return int(i);
    }
    // Not where it was (the file was rewritten): the same text anywhere in the file is the item.
    for (std::size_t i = 0; i < m_blocks.size(); ++i) {
        const Block& block = m_blocks[i].block;
        if (block.end - block.begin == ref.length && m_blocks[i].hash == ref.hash && free(i))
            return int(i);
    }
    return -1;
}

std::string StoreFile::ItemText(const std::vector<int>& indexes, const std::vector<std::string>& bytes,
                                std::vector<std::int64_t>* offsets) const
{
    const char* lineBreak = m_crlf ? "\r\n" : "\n";
    std::string text;
    if (m_kind == FileKind::Calendar && !indexes.empty()) {
        const std::uint32_t calendar = m_blocks[std::size_t(indexes.front())].block.calendar;
        if (calendar < m_calendarPrefix.size())
            text = m_calendarPrefix[calendar];
    }
    offsets->clear();
    for (const std::string& part : bytes) {
        offsets->push_back(std::int64_t(text.size()));
        text += part;
        // A part cut off at the end of a file without a last line break gets one; CR is one.
        if (!text.empty() && text.back() != '\n' && text.back() != '\r')
            text += lineBreak;
    }
    if (m_kind == FileKind::Calendar)
        text += std::string("END:VCALENDAR") + lineBreak;
    return text;
}

DeletionJournal& StoreFile::Journal()
{
    if (!m_journal)
        m_journal = std::make_unique<DeletionJournal>(m_path);
    return *m_journal;
}

bool StoreFile::AppendJournal(const std::vector<int>& indexes, const std::string& copy,
                              const std::vector<std::int64_t>& copyOffsets, QString* problem)
{
    std::vector<DeletionJournal::Entry> deletions;
    deletions.reserve(indexes.size());
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        const BlockState& state = m_blocks[std::size_t(indexes[i])];
        deletions.push_back(
            DeletionJournal::Entry{BlockRef{std::int64_t(state.block.begin),
                                            std::uint32_t(state.block.end - state.block.begin), state.hash},
                                   copy, copy.empty() ? 0 : copyOffsets[i]});
    }
    // A journal that holds deletions of this content is carried on; else a new one is started.
    return Journal().Append(deletions, m_journalEntries > 0, m_identity.size, m_contentHash, problem);
}

bool StoreFile::MoveOut(const std::vector<int>& indexes, const std::vector<std::string>& bytes,
                        const std::string& deletedItems, QString* problem)
{
    // The copy is written under a hidden name first and takes its own only once the journal line
    // that names it is on disk; the line counts only while the copy holds the item. At no moment
    // is the item in its file and in Deleted Items both, or in neither.
    std::vector<std::int64_t> offsets;
    const std::string name = ItemFileName(bytes.front());
    const std::string text = ItemText(indexes, bytes, &offsets);
    std::string hidden;
    if (!FileOps::WriteHidden(deletedItems, name, text, &hidden, problem))
        return false;
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const std::string copy = FileOps::Join(deletedItems, FileOps::NameVariant(name, attempt));
        if (::access(copy.c_str(), F_OK) == 0 || errno != ENOENT)
            continue;
        std::string recordId;
        if (!Record(indexes, FileOps::NameOf(copy), ContentHash::Of(text), offsets, &recordId, problem))
            break;
        if (!AppendJournal(indexes, copy, offsets, problem)) {
            Void(recordId);
            break;
        }
        const int error = FileOps::PublishNoReplace(hidden, copy);
        if (error == 0)
            return true;
        Void(recordId);
        // Taken meanwhile (the line names a file that does not hold the item: it is no deletion),
        // or not written: the item stays where it is.
        if (error != EEXIST) {
            *problem = FileOps::ErrorText(error);
            break;
        }
        if (attempt == 1000)
            *problem = QStringLiteral("no free file name");
    }
    ::unlink(hidden.c_str());
    return false;
}

bool StoreFile::OnlyLayoutBesides(const std::vector<int>& leaving) const
{
    std::vector<bool> calendarTaken(m_calendarPrefix.size(), false);
    for (std::size_t i = 0; i < m_blocks.size(); ++i) {
        const BlockState& state = m_blocks[i];
        const Block& block = state.block;
        const bool goes = state.removed || std::find(leaving.begin(), leaving.end(), int(i)) != leaving.end();
        if (goes) {
            // A departing calendar item takes its calendar's frame and time zones along.
            if (m_kind == FileKind::Calendar && block.calendar < calendarTaken.size())
                calendarTaken[block.calendar] = true;
            continue;
        }
        if (block.kind == BlockKind::TimeZone && !block.problem)
            continue;
        return false; // an item, a component of no item, stray or unreadable text
    }
    return std::find(calendarTaken.begin(), calendarTaken.end(), false) == calendarTaken.end();
}

std::string StoreFile::ItemFileName(const std::string& mainComponent) const
{
    std::string uid;
    RawProperties::ForEach(mainComponent, [&](const RawProperty& property) {
        if (!RawProperties::Is(property.name, "UID"))
            return true;
        uid = RawProperties::TextValue(property);
        return false;
    });
    // Characters a file name should not carry (separators, control characters, a leading dot)
    // are replaced.
    std::string name;
    for (const char c : uid) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '@' || c == '.';
        name.push_back(plain ? c : '_');
        if (name.size() == 64)
            break;
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    if (name.empty() || name[0] == '.')
        name = "item-" + ContentHash::Hex(ContentHash::Of(mainComponent));
    return name + (m_kind == FileKind::VCard ? ".vcf" : ".ics");
}

DeleteOutcome StoreFile::Delete(std::vector<BlockRef>* blocks, const std::string& deletedItems,
                                QString* problem, const std::shared_ptr<RunHistory>& history)
{
    if (history && !deletedItems.empty())
        m_history = history;
    if (blocks->empty()) {
        *problem = QStringLiteral("the item has no stored form");
        return DeleteOutcome::Stale;
    }
    std::vector<int> indexes;
    std::vector<std::string> bytes;
    // Find the item's components and check that they hold what was read; a file changed behind
    // the snapshot's back is read afresh once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 1)
            m_known = false;
        if (!Refresh(problem))
            return m_gone ? DeleteOutcome::Stale : DeleteOutcome::Failed;
        if (!m_utf16Mark.empty() && m_fileOffsets.empty()) {
            *problem = QStringLiteral("its file is UTF-16 text without an exact UTF-8 form, which the "
                                      "stand-in does not rewrite");
            return DeleteOutcome::Failed;
        }
        indexes.clear();
        bytes.clear();
        bool intact = true;
        for (const BlockRef& ref : *blocks) {
            const int index = Locate(ref, indexes);
            if (index < 0) {
                *problem = QStringLiteral("the item changed since it was read");
                return DeleteOutcome::Stale;
            }
            const Block& block = m_blocks[std::size_t(index)].block;
            std::string text;
            if (!ReadComponent(block, &text) || ContentHash::Of(text) != ref.hash) {
                intact = false;
                break;
            }
            indexes.push_back(index);
            bytes.push_back(std::move(text));
        }
        if (intact)
            break;
        if (attempt == 1) {
            *problem = QStringLiteral("the item changed since it was read");
            return DeleteOutcome::Stale;
        }
    }

    // The folder that lists the file holds its journal; through a symbolic link, the folder of
    // the file it names is where the file is rewritten or moved from.
    const std::string directory = FileOps::DirectoryOf(m_path);
    const std::string file = FollowFileLinks(m_path);
    if (!FileOps::Writable(directory) || !FileOps::Writable(m_path) ||
        (file != m_path && !FileOps::Writable(FileOps::DirectoryOf(file))) ||
        (!deletedItems.empty() && !FileOps::Writable(deletedItems))) {
        *problem = QStringLiteral("the folder or file cannot be written");
        return DeleteOutcome::NotWritable;
    }

    bool anyRemoved = false;
    for (const BlockState& state : m_blocks)
        anyRemoved = anyRemoved || state.removed;
    if (!anyRemoved && m_journalEntries == 0 && OnlyLayoutBesides(indexes)) {
        // The file is this item alone: it moves as it is.
        const bool ok = deletedItems.empty() ? FileOps::Remove(m_path, problem)
                                             : MoveWhole(indexes, deletedItems, problem);
        if (!ok)
            return DeleteOutcome::Failed;
        for (BlockState& state : m_blocks)
            state.removed = true;
        m_gone = true;
        m_known = false;
        return DeleteOutcome::Done;
    }

    const bool done = deletedItems.empty() ? AppendJournal(indexes, std::string(), {}, problem)
                                           : MoveOut(indexes, bytes, deletedItems, problem);
    if (!done)
        return DeleteOutcome::Failed;
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        BlockState& state = m_blocks[std::size_t(indexes[i])];
        state.removed = true;
        (*blocks)[i] = BlockRef{std::int64_t(state.block.begin),
                                std::uint32_t(state.block.end - state.block.begin), state.hash};
    }
    m_journalEntries += indexes.size();
    return DeleteOutcome::Done;
}

void StoreFile::DropStaleJournal()
{
    if (!m_staleJournal)
        return;
    Journal().Remove();
    m_staleJournal = false;
}

bool StoreFile::Compact(QString* problem)
{
    if (m_journalEntries == 0)
        return true;
    std::string content;
    std::string raw; // a UTF-16 file's own bytes
    FileIdentity identity;
    if (!FileOps::ReadFile(m_path, &content, &identity, problem) || !Decode(&content, &raw, problem)) {
        if (::access(m_path.c_str(), F_OK) != 0) {
            // The file went away: nothing is left to rewrite.
            Journal().Remove();
            m_journalEntries = 0;
            m_gone = true;
            m_known = false;
            return true;
        }
        return false;
    }
    if (!(identity == m_identity && ContentHash::Of(content) == m_contentHash)) {
        // Changed since the snapshot: take it as it is now, with whatever of the journal still fits.
        Adopt(content, identity, true);
        if (m_journalEntries == 0)
            return true;
    }
    if (!m_utf16Mark.empty() && m_fileOffsets.empty()) {
        *problem = QStringLiteral("its file is UTF-16 text without an exact UTF-8 form");
        return false;
    }
    // The file without the removed components; a UTF-16 file is cut where their characters stand.
    auto withoutRemoved = [&](const std::string& text, auto at) {
        std::string kept;
        kept.reserve(text.size());
        std::size_t position = 0;
        for (const BlockState& state : m_blocks) {
            if (!state.removed)
                continue;
            kept.append(text, position, at(state.block.begin) - position);
            position = at(state.block.end);
        }
        kept.append(text, position, std::string::npos);
        return kept;
    };
    std::string rewritten =
        m_utf16Mark.empty()
            ? withoutRemoved(content, [](std::size_t offset) { return offset; })
            : withoutRemoved(raw, [this](std::size_t offset) { return std::size_t(m_fileOffsets[offset]); });
    // The survivors without a time of their own take the file's as LastModificationTime: the
    // rewrite keeps it (from the moment the new content takes the name, so a crash cannot give it
    // the rewrite's time), so that removing their neighbours does not make them newer. A new
    // inode and size still tell every reader that the file changed.
    const bool itemsLeft = !OnlyLayoutBesides({});
    if (!itemsLeft && m_history && !rewritten.empty()) {
        // What goes with the file is layout (a byte-order mark, a calendar's frame and time
        // zones): kept in the history, so that putting its items back makes the file as it was.
        QString unrecorded;
        if (!m_history->Append({RunHistory::RemainsLine(m_path, rewritten)}, &unrecorded))
            StandinLog::Report(
                QStringLiteral("could not keep the layout of %1 in the history of deletions: %2")
                    .arg(FileOps::Display(m_path), unrecorded));
    }
    const bool ok = itemsLeft ? FileOps::Replace(m_path, rewritten, problem, &m_identity.mtimeNs)
                              : FileOps::Remove(m_path, problem);
    if (!ok)
        return false;
    // Only now, with the file rewritten and synced, may the journal go.
    Journal().Remove();
    m_journalEntries = 0;
    if (!itemsLeft) {
        m_blocks.clear();
        m_gone = true;
        m_known = false;
        return true;
    }
    FileIdentity fresh;
    if (FileOps::Identify(m_path, &fresh) && Decode(&rewritten, nullptr, problem))
        Adopt(rewritten, fresh, false);
    else
        m_known = false;
    return true;
}

bool StoreFile::MoveWhole(const std::vector<int>& indexes, const std::string& deletedItems, QString* problem)
{
    const std::string name = FileOps::NameOf(m_path);
    if (!m_history)
        return FileOps::MoveInto(m_path, deletedItems, name, nullptr, problem);
    // The record names the copy before the file moves: the first free name, which the move takes
    // unless another file takes it meanwhile (then the record is voided and made afresh).
    std::string content;
    if (!FileOps::ReadFile(m_path, &content, nullptr, problem))
        return false;
    const std::uint64_t hash = ContentHash::Of(content);
    std::string expected;
    for (int attempt = 1; attempt <= 1000 && expected.empty(); ++attempt) {
        const std::string candidate = FileOps::NameVariant(name, attempt);
        if (::access(FileOps::Join(deletedItems, candidate).c_str(), F_OK) != 0 && errno == ENOENT)
            expected = candidate;
    }
    std::string recordId;
    if (expected.empty() || !Record(indexes, expected, hash, {}, &recordId, problem))
        return expected.empty() ? (*problem = QStringLiteral("no free file name"), false) : false;
    std::string moved;
    if (!FileOps::MoveInto(m_path, deletedItems, expected, &moved, problem)) {
        Void(recordId);
        return false;
    }
    if (moved != expected) {
        Void(recordId);
        QString unrecorded;
        if (!Record(indexes, moved, hash, {}, &recordId, &unrecorded))
            StandinLog::Report(
                QStringLiteral("moved %1 into Deleted Items, but could not record where it came from: %2")
                    .arg(FileOps::Display(m_path), unrecorded));
    }
    return true;
}

bool StoreFile::Record(const std::vector<int>& indexes, const std::string& copy, std::uint64_t copyHash,
                       const std::vector<std::int64_t>& copyOffsets, std::string* id, QString* problem)
{
    id->clear();
    if (!m_history)
        return true;
    HistoryRecord record;
    record.kind = RunHistory::KindOfBlock(m_blocks[std::size_t(indexes.front())].block.kind);
    record.copy = copy;
    record.copyHash = copyHash;
    record.path = m_path;
    record.origin = copyOffsets.empty() ? HistoryRecord::Origin::File : HistoryRecord::Origin::Part;
    if (!copyOffsets.empty()) {
        record.baseSize = m_identity.size;
        record.baseHash = m_contentHash;
        // A UTF-16 file's places and hash are those of its own bytes; its components' hashes and
        // lengths stay those of their text, which is what the copy holds.
        auto inFile = [this](std::size_t offset) {
            return std::int64_t(m_utf16Mark.empty() ? offset : m_fileOffsets[offset]);
        };
        if (!m_utf16Mark.empty()) {
            std::string raw;
            if (!FileOps::ReadFile(m_path, &raw, nullptr, problem)) {
                *problem = QStringLiteral("cannot write the history of deletions: %1").arg(*problem);
                return false;
            }
            record.baseHash = ContentHash::Of(raw);
        }
        for (std::size_t i = 0; i < indexes.size(); ++i) {
            const std::size_t index = std::size_t(indexes[i]);
            const Block& block = m_blocks[index].block;
            HistoryComponent component;
            component.offset = inFile(block.begin);
            component.length = std::uint32_t(block.end - block.begin);
            component.hash = m_blocks[index].hash;
            component.copyOffset = copyOffsets[i];
            component.before = index > 0 ? m_blocks[index - 1].hash : 0;
            component.after = index + 1 < m_blocks.size() ? m_blocks[index + 1].hash : 0;
            component.gap = inFile(block.begin) - (index > 0 ? inFile(m_blocks[index - 1].block.end) : 0);
            record.components.push_back(component);
        }
    }
    if (!m_history->NewRecordId(&record.id, problem) ||
        !m_history->Append({RunHistory::RecordLine(record)}, problem)) {
        *problem = QStringLiteral("cannot write the history of deletions: %1").arg(*problem);
        return false;
    }
    *id = record.id;
    return true;
}

void StoreFile::Void(const std::string& id)
{
    QString problem;
    if (!id.empty() && m_history)
        m_history->Append({RunHistory::VoidLine(id)}, &problem);
}
