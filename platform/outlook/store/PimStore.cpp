/*
 * Maps default folder numbers to directories, taking a folder's own path from the profile where
 * one is set and a fixed name under the store's path otherwise. DefaultFolder checks and resolves,
 * MakeDefaultFolder also creates, and CreateStore does so for the folders the store itself holds.
 * Failures come back as an empty path or false, with the reason in problem.
 */
#include "platform/outlook/store/PimStore.h"

#include "platform/outlook/store/FileOps.h"

#include <sys/stat.h>

namespace {
// stat follows links, so a link to a directory counts as one.
bool IsDirectory(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "/a/b//" becomes "/a/b", but "/" stays as it is.
std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

QString KeyOf(int number)
{
    switch (number) {
    case 9:
        return QStringLiteral("Calendar");
    case 10:
        return QStringLiteral("Contacts");
    case 12:
        return QStringLiteral("Notes");
    case 13:
        return QStringLiteral("Tasks");
    default:
        return QStringLiteral("Path");
    }
}
} // namespace

bool PimStore::IsDefaultFolder(int number)
{
    return number == 3 || number == 9 || number == 10 || number == 12 || number == 13;
}

// Deleted Items (3) has no setting of its own and so is never elsewhere.
bool PimStore::KeptElsewhere(int number) const
{
    switch (number) {
    case 9:
        return !m_profile.calendar.empty();
    case 10:
        return !m_profile.contacts.empty();
    case 12:
        return !m_profile.notes.empty();
    case 13:
        return !m_profile.tasks.empty();
    default:
        return false;
    }
}

std::string PimStore::FolderPath(int number) const
{
    auto inStore = [this](const char* name) { return FileOps::Join(m_profile.path, name); };
    switch (number) {
    case 3:
        return inStore("Deleted Items");
    case 9:
        return m_profile.calendar.empty() ? inStore("Calendar") : m_profile.calendar;
    case 10:
        return m_profile.contacts.empty() ? inStore("Contacts") : m_profile.contacts;
    case 12:
        return m_profile.notes.empty() ? inStore("Notes") : m_profile.notes;
    case 13:
        return m_profile.tasks.empty() ? inStore("Tasks") : m_profile.tasks;
    default:
        return std::string();
    }
}

bool PimStore::Check(int number, QString* problem) const
{
    if (!IsDefaultFolder(number)) {
        *problem = QStringLiteral("the store has no default folder %1").arg(number);
        return false;
    }
    const bool elsewhere = KeptElsewhere(number);
    // A store path nobody configured need not exist yet, so it passes without a look at the disk.
    if (!elsewhere && !m_profile.pathConfigured)
        return true;
    // For a folder inside the store only the store's path is tested, not the folder; the message
    // then names the key Path, through KeyOf(0).
    const std::string named = WithoutTrailingSlash(elsewhere ? FolderPath(number) : m_profile.path);
    if (IsDirectory(named))
        return true;
    *problem = QStringLiteral("profile \"%1\": the folder %2=%3 does not exist")
                   .arg(m_profile.name, KeyOf(elsewhere ? number : 0), FileOps::Display(named));
    return false;
}

std::string PimStore::DefaultFolder(int number, QString* problem) const
{
    if (!Check(number, problem))
        return std::string();
    return WithoutTrailingSlash(FolderPath(number));
}

std::string PimStore::MakeDefaultFolder(int number, QString* problem) const
{
    // Check runs first, so a configured path that is missing is refused here, not created.
    const std::string path = DefaultFolder(number, problem);
    if (path.empty())
        return path;
    QString why;
    if (!FileOps::MakeDirectories(path, &why)) {
        *problem = QStringLiteral("cannot create %1: %2").arg(FileOps::Display(path), why);
        return std::string();
    }
    return path;
}

bool PimStore::CreateStore(QString* problem) const
{
    QString why;
    // Must come before the loop: with a configured path, Check would refuse each folder while the
    // store directory is missing.
    if (!FileOps::MakeDirectories(WithoutTrailingSlash(m_profile.path), &why)) {
        *problem = QStringLiteral("cannot create %1: %2").arg(FileOps::Display(m_profile.path), why);
        return false;
    }
    for (const int number : {10, 9, 13, 12, 3}) {
        // A server account or EDS profile keeps only Deleted Items here.
        if ((m_profile.IsServer() || m_profile.eds) && number != DeletedItemsNumber)
            continue;
        // Folders kept elsewhere are neither created nor checked.
        if (!KeptElsewhere(number) && MakeDefaultFolder(number, problem).empty())
            return false;
    }
    return true;
}

bool PimStore::InDeletedItems(const std::string& folder) const
{
    const std::string deleted = FolderPath(DeletedItemsNumber);
    // The added slash keeps siblings out: "Deleted Items/Old" is inside, "Deleted Items 2" is not.
    return folder == deleted || folder.rfind(deleted + "/", 0) == 0;
}

std::shared_ptr<RunHistory> PimStore::History(QString* problem)
{
    // Only success is remembered; after a failure the next call tries again.
    if (m_history)
        return m_history;
    const std::string deletedItems = DeletedItems(problem);
    if (deletedItems.empty())
        return nullptr;
    m_history = std::make_shared<RunHistory>(deletedItems);
    return m_history;
}

std::vector<std::string> PimStore::ItemFolders() const
{
    std::vector<std::string> folders;
    for (const int number : {10, 9, 13, 12}) {
        QString problem;
        const std::string folder = DefaultFolder(number, &problem);
        // DefaultFolder can give a path that does not exist yet, hence the second test. Folders
        // with a problem are left out and the reason is dropped.
        if (!folder.empty() && IsDirectory(folder))
            folders.push_back(folder);
    }
    return folders;
}
