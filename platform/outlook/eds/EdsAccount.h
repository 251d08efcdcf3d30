#pragma once
// GNOME's Evolution Data Server opened as a profile of the stand-in (profiles.ini: Eds=1). Its
// address books, calendars, task lists and memo lists are Contacts, Calendar, Tasks and Notes:
// Contacts=, Calendar=, Tasks= and Notes= name a source by its UID, else the user's default
// source of that kind is used. Deleted Items is the profile's local folder.
//
// Reading. A source's items come as the vCard and iCalendar text EDS keeps, and are read by the
// same scanner and mappers as a file holding the same text: the same members, the same values.
//
// Deleting, as safe as the server accounts (DavAccount):
// 1. The item's text as read goes into the local Deleted Items as a file of its own (synced).
// 2. A journal line (DavDeletionJournal) names the source and item and the copy (synced).
// 3. The item is asked of EDS again; only when its text is still the one read is it removed.
//    What remains is the short window between that look and the removal, in which another
//    program's change would be removed with the item (its copy then holds the text as read).
// 4. The journal line is ended; an item changed or gone since it was read is refused and its copy
//    withdrawn. A crash after step 2 is finished at the next opening of the profile.

#include "platform/outlook/store/PimStore.h"
#include "platform/outlook/store/StoreFile.h"

#include <QString>

#include <array>
#include <memory>
#include <string>
#include <vector>

class DavDeletionJournal;

// One item as EDS gave it: its source's kind, its UID, and its whole text (a vCard, or a calendar
// holding the item's components and the time zones they name).
struct EdsItem
{
    std::string uid;
    std::string text;
};

class EdsAccount
{
public:
    // Opens the profile: reaches the source registry and resolves the four sources. Fails, with
    // the reason on the stand-in's channel, when EDS is not running or a named source cannot be
    // found or opened.
    static std::shared_ptr<EdsAccount> Open(const Profile& profile);
    ~EdsAccount();

    const QString& ProfileName() const { return m_profileName; }
    const std::shared_ptr<PimStore>& LocalStore() const { return m_store; }
    // The display name of default folder `number`'s source.
    QString FolderName(int number) const;

    // Every item of default folder `number`'s source. False, reported, when EDS did not give them.
    bool Read(int number, std::vector<EdsItem>* items);
    // Deletes `item` of default folder `number` as read, keeping a copy in Deleted Items.
    DeleteOutcome Delete(int number, const EdsItem& item);

    // The sources EDS knows, for `pimstore sources`.
    struct Source
    {
        QString uid, kind, name, account;
        bool enabled = false;
    };
    static bool ListSources(std::vector<Source>* sources, QString* problem);

    struct Connection; // the registry and the open clients, in GLib's terms

private:
    explicit EdsAccount(const Profile& profile);
    // The current text of an item, or empty when it is gone.
    bool Current(int number, const std::string& uid, std::string* text, QString* problem);
    bool Remove(int number, const std::string& uid, QString* problem);
    DavDeletionJournal* Journal(QString* problem);
    void Recover();
    void Report(const QString& message) const;

    QString m_profileName;
    std::array<QString, 4> m_named; // Contacts=, Calendar=, Tasks=, Notes=: source UIDs
    std::unique_ptr<Connection> m_connection;
    std::shared_ptr<PimStore> m_store;
    std::string m_deletedItems;
    std::unique_ptr<DavDeletionJournal> m_journal;
};
