/*
 * Reads a directory into sorted lists of item files and sub-directories, and hands them out as
 * item entries or as further folders to walk. Items go through TakeListing and Entries,
 * sub-folders through TakeListing and the checks in SubFolders; both share the listing held in
 * Reads. Directories are told apart by device and inode: the lineage catches loops upwards, the
 * walk's map a second path to the same place. Reads and Walk are changed without a lock, so
 * folders that share them must not be used from two threads at once.
 */
#include "platform/outlook/store/StoreFolder.h"

#include "platform/outlook/store/FileOps.h"
#include "platform/outlook/base/StandinLog.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <set>
#include <sys/stat.h>

struct StoreFolder::Listing
{
    std::vector<std::string> files;
    std::vector<std::string> directories;
    // Names with a leading dot, kept so that Entries can look for a file's journal without going
    // to the disk again.
    std::set<std::string> hidden;
};

namespace {
// The suffix must be in lower case, as only the name's ASCII letters are folded. A name that is
// nothing but the suffix does not match: ".vcf" has 4 characters, and more than 4 are needed.
bool EndsWithNoCase(const std::string& name, std::string_view suffix)
{
    if (name.size() <= suffix.size())
        return false;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        char c = name[name.size() - suffix.size() + i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != suffix[i])
            return false;
    }
    return true;
}

using Listing = StoreFolder::Listing;

// Lists a directory: item file names, sub-directory names (both sorted by name) and the hidden
// names. Entries whose type the directory does not tell are looked at with stat.
Listing List(const std::string& path)
{
    Listing listing;
    DIR* directory = ::opendir(path.c_str());
    if (!directory) {
        // A folder of the store that was never made holds nothing; reading does not make it.
        if (errno != ENOENT)
            StandinLog::Report(QStringLiteral("cannot read folder %1: %2")
                                   .arg(FileOps::Display(path), FileOps::ErrorText(errno)));
        return listing;
    }
    while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.') {
            if (name != "." && name != "..")
                listing.hidden.insert(name);
            continue;
        }
        unsigned char type = entry->d_type;
        if (type == DT_LNK || type == DT_UNKNOWN) {
            struct stat st;
            // stat follows links, so a link to a directory counts as a directory; a dangling link
            // fails here.
            if (::stat(FileOps::Join(path, name).c_str(), &st) != 0) {
                StandinLog::Report(
                    QStringLiteral("skipped %1: %2")
                        .arg(FileOps::Display(FileOps::Join(path, name)), FileOps::ErrorText(errno)));
                continue;
            }
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        FileKind kind;
        if (type == DT_DIR)
            listing.directories.push_back(name);
        else if (StoreFolder::ItemFileKind(name, &kind))
            listing.files.push_back(name); // a FIFO or device so named is refused when read
    }
    ::closedir(directory);
    // readdir promises no order. Sorting compares bytes, so "B.vcf" comes before "a.vcf".
    std::sort(listing.files.begin(), listing.files.end());
    std::sort(listing.directories.begin(), listing.directories.end());
    return listing;
}

bool Identify(const std::string& path, std::pair<std::uint64_t, std::uint64_t>* id)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return false;
    *id = {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
    return true;
}

// The path with every symbolic link resolved; empty when it cannot be.
std::string RealPath(const std::string& path)
{
    return FileOps::RealPath(path);
}

// Compares text, so both paths must be resolved already. The added slash keeps "/a/bc" from
// counting as inside "/a/b"; an empty folder holds nothing.
bool Within(const std::string& path, const std::string& folder)
{
    return !folder.empty() && (path == folder || path.rfind(folder + "/", 0) == 0);
}
} // namespace

StoreFolder::StoreFolder(std::string path, const std::string& deletedItems)
    : m_path(std::move(path)), m_reads(std::make_shared<Reads>())
{
    DirectoryId id;
    if (Identify(m_path, &id))
        m_lineage.push_back(id);
    // A walk of Deleted Items itself (or of a folder in it) enters what it likes.
    const std::string real = deletedItems.empty() ? std::string() : RealPath(deletedItems);
    if (!Within(RealPath(m_path), real))
        m_deletedItems = real;
}

StoreFolder::StoreFolder(std::string path, std::vector<DirectoryId> lineage, std::shared_ptr<Walk> walk)
    : m_path(std::move(path)), m_lineage(std::move(lineage)), m_reads(std::make_shared<Reads>()),
      m_walk(std::move(walk))
{
}

