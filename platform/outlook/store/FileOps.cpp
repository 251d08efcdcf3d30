/*
 * Does file work on plain POSIX calls: whole reads, new files that are written under a hidden name
 * and then renamed into place, and moves and removals followed by a directory sync. WriteTemporary
 * puts the data down and LinkNoReplace gives it a name without overwriting another file; WriteNew
 * runs both in one call, while WriteHidden and PublishNoReplace let a caller act in between.
 * Failures travel as errno, which is turned into text for `problem` before cleanup calls can
 * change it. The counter behind the temporary names is the one piece of state kept between calls.
 */
#include "platform/outlook/store/FileOps.h"

#include "platform/posix/FileReplace.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <utility>

namespace {
FileIdentity IdentityOf(const struct stat& st)
{
    // Seconds and nanoseconds are folded into one number, so 2 s and 5 ns become 2000000005 and
    // two writes within the same second can still differ.
    return FileIdentity{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), std::int64_t(st.st_size),
                        std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// A hidden name in the target's directory: readers skip names starting with ".", so a
// temporary file left by a crash is never taken for an item file.
std::string TemporaryPath(const std::string& directory, const std::string& name)
{
    // The process id keeps two processes apart and the counter two calls in one process: for
    // "a.ics" in process 4211 the first name is ".a.ics.pimstore-tmp-4211-1".
    static unsigned counter = 0;
    return FileOps::Join(directory, "." + name + ".pimstore-tmp-" + std::to_string(::getpid()) + "-" +
                                        std::to_string(++counter));
}

// Writes `data` to a new temporary file in `directory` and syncs it.
bool WriteTemporary(const std::string& directory, const std::string& name, std::string_view data, mode_t mode,
                    std::string* temporary, QString* problem, bool sync = true)
{
    *temporary = TemporaryPath(directory, name);
    // O_EXCL makes a leftover with the same name, possible once a process id is used again, an
    // error instead of a file to write into.
    const int fd = ::open(temporary->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        *problem = FileOps::ErrorText(errno);
        return false;
    }
    const bool ok = WriteAll(fd, data) && (!sync || ::fsync(fd) == 0);
    // Saved here because close and unlink below may set errno themselves.
    const int error = errno;
    ::close(fd);
    if (!ok) {
        ::unlink(temporary->c_str());
        *problem = FileOps::ErrorText(error);
    }
    return ok;
}

// Gives `from` the name `to` unless `to` exists. 0, or the errno of the failure (EEXIST when
// taken, EXDEV across file systems).
int LinkNoReplace(const std::string& from, const std::string& to)
{
    // The kernel tests for the name and renames in one step, so no other process can take the name
    // in between.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the no-replace rename: a hard link fails as well when the name is taken.
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    ::unlink(from.c_str());
    return 0;
}
} // namespace

QString FileOps::Display(const std::string& path)
{
    // Bytes that are not valid UTF-8 come out as replacement characters, so the result cannot be
    // turned back into a path.
    return QString::fromUtf8(path.data(), int(path.size()));
}

QString FileOps::ErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

std::string FileOps::DirectoryOf(const std::string& path)
{
    // "a.ics" gives ".", "/a.ics" gives "/" and "/x/a.ics" gives "/x"; the root case is apart
    // because cutting at slash 0 would leave an empty string.
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string FileOps::NameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FileOps::Join(const std::string& directory, const std::string& name)
{
    // Without this case an empty directory would put a slash in front and turn a relative name
    // into one at the root.
    if (directory.empty())
        return name;
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

std::string FileOps::NameVariant(const std::string& name, int attempt)
{
    if (attempt <= 1)
        return name;
    // The last dot splits the name, so "a.b.ics" at attempt 2 becomes "a.b-2.ics". A dot in first
    // place starts a hidden name, not an extension: ".notes" becomes ".notes-2".
    const std::size_t dot = name.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string stem = hasExtension ? name.substr(0, dot) : name;
    const std::string extension = hasExtension ? name.substr(dot) : std::string();
    return stem + "-" + std::to_string(attempt) + extension;
}

bool FileOps::ReadFile(const std::string& path, std::string* content, FileIdentity* identity,
                       QString* problem)
{
    // Non-blocking, so that a FIFO named like an item file cannot stall the reader.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *problem = ErrorText(errno);
        return false;
    }
    // Asked of the open descriptor, not the path, so the file checked is the one that is read even
    // if the name is given to another meanwhile.
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *problem = QStringLiteral("not a regular file");
        return false;
    }
    // Must come before the resize below, which allocates as much memory as the file claims to
    // need.
    if (st.st_size > MaxFileSize) {
        ::close(fd);
        *problem = QStringLiteral("larger than %1 MB").arg(MaxFileSize >> 20);
        return false;
    }
    content->clear();
    content->resize(std::size_t(st.st_size));
    std::size_t filled = 0;
    for (;;) {
        ssize_t got;
        if (filled < content->size()) {
            got = ::read(fd, content->data() + filled, content->size() - filled);
        } else {
            // Read past the size fstat gave: the file may have grown meanwhile (within the limit).
            char more[4096];
            // If fstat said 100 bytes and the file has grown to 150, the first read fills 100,
            // this one appends 50 and the next returns 0, which ends the loop. At the limit, got
            // is set to 0 so that a file that keeps growing cannot hold the loop.
            got = std::int64_t(filled) < MaxFileSize ? ::read(fd, more, sizeof more) : 0;
            if (got > 0) {
                content->append(more, std::size_t(got));
                filled += std::size_t(got);
                continue;
            }
        }
        if (got < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            *problem = ErrorText(error);
            return false;
        }
        if (got == 0)
            break;
        filled += std::size_t(got);
    }
    // Cuts the buffer when the file shrank meanwhile: with 100 bytes expected and 60 read, the 40
    // unfilled ones go.
    content->resize(filled);
    // The identity from before the read: a change while reading then shows as a change later.
    if (identity)
        *identity = IdentityOf(st);
    ::close(fd);
    return true;
}

bool FileOps::Identify(const std::string& path, FileIdentity* identity)
{
    struct stat st;
    // stat follows symbolic links, as the open in ReadFile does, so the identities from both
    // describe the same file and can be compared.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    *identity = IdentityOf(st);
    return true;
}

bool FileOps::ReadRange(const std::string& path, std::int64_t offset, std::size_t length, std::string* out)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    // `out` has the full length from here on, even when the read stops early; after a false return
    // its tail holds no file data.
    out->resize(length);
    std::size_t filled = 0;
    while (filled < length) {
        const ssize_t got = ::pread(fd, out->data() + filled, length - filled, offset + std::int64_t(filled));
        if (got < 0 && errno == EINTR)
            continue;
        // End of file and a real error both stop here; the count compared at the end turns either
        // into false.
        if (got <= 0)
            break;
        filled += std::size_t(got);
    }
    ::close(fd);
    return filled == length;
}

