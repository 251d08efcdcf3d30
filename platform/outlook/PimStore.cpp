/*
 * Maps Outlook's default folder numbers to directories of one profile. FolderPath only builds the
 * path, preferring the profile's own directory where one is set; DefaultFolder also creates it. An
 * empty path means failure throughout.
 */
#include "platform/outlook/PimStore.h"

#include "platform/outlook/FileOps.h"

bool PimStore::IsDefaultFolder(int number)
{
    return number == 3 || number == 9 || number == 10 || number == 12 || number == 13;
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

std::string PimStore::DefaultFolder(int number, QString* problem) const
{
    std::string path = FolderPath(number);
    if (path.empty()) {
        *problem = QStringLiteral("the store has no default folder %1").arg(number);
        return path;
    }
    // A configured "/data/cal/" becomes "/data/cal"; the size check keeps the root "/" whole.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    QString why;
    if (!FileOps::MakeDirectories(path, &why)) {
        *problem = QStringLiteral("cannot create %1: %2").arg(QString::fromStdString(path), why);
        return std::string();
    }
    return path;
}

// Compares path texts without touching the disk. The added slash lets "Deleted Items/Old" match
// but not a sibling such as "Deleted Items 2".
bool PimStore::InDeletedItems(const std::string& folder) const
{
    const std::string deleted = FolderPath(DeletedItemsNumber);
    return folder == deleted || folder.rfind(deleted + "/", 0) == 0;
}
