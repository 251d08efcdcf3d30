#pragma once
// The store of one profile: a directory with Contacts/, Calendar/, Tasks/, Notes/ and
// Deleted Items/ (Outlook's default folders 10, 9, 13, 12 and 3), each created with mode 0700
// when first used. A profile may keep any of the first four elsewhere (a vdir of another program).

#include "platform/outlook/ProfileList.h"

#include <string>

class PimStore
{
public:
    explicit PimStore(const Profile& profile) : m_profile(profile) {}

    const QString& ProfileName() const { return m_profile.name; }
    // Outlook's default folder numbers the store has.
    static bool IsDefaultFolder(int number);
    // The directory of default folder `number`, created when missing; empty (with the reason)
    // when the number is not one of the store's or the directory cannot be made.
    std::string DefaultFolder(int number, QString* problem) const;
    std::string DeletedItems(QString* problem) const { return DefaultFolder(DeletedItemsNumber, problem); }
    // Whether a folder is Deleted Items or below it: deleting there deletes for good.
    bool InDeletedItems(const std::string& folder) const;

    static constexpr int DeletedItemsNumber = 3;

private:
    std::string FolderPath(int number) const;

    Profile m_profile;
};