bool FileOps::SyncFileSystem(const std::string& path)
{
    // syncfs accepts a descriptor of any file or directory on the file system, so read access to
    // `path` is enough.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::syncfs(fd) == 0;
    ::close(fd);
    return ok;
}

bool FileOps::SyncDirectory(const std::string& directory)
{
    const int error = SyncFolder(directory);
    // SyncFolder hands its error back as a value; putting it in errno lets callers here treat this
    // like a system call and pass errno to ErrorText.
    errno = error;
    return error == 0;
}

bool FileOps::WriteNew(const std::string& directory, const std::string& name, std::string_view data,
                       std::string* finalName, QString* problem, bool sync)
{
    std::string temporary;
    if (!WriteTemporary(directory, name, data, 0600, &temporary, problem, sync))
        return false;
    // The data is written once, above; a taken name repeats just the naming, with "a.ics",
    // "a-2.ics", "a-3.ics" and so on, up to 1000 tries.
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const std::string candidate = NameVariant(name, attempt);
        const int error = LinkNoReplace(temporary, Join(directory, candidate));
        if (error == EEXIST)
            continue;
        if (error != 0) {
            ::unlink(temporary.c_str());
            *problem = ErrorText(error);
            return false;
        }
        // A name that may not be on disk is taken away again, so that a caller told of failure
        // does not also find the file there.
        if (sync && !SyncDirectory(directory)) {
            *problem = ErrorText(errno);
            ::unlink(Join(directory, candidate).c_str());
            return false;
        }
        if (finalName)
            *finalName = candidate;
        return true;
    }
    ::unlink(temporary.c_str());
    *problem = QStringLiteral("no free file name");
    return false;
}

