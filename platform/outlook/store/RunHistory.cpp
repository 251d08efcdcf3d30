/*
 * Keeps a log of deletions and restores, one line per event, and reads it back into lists.
 * NewRecordId starts the run when needed and gives out an id, the static line methods turn a
 * record or event into text, and Append writes and syncs such lines through a descriptor that
 * stays open between calls. Load reads the file afresh and settles what later lines change about
 * earlier ones. The line methods and the parsers must change together, since a line that doesn't
 * parse is skipped without an error.
 */
#include "platform/outlook/store/RunHistory.h"

#include "platform/outlook/base/ContentHash.h"
#include "platform/outlook/base/JournalLines.h"
#include "platform/outlook/store/FileOps.h"
#include "platform/posix/FileReplace.h"

#include <QRandomGenerator>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr std::string_view kMagic = "PIMSTORE-HISTORY 1";

std::string Word(std::string_view bytes)
{
    return JournalLines::Encoded(bytes);
}

bool FromWord(std::string_view word, std::string* bytes)
{
    return JournalLines::Decoded(word, bytes);
}

// A record id: "<run>.<n>", the run 8 hex digits.
bool IsRecordId(std::string_view id)
{
    const std::size_t dot = id.find('.');
    std::int64_t n = 0;
    std::uint64_t run = 0;
    // The dot at index 8 fixes the run to eight digits: "00001234.7" passes, "1234.7" doesn't. A
    // missing dot gives npos and fails too, before either substr is reached.
    return dot == 8 && ContentHash::FromHex(id.substr(0, 8), &run) &&
           JournalLines::ToNumber(id.substr(9), &n);
}

bool IsKind(std::string_view kind)
{
    return kind == "contact" || kind == "calendar" || kind == "task" || kind == "note";
}

// A component as one word: offset,length,hash,copy offset,before,after,gap.
std::string ComponentWord(const HistoryComponent& c)
{
    return std::to_string(c.offset) + "," + std::to_string(c.length) + "," + ContentHash::Hex(c.hash) + "," +
           std::to_string(c.copyOffset) + "," + ContentHash::Hex(c.before) + "," + ContentHash::Hex(c.after) +
           "," + std::to_string(c.gap);
}

bool ToComponent(std::string_view word, HistoryComponent* c)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Goes one step past the end, so that the last field, which no comma follows, is taken as
    // well: "1,2" gives two parts.
    for (std::size_t i = 0; i <= word.size(); ++i) {
        if (i == word.size() || word[i] == ',') {
            parts.push_back(word.substr(start, i - start));
            start = i + 1;
        }
    }
    std::int64_t length = 0;
    // The comma expression stores the length in mid-chain and yields true, so the tests go on. The
    // length is read as 64 bits and must lie between 1 and UINT32_MAX before it is narrowed. On
    // false, *c may be partly filled.
    return parts.size() == 7 && JournalLines::ToNumber(parts[0], &c->offset) &&
           JournalLines::ToNumber(parts[1], &length) && length > 0 && length <= std::int64_t(UINT32_MAX) &&
           (c->length = std::uint32_t(length), true) && ContentHash::FromFullHex(parts[2], &c->hash) &&
           JournalLines::ToNumber(parts[3], &c->copyOffset) &&
           ContentHash::FromFullHex(parts[4], &c->before) && ContentHash::FromFullHex(parts[5], &c->after) &&
           JournalLines::ToNumber(parts[6], &c->gap);
}

// The fields every record has: id, kind, copy, copy hash.
bool ToRecordHead(const std::vector<std::string_view>& words, HistoryRecord* record)
{
    // The size test comes first because words[1] to words[4] are read after it. The copy may hold
    // no slash and no leading dot, so joined to Deleted Items it can't lead to another folder or
    // name the history itself.
    return words.size() >= 5 && IsRecordId(words[1]) && (record->id = std::string(words[1]), true) &&
           IsKind(words[2]) && (record->kind = std::string(words[2]), true) &&
           FromWord(words[3], &record->copy) && record->copy.find('/') == std::string::npos &&
           record->copy[0] != '.' && ContentHash::FromFullHex(words[4], &record->copyHash);
}

