/*
 * Puts items that earlier runs moved to Deleted Items back where they came from, guided by the
 * history of deletions kept in that folder. Restore loads the history, completes put-backs an
 * earlier restore left half done, lets Select pick and check the copies, and then hands each one
 * to the path for its origin: a whole file, a part of a file, or a server object. Each path first
 * logs a put-back line, then changes the target, and logs a back line last, so an interrupted
 * restore can be recognised and completed by the next one. LoadHistory must run first, because it
 * sets the Deleted Items path and the history object the other methods use. Outcomes for single
 * items go into the report, while the return value tells whether the restore as a whole could be
 * carried out.
 */
#include "platform/outlook/store/RunRestore.h"

#include "platform/outlook/base/ContentHash.h"
#include "platform/outlook/format/ComponentScanner.h"
#include "platform/outlook/format/TextCharsets.h"
#include "platform/outlook/store/DeletionJournal.h"
#include "platform/outlook/store/FileOps.h"
#include "platform/outlook/store/ItemParser.h"
#include "platform/outlook/store/StoreFile.h"
#include "platform/outlook/store/StoreFolder.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString Shown(const std::string& path)
{
    return FileOps::Display(path);
}

// False covers both an absent path and one that could not be examined. Callers that must tell the
// two apart look at errno right after the call, where ENOENT means absent.
bool Exists(const std::string& path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

// A file that cannot be read counts as not holding the hash, so callers treat a read failure like
// a mismatch and leave things as they are.
bool HoldsHash(const std::string& path, std::uint64_t hash)
{
    std::string content;
    QString problem;
    return FileOps::ReadFile(path, &content, nullptr, &problem) && ContentHash::Of(content) == hash;
}

// A byte-order mark of UTF-16: such a file's items can only go back where they stood.
bool IsUtf16(const std::string& content)
{
    return content.size() >= 2 &&
           ((content[0] == '\xFF' && content[1] == '\xFE') || (content[0] == '\xFE' && content[1] == '\xFF'));
}

// The first free name of `path` and its variants ("stem-2.ext" ...) in its folder.
std::string FreeVariant(const std::string& path)
{
    const std::string folder = FileOps::DirectoryOf(path);
    const std::string name = FileOps::NameOf(path);
    // The search is bounded, and an empty result tells the caller that none of the 1000 names
    // could be used.
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const std::string candidate = FileOps::Join(folder, FileOps::NameVariant(name, attempt));
        // The errno test must directly follow Exists, before another call can overwrite it. A name
        // that could not be examined, for example for lack of permission, is passed over instead
        // of being taken for free.
        if (!Exists(candidate) && errno == ENOENT)
            return candidate;
    }
    return std::string();
}

