#pragma once
// A CardDAV/CalDAV account opened as a profile of the stand-in (profiles.ini: Url=, User=; the
// password comes with Logon and lives only in memory).
//
// Folders. Opening the account finds its collections: from Url through the user's principal and
// its address book and calendar home sets (RFC 6352, 4791; a server root is asked for the
// principal, and /.well-known/carddav and /caldav when it does not say), or Url may name a home
// set or one collection itself. Contacts=, Calendar=, Tasks= and Notes= name a kind's collections
// in place of discovery. Each of Outlook's four default folders is the first collection of its
// kind in address order (an address book; a calendar offering events, to-dos or journals), and
// the others of that kind are its sub-folders; one calendar may serve as Calendar, Tasks and
// Notes, each showing its own kind of item. A kind the account has no collection for is an empty
// folder. Deleted Items is the profile's local folder ($XDG_DATA_HOME/pimstore/<name>/Deleted Items
// unless Path= says otherwise).
//
// Reading. A collection's items come with one REPORT (an address book or calendar query) holding
// every item's data and ETag, in address order, and are read by the same scanner and mappers as
// a file holding the same text: the same members, the same values.
//
// Deleting, as safe as the file stores:
// 1. The item's text as read goes into the local Deleted Items as a file of its own (synced).
// 2. A journal line (DavDeletionJournal) names the item, its ETag and the copy (synced).
// 3. DELETE with If-Match: the ETag read. The server deletes only the item as it was read.
// 4. The server's answer ends the journal entry. An item changed (412) or gone (404) on the
//    server since it was read is refused, as is any other refusal: the copy is withdrawn and
//    nothing changed. Only a DELETE that got no answer leaves the entry open.
// A crash or lost answer after step 2 is finished at the next opening of the account: the same
// conditional DELETE is sent again (the copy stays whatever it answers), or, when the copy is not
// in Deleted Items as written, nothing is sent. A crash between steps 1 and 2 leaves the item on
// the server and its copy in Deleted Items: it may show twice, it is never lost.
// Between steps 2 and 3 the deletion is recorded in the store's history (RunHistory: the
// collection, the address and the ETag), so that a restore can re-create the item with PUT.

#include "platform/com/Dispatch.h"
#include "platform/outlook/dav/DavClient.h"
#include "platform/outlook/store/PimStore.h"
#include "platform/outlook/store/RunRestore.h"
#include "platform/outlook/store/StoreFile.h"

#include <QString>
#include <QUrl>

#include <array>
#include <memory>
#include <string>
#include <vector>

class DavDeletionJournal;
struct DavEntry;

struct DavCollection
{
    QUrl url;
    QString name; // its display name, else the last part of its address
};

// One item resource of a collection as read.
struct DavResource
{
    QUrl url;
    QByteArray etag;
    std::string text;
    std::int64_t modifiedNs = StoreFile::NoTime;
};

class DavAccount : public ServerItemRestorer
{
public:
    // Discovery sends at most this many requests in all; reaching the cap is reported and the
    // collections found so far are used.
    static constexpr int MaxDiscoveryRequests = 200;

    // Opens the account of `profile`: checks the credentials and finds the collections, then
    // finishes deletions an earlier run left open. The status is Logon's: E_ACCESSDENIED when the
    // server refuses the user name or password, or the address is one the password may not go
    // to; E_FAIL when the server cannot be reached or is no CardDAV/CalDAV server. Each failure
    // is one line on the stand-in's diagnostic channel, with the HTTP status or the network's
    // reason.
    static HRESULT Open(const Profile& profile, const QString& password,
                        std::shared_ptr<DavAccount>* account);
    ~DavAccount() override;

    const QString& ProfileName() const { return m_profileName; }
    const std::shared_ptr<PimStore>& LocalStore() const { return m_store; }

    // The collections of default folder `number` (10, 9, 13, 12): the folder itself first, then
    // its sub-folders. Empty when the account has none of that kind.
    const std::vector<DavCollection>& Collections(int number) const;
    // The name of a default folder that has no collection.
    static QString EmptyFolderName(int number);
    static FileKind KindOf(int number) { return number == 10 ? FileKind::VCard : FileKind::Calendar; }

    // Reads every item of `collection` for default folder `number`, in address order. False,
    // reported, when the server did not give the collection's items; items it sent broken or
    // without data are reported and left out.
    bool Read(const DavCollection& collection, int number, std::vector<DavResource>* resources);

    // Deletes `resource` as read, keeping a copy in Deleted Items (steps above); refusals are
    // reported. A server's 401 or 403 is NotWritable.
    DeleteOutcome Delete(const DavResource& resource, FileKind kind);

    // Re-creating deleted items (RunRestore): only inside a collection of this account, and only
    // where no item is (If-None-Match: *).
    bool MayWrite(const std::string& collection, const std::string& href, QString* why) override;
    PutOutcome Put(const std::string& href, const std::string& text, std::string* etag,
                   QString* problem) override;
    bool Exists(const std::string& href, std::string* etag, bool* answered) override;

private:
    DavAccount(const Profile& profile, const QString& password);

    enum class Outcome
    {
        Done,
        Refused, // the server refused the credentials or access
        Unsafe,  // the password may not go to the address
        Failed,  // unreachable, or no CardDAV/CalDAV answer
    };
    // A PROPFIND for the properties of discovery. Failures are put into `problem`.
    Outcome Propfind(const QUrl& url, const char* depth, std::vector<DavEntry>* entries, QString* problem);
    Outcome Discover(QString* problem);
    // Finds the collections at and below `url` (a home set or any collection of collections).
    Outcome ListCollections(const QUrl& url, int depth, std::vector<DavEntry>* found, QString* problem);
    void Assign(const std::vector<DavEntry>& found, int number);
    // Finishes the deletions an earlier run left open.
    void Recover();
    DavDeletionJournal* Journal(QString* problem);
    void Report(const QString& message) const;
    // Records the deletion of `resource` (its copy `copy`) in the store's history; `id` receives
    // the record's id, empty when it could not be written (reported).
    void Record(const DavResource& resource, FileKind kind, const std::string& copy, std::string* id);
    void Void(const std::string& id);

    QString m_profileName;
    QUrl m_url;
    std::array<QString, 4> m_explicit; // Contacts=, Calendar=, Tasks=, Notes=
    DavClient m_client;
    std::shared_ptr<PimStore> m_store;
    std::array<std::vector<DavCollection>, 4> m_collections; // contacts, calendar, tasks, notes
    std::string m_deletedItems;                              // made at the first deletion
    std::unique_ptr<DavDeletionJournal> m_journal;
    int m_discoveryRequests = 0;
    bool m_discoveryCapped = false;
};
