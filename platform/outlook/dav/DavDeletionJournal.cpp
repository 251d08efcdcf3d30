/*
 * Appends deletion records to a text file and works out from that file which deletions are still
 * open. ReadJournal() replays the whole file; Pending() returns its result, and OpenForAppend()
 * uses it to seed the next id and the count of open entries. Begin() and End() both write through
 * AppendLine(), which opens the file on first use and drops the descriptor when a write fails.
 * m_pending describes the file only while m_fd is open, so RemoveIfDone() reads the file again
 * when it is not.
 */
#include "platform/outlook/dav/DavDeletionJournal.h"

#include "platform/outlook/base/ContentHash.h"
#include "platform/outlook/base/JournalLines.h"
#include "platform/outlook/store/FileOps.h"
#include "platform/posix/FileReplace.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr std::string_view kMagic = "PIMSTORE-SERVER-JOURNAL 1";

bool ToId(std::string_view text, long* id)
{
    std::int64_t number = 0;
    if (!JournalLines::ToNumber(text, &number, 15))
        return false;
    *id = long(number);
    return true;
}

// Escaping leaves no space or line break in a field, so a field cannot run into the next one or
// end the line early: "a b" with its quotes is written as %22a%20b%22.
QByteArray Encoded(const QByteArray& field)
{
    return field.toPercentEncoding();
}

QByteArray Decoded(std::string_view word)
{
    return QByteArray::fromPercentEncoding(QByteArray(word.data(), int(word.size())));
}

// Reads the journal's deletions: those begun, in order, and the highest id used.
std::vector<DavPendingDeletion> ReadJournal(const std::string& path, long* highestId)
{
    std::vector<DavPendingDeletion> begun;
    *highestId = 0;
    std::string text;
    QString problem;
    if (!FileOps::ReadFile(path, &text, nullptr, &problem))
        return begun;
    // Maps an id still open to its index in `begun`. An index stays good when the vector grows,
    // where a pointer would not.
    std::map<long, std::size_t> open;
    JournalLines lines(text);
    if (!lines.Opens(kMagic))
        return {};
    std::string_view line;
    std::vector<std::string_view> words;
    while (lines.Next(&line, &words)) { // a line cut short by a crash is no entry
        long id = 0;
        if (words.size() < 2 || !ToId(words[1], &id))
            continue;
        *highestId = std::max(*highestId, id);
        // The id has already counted towards the highest, so a BEGIN whose other fields turn out
        // unusable still keeps its number from being given out again.
        std::uint64_t hash = 0;
        if (words[0] == "BEGIN" && words.size() == 6 && ContentHash::FromFullHex(words[5], &hash)) {
            DavPendingDeletion deletion;
            deletion.id = id;
            deletion.url = Decoded(words[2]);
            deletion.etag = Decoded(words[3]);
            deletion.copy = Decoded(words[4]).toStdString();
            deletion.hash = hash;
            open[id] = begun.size();
            begun.push_back(std::move(deletion));
        } else if (words[0] == "END" && words.size() == 2) {
            if (const auto found = open.find(id); found != open.end()) {
                // Marked instead of erased, since erasing would shift the indexes held in `open`.
                // After BEGIN 3, BEGIN 4, END 3, entry 0 carries -1 and only deletion 4 is
                // returned.
                begun[found->second].id = -1;
                open.erase(found);
            }
        }
    }
    std::vector<DavPendingDeletion> pending;
    for (DavPendingDeletion& deletion : begun)
        if (deletion.id >= 0)
            pending.push_back(std::move(deletion));
    return pending;
}
} // namespace

DavDeletionJournal::DavDeletionJournal(std::string deletedItems)
    : m_folder(std::move(deletedItems)), m_path(FileOps::Join(m_folder, FileName()))
{
}

DavDeletionJournal::~DavDeletionJournal()
{
    // Must come before the close: with the descriptor open, the count in memory decides. A journal
    // with pending entries stays on disk and is only closed.
    RemoveIfDone();
    if (m_fd >= 0)
        ::close(m_fd);
}

std::vector<DavPendingDeletion> DavDeletionJournal::Pending() const
{
    long highest = 0;
    return ReadJournal(m_path, &highest);
}

bool DavDeletionJournal::OpenForAppend(QString* problem)
{
    if (m_fd >= 0)
        return true;
    long highest = 0;
    // Taken from the file at every opening, so reopening after a failed write picks up whatever
    // that write left. With 3 and 4 begun and 3 ended, this gives one pending and 5 as the next
    // id.
    m_pending = ReadJournal(m_path, &highest).size();
    m_nextId = highest + 1;
    std::string text;
    bool created = false;
    // Not a journal of this kind (or one whose first line a crash cut short): it holds no
    // deletion, and a new one takes its place.
    m_fd = FileOps::OpenJournal(m_path, kMagic, &text, &created);
    if (m_fd < 0) {
        *problem = FileOps::ErrorText(errno);
        return false;
    }
    // Any text handed back by the opening has to be on disk before the first entry. A new file
    // also needs its folder synced, or a crash could lose the name along with the lines.
    if ((!text.empty() && (!WriteAll(m_fd, text) || ::fsync(m_fd) != 0)) ||
        (created && !FileOps::SyncDirectory(m_folder))) {
        *problem = FileOps::ErrorText(errno);
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    return true;
}

bool DavDeletionJournal::AppendLine(const std::string& line, QString* problem)
{
    if (!OpenForAppend(problem))
        return false;
    if (!WriteAll(m_fd, line) || ::fsync(m_fd) != 0) {
        *problem = FileOps::ErrorText(errno);
        // Opened afresh for the next line, which then starts behind whatever this one left.
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    return true;
}

bool DavDeletionJournal::Begin(DavPendingDeletion* deletion, QString* problem)
{
    // Opened before the line is built because m_nextId comes from the file; AppendLine() then
    // finds the descriptor open.
    if (!OpenForAppend(problem))
        return false;
    deletion->id = m_nextId;
    const std::string line = "BEGIN " + std::to_string(deletion->id) + " " +
                             Encoded(deletion->url).toStdString() + " " +
                             Encoded(deletion->etag).toStdString() + " " +
                             Encoded(QByteArray::fromStdString(deletion->copy)).toStdString() + " " +
                             ContentHash::Hex(deletion->hash) + "\n";
    if (!AppendLine(line, problem))
        return false;
    // Both counters move only once the line is synced. After a failure the next opening works them
    // out anew.
    ++m_nextId;
    ++m_pending;
    return true;
}

// `id` must belong to a deletion begun and not yet ended: it is not looked up, and the count drops
// by one whichever id is passed.
bool DavDeletionJournal::End(long id, QString* problem)
{
    if (!AppendLine("END " + std::to_string(id) + "\n", problem))
        return false;
    if (m_pending > 0)
        --m_pending;
    return true;
}

void DavDeletionJournal::RemoveIfDone()
{
    if (m_fd >= 0 && m_pending > 0)
        return;
    if (m_fd < 0 && !Pending().empty())
        return;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    // When there is no journal, unlink fails and the folder needs no sync.
    if (::unlink(m_path.c_str()) == 0)
        FileOps::SyncDirectory(m_folder);
}