// Keeps a file's modification time across a rewrite: its items without a time of their own take
// it as LastModificationTime, as they did before the run.
void KeepModified(const std::string& path, std::int64_t mtimeNs)
{
    // UTIME_OMIT leaves the access time untouched. The nanosecond count is split into whole
    // seconds and a remainder: 1500000000 becomes 1 second and 500000000 nanoseconds. The result
    // is not looked at, since the content is already in place by then.
    const struct timespec times[2] = {{0, UTIME_OMIT},
                                      {time_t(mtimeNs / 1000000000), long(mtimeNs % 1000000000)}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// A component of the file being rebuilt, for finding an inserted item's neighbours.
struct Placed
{
    // Byte offsets into the text being rebuilt, with end one past the last byte. RestoreParts
    // shifts them after each insertion, so they are valid only for the text as it stands at that
    // moment.
    std::size_t begin;
    std::size_t end;
    std::uint64_t hash;
};

// Lists the components of a file with the hash of their bytes, which is what ByNeighbours compares
// with the neighbour hashes in the history. A kind other than VCard is scanned as a calendar.
std::vector<Placed> Scan(const std::string& content, FileKind kind)
{
    const ComponentScan scan = kind == FileKind::VCard ? ComponentScanner::ScanVCards(content)
                                                       : ComponentScanner::ScanCalendar(content);
    std::vector<Placed> blocks;
    const std::string_view text(content);
    for (const Block& block : scan.blocks) {
        const bool whole = block.begin == 0 && block.end == text.size();
        blocks.push_back(
            Placed{block.begin, block.end,
                   ContentHash::Of(whole ? text : text.substr(block.begin, block.end - block.begin))});
    }
    return blocks;
}

// The order of the values matters: RestoreParts keeps the greatest one reached by an item's
// components, so an item with one component beside its neighbours and another at the end is
// reported as Appended. Exact must stay first, because it is the zero value a map entry starts
// with.
enum class Placement
{
    Exact,
    Neighbours,
    Appended,
};

// Where a component goes in `content` by its neighbours then: after the one it followed (and its
// gap), or before the one it preceded; the place both mark wins, then the one nearest to where it
// stood. -1 when neither neighbour is in the file.
std::int64_t ByNeighbours(const HistoryComponent& component, const std::vector<Placed>& blocks,
                          std::size_t contentSize)
{
    std::int64_t best = -1;
    int bestScore = 0;
    std::int64_t bestDistance = 0;
    // A higher score wins outright, and equal scores are settled by the distance to the old
    // offset. With offset 500 and two places of score 1 at 480 and 900, the distances are 20 and
    // 400, so 480 is kept. On equal distance the earlier place stays.
    auto consider = [&](std::int64_t position, int score) {
        const std::int64_t distance = std::abs(position - component.offset);
        if (score > bestScore || (score == bestScore && score > 0 && distance < bestDistance)) {
            best = position;
            bestScore = score;
            bestDistance = distance;
        }
    };
    // There is one more place than there are blocks: place 0 lies before the first block and the
    // last place lies after the final one. An empty file has a single place.
    for (std::size_t i = 0; i <= blocks.size(); ++i) {
        // The place between block i-1 and block i.
        const std::size_t from = i == 0 ? 0 : blocks[i - 1].end;
        const std::size_t to = i == blocks.size() ? contentSize : blocks[i].begin;
        // A neighbour hash of 0 stands for no neighbour on that side, so it matches the start of
        // the file here and the end of the file below.
        const bool beforeMatches = i > 0 ? blocks[i - 1].hash == component.before : component.before == 0;
        const bool afterMatches =
            i < blocks.size() ? blocks[i].hash == component.after : component.after == 0;
        if (!beforeMatches && !afterMatches)
            continue;
        // Only a real neighbour marks a place: the start or end of the file alone does not.
        const int score = (beforeMatches && (i > 0 || afterMatches) ? 1 : 0) +
                          (afterMatches && (i < blocks.size() || beforeMatches) ? 1 : 0);
        // For example, a component that was first in its file, and whose follower is gone, matches
        // at place 0 only through the start of the file. That scores 0 and is dropped. In a file
        // without blocks, a component that stood alone matches on both sides and scores 2.
        if (score == 0)
            continue;
        // The recorded gap is kept after the preceding block but capped at the start of the next
        // one, so the insertion cannot land inside it. With from 300, gap 5 and to 302, the
        // position is 302. If only the follower matches, the component goes directly before it.
        const std::int64_t position =
            beforeMatches ? std::min<std::int64_t>(std::int64_t(from) + component.gap, std::int64_t(to))
                          : std::int64_t(to);
        consider(position, score);
    }
    return best;
}
} // namespace

// One deletion to undo. Select fills in copyText and checks it against the recorded hash, and the
// part and server paths then work from that text without reading the copy again.
struct RunRestore::Item
{
    HistoryRecord record;
    std::string copyPath;
    std::string copyText;
};

// The server may be null. Part and file restores do not need it, and the two places that use it
// test for null first.
RunRestore::RunRestore(std::shared_ptr<PimStore> store, ServerItemRestorer* server)
    : m_store(std::move(store)), m_server(server)
{
}

// Returns true with empty contents when there is no Deleted Items folder or no history in it,
// since that is an ordinary state and not an error. Restore recognises the case by m_history still
// being null.
bool RunRestore::LoadHistory(RunHistory::Contents* contents, QString* problem)
{
    *contents = RunHistory::Contents();
    QString noFolder;
    const std::string deletedItems = m_store->DefaultFolder(PimStore::DeletedItemsNumber, &noFolder);
    if (deletedItems.empty() || !Exists(FileOps::Join(deletedItems, RunHistory::FileName())))
        return true; // nothing was ever deleted with a history
    // The other methods build the paths of the copies from this member, so it has to be set before
    // any of them runs.
    m_deletedItems = deletedItems;
    // The history object is opened once and kept, while its contents are read afresh on each call.
    // Restore relies on that to see lines appended in between.
    if (!m_history)
        m_history = m_store->History(problem);
    return m_history && m_history->Load(contents, problem);
}

// Matches the records to each run by run id, counts them by kind, and counts as restored those
// whose id has a back line. A run without any record of a deletion is left out of the list.
bool RunRestore::Summaries(std::vector<RunSummary>* runs, QString* problem)
{
    runs->clear();
    RunHistory::Contents contents;
    if (!LoadHistory(&contents, problem))
        return false;
    for (const HistoryRun& run : contents.runs) {
        RunSummary summary;
        summary.run = run;
        for (const HistoryRecord& record : contents.records) {
            if (record.Run() != run.id)
                continue;
            ++summary.kinds[record.kind];
            if (contents.back.count(record.id))
                ++summary.restored;
        }
        if (!summary.kinds.empty())
            runs->push_back(summary);
    }
    return true;
}

// Needs m_history to be set, which Restore makes sure of. A failed write is put in the report
// here. Callers stop on false before they change a target, but carry on when the change is already
// made and only the closing line is lost.
bool RunRestore::Log(const std::vector<std::string>& lines, RestoreReport* report)
{
    QString problem;
    if (m_history->Append(lines, &problem))
        return true;
    report->lines.push_back(QStringLiteral("could not write the history of deletions: %1").arg(problem));
    return false;
}

// Must be called only once the item is known to be at its target, because the copy is what a
// failed restore would be repeated from. The folder is synced once for the whole batch.
void RunRestore::Removed(const std::vector<std::string>& copies)
{
    for (const std::string& copy : copies)
        ::unlink(copy.c_str());
    if (!copies.empty())
        FileOps::SyncDirectory(m_deletedItems);
}

// Decides for each put-back without a back line whether its change had reached the target before
// the interruption. If it had, the leftover copy is removed and the missing back line written. If
// not, the record stays pending and Select may offer it again as an ordinary item.
void RunRestore::FinishEarlier(const RunHistory::Contents& contents, RestoreReport* report)
{
    // The map points into contents.records, which stays unchanged for the whole call.
    std::map<std::string, const HistoryRecord*> byId;
    for (const HistoryRecord& record : contents.records)
        byId[record.id] = &record;
    for (const HistoryPutBack& putBack : contents.pending) {
        const auto found = byId.find(putBack.id);
        if (found == byId.end())
            continue;
        const HistoryRecord& record = *found->second;
        const std::string copy = FileOps::Join(m_deletedItems, record.copy);
        // A copy that changed in Deleted Items since stays, and its restore stays unfinished.
        const bool copyGone = !Exists(copy) && errno == ENOENT;
        // Only a copy that still has its recorded hash counts as there. One that exists with other
        // content, or cannot be read, makes the loop skip the record, so it is not removed.
        const bool copyThere = !copyGone && HoldsHash(copy, record.copyHash);
        if (!copyGone && !copyThere)
            continue;
        bool done = false;
        std::string etag;
        switch (record.origin) {
        case HistoryRecord::Origin::File:
            // One rename (or a synced copy, then the removal): a copy gone is a copy moved.
            done = !copyThere || HoldsHash(putBack.target, putBack.hash);
            break;
        case HistoryRecord::Origin::Part:
            // The copy goes only after the file holds the item.
            done = !copyThere || HoldsHash(putBack.target, putBack.hash);
            break;
        case HistoryRecord::Origin::Server: {
            // RestoreServer removes the copy only after Put reported Done, so a missing copy is
            // taken to mean that the upload went through.
            if (!copyThere) {
                done = true;
            } else if (QString why; m_server && m_server->MayWrite(record.path, putBack.target, &why)) {
                bool answered = false;
                done = m_server->Exists(putBack.target, &etag, &answered);
            }
            break;
        }
        case HistoryRecord::Origin::Eds:
            break;
        }
        if (!done)
            continue;
        // The copy goes before the back line is written. If the process stops between the two, the
        // next restore finds the copy gone and only has to add the line.
        if (copyThere)
            Removed({copy});
        if (Log({RunHistory::BackLine(record.id, putBack.target, etag)}, report))
            report->lines.push_back(
                QStringLiteral("finished putting back %1 into %2, left unfinished by an earlier "
                               "restore")
                    .arg(QString::fromStdString(record.copy), Shown(putBack.target)));
    }
}

// Turns the choice into items ready to restore. It returns false only when the wanted run does not
// exist. A copy that cannot be used is noted as skipped in the report, and the rest go on.
bool RunRestore::Select(const RunHistory::Contents& contents, const RestoreChoice& choice,
                        std::vector<Item>* items, RestoreReport* report, QString* problem)
{
    std::string run;
    // The loop lets each record overwrite the previous one, so the run of the last record remains.
    // Runs that deleted nothing have no record and cannot be picked this way.
    if (choice.which == RestoreChoice::Which::LastRun) {
        for (const HistoryRecord& record : contents.records)
            run = record.Run(); // records come in the order they were written
        if (run.empty()) {
            *problem = QStringLiteral("no run has deleted anything in this store");
            return false;
        }
    } else if (choice.which == RestoreChoice::Which::Run) {
        run = choice.run;
        if (std::none_of(contents.records.begin(), contents.records.end(),
                         [&](const HistoryRecord& record) { return record.Run() == run; })) {
            *problem = QStringLiteral("no run \"%1\" deleted anything in this store")
                           .arg(QString::fromStdString(run));
            return false;
        }
    }
    // When single items are chosen, run stays empty, which also turns off the filter by run in the
    // loop below, so records of every run are looked at.
    report->run = run;
    std::set<std::string> wanted(choice.entryIds.begin(), choice.entryIds.end());
    std::set<std::string> found;
    for (const HistoryRecord& record : contents.records) {
        if (!run.empty() && record.Run() != run)
            continue;
        Item item{record, FileOps::Join(m_deletedItems, record.copy), std::string()};
        QString unread;
        // The copy is read once, and this same text is hashed and later restored, so the check
        // holds for the bytes actually used.
        const bool copyThere = FileOps::ReadFile(item.copyPath, &item.copyText, nullptr, &unread);
        if (choice.which == RestoreChoice::Which::Items) {
            // The copy's items as Deleted Items shows them, with their EntryIDs.
            if (!copyThere)
                continue;
            FileKind kind;
            if (!StoreFolder::ItemFileKind(record.copy, &kind))
                continue;
            const std::shared_ptr<StoreFile> file = StoreFile::OpenDetached(item.copyPath, kind);
            std::vector<ParsedItem> parsed;
            bool shared = false;
            bool chosen = false;
            if (ItemParser::ReadFile(*file, false, &parsed, &shared)) {
                for (const ParsedItem& one : parsed) {
                    const std::string entryId =
                        QString::fromStdU16String(std::u16string(one.values.Text(MemberId::EntryID)))
                            .toStdString();
                    // One wanted EntryID selects the whole copy, even if it holds several items.
                    // The loop still goes through the others, so that each wanted EntryID in it is
                    // marked as found and not reported as missing at the end.
                    if (wanted.count(entryId)) {
                        chosen = true;
                        found.insert(entryId);
                    }
                }
            }
            if (!chosen)
                continue;
        }
        const QString name = QString::fromStdString(record.copy);
        // This test comes before the one for a missing copy. A restored item normally has no copy
        // left, and would otherwise be reported as no longer in Deleted Items instead of restored
        // already.
        if (contents.back.count(record.id)) {
            report->lines.push_back(QStringLiteral("skipped %1: restored already, to %2")
                                        .arg(name, Shown(contents.back.at(record.id))));
            ++report->skipped;
        } else if (!copyThere) {
            report->lines.push_back(QStringLiteral("skipped %1: it is no longer in Deleted Items").arg(name));
            ++report->skipped;
        } else if (ContentHash::Of(item.copyText) != record.copyHash) {
            report->lines.push_back(
                QStringLiteral("skipped %1: it changed in Deleted Items since the run").arg(name));
            ++report->skipped;
        } else if (record.origin == HistoryRecord::Origin::Eds) {
            report->lines.push_back(
                QStringLiteral(
                    "skipped %1: items of the Evolution Data Server are not restorable; it stays in "
                    "Deleted Items")
                    .arg(name));
            ++report->skipped;
        } else {
            items->push_back(std::move(item));
        }
    }
    // When items are chosen by EntryID, a record whose copy is gone was passed over silently
    // above, because its EntryIDs can no longer be read. Such a request shows up here.
    for (const std::string& entryId : wanted)
        if (!found.count(entryId)) {
            report->lines.push_back(
                QStringLiteral("skipped %1: no item of a recorded run in Deleted Items has this "
                               "EntryID")
                    .arg(QString::fromStdString(entryId)));
            ++report->skipped;
        }
    return true;
}

// Judges a path from the history before anything is written there. It must be a plain absolute
// path to an item file, and its real location must lie in one of the store's item folders but not
// in Deleted Items.
bool RunRestore::SafeTarget(const std::string& path, QString* why) const
{
    // An absolute path of plain segments (no ".", ".." or empty one) naming an item file.
    bool plain = !path.empty() && path[0] == '/';
    std::size_t start = 1;
    // The comparison is <= so that a trailing slash yields one last empty segment and is refused.
    // In "/a//b.ics" the first segment is "a", the next starts at index 3 and is empty, and the
    // loop ends with plain false.
    while (plain && start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        const std::string segment = path.substr(start, slash - start);
        plain = !segment.empty() && segment != "." && segment != "..";
        start = slash + 1;
    }
    FileKind kind;
    const std::string name = FileOps::NameOf(path);
    if (!plain || name.empty() || name[0] == '.' || !StoreFolder::ItemFileKind(name, &kind)) {
        *why = QStringLiteral("%1 is no item file's path").arg(Shown(path));
        return false;
    }
    // Inside an item folder of the store, as the folders' real paths go; the nearest folder of it
    // that exists stands for it.
    std::string folder = FileOps::DirectoryOf(path);
    std::string real;
    // Climbs until a folder resolves, since the original folder may have been removed and would be
    // created again by the restore. If /s/Cal/Sub is gone, /s/Cal is judged in its place. The root
    // is its own parent, which ends the climb with an empty path.
    while (!folder.empty() && (real = FileOps::RealPath(folder)).empty())
        folder = FileOps::DirectoryOf(folder) == folder ? std::string() : FileOps::DirectoryOf(folder);
    const std::string deletedItems = FileOps::RealPath(m_deletedItems);
    // The character after the common prefix must be a slash, so /s/Calendar2 does not count as
    // inside /s/Calendar. An empty outer path, from a folder that did not resolve, contains
    // nothing.
    auto within = [](const std::string& inner, const std::string& outer) {
        return !outer.empty() &&
               (inner == outer || (inner.size() > outer.size() &&
                                   inner.compare(0, outer.size(), outer) == 0 && inner[outer.size()] == '/'));
    };
    const std::vector<std::string> folders = m_store->ItemFolders();
    const bool inside = !real.empty() &&
                        std::any_of(folders.begin(), folders.end(),
                                    [&](const std::string& f) { return within(real, FileOps::RealPath(f)); });
    // Deleted Items is ruled out separately because it may itself be among the item folders or lie
    // below one.
    if (!inside || within(real, deletedItems)) {
        *why = QStringLiteral("%1 lies outside the store's folders").arg(Shown(path));
        return false;
    }
    return true;
}

// Restores an item whose whole file was moved away, by moving the copy back under its old name or
// a free variant of it. An existing file at the old path is left alone.
void RunRestore::RestoreFile(Item& item, bool dryRun, RestoreReport* report)
{
    const HistoryRecord& record = item.record;
    const QString name = QString::fromStdString(record.copy);
    QString why;
    if (!SafeTarget(record.path, &why)) {
        report->lines.push_back(QStringLiteral("skipped %1: %2").arg(name, why));
        ++report->skipped;
        return;
    }
    const std::string target = FreeVariant(record.path);
    if (target.empty()) {
        report->lines.push_back(QStringLiteral("failed to restore %1: no free file name beside %2")
                                    .arg(name, Shown(record.path)));
        ++report->failed;
        return;
    }
    const QString where = target == record.path
                              ? Shown(target)
                              : QStringLiteral("%1 (its name %2 is taken)")
                                    .arg(Shown(target), QString::fromStdString(FileOps::NameOf(record.path)));
    // All checks up to here only read, so a dry run reports the same refusals as a real one. Its
    // items count as restored although nothing was written.
    if (dryRun) {
        report->lines.push_back(QStringLiteral("would restore %1 to %2").arg(name, where));
        ++report->restored;
        return;
    }
    QString problem;
    const std::string folder = FileOps::DirectoryOf(target);
    if (!Exists(folder) && !FileOps::MakeDirectories(folder, &problem)) {
        report->lines.push_back(QStringLiteral("failed to restore %1: %2").arg(name, problem));
        ++report->failed;
        return;
    }
    // The line is written before the move, so that a stop right after it leaves a trace
    // FinishEarlier can follow. If it cannot be written, the copy stays where it is.
    if (!Log({RunHistory::PutBackLine(
                 HistoryPutBack{record.id, target, std::int64_t(item.copyText.size()), record.copyHash})},
             report)) {
        ++report->failed;
        return;
    }
    std::string moved;
    if (!FileOps::MoveInto(item.copyPath, folder, FileOps::NameOf(target), &moved, &problem)) {
        report->lines.push_back(QStringLiteral("failed to restore %1: %2").arg(name, problem));
        ++report->failed;
        return;
    }
    // The path is built from the name MoveInto reports, not from the one asked for, so the history
    // and the report name the file that really exists.
    const std::string finalPath = FileOps::Join(folder, moved);
    // The result is not needed, since the file has already moved. If this line is lost, the
    // put-back stays pending, and a later restore finds the copy gone and closes it.
    Log({RunHistory::BackLine(record.id, finalPath, std::string())}, report);
    report->lines.push_back(
        QStringLiteral("restored %1 to %2").arg(name, finalPath == record.path ? Shown(finalPath) : where));
    ++report->restored;
}

// Puts all chosen items of one file back in a single rewrite. It first tries to rebuild the file
// exactly as it was before the run, and falls back to placing each component by its neighbours, or
// at the end. The new text is built in memory, so a refusal on the way leaves the restored items'
// copies untouched.
void RunRestore::RestoreParts(const std::string& path, std::vector<Item*>& items,
                              const RunHistory::Contents& contents, bool dryRun, RestoreReport* report)
{
    // Gives every item of the group the same outcome, because the file is written with all of them
    // or not at all.
    auto fail = [&](const QString& why, bool skipped) {
        for (Item* item : items) {
            report->lines.push_back(
                QStringLiteral("%1 %2: %3")
                    .arg(skipped ? QStringLiteral("skipped") : QStringLiteral("failed to restore"),
                         QString::fromStdString(item->record.copy), why));
            ++(skipped ? report->skipped : report->failed);
        }
    };
    QString problem;
    if (!SafeTarget(path, &problem))
        return fail(problem, true);
    // The result needs no test, because SafeTarget has already accepted the name as that of an
    // item file.
    FileKind kind;
    StoreFolder::ItemFileKind(FileOps::NameOf(path), &kind);

    // Deletions journalled in the file and not yet cut out of it are finished first (this
    // process's own, or an earlier run's), so that the file on disk is the one its readers see.
    if (!dryRun && Exists(path)) {
        const std::shared_ptr<StoreFile> live = StoreFile::Open(path, kind);
        const bool journal = Exists(
            FileOps::Join(FileOps::DirectoryOf(path), DeletionJournal::NameFor(FileOps::NameOf(path))));
        std::string ignored;
        // Read has to come before PendingDeletions in this condition, as the count is asked of the
        // file just read. The text itself is not wanted here, because the content is read from
        // disk again after Compact.
        if ((live->DeletingHere() ||
             (journal && live->Read(&ignored, true, &problem) && live->PendingDeletions() > 0)) &&
            !live->Compact(&problem))
            return fail(
                QStringLiteral("could not finish the deletions pending in %1: %2").arg(Shown(path), problem),
                false);
    }

    std::string content;
    FileIdentity identity;
    const bool existed = Exists(path);
    if (existed && !FileOps::ReadFile(path, &content, &identity, &problem))
        return fail(problem, false);
    if (!existed) {
        // The file went with its last item: its layout is in the history.
        const auto remains = contents.remains.find(path);
        // Without a recorded layout the content stays empty, and the file is then built from the
        // copies alone.
        if (remains != contents.remains.end())
            content = remains->second;
    }

    // The components to put back, in the order they stood, each with its item.
    struct Piece
    {
        const HistoryComponent* component;
        Item* item;
        std::string bytes;
    };
    std::vector<Piece> pieces;
    for (Item* item : items)
        for (const HistoryComponent& component : item->record.components) {
            // The order of the tests matters: the sign is checked before the cast to unsigned, and
            // the range before substr, which throws for a start beyond the end. The hash then
            // proves that the bytes are the recorded component. One mismatch skips the whole
            // group.
            if (component.copyOffset < 0 ||
                std::uint64_t(component.copyOffset) + component.length > item->copyText.size() ||
                ContentHash::Of(std::string_view(item->copyText)
                                    .substr(std::size_t(component.copyOffset), component.length)) !=
                    component.hash)
                return fail(QStringLiteral("its copy does not hold what the history names"), true);
            pieces.push_back(
                Piece{&component, item,
                      item->copyText.substr(std::size_t(component.copyOffset), component.length)});
        }
    // The rebuild below needs ascending offsets. Being stable, the sort keeps components with
    // equal offsets in the order they were collected.
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
        return a.component->offset < b.component->offset;
    });

    // Where nothing else touched the file, every piece goes back at its offset, and the file is
    // then exactly what it was before the run. In offset order each piece's offset counts the
    // pieces before it, so the file is rebuilt in one pass.
    bool exact = std::all_of(items.begin(), items.end(), [&](const Item* item) {
        // Offsets of different items can only be combined if they refer to the same state of the
        // file, which equal size and hash show. Restore creates a group together with its first
        // item, so front() exists.
        return item->record.baseSize == items.front()->record.baseSize &&
               item->record.baseHash == items.front()->record.baseHash;
    });
    std::string rebuilt;
    const bool utf16 = IsUtf16(content);
    if (exact) {
        rebuilt.reserve(std::size_t(std::max<std::int64_t>(items.front()->record.baseSize, 0)));
        std::size_t taken = 0; // bytes of `content` in `rebuilt`
        for (const Piece& piece : pieces) {
            // Take a file that had 100 bytes and lost 10 at offset 20 and 5 at offset 60, leaving
            // 85. The first piece copies 20 bytes and brings rebuilt to 30. The second copies 60 -
            // 30 = 30 more and brings it to 65, with taken at 50. The remaining 35 bytes complete
            // the 100.
            const std::int64_t between = piece.component->offset - std::int64_t(rebuilt.size());
            // A negative distance means the pieces overlap, and a distance beyond the content
            // means the file is now too short. Either way the recorded offsets no longer fit.
            if (between < 0 || taken + std::uint64_t(between) > content.size()) {
                exact = false;
                break;
            }
            rebuilt.append(content, taken, std::size_t(between));
            taken += std::size_t(between);
            // The copy holds a UTF-16 file's item as UTF-8; in the file it is UTF-16 again.
            rebuilt += utf16 ? TextCharsets::ToUtf16(piece.bytes, content) : piece.bytes;
        }
        if (exact)
            rebuilt.append(content, taken, std::string::npos);
    }
    // Offsets that fit prove nothing by themselves, because the file may have been edited without
    // changing its length. Only a result with the size and hash from before the run is accepted as
    // exact.
    exact = exact && std::int64_t(rebuilt.size()) == items.front()->record.baseSize &&
            ContentHash::Of(rebuilt) == items.front()->record.baseHash;

    std::map<const Item*, Placement> placement;
    if (exact) {
        for (const Item* item : items)
            placement[item] = Placement::Exact;
    } else {
        // The way below inserts the bytes of the copy unconverted, which would put UTF-8 in the
        // middle of UTF-16 text.
        if (utf16)
            return fail(QStringLiteral("%1 is UTF-16 text and changed since the run").arg(Shown(path)), true);
        // Starts again from the current content and discards whatever the exact attempt had
        // assembled.
        rebuilt = content;
        std::vector<Placed> blocks = Scan(rebuilt, kind);
        // Follows the line ends already in the file. Text with any CRLF, or none at all to go by,
        // gets CRLF, and other text gets a bare LF.
        const char* lineBreak = rebuilt.find("\r\n") != std::string::npos || rebuilt.empty() ? "\r\n" : "\n";
        for (const Piece& piece : pieces) {
            std::int64_t position = ByNeighbours(*piece.component, blocks, rebuilt.size());
            Placement how = Placement::Neighbours;
            if (position < 0) {
                how = Placement::Appended;
                // Ends an unfinished last line first, so that the first line of the component does
                // not become a continuation of it.
                if (!rebuilt.empty() && rebuilt.back() != '\n' && rebuilt.back() != '\r')
                    rebuilt += lineBreak;
                position = std::int64_t(rebuilt.size());
                if (kind == FileKind::Calendar) {
                    // Inside the file's last calendar, before its END line; a file without one
                    // gets the item's calendar frame from its copy.
                    const std::size_t end = rebuilt.rfind("END:VCALENDAR");
                    // Accepted only at the start of a line, so the same words inside a property's
                    // text are not taken for the end of the calendar.
                    if (end != std::string::npos && (end == 0 || rebuilt[end - 1] == '\n')) {
                        position = std::int64_t(end);
                    } else {
                        const std::string& copy = piece.item->copyText;
                        // Everything in the copy before its first component is the frame, meaning
                        // the calendar's opening line and what follows it. With a copyOffset of
                        // 120, the first 120 bytes are taken over. The piece came from this item,
                        // so it has at least one component.
                        const std::size_t frameEnd =
                            std::size_t(piece.item->record.components.front().copyOffset);
                        const std::string frame = copy.substr(0, frameEnd);
                        rebuilt += frame;
                        // The position is taken between writing the frame and the END line, so the
                        // component ends up inside the new calendar.
                        position = std::int64_t(rebuilt.size());
                        rebuilt += std::string("END:VCALENDAR") + lineBreak;
                        blocks = Scan(rebuilt, kind);
                    }
                }
            }
            // A new entry starts as Exact, the lowest value, so the first component sets it and
            // later ones can only raise it.
            if (placement[piece.item] < how)
                placement[piece.item] = how;
            rebuilt.insert(std::size_t(position), piece.bytes);
            for (Placed& block : blocks) {
                // For 40 bytes inserted at 100, a block at 100 to 150 moves to 140 to 190, while
                // one at 60 to 100 stays, as its end is not beyond the position. A block that
                // spans the position keeps its begin and only grows.
                if (std::int64_t(block.begin) >= position)
                    block.begin += piece.bytes.size();
                if (std::int64_t(block.end) > position)
                    block.end += piece.bytes.size();
            }
            const auto at =
                std::lower_bound(blocks.begin(), blocks.end(), std::size_t(position),
                                 [](const Placed& block, std::size_t p) { return block.begin < p; });
            // The inserted component joins the list, so that the next piece can find it as its
            // neighbour, which matters when several adjacent items were deleted. Inserting at the
            // lower bound keeps the list sorted, and ByNeighbours depends on that to treat
            // consecutive entries as adjacent.
            blocks.insert(at, Placed{std::size_t(position), std::size_t(position) + piece.bytes.size(),
                                     piece.component->hash});
        }
    }

    auto describe = [&](const Item* item) {
        switch (placement[item]) {
        case Placement::Exact:
            return QStringLiteral("into %1, where it stood").arg(Shown(path));
        case Placement::Neighbours:
            return QStringLiteral("into %1, which changed since the run: beside its neighbours there")
                .arg(Shown(path));
        default:
            return QStringLiteral("into %1, which changed since the run: at its end").arg(Shown(path));
        }
    };
    if (dryRun) {
        for (const Item* item : items) {
            report->lines.push_back(QStringLiteral("would restore %1 %2")
                                        .arg(QString::fromStdString(item->record.copy), describe(item)));
            ++report->restored;
        }
        return;
    }

    std::vector<std::string> lines;
    // The hash of the new content goes into every put-back line. After an interruption,
    // FinishEarlier compares the file with it to learn whether the rewrite took place.
    const std::uint64_t hash = ContentHash::Of(rebuilt);
    for (const Item* item : items)
        lines.push_back(RunHistory::PutBackLine(
            HistoryPutBack{item->record.id, path, std::int64_t(rebuilt.size()), hash}));
    const std::string folder = FileOps::DirectoryOf(path);
    if (!Exists(folder) && !FileOps::MakeDirectories(folder, &problem))
        return fail(problem, false);
    // Has to succeed before the file is replaced, since without these lines an interrupted rewrite
    // would not be recognised, and a repeated restore could insert the items twice.
    if (!Log(lines, report))
        return fail(QStringLiteral("the history cannot be written"), false);
    // A deletion journal still beside the file describes no deletion of what it holds now (those
    // pending were carried out above; this one outlived a file that went, or the file changed
    // under it). Rewritten to its content before the run, the file might match it again: it goes.
    if (Exists(FileOps::Join(folder, DeletionJournal::NameFor(FileOps::NameOf(path)))))
        DeletionJournal(path).Remove();
    // The copies are still in Deleted Items at this point, so after a failure here the restore can
    // be tried again.
    if (!FileOps::Replace(path, rebuilt, &problem))
        return fail(problem, false);
    // A file that had to be created again has no earlier time in identity to carry over.
    if (existed)
        KeepModified(path, identity.mtimeNs);
    std::vector<std::string> copies;
    lines.clear();
    for (const Item* item : items) {
        copies.push_back(item->copyPath);
        lines.push_back(RunHistory::BackLine(item->record.id, path, std::string()));
    }
    // The copies go only after the file holds their items, and the back lines follow last.
    // Stopping between any of these steps leaves a state that FinishEarlier can complete.
    Removed(copies);
    Log(lines, report);
    for (const Item* item : items) {
        report->lines.push_back(
            QStringLiteral("restored %1 %2").arg(QString::fromStdString(item->record.copy), describe(item)));
        ++report->restored;
    }
}