bool ToRecord(const std::vector<std::string_view>& words, HistoryRecord* record)
{
    if (!ToRecordHead(words, record))
        return false;
    const std::string_view type = words[0];
    if (type == "FILE" && words.size() == 6) {
        record->origin = HistoryRecord::Origin::File;
        return FromWord(words[5], &record->path);
    }
    // Eight words are fixed, so nine means at least one component. A single bad component refuses
    // the whole record, as an item with a piece missing could not be put back in full.
    if (type == "PART" && words.size() >= 9) {
        record->origin = HistoryRecord::Origin::Part;
        if (!FromWord(words[5], &record->path) || !JournalLines::ToNumber(words[6], &record->baseSize) ||
            !ContentHash::FromFullHex(words[7], &record->baseHash))
            return false;
        for (std::size_t i = 8; i < words.size(); ++i) {
            HistoryComponent component;
            if (!ToComponent(words[i], &component))
                return false;
            record->components.push_back(component);
        }
        return true;
    }
    if (type == "SERVER" && words.size() == 8) {
        record->origin = HistoryRecord::Origin::Server;
        return FromWord(words[5], &record->path) && FromWord(words[6], &record->href) &&
               FromWord(words[7], &record->etag);
    }
    if (type == "EDS" && words.size() == 6) {
        record->origin = HistoryRecord::Origin::Eds;
        return FromWord(words[5], &record->path);
    }
    return false;
}

std::string OriginWord(HistoryRecord::Origin origin)
{
    switch (origin) {
    case HistoryRecord::Origin::File:
        return "FILE";
    case HistoryRecord::Origin::Part:
        return "PART";
    case HistoryRecord::Origin::Server:
        return "SERVER";
    default:
        return "EDS";
    }
}
} // namespace

// m_path is built from m_folder, not from the parameter, which has been moved from by then; this
// relies on m_folder being declared first.
RunHistory::RunHistory(std::string deletedItems)
    : m_folder(std::move(deletedItems)), m_path(FileOps::Join(m_folder, FileName()))
{
}

RunHistory::~RunHistory()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool RunHistory::Load(Contents* contents, QString* problem) const
{
    *contents = Contents();
    std::string text;
    // Only a missing file is an empty history. When access fails for another reason, ReadFile gets
    // to try and to report the problem.
    if (::access(m_path.c_str(), F_OK) != 0 && errno == ENOENT)
        return true;
    if (!FileOps::ReadFile(m_path, &text, nullptr, problem))
        return false;
    // A history whose first line a crash (or a full disk) cut short holds nothing yet.
    if (std::string(kMagic).append("\n").compare(0, text.size(), text) == 0)
        return true;
    JournalLines lines(text);
    // A file holding just "PIMSTORE-H", or nothing, was taken as empty above; one that starts with
    // other text fails here.
    if (!lines.Opens(kMagic)) {
        *problem = QStringLiteral("%1 is no history of deletions").arg(FileOps::Display(m_path));
        return false;
    }
    std::string_view line;
    std::vector<std::string_view> words;
    std::map<std::string, std::size_t> byId;
    std::set<std::string> voided;
    std::map<std::string, HistoryPutBack> begun;
    while (lines.Next(&line, &words)) { // a line cut short by a crash is no line
        if (words.empty())
            continue;
        const std::string_view type = words[0];
        if (type == "RUN" && words.size() == 3) {
            HistoryRun run;
            std::uint64_t id = 0;
            if (words[1].size() == 8 && ContentHash::FromHex(words[1], &id) &&
                JournalLines::ToNumber(words[2], &run.started)) {
                run.id = std::string(words[1]);
                contents->runs.push_back(run);
            }
        } else if (type == "VOID" && words.size() == 2) {
            // Only noted here and applied after the last line, so it doesn't matter whether the
            // VOID stands before or after its record.
            voided.insert(std::string(words[1]));
        } else if (type == "REMAINS" && words.size() == 3) {
            std::string path;
            std::string bytes;
            if (FromWord(words[1], &path) && FromWord(words[2], &bytes))
                contents->remains[path] = bytes;
        } else if (type == "PUTBACK" && words.size() == 5) {
            HistoryPutBack putBack;
            putBack.id = std::string(words[1]);
            // Stays in begun until a BACK with the same id follows. After PUTBACK, BACK and a
            // second PUTBACK, the item is pending again, with the second target.
            if (FromWord(words[2], &putBack.target) && JournalLines::ToNumber(words[3], &putBack.size) &&
                ContentHash::FromFullHex(words[4], &putBack.hash))
                begun[putBack.id] = putBack;
        } else if (type == "BACK" && (words.size() == 3 || words.size() == 4)) {
            std::string target;
            // The optional fourth word, the ETag, is accepted but not kept in Contents.
            if (FromWord(words[2], &target)) {
                contents->back[std::string(words[1])] = target;
                begun.erase(std::string(words[1]));
            }
        } else {
            HistoryRecord record;
            // The first record of an id counts and later ones are dropped. byId serves only this
            // test: its positions no longer fit once voided records are taken out below.
            if (ToRecord(words, &record) && !byId.count(record.id)) {
                byId[record.id] = contents->records.size();
                contents->records.push_back(std::move(record));
            }
        }
    }
    if (!voided.empty()) {
        std::vector<HistoryRecord> kept;
        for (HistoryRecord& record : contents->records)
            if (!voided.count(record.id))
                kept.push_back(std::move(record));
        contents->records = std::move(kept);
    }
    // The map hands these over sorted by id as text, not in the order they began: "00001234.10"
    // comes before "00001234.2".
    for (auto& [id, putBack] : begun)
        contents->pending.push_back(putBack);
    return true;
}

