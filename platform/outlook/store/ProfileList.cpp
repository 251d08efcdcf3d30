/*
 * Turns the sections of an INI text into a list of profiles with a default, and writes single
 * profiles back into the file. Load finds and reads the file, then hands its text to ReadText,
 * which fills the two members that Find searches, so one of these two must run before Find can
 * return anything. Save is static and starts from the file's current content: a list loaded
 * earlier doesn't show what it wrote until the next Load.
 */
#include "platform/outlook/store/ProfileList.h"

#include "platform/outlook/store/FileOps.h"
#include "platform/win32/OutlookProfiles.h"
#include "platform/portable/IniDocument.h"
#include "platform/posix/XdgFolders.h"

#include <unistd.h>

namespace {
// Folds letters beyond A to Z too, so "ÄRGER" and "ärger" are one profile.
bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A store path as written in the file: absolute, "~/..." under the home directory, or relative to
// the data root.
std::string ResolvePath(const QString& value)
{
    const std::string path = value.toStdString();
    if (path.empty() || path[0] == '/')
        return path;
    // substr(1) keeps the slash: "~/pim" becomes the home folder plus "/pim", and "~" alone the
    // home folder itself. "~other/pim" isn't expanded and ends up below the data root.
    if (path == "~" || path.rfind("~/", 0) == 0)
        return HomeFolder() + path.substr(1);
    return FileOps::Join(ProfileList::DataRoot(), path);
}
} // namespace

std::string ProfileList::ConfigFile()
{
    return OutlookProfilesFile();
}

// An unknown data home gives an empty result, not a bare "pimstore", so that Load can tell there
// is no place for stores.
std::string ProfileList::DataRoot()
{
    const std::string dataHome = XdgDataHome();
    return dataHome.empty() ? dataHome : FileOps::Join(dataHome, "pimstore");
}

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

// True can still come with a message in *problem, when ReadText left out a profile; a caller that
// wants to show it must look there after success as well.
bool ProfileList::Load(QString* problem)
{
    m_profiles.clear();
    m_default.clear();
    std::string content;
    QString readProblem;
    const std::string file = ConfigFile();
    if (file.empty() || DataRoot().empty()) {
        *problem = QStringLiteral("no home folder: HOME is not set to an absolute path");
        return false;
    }
    if (!FileOps::ReadFile(file, &content, nullptr, &readProblem)) {
        // Falling back to the built-in profile while the file is there would hide the profiles it
        // lists, so that case fails instead.
        if (::access(file.c_str(), F_OK) == 0) {
            *problem = QStringLiteral("cannot read %1: %2").arg(QString::fromStdString(file), readProblem);
            return false;
        }
        Profile builtIn;
        builtIn.name = BuiltInProfile();
        builtIn.path = FileOps::Join(DataRoot(), builtIn.name.toStdString());
        m_profiles.push_back(builtIn);
        m_default = builtIn.name;
        return true;
    }
    // A file that exists but holds no usable profile leaves the list and the default empty: the
    // built-in profile isn't added here.
    ReadText(std::move(content), problem);
    return true;
}