// Uploads the copy to its old address, or to a newly made one if that is taken, and removes the
// copy once the server has accepted it.
void RunRestore::RestoreServer(Item& item, bool dryRun, RestoreReport* report)
{
    const HistoryRecord& record = item.record;
    const QString name = QString::fromStdString(record.copy);
    if (!m_server) {
        report->lines.push_back(
            QStringLiteral("skipped %1: it was deleted from a server, and the profile's server "
                           "account is not open here")
                .arg(name));
        ++report->skipped;
        return;
    }
    QString why;
    // Asked before the dry run returns, so that a dry run shows the same refusal a real restore
    // would meet.
    if (!m_server->MayWrite(record.path, record.href, &why)) {
        report->lines.push_back(QStringLiteral("skipped %1: %2").arg(name, why));
        ++report->skipped;
        return;
    }
    if (dryRun) {
        report->lines.push_back(
            QStringLiteral("would restore %1 to %2").arg(name, QString::fromStdString(record.href)));
        ++report->restored;
        return;
    }
    std::string href = record.href;
    // Tries the old address first and then up to two generated ones. Each round logs the address
    // it is about to use, so the history names the right one if the upload is interrupted.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!Log({RunHistory::PutBackLine(
                     HistoryPutBack{record.id, href, std::int64_t(item.copyText.size()), record.copyHash})},
                 report))
            break;
        std::string etag;
        QString problem;
        const ServerItemRestorer::PutOutcome outcome = m_server->Put(href, item.copyText, &etag, &problem);
        if (outcome == ServerItemRestorer::PutOutcome::Done) {
            Removed({item.copyPath});
            Log({RunHistory::BackLine(record.id, href, etag)}, report);
            report->lines.push_back(
                QStringLiteral("restored %1 to %2%3")
                    .arg(name, QString::fromStdString(href),
                         href == record.href ? QString() : QStringLiteral(" (its address was taken)")));
            ++report->restored;
            return;
        }
        // Ends the attempts at once, since another address is the answer only to one that is
        // taken.
        if (outcome == ServerItemRestorer::PutOutcome::Failed) {
            report->lines.push_back(QStringLiteral("failed to restore %1: %2").arg(name, problem));
            ++report->failed;
            return;
        }
        // Taken: a fresh address in the same collection.
        std::string collection = record.path;
        if (collection.empty() || collection.back() != '/')
            collection += '/';
        const std::string extension = record.kind == "contact" ? ".vcf" : ".ics";
        // Joins two 32-bit random numbers into one 64-bit value, the first as the upper half,
        // which makes a clash with an existing name very unlikely. The cast must come before the
        // shift, as a 32-bit value cannot be shifted by 32.
        href = collection + "restored-" +
               ContentHash::Hex((std::uint64_t(QRandomGenerator::system()->generate()) << 32) |
                                QRandomGenerator::system()->generate()) +
               extension;
        // The permission given earlier was for the old address, so the new one is checked as well
        // before the next round uses it.
        if (!m_server->MayWrite(record.path, href, &why))
            break;
    }
    // Reached when three addresses were taken, when the new one may not be written, or when the
    // put-back line could not be logged.
    report->lines.push_back(QStringLiteral("failed to restore %1: no free address for it").arg(name));
    ++report->failed;
}

