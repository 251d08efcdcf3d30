#pragma once
// The store of one profile: a directory with Contacts/, Calendar/, Tasks/, Notes/ and
// Deleted Items/ (Outlook's default folders 10, 9, 13, 12 and 3). A profile may keep any of the
// first four elsewhere (a vdir of another program).
//
// Reading changes nothing. A folder the profile names (Contacts=, Calendar=, Tasks=, Notes=, or
// the store itself by Path=) must exist: one that does not is an error that names it, never a
// new empty folder. A folder of the store that was never made reads as empty; it is made (mode
// 0700) only to be written into: Deleted Items at the first deletion, every folder by
// `pimstore init` and `demo`.

#include "platform/outlook/store/ProfileList.h"
#include "platform/outlook/store/RunHistory.h"

#include <memory>
#include <string>
#include <vector>

class PimStore
{
public:
    explicit PimStore(const Profile& profile) : m_profile(profile) {}

    const QString& ProfileName() const { return m_profile.name; }
    // Outlook's default folder numbers the store has.
    static bool IsDefaultFolder(int number);
    // The directory of default folder `number`, for reading: it may not exist yet when it is one
    // of the store's own. Empty, with the reason, when the number is not one of the store's or a
    // folder the profile names does not exist.
    std::string DefaultFolder(int number, QString* problem) const;
    // The directory of default folder `number`, made when it is one of the store's own and
    // missing, for writing into it. A folder the profile names must exist already.
    std::string MakeDefaultFolder(int number, QString* problem) const;
    std::string DeletedItems(QString* problem) const
    {
        return MakeDefaultFolder(DeletedItemsNumber, problem);
    }
    // Makes the store's directory and its five folders (pimstore init); the folders the profile
    // keeps elsewhere are left alone, and a server account's store has only Deleted Items.
    bool CreateStore(QString* problem) const;
    // Whether a folder is Deleted Items or below it: deleting there deletes for good.
    bool InDeletedItems(const std::string& folder) const;

    static constexpr int DeletedItemsNumber = 3;

    // True once per store object: at the first deletion, which first finishes what an earlier run
    // left in its deletion journals.
    bool FirstDeletion()
    {
        const bool first = !m_deleted;
        m_deleted = true;
        return first;
    }

    // The history of the store's deletions, in Deleted Items (made when missing): every deletion
    // through this object belongs to one run of it. Null, with the reason, when Deleted Items
    // cannot be had.
    std::shared_ptr<RunHistory> History(QString* problem);
    // The id of the run this object's deletions make; empty before the first one.
    std::string CurrentRun() const { return m_history ? m_history->RunId() : std::string(); }
    // The default folders whose items a restore may put back (Contacts, Calendar, Tasks, Notes),
    // as they exist.
    std::vector<std::string> ItemFolders() const;

private:
    std::string FolderPath(int number) const;
    // Whether the profile names default folder `number` itself (Contacts= ...).
    bool KeptElsewhere(int number) const;
    // Checks what must exist for default folder `number`: the folder itself when the profile names
    // it, else the store's directory when the profile names that.
    bool Check(int number, QString* problem) const;

    Profile m_profile;
    bool m_deleted = false;
    std::shared_ptr<RunHistory> m_history;
};
