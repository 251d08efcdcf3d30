#include "platform/outlook/store/FileBackend.h"

#include "platform/outlook/base/StandinLog.h"
#include "platform/outlook/store/FileOps.h"
#include "platform/outlook/store/DeletionJournal.h"
#include "platform/outlook/store/FolderReadAhead.h"
#include "platform/outlook/store/StoreFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Deletions that an earlier run journalled but did not get to cut out of their files (it was
// killed between the two) are finished by the first deletion of the next run in the store,
// whichever file that is in: readers apply such a journal and show its items as gone, so no
// later run would ever delete in that file again, and the items would stay in the file and in
// Deleted Items both. A journal left by a rewrite killed after writing the file goes too. Once
// this has run, the files on disk are as an uninterrupted run left them.
void FinishEarlierDeletions(const PimStore& store)
{
    namespace fs = std::filesystem;
    static const std::string kJournal = DeletionJournal::NameFor(std::string());
    const std::string_view suffix = std::string_view(kJournal).substr(1); // ".pimstore-journal"
    for (const int number : {10, 9, 13, 12}) {
        QString problem;
        const std::string folder = store.DefaultFolder(number, &problem);
        if (folder.empty())
            continue;
        std::error_code error;
        for (fs::recursive_directory_iterator entry(folder, fs::directory_options::skip_permission_denied, error), end;
             !error && entry != end; entry.increment(error)) {
            const std::string name = entry->path().filename().string();
            if (name.size() <= suffix.size() + 1 || name[0] != '.' ||
                std::string_view(name).substr(name.size() - suffix.size()) != suffix || store.InDeletedItems(folder))
                continue;
            const std::string fileName = name.substr(1, name.size() - 1 - suffix.size());
            const std::string path = FileOps::Join(entry->path().parent_path().string(), fileName);
            const std::string extension = fs::path(fileName).extension().string();
            const FileKind kind =
                extension == ".vcf" || extension == ".vcard" ? FileKind::VCard : FileKind::Calendar;
            const std::shared_ptr<StoreFile> file = StoreFile::Open(path, kind);
            if (file->DeletingHere())
                continue;
            std::string content;
            if (!file->Read(&content, true, &problem))
                continue;
            if (file->PendingDeletions() == 0) {
                // A journal of another content: the rewrite it was for was cut short after the
                // file was written, or another program changed the file since.
                file->DropStaleJournal();
                continue;
            }
            if (!file->Compact(&problem))
                StandinLog::Report(QStringLiteral("could not finish the deletions of an earlier run in %1: %2")
                                       .arg(FileOps::Display(path), problem));
        }
    }
}

// An item of a store file. An item of a file with others holds the file's shared state (one
// snapshot and journal for all its items); an item alone in its file only its path, so that a
// folder of a hundred thousand files keeps nothing per file while it is read.
class StoredFileItem : public StoredItem
{
public:
    StoredFileItem(std::shared_ptr<PimStore> store, std::shared_ptr<StoreFile> shared, std::string path,
                   FileKind kind, std::vector<BlockRef> blocks, bool inDeletedItems)
        : m_store(std::move(store)), m_shared(std::move(shared)), m_path(std::move(path)), m_kind(kind),
          m_blocks(std::move(blocks)), m_inDeletedItems(inDeletedItems)
    {
    }

    QString Described() const override
    {
        return QStringLiteral("an item of %1").arg(FileOps::Display(m_path));
    }

    DeleteOutcome Delete() override
    {
        QString problem;
        std::string deletedItems;
        std::shared_ptr<RunHistory> history;
        if (!m_inDeletedItems) {
            deletedItems = m_store->DeletedItems(&problem);
            // Where the item came from goes into the history with its copy, so that the run can
            // be undone.
            history = deletedItems.empty() ? nullptr : m_store->History(&problem);
            if (!history) {
                Refused(problem);
                return DeleteOutcome::NotWritable;
            }
        }
        if (m_store->FirstDeletion())
            FinishEarlierDeletions(*m_store);
        // An item alone in its file takes up the file's state only now; one sharing it has it already.
        const std::shared_ptr<StoreFile> file = m_shared ? m_shared : StoreFile::Open(m_path, m_kind);
        const DeleteOutcome outcome = file->Delete(&m_blocks, deletedItems, &problem, history);
        if (outcome != DeleteOutcome::Done)
            Refused(problem);
        return outcome;
    }

private:
    void Refused(const QString& problem) const
    {
        StandinLog::Report(QStringLiteral("did not delete %1: %2").arg(Described(), problem));
    }