bool FileOps::WriteHidden(const std::string& directory, const std::string& name, std::string_view data,
                          std::string* hidden, QString* problem)
{
    // `hidden` receives the path with its directory, which is the form PublishNoReplace takes as
    // its first argument.
    return WriteTemporary(directory, name, data, 0600, hidden, problem);
}

int FileOps::PublishNoReplace(const std::string& hidden, const std::string& path)
{
    const int error = LinkNoReplace(hidden, path);
    if (error != 0)
        return error;
    if (!SyncDirectory(DirectoryOf(path))) {
        // Not surely on disk: the file goes back to its hidden name, as if never given its own.
        const int syncError = errno;
        if (::rename(path.c_str(), hidden.c_str()) != 0)
            ::unlink(path.c_str());
        return syncError;
    }
    return 0;
}

std::string FileOps::RealPath(const std::string& path)
{
    // With a null buffer realpath allocates the result itself, hence the free below once it is
    // copied.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return std::string();
    std::string real(resolved);
    std::free(resolved);
    return real;
}

bool FileOps::Replace(const std::string& path, std::string_view data, QString* problem,
                      const std::int64_t* modifiedNs)
{
    const int error = ReplaceFileContent(path, data, 0600, modifiedNs);
    if (error != 0) {
        *problem = ErrorText(error);
        return false;
    }
    return true;
}

bool FileOps::MoveInto(const std::string& path, const std::string& directory, const std::string& name,
                       std::string* finalName, QString* problem)
{
    // Through a symbolic link the file it names moves; the link, which would name nothing, goes
    // once the file is safely in its new place.
    const std::string file = FollowFileLinks(path);
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const std::string candidate = NameVariant(name, attempt);
        // Trying the rename and reading its error, rather than looking for the name first, leaves
        // no gap in which another file could take it.
        const int error = LinkNoReplace(file, Join(directory, candidate));
        if (error == EEXIST)
            continue;
        if (error == EXDEV) {
            // Another file system: a synced copy first, so that a crash leaves the item twice
            // rather than nowhere.
            std::string content;
            std::string written;
            // WriteNew gets `name`, not `candidate`, since it runs its own search for a free
            // variant, and `written` is what it settled on. As the copy goes through ReadFile, a
            // file above MaxFileSize cannot cross file systems.
            if (!ReadFile(file, &content, nullptr, problem) ||
                !WriteNew(directory, name, content, &written, problem))
                return false;
            if (!Remove(path, problem)) {
                ::unlink(Join(directory, written).c_str());
                SyncDirectory(directory);
                return false;
            }
            if (finalName)
                *finalName = written;
            return true;
        }
        if (error != 0) {
            *problem = ErrorText(error);
            return false;
        }
        // The rename changed two directories: one gained the entry and the other lost it, and both
        // changes have to reach the disk.
        if (!SyncDirectory(directory) || !SyncDirectory(DirectoryOf(file))) {
            *problem = ErrorText(errno);
            return false;
        }
        if (!RemoveLink(path, file, problem))
            return false;
        if (finalName)
            *finalName = candidate;
        return true;
    }
    *problem = QStringLiteral("no free file name");
    return false;
}

bool FileOps::Remove(const std::string& path, QString* problem)
{
    // Resolved before the unlink, as the target's path is needed both to sync its directory and to
    // tell RemoveLink whether there was a link.
    const std::string file = FollowFileLinks(path);
    if (::unlink(file.c_str()) != 0) {
        *problem = ErrorText(errno);
        return false;
    }
    if (!SyncDirectory(DirectoryOf(file))) {
        *problem = ErrorText(errno);
        return false;
    }
    return RemoveLink(path, file, problem);
}

