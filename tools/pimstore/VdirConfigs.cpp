/*
 * Finds the contact, calendar and task folders that four command-line programs have configured,
 * and turns a PROGRAM:NAME reference into one of them. Find calls one reader per program; each
 * gets the lines of its configuration file from ReadEntries as flat section, sub-section and key
 * entries, and picks out the paths by that program's own layout. Paths go through ExpandPath and,
 * where they may stand for several folders, through Folders. Resolve runs Find afresh and searches
 * its result, so nothing is cached between calls.
 */
#include "tools/pimstore/VdirConfigs.h"

#include "platform/outlook/store/FileOps.h"
#include "platform/posix/XdgFolders.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <unistd.h>
#include <glob.h>
#include <sys/stat.h>

namespace {
// stat follows symbolic links, so a link to a folder counts as one.
bool IsDirectory(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string Trimmed(std::string text)
{
    // Line feeds need no mention, as ReadEntries splits on them; the carriage return covers files
    // with CRLF line ends.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.back()))
        text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && blank(text[start]))
        ++start;
    return text.substr(start);
}

// Strips one pair of equal quotes and keeps the blanks inside it: "a b" in quotes gives a b, while
// a lone quote or an unequal pair stays as it is.
std::string Unquoted(std::string value)
{
    value = Trimmed(value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// The folders a pattern matches, in name order; a pattern without wildcards is itself when it is
// a folder.
std::vector<std::string> Folders(const std::string& pattern)
{
    std::vector<std::string> folders;
    glob_t found{};
    // GLOB_MARK ends matched folders with a slash, which the loop takes off again so that paths
    // compare and join evenly; "/" itself is kept. Sorting is left to the call below. No match
    // gives an empty list, not an error.
    if (::glob(pattern.c_str(), GLOB_NOSORT | GLOB_MARK, nullptr, &found) == 0) {
        for (std::size_t i = 0; i < found.gl_pathc; ++i) {
            std::string path = found.gl_pathv[i];
            while (path.size() > 1 && path.back() == '/')
                path.pop_back();
            if (IsDirectory(path))
                folders.push_back(path);
        }
    }
    ::globfree(&found);
    std::sort(folders.begin(), folders.end());
    return folders;
}

// One "key = value" line of a section of an INI-like file (ConfigObj's [[sub-sections]] included).
struct Entry
{
    std::string section;    // [NAME]
    std::string subsection; // [[NAME]], empty outside one
    std::string key, value;
};

// False both when the file is missing and when it cannot be read, but only the second adds a line
// to `problems`: a program that is not installed is nothing to report.
bool ReadEntries(const std::string& file, std::vector<Entry>* entries, QStringList* problems)
{
    if (::access(file.c_str(), F_OK) != 0)
        return false;
    std::string text;
    QString problem;
    if (!FileOps::ReadFile(file, &text, nullptr, &problem)) {
        problems->append(QStringLiteral("cannot read %1: %2").arg(QString::fromStdString(file), problem));
        return false;
    }
    std::string section, subsection;
    std::size_t position = 0;
    while (position < text.size()) {
        std::size_t end = text.find('\n', position);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = Trimmed(text.substr(position, end - position));
        position = end + 1;
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        // Tested before the single bracket, because "[[home]]" also starts with "[" and ends with
        // "]" and would be taken for a section.
        if (line.rfind("[[", 0) == 0 && line.size() > 4 && line.compare(line.size() - 2, 2, "]]") == 0) {
            subsection = Trimmed(line.substr(2, line.size() - 4));
        } else if (line[0] == '[' && line.back() == ']') {
            section = Trimmed(line.substr(1, line.size() - 2));
            // A sub-section belongs to the section above it, so a new section ends it.
            subsection.clear();
        } else if (const std::size_t equals = line.find('='); equals != std::string::npos) {
            // Split at the first "=", so a value may hold further ones.
            entries->push_back(Entry{section, subsection, Trimmed(line.substr(0, equals)),
                                     Unquoted(line.substr(equals + 1))});
        }
    }
    return true;
}

QString Name(const std::string& text)
{
    return QString::fromStdString(text);
}

void FromKhard(const std::string& config, std::vector<VdirSource>* found, QStringList* problems)
{
    std::vector<Entry> entries;
    if (!ReadEntries(FileOps::Join(config, "khard/khard.conf"), &entries, problems))
        return;
    for (const Entry& entry : entries)
        if (entry.section == "addressbooks" && !entry.subsection.empty() && entry.key == "path")
            found->push_back({QStringLiteral("khard"), Name(entry.subsection), QStringLiteral("contacts"),
                              VdirConfigs::ExpandPath(entry.value)});
}

void FromKhal(const std::string& config, std::vector<VdirSource>* found, QStringList* problems)
{
    std::vector<Entry> entries;
    if (!ReadEntries(FileOps::Join(config, "khal/config"), &entries, problems))
        return;
    for (const Entry& entry : entries) {
        if (entry.section != "calendars" || entry.subsection.empty() || entry.key != "path")
            continue;
        const std::string path = VdirConfigs::ExpandPath(entry.value);
        // The type may stand before or after the path in its sub-section, so all entries are
        // searched for it; if it is given twice, the last one counts.
        bool discover = false;
        for (const Entry& other : entries)
            if (other.section == entry.section && other.subsection == entry.subsection && other.key == "type")
                discover = other.value == "discover";
        if (!discover) {
            // Without discover the path is reported as configured, whether or not the folder
            // exists.
            found->push_back({QStringLiteral("khal"), Name(entry.subsection), QStringLiteral("calendar"), path});
            continue;
        }
        // With discover the names come from the matched folders and the sub-section's name is
        // dropped.
        for (const std::string& folder : Folders(path))
            found->push_back({QStringLiteral("khal"), Name(FileOps::NameOf(folder)), QStringLiteral("calendar"),
                              folder});
    }
}

// The Python file is read as plain key = value lines, which suffices for a simple quoted
// assignment. Sections are not looked at.
void FromTodoman(const std::string& config, std::vector<VdirSource>* found, QStringList* problems)
{
    std::vector<Entry> entries;
    if (!ReadEntries(FileOps::Join(config, "todoman/config.py"), &entries, problems))
        return;
    for (const Entry& entry : entries)
        if (entry.key == "path")
            for (const std::string& folder : Folders(VdirConfigs::ExpandPath(entry.value)))
                found->push_back({QStringLiteral("todoman"), Name(FileOps::NameOf(folder)), QStringLiteral("tasks"),
                                  folder});
}

void FromVdirsyncer(const std::string& config, std::vector<VdirSource>* found, QStringList* problems)
{
    std::vector<Entry> entries;
    if (!ReadEntries(FileOps::Join(config, "vdirsyncer/config"), &entries, problems))
        return;
    // Two passes, since a storage's type may stand below its path: first the names of the
    // filesystem storages, then the settings of each.
    std::vector<std::string> storages;
    for (const Entry& entry : entries)
        if (entry.section.rfind("storage ", 0) == 0 && entry.key == "type" && entry.value == "filesystem")
            storages.push_back(entry.section);
    for (const std::string& storage : storages) {
        std::string path, extension;
        for (const Entry& entry : entries) {
            if (entry.section != storage)
                continue;
            if (entry.key == "path")
                path = VdirConfigs::ExpandPath(entry.value);
            else if (entry.key == "fileext")
                extension = entry.value;
        }
        if (path.empty())
            continue;
        const QString kind = extension == ".vcf"   ? QStringLiteral("contacts")
                             : extension == ".ics" ? QStringLiteral("calendar")
                                                   : QStringLiteral("calendar-or-contacts");
        // Eight is the length of "storage ", so "storage my_contacts" gives my_contacts. Its
        // sub-folder family is then listed as my_contacts/family.
        const std::string name = Trimmed(storage.substr(8));
        const std::vector<std::string> collections = Folders(FileOps::Join(path, "*"));
        if (collections.empty())
            found->push_back({QStringLiteral("vdirsyncer"), Name(name), kind, path});
        for (const std::string& collection : collections)
            found->push_back({QStringLiteral("vdirsyncer"), Name(name + "/" + FileOps::NameOf(collection)), kind,
                              collection});
    }
}
} // namespace

// With HOME at /home/ann and YEAR set to 2020, "~/cal/${YEAR}/" becomes /home/ann/cal/2020. Only
// "~" alone or before a slash is the home folder; "~bob/cal" stays as written.
std::string VdirConfigs::ExpandPath(const std::string& path)
{
    std::string expanded;
    std::size_t i = 0;
    if (!path.empty() && path[0] == '~' && (path.size() == 1 || path[1] == '/')) {
        expanded = HomeFolder();
        i = 1;
    }
    while (i < path.size()) {
        if (path[i] != '$') {
            expanded += path[i++];
            continue;
        }
        const bool braced = i + 1 < path.size() && path[i + 1] == '{';
        std::size_t start = i + (braced ? 2 : 1);
        std::size_t end = start;
        while (end < path.size() && (std::isalnum(static_cast<unsigned char>(path[end])) || path[end] == '_'))
            ++end;
        // A "$" with no name after it, or a brace that is not closed right after the name, is
        // copied as an ordinary character and the scan goes on behind it.
        if (end == start || (braced && (end >= path.size() || path[end] != '}'))) {
            expanded += path[i++];
            continue;
        }
        // An unset variable expands to nothing, as in a shell.
        const char* value = std::getenv(path.substr(start, end - start).c_str());
        expanded += value ? value : "";
        i = braced ? end + 1 : end;
    }
    while (expanded.size() > 1 && expanded.back() == '/')
        expanded.pop_back();
    return expanded;
}

std::vector<VdirSource> VdirConfigs::Find(QStringList* problems)
{
    std::vector<VdirSource> found;
    const std::string config = XdgConfigHome();
    // Without a configuration folder there is nothing to look in; the result is empty and no
    // problem is noted.
    if (config.empty())
        return found;
    FromKhard(config, &found, problems);
    FromKhal(config, &found, problems);
    FromTodoman(config, &found, problems);
    FromVdirsyncer(config, &found, problems);
    return found;
}

bool VdirConfigs::Resolve(const QString& reference, VdirSource* source, QString* problem)
{
    const int colon = reference.indexOf(QLatin1Char(':'));
    // Refuses a missing colon (-1) and an empty program name (0). The first colon splits, so the
    // name may hold others.
    if (colon <= 0) {
        *problem = QStringLiteral("\"%1\" is not PROGRAM:NAME (khard, khal, todoman or vdirsyncer)").arg(reference);
        return false;
    }
    const QString program = reference.left(colon);
    const QString name = reference.mid(colon + 1);
    QStringList problems;
    // The first match in Find's order wins when a program uses a name twice. Problems with
    // unreadable files matter only if nothing matches, and then explain why.
    for (const VdirSource& candidate : Find(&problems)) {
        if (candidate.program == program && candidate.name == name) {
            *source = candidate;
            return true;
        }
    }
    *problem = QStringLiteral("%1's configuration names no folder \"%2\"").arg(program, name);
    if (!problems.isEmpty())
        *problem += QStringLiteral(" (%1)").arg(problems.join(QStringLiteral("; ")));
    return false;
}