    std::shared_ptr<PimStore> m_store;
    std::shared_ptr<StoreFile> m_shared;
    std::string m_path;
    FileKind m_kind;
    std::vector<BlockRef> m_blocks; // where the item was last found in its file
    bool m_inDeletedItems;
};

class FileItemWalk : public ItemWalk
{
public:
    FileItemWalk(std::shared_ptr<PimStore> store, std::vector<StoreFolder::ItemFileEntry> files,
                 bool inDeletedItems, const ItemClass* only)
        : m_store(std::move(store)), m_reader(std::move(files)), m_inDeletedItems(inDeletedItems),
          m_filtered(only != nullptr), m_only(only ? *only : ItemClass::Contact)
    {
    }

    bool Next(BackendItem* item) override
    {
        // Files are read a bounded window ahead of the walk, so a large folder never sits in
        // memory twice.
        while (m_pending.empty() && m_reader.More()) {
            FolderReadAhead::FileItems next = m_reader.TakeNext();
            m_file = std::move(next.file);
            m_fileShared = next.shared;
            for (ParsedItem& parsed : next.items)
                if (!m_filtered || parsed.itemClass == m_only)
                    m_pending.push_back(std::move(parsed));
        }
        if (m_pending.empty()) {
            m_file.reset();
            return false;
        }
        ParsedItem& parsed = m_pending.front();
        item->itemClass = parsed.itemClass;
        item->values = std::move(parsed.values);
        item->stored = std::make_unique<StoredFileItem>(m_store, m_fileShared ? m_file : nullptr, m_file->Path(),
                                                        m_file->Kind(), std::move(parsed.blocks), m_inDeletedItems);
        m_pending.pop_front();
        return true;
    }

private:
    std::shared_ptr<PimStore> m_store;
    FolderReadAhead m_reader;
    bool m_inDeletedItems;
    std::shared_ptr<StoreFile> m_file; // the file being read
    bool m_fileShared = false;         // its items share its state
    std::deque<ParsedItem> m_pending;
    bool m_filtered;
    ItemClass m_only;
};

// Whether `line` starts with `marker`, upper-case ASCII, in any case.
bool StartsWithNoCase(const char* line, std::string_view marker)
{
    for (std::size_t i = 0; i < marker.size(); ++i) {
        char c = line[i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c != marker[i])
            return false;
    }
    return true;
}

// How many lines of the file at `path` start with one of `markers`, read in chunks without
// parsing; 0 when the file cannot be read (the walk reports that).
long CountLineStarts(const std::string& path, const std::vector<std::string_view>& markers)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    std::size_t longest = 0;
    for (std::string_view marker : markers)
        longest = std::max(longest, marker.size());
    constexpr std::size_t kChunk = FileFolder::kScanChunk;
    std::vector<char> buffer(kChunk + longest);
    const auto matches = [&](const char* line, std::size_t left) {
        for (std::string_view marker : markers)
            if (left >= marker.size() && StartsWithNoCase(line, marker))
                return true;
        return false;
    };
    long count = 0;
    std::size_t kept = 0; // the start of a line the last chunk cut short, at the buffer's front
    bool midLine = false; // the buffer starts inside a line
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data() + kept, kChunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            if (kept > 0 && matches(buffer.data(), kept))
                ++count;
            break;
        }
        const char* const end = buffer.data() + kept + std::size_t(got);
        const char* line = buffer.data();
        kept = 0;
        if (midLine) {
            const char* newline = static_cast<const char*>(std::memchr(line, '\n', std::size_t(end - line)));
            if (!newline)
                continue;
            line = newline + 1;
            midLine = false;
        }
        while (line < end) {
            const std::size_t left = std::size_t(end - line);
            if (left < longest) {
                // Too short to tell yet: the next chunk decides.
                std::memmove(buffer.data(), line, left);
                kept = left;
                break;
            }
            if (matches(line, left))
                ++count;
            const char* newline = static_cast<const char*>(std::memchr(line, '\n', left));
            if (!newline) {
                midLine = true;
                break;
            }
            line = newline + 1;
        }
    }
    ::close(fd);
    return count;
}