bool FileOps::RemoveLink(const std::string& path, const std::string& file, QString* problem)
{
    // Equal paths mean that no link was followed, so the caller's own unlink or rename has already
    // dealt with this name.
    if (file == path)
        return true;
    // Either call leaves its failure in errno, so one message serves both.
    if (::unlink(path.c_str()) != 0 || !SyncDirectory(DirectoryOf(path))) {
        *problem = ErrorText(errno);
        return false;
    }
    return true;
}

bool FileOps::MakeDirectories(const std::string& path, QString* problem)
{
    std::size_t position = 0;
    while (position != std::string::npos) {
        // Starting one past the last slash skips the leading one: "/a/b" yields "/a" and then,
        // when no slash is left, the whole "/a/b". An empty path makes nothing and fails the stat
        // below.
        position = path.find('/', position + 1);
        const std::string part = path.substr(0, position);
        if (part.empty())
            continue;
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            *problem = ErrorText(errno);
            return false;
        }
    }
    struct stat st;
    // EEXIST above is also what mkdir reports when a plain file has the name, so the end result is
    // checked here.
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        *problem = QStringLiteral("not a directory");
        return false;
    }
    return true;
}

bool FileOps::Writable(const std::string& path)
{
    // AT_EACCESS asks with the effective user and group, the ones an actual open is judged by;
    // plain access would use the real ones.
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

int FileOps::OpenJournal(const std::string& path, std::string_view magic, std::string* lead, bool* created)
{
    lead->clear();
    *created = false;
    int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
    // One byte longer than `magic`, to include the line break: a first line that merely begins
    // with `magic` does not match.
    std::string first(magic.size() + 1, '\0');
    if (fd >= 0 && (::pread(fd, first.data(), first.size(), 0) != ssize_t(first.size()) ||
                    first != std::string(magic) + "\n")) {
        ::close(fd);
        fd = -1;
        ::unlink(path.c_str());
        // Makes a discarded file look like a missing one, so both go on to the creation below,
        // while other open errors return -1.
        errno = ENOENT;
    }
    if (fd >= 0) {
        struct stat st;
        // Starts as a line break so that an empty `lead` is the result when the last byte cannot
        // be read.
        char last = '\n';
        if (::fstat(fd, &st) == 0 && st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) == 1 &&
            last != '\n')
            *lead = "\n";
        return fd;
    }
    if (errno != ENOENT)
        return -1;
    // O_EXCL fails if another process has created the journal since the open above. The new file
    // is still empty: the caller has to write `lead` before its first entry.
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
        *created = true;
        *lead = std::string(magic) + "\n";
    }
    return fd;
}

void FileOps::AskAhead(const std::vector<std::string>& paths)
{
    if (paths.empty())
        return;
    // A first byte that can be had without waiting for the disk says the files are in memory
    // already, as they are on every read but the first: then nothing more is asked.
    {
        const int fd = ::open(paths.front().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            return;
        char byte;
        iovec buffer{&byte, 1};
        // RWF_NOWAIT makes the read fail with EAGAIN when it would have to wait for the disk.
        const ssize_t got = ::preadv2(fd, &buffer, 1, 0, RWF_NOWAIT);
        // Anything but EAGAIN ends the work here, including 0 bytes from an empty file and the
        // error of a file system that does not support the flag.
        const bool inMemory = got >= 0 || errno != EAGAIN;
        ::close(fd);
        if (inMemory)
            return;
    }
    // The descriptors stay open together until the end, so a long list can reach the process's
    // limit; opens beyond it fail and those files are passed over.
    std::vector<std::pair<std::uint64_t, int>> opened; // inode, descriptor
    opened.reserve(paths.size());
    for (const std::string& path : paths) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            continue;
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            continue;
        }
        opened.emplace_back(std::uint64_t(st.st_ino), fd);
    }
    // Pairs compare by their first member, so files with inodes 90, 12 and 40 are asked for as 12,
    // 40, 90.
    std::sort(opened.begin(), opened.end());
    for (const auto& [inode, fd] : opened)
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_WILLNEED);
    // Closing waits until the whole list has been asked for, so that nothing comes between the
    // requests; a length of 0 in them means up to the end of the file.
    for (const auto& [inode, fd] : opened)
        ::close(fd);
}
