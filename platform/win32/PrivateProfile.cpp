#include "platform/win32/PrivateProfile.h"

#include "platform/posix/FileReplace.h"
#include "platform/portable/IniDocument.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Larger files are not settings files: they read as missing and are never rewritten.
constexpr std::int64_t kLargestFile = std::int64_t(1) << 30;
// New files are private to the user, like the data folder that holds them.
constexpr mode_t kNewFileMode = 0600;

enum class FileState
{
    Read,
    Missing,
    Unreadable,
};

// Reads a regular file whole. A folder, a pipe or a device is unreadable, and is never opened in a
// way that could block.
FileState ReadFile(const std::string& path, std::string& text, mode_t* mode)
{
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? FileState::Missing : FileState::Unreadable;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kLargestFile) {
        close(fd);
        return FileState::Unreadable;
    }
    if (mode)
        *mode = info.st_mode & 07777;
    text.clear();
    text.reserve(static_cast<std::size_t>(info.st_size));
    char chunk[65536];
    for (;;) {
        ssize_t count = read(fd, chunk, sizeof(chunk));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 || static_cast<std::int64_t>(text.size()) + count > kLargestFile) {
            close(fd);
            return FileState::Unreadable;
        }
        if (count == 0)
            break;
        text.append(chunk, static_cast<std::size_t>(count));
    }
    close(fd);
    return FileState::Read;
}

} // namespace

DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue, char* returned,
                               DWORD size, const char* fileName)
{
    if (!returned || size == 0)
        return 0;
    // Windows drops the blanks at the end of the default, too.
    std::string_view result = defaultValue ? defaultValue : "";
    while (!result.empty() && (result.back() == ' ' || result.back() == '\t' || result.back() == '\r' ||
                               result.back() == '\v' || result.back() == '\f'))
        result.remove_suffix(1);

    std::string text;
    std::string value;
    if (section && key && fileName && *fileName && ReadFile(fileName, text, nullptr) == FileState::Read &&
        IniDocument(std::move(text)).Get(section, key, &value))
        result = value;
    // A value holding a zero byte ends there, as the caller's text would.
    result = result.substr(0, result.find('\0'));
    std::size_t length = result.size() < size - 1 ? result.size() : size - 1;
    std::memcpy(returned, result.data(), length);
    returned[length] = '\0';
    return static_cast<DWORD>(length);
}

BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* fileName)
{
    if (!section || !key || !fileName || !*fileName)
        return 0;
    IniDocument probe;
    if (!probe.Set(section, key, value))
        return 0; // a name or value that would break the file: nothing is read or written

    // A symbolic link stays a link: the file it names is the one read and replaced.
    const std::string path = FollowFileLinks(fileName);
    std::string text;
    mode_t mode = kNewFileMode;
    const FileState state = ReadFile(path, text, &mode);
    if (state == FileState::Unreadable)
        return 0; // never replace what could not be read: its content would be lost

    IniDocument document(text);
    document.Set(section, key, value);
    if (document.Text() == text)
        return 1; // nothing to change (or nothing to remove)
    return ReplaceFileContent(path, document.Text(), mode) == 0 ? 1 : 0;
}