void ProfileList::ReadText(std::string content, QString* problem)
{
    m_profiles.clear();
    m_default.clear();
    const IniDocument ini(std::move(content));
    auto value = [&ini](const std::string& section, const char* key) {
        std::string text;
        ini.Get(section, key, &text);
        return QString::fromStdString(text);
    };
    for (const std::string& section : ini.Sections()) {
        const QString name = QString::fromStdString(section);
        if (SameName(name, QStringLiteral("General")))
            continue;
        // One unusable name doesn't stop the others from loading. Each one overwrites *problem, so
        // the last is the one reported.
        if (!IsValidName(name)) {
            *problem = QStringLiteral("profile name \"%1\" is not usable").arg(name);
            continue;
        }
        if (Find(name))
            continue; // the same name in other letters than A to Z: the first one counts
        Profile profile;
        profile.name = name;
        const QString path = value(section, "Path");
        profile.path =
            path.isEmpty() ? FileOps::Join(DataRoot(), profile.name.toStdString()) : ResolvePath(path);
        profile.pathConfigured = !path.isEmpty();
        profile.url = value(section, "Url");
        profile.user = value(section, "User");
        const QString eds = value(section, "Eds");
        // Url has to be read before this, since IsServer() tests it and a server address wins over
        // Eds=. "1", "true" and "TRUE" switch it on, "yes" doesn't.
        profile.eds = !profile.IsServer() && (eds == QLatin1String("1") || eds.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
        if (profile.IsServer() || profile.eds) {
            // A server account's folders are collections on the server, an EDS profile's sources:
            // not directories.
            profile.contactsUrl = value(section, "Contacts");
            profile.calendarUrl = value(section, "Calendar");
            profile.tasksUrl = value(section, "Tasks");
            profile.notesUrl = value(section, "Notes");
        } else {
            profile.contacts = ResolvePath(value(section, "Contacts"));
            profile.calendar = ResolvePath(value(section, "Calendar"));
            profile.tasks = ResolvePath(value(section, "Tasks"));
            profile.notes = ResolvePath(value(section, "Notes"));
        }
        profile.passwordHash = value(section, "PasswordHash");
        m_profiles.push_back(profile);
    }
    const QString wanted = value("General", "DefaultProfile");
    // The section's own spelling is kept: DefaultProfile=outlook with a section [Outlook] gives
    // "Outlook". A name that matches no profile falls back to the first one in the list.
    if (const Profile* named = Find(wanted); named && !wanted.isEmpty())
        m_default = named->name;
    else if (!m_profiles.empty())
        m_default = m_profiles.front().name;
}

// The pointer leads into m_profiles, so it holds only until the next Load or ReadText.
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

bool ProfileList::Save(const Profile& profile, QString* problem)
{
    if (!IsValidName(profile.name)) {
        *problem = QStringLiteral("profile name \"%1\" is not usable").arg(profile.name);
        return false;
    }
    const std::string file = ConfigFile();
    if (file.empty()) {
        *problem = QStringLiteral("no home folder: HOME is not set to an absolute path");
        return false;
    }
    std::string content;
    QString readProblem;
    if (!FileOps::ReadFile(file, &content, nullptr, &readProblem) && ::access(file.c_str(), F_OK) == 0) {
        *problem = QStringLiteral("cannot read %1: %2").arg(QString::fromStdString(file), readProblem);
        return false;
    }
    IniDocument ini(std::move(content));
    const std::string name = profile.name.toStdString();
    const std::string hash = profile.passwordHash.toStdString();
    const std::string url = profile.url.toStdString();
    const std::string user = profile.user.toStdString();
    // The first profile written becomes the default.
    const bool first = ini.Sections().empty();
    // Whether this is the first profile was settled above, before a Set could add a section. An
    // empty hash, address or user name goes to Set as null, not as an empty text. The chain stops
    // at the first Set that fails; until Replace below, the changes exist only in memory, so the
    // file stays as it was.
    if ((first && !ini.Set("General", "DefaultProfile", name.c_str())) ||
        !ini.Set(name, "Path", profile.path.c_str()) ||
        !ini.Set(name, "PasswordHash", hash.empty() ? nullptr : hash.c_str()) ||
        !ini.Set(name, "Url", url.empty() ? nullptr : url.c_str()) ||
        !ini.Set(name, "User", user.empty() ? nullptr : user.c_str()) ||
        !ini.Set(name, "Eds", profile.eds ? "1" : nullptr)) {
        *problem = QStringLiteral("profile \"%1\" cannot be written into %2")
                       .arg(profile.name, QString::fromStdString(file));
        return false;
    }
    // A folder kept elsewhere: a directory, or a server's collection or an EDS source by name.
    const bool named = profile.IsServer() || profile.eds;
    // The same choice as in ReadText: a server or EDS profile carries its folder names in the
    // ...Url members, a local one its directories in the others. The wrong set would write empty
    // values.
    const std::pair<const char*, std::string> folders[] = {
        {"Contacts", named ? profile.contactsUrl.toStdString() : profile.contacts},
        {"Calendar", named ? profile.calendarUrl.toStdString() : profile.calendar},
        {"Tasks", named ? profile.tasksUrl.toStdString() : profile.tasks},
        {"Notes", named ? profile.notesUrl.toStdString() : profile.notes}};
    for (const auto& [key, folder] : folders) {
        // An empty folder is skipped, so a key the file already has for it stays.
        if (!folder.empty() && !ini.Set(name, key, folder.c_str())) {
            *problem = QStringLiteral("profile \"%1\" cannot be written into %2")
                           .arg(profile.name, QString::fromStdString(file));
            return false;
        }
    }
    // On a first save the configuration directory may not exist yet, and Replace needs it to put
    // the file there.
    if (!FileOps::MakeDirectories(FileOps::DirectoryOf(file), problem))
        return false;
    return FileOps::Replace(file, ini.Text(), problem);
}
