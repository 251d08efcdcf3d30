#include "common/misc/CxDebugUtil.h"

#include "common/misc/CxFile.h"
#include "common/misc/TextCut.h"
#include "common/misc/WinUtil.h"
#include "platform/portable/OleText.h"
#include "platform/win32/CopyFile.h"
#include "platform/win32/LocalTime.h"
#include "platform/win32/ThreadId.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

CxDebugUtil g_DebugUtil;

namespace {
// A formatted message holds at most 40,959 bytes; the rest of a longer one is cut off.
constexpr std::size_t kMessageLimit = 40960 - 1;
// Source file names are cut to this many bytes.
constexpr std::size_t kSourceNameLimit = 255;
// A log larger than 10 MiB is moved aside before the next line; exactly 10 MiB is still appended to.
constexpr std::int64_t kRotateAboveBytes = 10485760;
// The folder holds at most 259 characters, as every path buffer of the program.
constexpr std::size_t kPathLimit = 259;

// UTF-8 of a UTF-16 argument, at most `maxUnits` code units of it; a surrogate pair is never split.
std::string WideArgument(const OLECHAR* text, long maxUnits)
{
    if (!text)
        return "(null)";
    OleStringView view(text);
    if (maxUnits >= 0 && view.size() > static_cast<std::size_t>(maxUnits)) {
        std::size_t keep = static_cast<std::size_t>(maxUnits);
        if (keep > 0 && view[keep - 1] >= 0xD800 && view[keep - 1] <= 0xDBFF)
            --keep;
        view = view.substr(0, keep);
    }
    return WideToUtf8(view);
}

// Collects the formatted message, keeping one byte beyond the limit so that Finish knows whether
// it has to cut.
class MessageBuilder
{
public:
    bool Full() const { return m_text.size() > kMessageLimit; }

    void Append(const char* text, std::size_t length)
    {
        std::size_t room = kMessageLimit + 1 - m_text.size();
        m_text.append(text, length < room ? length : room);
    }

    // Formats one value with a single conversion; `directive` is built by the walker, never user text.
    template <typename T> void AppendValue(const std::string& directive, T value)
    {
        std::size_t room = kMessageLimit + 1 - m_text.size();
        std::vector<char> buffer(room + 1);
        int written = std::snprintf(buffer.data(), buffer.size(), directive.c_str(), value);
        if (written > 0)
            Append(buffer.data(), static_cast<std::size_t>(written) < room ? written : room);
    }

    std::string Finish()
    {
        if (m_text.size() > kMessageLimit)
            m_text.resize(Utf8CutLength(m_text.c_str(), kMessageLimit));
        return std::move(m_text);
    }

private:
    std::string m_text;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Formats `format` with printf conventions one conversion at a time, so that "%S" (UTF-16) and
// "%C" (one UTF-16 unit) can be converted to UTF-8 on the way. "%n" writes nothing.
void FormatMessage(MessageBuilder& out, const char* format, va_list args)
{
    const char* p = format;
    while (*p && !out.Full()) {
        if (*p != '%') {
            const char* start = p;
            while (*p && *p != '%')
                ++p;
            out.Append(start, static_cast<std::size_t>(p - start));
            continue;
        }
        const char* specStart = p++;
        if (*p == '%') {
            out.Append("%", 1);
            ++p;
            continue;
        }
        std::string flagsAndWidth = "%";
        while (*p && std::strchr("-+ #0'", *p))
            flagsAndWidth += *p++;
        if (*p == '*') {
            flagsAndWidth += std::to_string(va_arg(args, int));
            ++p;
        } else {
            while (IsDigit(*p))
                flagsAndWidth += *p++;
        }
        std::string precision;
        long precisionValue = -1;
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                int value = va_arg(args, int);
                ++p;
                // A negative precision counts as none.
                if (value >= 0) {
                    precision = "." + std::to_string(value);
                    precisionValue = value;
                }
            } else {
                precisionValue = 0;
                while (IsDigit(*p)) {
                    if (precisionValue < 1000000)
                        precisionValue = precisionValue * 10 + (*p - '0');
                    ++p;
                }
                precision = "." + std::to_string(precisionValue);
            }
        }
        std::string length;
        while (*p && std::strchr("hlLqjzt", *p))
            length += *p++;
        const char conversion = *p;
        if (!conversion) {
            out.Append(specStart, static_cast<std::size_t>(p - specStart));
            break;
        }
        ++p;
        const std::string directive = flagsAndWidth + precision + length + conversion;
        const bool plain = length.empty() || length == "h" || length == "hh";
        const bool isLong = length == "l";
        const bool isLongLong = length == "ll" || length == "q";
        switch (conversion) {
        case 'd':
        case 'i':
            if (plain)
                out.AppendValue(directive, va_arg(args, int));
            else if (isLong)
                out.AppendValue(directive, va_arg(args, long));
            else if (isLongLong)
                out.AppendValue(directive, va_arg(args, long long));
            else if (length == "j")
                out.AppendValue(directive, va_arg(args, intmax_t));
            else if (length == "z")
                out.AppendValue(directive, va_arg(args, ssize_t));
            else if (length == "t")
                out.AppendValue(directive, va_arg(args, ptrdiff_t));
            else
                out.Append(specStart, static_cast<std::size_t>(p - specStart));
            continue;
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            if (plain)
                out.AppendValue(directive, va_arg(args, unsigned));
            else if (isLong)
                out.AppendValue(directive, va_arg(args, unsigned long));
            else if (isLongLong)
                out.AppendValue(directive, va_arg(args, unsigned long long));
            else if (length == "j")
                out.AppendValue(directive, va_arg(args, uintmax_t));
            else if (length == "z" || length == "t")
                out.AppendValue(directive, va_arg(args, std::size_t));
            else
                out.Append(specStart, static_cast<std::size_t>(p - specStart));
            continue;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            if (length == "L")
                out.AppendValue(directive, va_arg(args, long double));
            else if (length.empty() || isLong)
                out.AppendValue(directive, va_arg(args, double));
            else
                out.Append(specStart, static_cast<std::size_t>(p - specStart));
            continue;
        case 'c':
            // A wint_t argument arrives promoted: where it is narrower than an int (Windows), reading
            // it as a wint_t is undefined, so it is read as the int it became.
            if (isLong)
                out.AppendValue(directive, static_cast<wint_t>(va_arg(args, int)));
            else
                out.AppendValue(directive, va_arg(args, int));
            continue;
        case 's':
            if (isLong)
                out.AppendValue(directive, va_arg(args, const wchar_t*));
            else
                out.AppendValue(directive, va_arg(args, const char*));
            continue;
        case 'S': {
            const OLECHAR* wide = va_arg(args, const OLECHAR*);
            // The precision counts UTF-16 units, as for a wide string; the width bytes of the result.
            std::string text = WideArgument(wide, precisionValue);
            out.AppendValue(flagsAndWidth + "s", text.c_str());
            continue;
        }
        case 'C': {
            const OLECHAR unit = static_cast<OLECHAR>(va_arg(args, int));
            std::string text = unit ? WideToUtf8(OleStringView(&unit, 1)) : std::string();
            out.AppendValue(flagsAndWidth + "s", text.c_str());
            continue;
        }
        case 'p':
            out.AppendValue(flagsAndWidth + "p", va_arg(args, void*));
            continue;
        case 'n':
            va_arg(args, void*);
            continue;
        default:
            // Not a conversion: shown as written, and no argument is taken.
            out.Append(specStart, static_cast<std::size_t>(p - specStart));
            continue;
        }
    }
}