bool RunHistory::StartRun(QString* problem)
{
    if (!m_run.empty())
        return true;
    const std::uint32_t random = QRandomGenerator::system()->generate();
    // Hex gives 16 digits and the random number fills only the lower eight, so the upper eight
    // zeros are cut: 0x1234 becomes "00001234", the length that IsRecordId and Load ask for.
    const std::string run = ContentHash::Hex(random).substr(8);
    if (!Append({"RUN " + run + " " + std::to_string(std::int64_t(std::time(nullptr)))}, problem))
        return false;
    // Set only once the RUN line is on disk. After a failure the next call tries again with a new
    // id, and no record can belong to a run that was never written.
    m_run = run;
    return true;
}

// Numbers start at 1 for each object and aren't reused, even when the caller never writes a record
// for the id.
bool RunHistory::NewRecordId(std::string* id, QString* problem)
{
    if (!StartRun(problem))
        return false;
    *id = m_run + "." + std::to_string(m_nextRecord++);
    return true;
}

// The order of the words is the one ToRecord reads by position. A Part record needs at least one
// component: without any, the line has eight words and Load skips it.
std::string RunHistory::RecordLine(const HistoryRecord& record)
{
    std::string line = OriginWord(record.origin) + " " + record.id + " " + record.kind + " " +
                       Word(record.copy) + " " + ContentHash::Hex(record.copyHash) + " " + Word(record.path);
    switch (record.origin) {
    case HistoryRecord::Origin::Part:
        line += " " + std::to_string(record.baseSize) + " " + ContentHash::Hex(record.baseHash);
        for (const HistoryComponent& component : record.components)
            line += " " + ComponentWord(component);
        break;
    case HistoryRecord::Origin::Server:
        line += " " + Word(record.href) + " " + Word(record.etag);
        break;
    default:
        break;
    }
    return line;
}

std::string RunHistory::VoidLine(const std::string& id)
{
    return "VOID " + id;
}

std::string RunHistory::RemainsLine(const std::string& path, const std::string& bytes)
{
    return "REMAINS " + Word(path) + " " + Word(bytes);
}

std::string RunHistory::PutBackLine(const HistoryPutBack& putBack)
{
    return "PUTBACK " + putBack.id + " " + Word(putBack.target) + " " + std::to_string(putBack.size) + " " +
           ContentHash::Hex(putBack.hash);
}

// Without an ETag the word is left out altogether, giving the three-word form that Load also
// takes.
std::string RunHistory::BackLine(const std::string& id, const std::string& target, const std::string& etag)
{
    return "BACK " + id + " " + Word(target) + (etag.empty() ? std::string() : " " + Word(etag));
}

bool RunHistory::Append(const std::vector<std::string>& lines, QString* problem)
{
    std::string text;
    bool created = false;
    if (m_fd < 0) {
        // Whatever OpenJournal puts into text goes out ahead of the lines, in the same write.
        m_fd = FileOps::OpenJournal(m_path, kMagic, &text, &created);
        if (m_fd < 0) {
            *problem = FileOps::ErrorText(errno);
            return false;
        }
    }
    for (const std::string& line : lines)
        text += line + "\n";
    // True means that all the lines are on disk. For a new file the directory is synced too, or a
    // crash could lose its name along with the content. The error text is taken before unlink and
    // close, which may change errno.
    if (!WriteAll(m_fd, text) || ::fsync(m_fd) != 0 || (created && !FileOps::SyncDirectory(m_folder))) {
        *problem = FileOps::ErrorText(errno);
        // A history this write began leaves nothing half-written behind (a full disk).
        if (created)
            ::unlink(m_path.c_str());
        // Opened afresh for the next line, which then starts behind whatever this one left.
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    return true;
}

std::string RunHistory::KindOfText(const std::string& text)
{
    if (text.find("BEGIN:VCALENDAR") == std::string::npos)
        return "contact";
    // The first event, to-do or journal decides: a to-do followed by an event gives "task". Other
    // blocks are passed over, and a calendar with none of the three counts as "calendar".
    for (const Block& block : ComponentScanner::ScanCalendar(text).blocks)
        if (block.kind == BlockKind::Event || block.kind == BlockKind::Todo ||
            block.kind == BlockKind::Journal)
            return KindOfBlock(block.kind);
    return "calendar";
}

// Each word returned here must be one that IsKind accepts, or records of that kind would be
// written and then skipped by Load.
std::string RunHistory::KindOfBlock(BlockKind kind)
{
    switch (kind) {
    case BlockKind::Todo:
        return "task";
    case BlockKind::Journal:
        return "note";
    case BlockKind::VCard:
        return "contact";
    default:
        return "calendar";
    }
}