std::shared_ptr<const StoreFolder::Listing> StoreFolder::TakeListing(bool forItems) const
{
    Reads& reads = *m_reads;
    // A reference into the shared Reads, so the mark set at the end is seen by copies of this
    // folder. Items, sub-folders, items again: the first call lists, the second reuses that
    // listing, the third finds its flag set and lists afresh.
    bool& taken = forItems ? reads.itemsTaken : reads.foldersTaken;
    if (!reads.current || taken) {
        reads.current = std::make_shared<const Listing>(List(m_path));
        reads.itemsTaken = false;
        reads.foldersTaken = false;
    }
    taken = true;
    return reads.current;
}

QString StoreFolder::Name() const
{
    return FileOps::Display(FileOps::NameOf(m_path));
}

// `kind` is written only when the result is true.
bool StoreFolder::ItemFileKind(const std::string& name, FileKind* kind)
{
    if (EndsWithNoCase(name, ".vcf") || EndsWithNoCase(name, ".vcard")) {
        *kind = FileKind::VCard;
        return true;
    }
    if (EndsWithNoCase(name, ".ics") || EndsWithNoCase(name, ".ical")) {
        *kind = FileKind::Calendar;
        return true;
    }
    return false;
}

std::vector<StoreFolder> StoreFolder::SubFolders() const
{
    // At the top, each listing of the sub-folders starts a new read of the tree.
    std::shared_ptr<Walk> walk = m_walk;
    if (!walk) {
        walk = std::make_shared<Walk>();
        walk->deletedItems = m_deletedItems;
        if (!m_lineage.empty())
            walk->reachedBy.emplace(m_lineage.front(), m_path);
    }
    std::vector<StoreFolder> folders;
    const std::shared_ptr<const Listing> listing = TakeListing(false);
    for (const std::string& name : listing->directories) {
        const std::string path = FileOps::Join(m_path, name);
        DirectoryId id;
        // A directory that has vanished since it was listed is left out without a report.
        if (!Identify(path, &id))
            continue;
        // Must come before the look into the map, which holds the folders above too and would
        // report a loop as a second path.
        if (std::find(m_lineage.begin(), m_lineage.end(), id) != m_lineage.end()) {
            StandinLog::Report(QStringLiteral("skipped folder %1: it leads back to a folder above it")
                                   .arg(FileOps::Display(path)));
            continue;
        }
        // The same path listed again (a second walk of this folder's sub-folders) is the same
        // folder; another path to a directory reached already is not followed.
        const auto reached = walk->reachedBy.emplace(id, path).first;
        // emplace keeps an existing entry, so the first path wins: if "a" and "b" link to one
        // directory, "a" is followed and "b" is reported.
        if (reached->second != path) {
            StandinLog::Report(QStringLiteral("skipped folder %1: it is %2, read already")
                                   .arg(FileOps::Display(path), FileOps::Display(reached->second)));
            continue;
        }
        if (!walk->deletedItems.empty() && Within(RealPath(path), walk->deletedItems)) {
            // The folder is not entered, so its entry goes; otherwise another link to it would be
            // reported as read already.
            walk->reachedBy.erase(reached);
            StandinLog::Report(
                QStringLiteral("skipped folder %1: it leads into Deleted Items").arg(FileOps::Display(path)));
            continue;
        }
        // Each sub-folder gets its own copy, so siblings never count as being above one another.
        std::vector<DirectoryId> lineage = m_lineage;
        lineage.push_back(id);
        folders.push_back(StoreFolder(path, std::move(lineage), walk));
    }
    return folders;
}

// Leaves itemsTaken unset, so repeated looks ahead return the same listing until a walk of items
// takes it.
std::shared_ptr<const StoreFolder::Listing> StoreFolder::NextItemListing() const
{
    Reads& reads = *m_reads;
    if (!reads.current || reads.itemsTaken) {
        reads.current = std::make_shared<const Listing>(List(m_path));
        reads.itemsTaken = false;
        reads.foldersTaken = false;
    }
    return reads.current;
}

std::vector<StoreFolder::ItemFileEntry> StoreFolder::Entries(const Listing& listing) const
{
    std::vector<ItemFileEntry> files;
    files.reserve(listing.files.size());
    for (const std::string& name : listing.files) {
        FileKind kind;
        // The result can be ignored: List keeps only names that this function accepted, so `kind`
        // is set.
        ItemFileKind(name, &kind);
        files.push_back(ItemFileEntry{FileOps::Join(m_path, name), kind,
                                      listing.hidden.count(DeletionJournal::NameFor(name)) > 0});
    }
    return files;
}

std::vector<StoreFolder::ItemFileEntry> StoreFolder::ItemFiles() const
{
    return Entries(*TakeListing(true));
}

std::vector<StoreFolder::ItemFileEntry> StoreFolder::ItemFilesAhead() const
{
    return Entries(*NextItemListing());
}