// The calendar folders and the kind of item each shows.
constexpr std::pair<int, ItemClass> kCalendarFolders[] = {
    {9, ItemClass::Appointment},
    {13, ItemClass::Task},
    {12, ItemClass::Note},
};
} // namespace

std::shared_ptr<BackendFolder> FileBackend::DefaultFolder(int number)
{
    QString problem;
    const std::string path = m_store->DefaultFolder(number, &problem);
    if (path.empty()) {
        StandinLog::Report(problem);
        return nullptr;
    }
    // A walk from another folder never enters Deleted Items, wherever a link in it leads.
    QString noDeletedItems;
    const std::string deletedItems = m_store->DefaultFolder(PimStore::DeletedItemsNumber, &noDeletedItems);
    for (const auto& [calendarNumber, kind] : kCalendarFolders) {
        if (calendarNumber != number)
            continue;
        std::vector<StoreFolder> sources{StoreFolder(path, deletedItems)};
        const auto identity = [](const std::string& folder) {
            const std::string real = FileOps::RealPath(folder);
            return real.empty() ? folder : real;
        };
        std::vector<std::string> seen{identity(path)};
        for (const auto& [other, otherKind] : kCalendarFolders) {
            QString missing;
            const std::string otherPath = other == number ? std::string() : m_store->DefaultFolder(other, &missing);
            // Two folders a profile keeps in one directory show it once each, by kind.
            if (otherPath.empty() || std::find(seen.begin(), seen.end(), identity(otherPath)) != seen.end())
                continue;
            seen.push_back(identity(otherPath));
            sources.emplace_back(otherPath, deletedItems);
        }
        return std::make_shared<FileFolder>(m_store, std::move(sources), kind);
    }
    return std::make_shared<FileFolder>(m_store, StoreFolder(path, deletedItems));
}

std::unique_ptr<ItemWalk> FileFolder::Walk()
{
    std::vector<StoreFolder::ItemFileEntry> files;
    for (const StoreFolder& source : m_sources) {
        std::vector<StoreFolder::ItemFileEntry> more = source.ItemFiles();
        files.insert(files.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    return std::make_unique<FileItemWalk>(m_store, std::move(files), m_store->InDeletedItems(m_sources.front().Path()),
                                          m_filtered ? &m_only : nullptr);
}

long FileFolder::ItemCount()
{
    static const std::vector<std::string_view> kAll{"BEGIN:VCARD", "BEGIN:VEVENT", "BEGIN:VTODO",
                                                    "BEGIN:VJOURNAL"};
    std::vector<std::string_view> markers = kAll;
    if (m_filtered)
        markers = {m_only == ItemClass::Appointment ? "BEGIN:VEVENT"
                   : m_only == ItemClass::Task      ? "BEGIN:VTODO"
                                                    : "BEGIN:VJOURNAL"};
    long count = 0;
    for (std::size_t source = 0; source < m_sources.size(); ++source) {
        for (const StoreFolder::ItemFileEntry& file : m_sources[source].ItemFilesAhead()) {
            // A calendar folder shows no vCard's items.
            if (m_filtered && file.kind != FileKind::Calendar)
                continue;
            struct stat st;
            if (::stat(file.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
            if (st.st_size > kOneItemBytes)
                count += CountLineStarts(file.path, markers);
            else if (st.st_size > 0 && (!m_filtered || source == 0))
                ++count;
        }
    }
    return count;
}

std::vector<std::shared_ptr<BackendFolder>> FileFolder::SubFolders()
{
    // Sub-folders of the same name in the sources are one sub-folder, named as its first.
    std::vector<std::vector<StoreFolder>> merged;
    for (const StoreFolder& source : m_sources) {
        for (StoreFolder& folder : source.SubFolders()) {
            auto same = std::find_if(merged.begin(), merged.end(), [&](const std::vector<StoreFolder>& group) {
                return group.front().Name() == folder.Name();
            });
            if (same == merged.end())
                merged.push_back({std::move(folder)});
            else
                same->push_back(std::move(folder));
        }
    }
    std::vector<std::shared_ptr<BackendFolder>> folders;
    for (std::vector<StoreFolder>& group : merged) {
        if (m_filtered)
            folders.push_back(std::make_shared<FileFolder>(m_store, std::move(group), m_only));
        else
            folders.push_back(std::make_shared<FileFolder>(m_store, std::move(group.front())));
    }
    return folders;
}
