/*
 * Reads and writes the list of profiles, kept in an INI file under the XDG configuration
 * directory. ParseIni turns the file into lines that keep both their text and their parsed key and
 * value, so Load can look values up and Save can put back the lines it does not own. Load fills
 * m_profiles and m_default, which Find then searches. Save changes only the file, so the loaded
 * list shows the change after another Load.
 */
#include "platform/outlook/ProfileList.h"

#include "platform/outlook/FileOps.h"

#include <QStringList>

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace {
// An unset or empty HOME falls back to the user database, and then to the root directory.
std::string HomeDirectory()
{
    const char* home = std::getenv("HOME");
    if (home && *home)
        return home;
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "/";
}

// An XDG base directory: the variable when it holds an absolute path, else the fallback.
std::string XdgDirectory(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    if (value && value[0] == '/')
        return value;
    return FileOps::Join(HomeDirectory(), fallback);
}

// Section names, keys and profile names all compare without regard to case, so "[work]" and
// "[Work]" are the same profile.
bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// One line of the file, with its text as written except for a trailing carriage return.
struct IniLine
{
    QString text;
    QString section; // section the line belongs to ("" before the first)
    QString key;     // empty for headers, comments and blank lines
    QString value;
    bool header = false;
};

// Splits at the first equals sign and trims both sides: "Path = /a=b" gives key "Path" and value
// "/a=b". Quotes and trailing comments stay part of the value.
std::vector<IniLine> ParseIni(const QByteArray& content)
{
    std::vector<IniLine> lines;
    QString section;
    for (const QByteArray& raw : content.split('\n')) {
        IniLine line;
        line.text = QString::fromUtf8(raw);
        if (line.text.endsWith(QLatin1Char('\r')))
            line.text.chop(1);
        const QString trimmed = line.text.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            section = trimmed.mid(1, trimmed.size() - 2).trimmed();
            line.header = true;
        } else if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char(';')) &&
                   !trimmed.startsWith(QLatin1Char('#'))) {
            const int equals = trimmed.indexOf(QLatin1Char('='));
            // A line without a key before the equals sign, or with no equals sign, keeps an empty
            // key. Value skips it, but Save still writes it back.
            if (equals > 0) {
                line.key = trimmed.left(equals).trimmed();
                line.value = trimmed.mid(equals + 1).trimmed();
            }
        }
        // Set after the header check, so a header line belongs to the section it opens; Load and
        // Save rely on that.
        line.section = section;
        lines.push_back(line);
    }
    // split() leaves one empty piece after a final line break.
    if (!lines.empty() && lines.back().text.isEmpty() && !lines.back().header)
        lines.pop_back();
    return lines;
}

// The first match in the file wins, also when a section appears twice. A missing key and an empty
// value look the same to the callers.
QString Value(const std::vector<IniLine>& lines, const QString& section, const QString& key)
{
    for (const IniLine& line : lines)
        if (!line.key.isEmpty() && SameName(line.section, section) && SameName(line.key, key))
            return line.value;
    return QString();
}

// A store path as written in the file: absolute, "~/..." under the home directory, or relative to
// the data root.
std::string ResolvePath(const QString& value)
{
    // An empty value stays empty, which PimStore takes as "use the directory inside the store".
    // "~/Mail" becomes the home directory plus "/Mail", while "~other" is not expanded and counts
    // as relative to the data root.
    const std::string path = value.toStdString();
    if (path.empty() || path[0] == '/')
        return path;
    if (path == "~" || path.rfind("~/", 0) == 0)
        return HomeDirectory() + path.substr(1);
    return FileOps::Join(ProfileList::DataRoot(), path);
}
} // namespace

std::string ProfileList::ConfigFile()
{
    return FileOps::Join(XdgDirectory("XDG_CONFIG_HOME", ".config"), "pimstore/profiles.ini");
}

std::string ProfileList::DataRoot()
{
    return FileOps::Join(XdgDirectory("XDG_DATA_HOME", ".local/share"), "pimstore");
}

// A name serves both as a section header and as a directory name below the data root. It therefore
// may not hold path separators, brackets or comment signs, nor begin with a dot. Outer blanks are
// refused because ParseIni trims headers, so such a name would not read back the same.
bool ProfileList::IsValidName(const QString& name)
{
    if (name.isEmpty() || name.size() > 255 || name.startsWith(QLatin1Char('.')) || name.trimmed() != name)
        return false;
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('[') ||
            c == QLatin1Char(']') || c == QLatin1Char('=') || c == QLatin1Char(';') ||
            c == QLatin1Char('#') || c.unicode() == 0x7f)
            return false;
    return true;
}

