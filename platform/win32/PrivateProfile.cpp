#include "platform/win32/PrivateProfile.h"

#include "platform/win32/FileReplace.h"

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

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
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

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

char FoldCase(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    return true;
}

enum class LineKind
{
    Other, // blank, comment, no "=", or an empty key name
    Section,
    Key,
};

struct ParsedLine
{
    LineKind kind = LineKind::Other;
    std::string_view name;
    std::string_view value;
};

ParsedLine ParseLine(std::string_view line)
{
    ParsedLine parsed;
    std::string_view text = Trim(line);
    if (text.empty() || text.front() == ';' || text.front() == '#')
        return parsed;
    if (text.front() == '[') {
        std::size_t close = text.find(']');
        parsed.kind = LineKind::Section;
        parsed.name =
            Trim(text.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
        return parsed;
    }
    std::size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        return parsed;
    parsed.name = Trim(text.substr(0, equals));
    if (parsed.name.empty())
        return parsed;
    parsed.kind = LineKind::Key;
    parsed.value = Trim(text.substr(equals + 1));
    return parsed;
}

// One line of the file: [begin, end) is its text without the LF (a CR before the LF stays in it);
// next is where the following line begins.
struct Line
{
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t next = 0;
};

// Where a key stands: in the first section of the name, its first line.
struct Location
{
    bool sectionFound = false;
    bool keyFound = false;
    Line keyLine;
    std::string_view keyName; // as the file spells it
    std::string_view value;   // trimmed
    std::size_t insertAt = 0; // after the section's last key line, else after its header
};

Location FindKey(std::string_view text, std::string_view section, std::string_view key, bool stopAtKey)
{
    Location location;
    std::size_t pos = text.substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark.size() : 0;
    bool inSection = false;
    while (pos < text.size()) {
        std::size_t lineFeed = text.find('\n', pos);
        Line line;
        line.begin = pos;
        line.end = lineFeed == std::string_view::npos ? text.size() : lineFeed;
        line.next = lineFeed == std::string_view::npos ? text.size() : lineFeed + 1;
        ParsedLine parsed = ParseLine(text.substr(line.begin, line.end - line.begin));
        if (parsed.kind == LineKind::Section) {
            if (inSection)
                break; // the first section of the name has ended; later ones are not looked at
            if (SameName(parsed.name, section)) {
                inSection = true;
                location.sectionFound = true;
                location.insertAt = line.next;
            }
        } else if (inSection && parsed.kind == LineKind::Key) {
            location.insertAt = line.next;
            if (!location.keyFound && SameName(parsed.name, key)) {
                location.keyFound = true;
                location.keyLine = line;
                location.keyName = parsed.name;
                location.value = parsed.value;
                if (stopAtKey)
                    break;
            }
        }
        pos = line.next;
    }
    return location;
}

std::string_view Unquote(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// The line end the file already uses; LF for a file without one.
std::string_view LineEnd(std::string_view text)
{
    std::size_t lineFeed = text.find('\n');
    return lineFeed != std::string_view::npos && lineFeed > 0 && text[lineFeed - 1] == '\r' ? "\r\n" : "\n";
}

bool EndsWithBlankLine(std::string_view text)
{
    if (text.empty() || text.back() != '\n')
        return false;
    text.remove_suffix(1);
    if (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    std::size_t lineFeed = text.rfind('\n');
    return Trim(text.substr(lineFeed == std::string_view::npos ? 0 : lineFeed + 1)).empty();
}

bool HasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

bool IsWritableSection(std::string_view section)
{
    return !section.empty() && !HasLineBreak(section) && section.find(']') == std::string_view::npos;
}

bool IsWritableKey(std::string_view key)
{
    return !key.empty() && !HasLineBreak(key) && key.find('=') == std::string_view::npos &&
           key.front() != '[' && key.front() != ';' && key.front() != '#';
}

} // namespace

DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue, char* returned,
                               DWORD size, const char* fileName)
{
    if (!returned || size == 0)
        return 0;
    // Windows drops the blanks at the end of the default, too.
    std::string_view result = defaultValue ? defaultValue : "";
    while (!result.empty() && IsBlank(result.back()))
        result.remove_suffix(1);

    std::string text;
    if (section && key && fileName && *fileName && ReadFile(fileName, text, nullptr) == FileState::Read) {
        Location location = FindKey(text, Trim(section), Trim(key), true);
        if (location.keyFound)
            result = Unquote(location.value);
    }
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
    const std::string_view sectionName = Trim(section);
    const std::string_view keyName = Trim(key);
    if (!IsWritableSection(sectionName) || !IsWritableKey(keyName) || (value && HasLineBreak(value)))
        return 0;

    // A symbolic link stays a link: the file it names is the one read and replaced.
    const std::string path = FollowFileLinks(fileName);
    std::string text;
    mode_t mode = kNewFileMode;
    const FileState state = ReadFile(path, text, &mode);
    if (state == FileState::Unreadable)
        return 0; // never replace what could not be read: its content would be lost

    const Location location = FindKey(text, sectionName, keyName, false);
    const std::string_view lineEnd = LineEnd(text);
    const std::string_view original = text;
    std::string updated;
    if (location.keyFound) {
        const Line& line = location.keyLine;
        if (!value) {
            updated.append(original.substr(0, line.begin)).append(original.substr(line.next));
        } else {
            // The line's own CR, if any, stays with it.
            std::size_t contentEnd = line.end;
            if (contentEnd > line.begin && text[contentEnd - 1] == '\r')
                --contentEnd;
            updated.append(original.substr(0, line.begin))
                .append(location.keyName)
                .append("=")
                .append(value)
                .append(original.substr(contentEnd));
        }
    } else if (!value) {
        return 1; // nothing to remove
    } else if (location.sectionFound) {
        const std::size_t at = location.insertAt;
        updated.append(original.substr(0, at));
        if (at > 0 && text[at - 1] != '\n')
            updated.append(lineEnd);
        updated.append(keyName).append("=").append(value).append(lineEnd).append(original.substr(at));
    } else {
        updated = text;
        if (!updated.empty() && updated.back() != '\n')
            updated.append(lineEnd);
        std::string_view body = std::string_view(updated).substr(
            updated.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0 ? kByteOrderMark.size() : 0);
        if (body.find_first_not_of(" \t\r\n\v\f") != std::string_view::npos && !EndsWithBlankLine(updated))
            updated.append(lineEnd);
        updated.append("[").append(sectionName).append("]").append(lineEnd);
        updated.append(keyName).append("=").append(value).append(lineEnd);
    }
    if (state == FileState::Read && updated == text)
        return 1;
    return ReplaceFileContent(path, updated, mode) == 0 ? 1 : 0;
}
