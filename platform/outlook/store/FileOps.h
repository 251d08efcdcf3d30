#pragma once
// The file operations the store is built on, each with the care a store needs: reads that never
// block or run away on an odd file, and writes that are on disk (file and directory entry
// synced) when they return, or that fail leaving nothing half done. A symbolic link to a file
// stays a link: what is read, replaced, moved or removed is the file it names (FileReplace.h).

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct FileIdentity
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t mtimeNs = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

class FileOps
{
public:
    // Larger files are not read at all: far beyond any real address book or calendar export.
    static constexpr std::int64_t MaxFileSize = std::int64_t(512) << 20;

    // Reads a regular file whole. FIFOs, devices and directories are refused without opening
    // them for long; `problem` says why a file was not read.
    static bool ReadFile(const std::string& path, std::string* content, FileIdentity* identity,
                         QString* problem);
    // The identity of the file now; false when it is gone or not a regular file.
    static bool Identify(const std::string& path, FileIdentity* identity);
    // Asks the system to bring files into memory ahead of their reads, all at once and in the
    // order their contents lie on the disk (their inode numbers), when the first of them is not
    // in memory yet: on a cold cache many reads are then under way together, in one sweep. Files
    // that cannot be opened are passed over; nothing is read here.
    static void AskAhead(const std::vector<std::string>& paths);
    // Reads `length` bytes at `offset`; false when the file is shorter or unreadable.
    static bool ReadRange(const std::string& path, std::int64_t offset, std::size_t length, std::string* out);

    // Writes a new file into `directory` under `name`, or under "stem-2.ext", "stem-3.ext" ... when
    // that name is taken; never replaces a file. Synced when it returns unless `sync` is false (for
    // bulk writes that sync the whole file system once at the end); `finalName` is the name used.
    static bool WriteNew(const std::string& directory, const std::string& name, std::string_view data,
                         std::string* finalName, QString* problem, bool sync = true);
    // A new file in two steps, for a write that must not show before something else is on disk:
    // WriteHidden writes the data, synced, under a hidden name in `directory` (readers skip it);
    // PublishNoReplace then gives it the name `path` in the same directory, unless that name is
    // taken, and syncs the directory. PublishNoReplace returns 0 or the errno of the failure
    // (EEXIST when the name is taken); on failure the hidden file stays for the caller to remove.
    static bool WriteHidden(const std::string& directory, const std::string& name, std::string_view data,
                            std::string* hidden, QString* problem);
    static int PublishNoReplace(const std::string& hidden, const std::string& path);
    // Opens the journal at `path` to append lines to it. One whose first line is `magic` is
    // carried on: a last line that a crash cut short stays a line of its own, as `lead` receives
    // the line break that ends it. Any other file there holds no entry of the journal (its first
    // line was cut short) and a new journal takes its place: `lead` then holds its first line and
    // `created` is set, for the caller to sync the folder. -1, with errno, on failure.
    static int OpenJournal(const std::string& path, std::string_view magic, std::string* lead, bool* created);
    // Syncs the file system that holds `path`.
    static bool SyncFileSystem(const std::string& path);
    // Replaces the file's content atomically (temporary file, sync, rename, directory sync),
    // keeping its permissions, and with `modifiedNs` giving it that modification time:
    // ReplaceFileContent (platform/posix/FileReplace.h). Through a symbolic link the file it
    // names is replaced; the link stays.
    static bool Replace(const std::string& path, std::string_view data, QString* problem,
                        const std::int64_t* modifiedNs = nullptr);
    // The path with every symbolic link resolved; empty when it cannot be (it does not exist).
    static std::string RealPath(const std::string& path);
    // Moves a file into `directory` under `name` (or a free variant) without replacing anything.
    // Across file systems the file is copied and synced before the original goes. Through a
    // symbolic link the file it names is moved, and then the link is removed.
    static bool MoveInto(const std::string& path, const std::string& directory, const std::string& name,
                         std::string* finalName, QString* problem);
    // Removes a file and syncs its directory; through a symbolic link the file it names, and then
    // the link.
    static bool Remove(const std::string& path, QString* problem);
    static bool SyncDirectory(const std::string& directory);
    // Creates the directory and its missing parents with mode 0700.
    static bool MakeDirectories(const std::string& path, QString* problem);
    // Whether this process may write the file or directory.
    static bool Writable(const std::string& path);

    // A path as text for messages.
    static QString Display(const std::string& path);

    static std::string DirectoryOf(const std::string& path);
    static std::string NameOf(const std::string& path);
    static std::string Join(const std::string& directory, const std::string& name);
    // "stem-2.ext" for attempt 2 and so on; attempt 1 is the name itself.
    static std::string NameVariant(const std::string& name, int attempt);
    static QString ErrorText(int error);

private:
    // Removes the link `path` once the file it named, `file`, has gone (nothing when `path` is
    // no link), and syncs its directory.
    static bool RemoveLink(const std::string& path, const std::string& file, QString* problem);
};