// Returns false only when the file exists but cannot be read. An unusable profile name sets
// problem too, but that section is skipped and the load still succeeds with the others.
bool ProfileList::Load(QString* problem)
{
    m_profiles.clear();
    m_default.clear();
    std::string content;
    QString readProblem;
    const std::string file = ConfigFile();
    if (!FileOps::ReadFile(file, &content, nullptr, &readProblem)) {
        if (::access(file.c_str(), F_OK) == 0) {
            *problem = QStringLiteral("cannot read %1: %2").arg(QString::fromStdString(file), readProblem);
            return false;
        }
        // Without a file there is a single built-in profile, which is also the default; nothing is
        // written to disk here.
        Profile builtIn;
        builtIn.name = BuiltInProfile();
        builtIn.path = FileOps::Join(DataRoot(), builtIn.name.toStdString());
        m_profiles.push_back(builtIn);
        m_default = builtIn.name;
        return true;
    }

    const std::vector<IniLine> lines = ParseIni(QByteArray::fromStdString(content));
    for (const IniLine& line : lines) {
        if (!line.header || SameName(line.section, QStringLiteral("General")))
            continue;
        // A repeated section adds no second profile, though Value still finds keys in it that the
        // first one lacks. The name is checked first, because Find takes an empty name as the
        // default profile.
        if (!IsValidName(line.section) || Find(line.section)) {
            if (!IsValidName(line.section))
                *problem = QStringLiteral("profile name \"%1\" is not usable").arg(line.section);
            continue;
        }
        Profile profile;
        profile.name = line.section;
        const QString path = Value(lines, line.section, QStringLiteral("Path"));
        profile.path =
            path.isEmpty() ? FileOps::Join(DataRoot(), profile.name.toStdString()) : ResolvePath(path);
        // Records whether the path came from the file, since profile.path is filled in either way.
        profile.pathConfigured = !path.isEmpty();
        profile.contacts = ResolvePath(Value(lines, line.section, QStringLiteral("Contacts")));
        profile.calendar = ResolvePath(Value(lines, line.section, QStringLiteral("Calendar")));
        profile.tasks = ResolvePath(Value(lines, line.section, QStringLiteral("Tasks")));
        profile.notes = ResolvePath(Value(lines, line.section, QStringLiteral("Notes")));
        profile.passwordHash = Value(lines, line.section, QStringLiteral("PasswordHash"));
        m_profiles.push_back(profile);
    }
    // A default that is missing or names no loaded profile gives way to the first profile in the
    // file. With no profiles at all, m_default stays empty.
    const QString wanted = Value(lines, QStringLiteral("General"), QStringLiteral("DefaultProfile"));
    if (const Profile* named = Find(wanted); named && !wanted.isEmpty())
        m_default = named->name;
    else if (!m_profiles.empty())
        m_default = m_profiles.front().name;
    return true;
}

// An empty name asks for the default profile. The pointer leads into m_profiles, so the next Load
// makes it invalid.
const Profile* ProfileList::Find(const QString& name) const
{
    const QString wanted = name.isEmpty() ? m_default : name;
    if (wanted.isEmpty())
        return nullptr;
    for (const Profile& profile : m_profiles)
        if (SameName(profile.name, wanted))
            return &profile;
    return nullptr;
}

// Writes the profile's path and password hash and leaves the rest of the file alone; its Contacts,
// Calendar, Tasks and Notes settings are not written from the profile.
bool ProfileList::Save(const Profile& profile, QString* problem)
{
    if (!IsValidName(profile.name)) {
        *problem = QStringLiteral("profile name \"%1\" is not usable").arg(profile.name);
        return false;
    }
    const std::string file = ConfigFile();
    std::string content;
    QString readProblem;
    std::vector<IniLine> lines;
    // A file that exists but cannot be read stops the save, since going on would replace its
    // contents with this one profile.
    if (FileOps::ReadFile(file, &content, nullptr, &readProblem))
        lines = ParseIni(QByteArray::fromStdString(content));
    else if (::access(file.c_str(), F_OK) == 0) {
        *problem = QStringLiteral("cannot read %1: %2").arg(QString::fromStdString(file), readProblem);
        return false;
    }

    QStringList out;
    bool hasDefault = false;
    bool found = false;
    const QString path = QString::fromStdString(profile.path);
    // Rewrites the profile's own Path and PasswordHash in place, keeping its other lines.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const IniLine& line = lines[i];
        if (SameName(line.section, QStringLiteral("General")) &&
            SameName(line.key, QStringLiteral("DefaultProfile")))
            hasDefault = true;
        const bool own = SameName(line.section, profile.name);
        // Old values are dropped wherever they stand in the profile's section, and the new ones go
        // right below its first header. "[Work]", "Path=/old", "Contacts=/c" becomes "[Work]",
        // "Path=/new", "Contacts=/c". With an empty passwordHash the old hash line is simply gone.
        if (own && (SameName(line.key, QStringLiteral("Path")) ||
                    SameName(line.key, QStringLiteral("PasswordHash"))))
            continue;
        out << line.text;
        if (own && line.header && !found) {
            found = true;
            out << QStringLiteral("Path=") + path;
            if (!profile.passwordHash.isEmpty())
                out << QStringLiteral("PasswordHash=") + profile.passwordHash;
        }
    }
    if (!found) {
        // The two lines are prepended in reverse, so "[General]" ends up above "DefaultProfile". A
        // file that already has lines gets no default added; Load then uses its first profile.
        if (!hasDefault && lines.empty()) {
            // A new file: this profile is the default.
            out.prepend(QStringLiteral("DefaultProfile=") + profile.name);
            out.prepend(QStringLiteral("[General]"));
        }
        out << QStringLiteral("[%1]").arg(profile.name) << QStringLiteral("Path=") + path;
        if (!profile.passwordHash.isEmpty())
            out << QStringLiteral("PasswordHash=") + profile.passwordHash;
    }
    const std::string directory = FileOps::DirectoryOf(file);
    if (!FileOps::MakeDirectories(directory, problem))
        return false;
    // ParseIni dropped the empty piece after the last line break, so adding one break here keeps
    // the file from growing with each save. Lines that ended in a carriage return and line feed
    // now end in a line feed alone.
    const QByteArray data = out.join(QLatin1Char('\n')).toUtf8() + '\n';
    std::string written;
    // A new file counts as saved only if it was written under the very name asked for, because
    // Load reads no other.
    if (::access(file.c_str(), F_OK) != 0)
        return FileOps::WriteNew(directory, FileOps::NameOf(file),
                                 std::string_view(data.constData(), data.size()), &written, problem) &&
               written == FileOps::NameOf(file);
    return FileOps::Replace(file, std::string_view(data.constData(), data.size()), problem);
}
