#include "platform/posix/FileReplace.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kMaxLinks = 40;

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string FollowFileLinks(const std::string& path)
{
    std::string current = path;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat info;
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        std::vector<char> target(std::size_t(info.st_size > 0 ? info.st_size : PATH_MAX) + 1);
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0 || std::size_t(length) >= target.size())
            return current;
        const std::string next(target.data(), std::size_t(length));
        current = next[0] == '/' ? next : FolderOf(current) + "/" + next;
    }
    return current;
}

int SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int result = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return result;
}

int ReplaceFileContent(const std::string& path, std::string_view data, unsigned newFileMode,
                       const std::int64_t* modifiedNs)
{
    const std::string target = FollowFileLinks(path);
    const std::string folder = FolderOf(target);
    struct stat info;
    const mode_t mode = ::stat(target.c_str(), &info) == 0 ? (info.st_mode & 07777) : mode_t(newFileMode);
    // A hidden name, so that a temporary file left by a crash is never taken for a data file; the
    // target's name in it is cut so that the whole name stays within the file system's limit.
    std::string temporary = folder + "/." + NameOf(target).substr(0, 200) + ".replace-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    // The mode is set on the open file, past the umask, before any content is in it.
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, data);
    if (ok && modifiedNs) {
        std::int64_t seconds = *modifiedNs / 1000000000;
        std::int64_t nanoseconds = *modifiedNs % 1000000000;
        if (nanoseconds < 0) {
            nanoseconds += 1000000000;
            --seconds;
        }
        const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(seconds), long(nanoseconds)}};
        // A time the file system cannot hold leaves the write's own: the content matters more.
        ::futimens(fd, times);
    }
    ok = ok && ::fsync(fd) == 0;
    int error = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return error;
    }
    return SyncFolder(folder);
}

bool WriteAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(std::size_t(written));
    }
    return true;
}