// The file name part of a source path: after the last "/" or "\", at most 255 bytes; "<null>" for
// no path.
std::string SourceFileName(const char* sourcePath)
{
    if (!sourcePath)
        return "<null>";
    const char* name = sourcePath;
    for (const char* p = sourcePath; *p; ++p)
        if (*p == '/' || *p == '\\')
            name = p + 1;
    return std::string(name, Utf8CutLength(name, kSourceNameLimit));
}
} // namespace

CxDebugUtil::CxDebugUtil() : m_nLevel(DEBUG_CRITICAL), m_bEnabled(false)
{
    std::strcpy(m_szFileName, "appdebug.log");
    std::strcpy(m_szFolder, "./");
}

CxDebugUtil::~CxDebugUtil() = default;

void CxDebugUtil::SetLogFolder(const char* folder)
{
    // A folder that does not fit is refused rather than cut: a cut path would name another folder.
    if (!folder || std::strlen(folder) > kPathLimit)
        return;
    std::strcpy(m_szFolder, folder);
}

void CxDebugUtil::SetEnabled(bool enabled) { m_bEnabled = enabled; }

void CxDebugUtil::SetLevel(int level)
{
    if (level > DEBUG_LOW)
        level = DEBUG_LOW;
    if (level < DEBUG_CRITICAL)
        level = DEBUG_CRITICAL;
    m_nLevel = level;
}

void CxDebugUtil::Print(int level, const char* sourcePath, int line, const char* format, ...)
{
    // Filtered calls cost two comparisons: nothing is formatted before this test.
    if (level != DEBUG_CRITICAL && (!m_bEnabled || level > m_nLevel))
        return;
    MessageBuilder message;
    if (format) {
        va_list args;
        va_start(args, format);
        FormatMessage(message, format, args);
        va_end(args);
    }
    WriteLine(level, sourcePath, line, message.Finish().c_str());
}

void CxDebugUtil::WriteLine(int level, const char* sourcePath, int line, const char* text)
{
    const char* marker = level == DEBUG_CRITICAL ? "!!!" : "   ";
    const std::string sourceName = SourceFileName(sourcePath);
    SYSTEMTIME now;
    GetLocalTime(&now);
    const unsigned threadId = GetCurrentThreadId();

    // The file name field is at most 255 bytes, so the head of the line fits with room to spare.
    char head[kSourceNameLimit + 128];
    std::snprintf(head, sizeof(head), "[%04d/%02d/%02d %02d:%02d:%02d][%-20s(%-4d)][%05x][%s] - ", now.wYear,
                  now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, sourceName.c_str(), line, threadId,
                  marker);
    std::string composed(head);
    composed += text ? text : "";

    const std::string path = std::string(m_szFolder) + m_szFileName;
    CxFile file;
    if (GetFileSize(path.c_str()) > kRotateAboveBytes) {
        // Keep one older generation. When the copy fails the log is kept and appended to, so no
        // line is lost to a failed rotation.
        const std::string older = path + ".old.log";
        if (CopyFileA(path.c_str(), older.c_str(), 0))
            file.Open(path.c_str(), "wb");
        else
            file.Open(path.c_str(), "ab");
    } else {
        file.Open(path.c_str(), "ab");
    }
    if (file.IsOpen()) {
        file.PutLine(composed.c_str());
        file.Close();
    }
}