// Returns false only when the history cannot be used or the choice names no recorded run. Items
// that were skipped or failed still give true, so a caller has to read the report to learn of
// them.
bool RunRestore::Restore(const RestoreChoice& choice, RestoreReport* report, QString* problem)
{
    *report = RestoreReport();
    RunHistory::Contents contents;
    if (!LoadHistory(&contents, problem))
        return false;
    if (!m_history) {
        *problem = QStringLiteral("no run has deleted anything in this store");
        return false;
    }
    // A dry run leaves unfinished put-backs alone, because completing them removes copies and
    // writes to the history.
    if (!choice.dryRun && !contents.pending.empty()) {
        FinishEarlier(contents, report);
        // The contents in memory lack the back lines just written. Without a second load, Select
        // would not know that those items are restored already.
        if (!LoadHistory(&contents, problem))
            return false;
    }
    std::vector<Item> items;
    if (!Select(contents, choice, &items, report, problem))
        return false;

    // Items of one file go back together: one rewrite per file.
    std::map<std::string, std::vector<Item*>> byFile;
    // The map sorts by path, so this list keeps the files in the order in which the history first
    // names them.
    std::vector<std::string> fileOrder;
    for (Item& item : items) {
        switch (item.record.origin) {
        case HistoryRecord::Origin::File:
            RestoreFile(item, choice.dryRun, report);
            break;
        case HistoryRecord::Origin::Part:
            if (!byFile.count(item.record.path))
                fileOrder.push_back(item.record.path);
            // Stores pointers into items, which is safe to do because the vector no longer grows
            // once Select has filled it.
            byFile[item.record.path].push_back(&item);
            break;
        case HistoryRecord::Origin::Server:
            RestoreServer(item, choice.dryRun, report);
            break;
        // Select has already reported such items as skipped and does not pass them on, so nothing
        // is left to do here.
        case HistoryRecord::Origin::Eds:
            break;
        }
    }
    // Runs after the loop above, when every group is complete. Handling a file at its first item
    // would mean rewriting it once for each one.
    for (const std::string& path : fileOrder)
        RestoreParts(path, byFile[path], contents, choice.dryRun, report);
    return true;
}
