#pragma once
// The journal of a server account's deletions: ".pimstore-server-journal" in the profile's local
// Deleted Items. A deletion on the server and the local copy of the item cannot happen at one
// instant, so each deletion is written down between the two steps:
//
//     PIMSTORE-SERVER-JOURNAL 1
//     BEGIN <n> <address> <ETag> <copy> <hash>   the copy is in Deleted Items; the DELETE may go
//     END <n>                                    the server answered; nothing is left to do
//
// Fields are percent-encoded, the hash is the copy's ContentHash in 16 hex digits. A BEGIN without
// its END is a deletion that a crash or a lost answer interrupted; the next opening of the
// account finishes it (DavAccount). A last line that a crash cut short is no line. Every line is
// synced before it counts.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

struct DavPendingDeletion
{
    long id = 0;
    QByteArray url;   // the item's address, fully encoded
    QByteArray etag;  // as the server sent it, quotes included
    std::string copy; // the copy's file name in Deleted Items
    std::uint64_t hash = 0;
};

class DavDeletionJournal
{
public:
    // The journal in the folder `deletedItems`.
    explicit DavDeletionJournal(std::string deletedItems);
    ~DavDeletionJournal();
    DavDeletionJournal(const DavDeletionJournal&) = delete;
    DavDeletionJournal& operator=(const DavDeletionJournal&) = delete;

    static const char* FileName() { return ".pimstore-server-journal"; }

    // The deletions begun and not ended, in journal order. Changes nothing.
    std::vector<DavPendingDeletion> Pending() const;
    // Writes a deletion's BEGIN line (its id is set here) and syncs it.
    bool Begin(DavPendingDeletion* deletion, QString* problem);
    // Writes its END line and syncs it.
    bool End(long id, QString* problem);
    // Removes the journal when no deletion in it is pending.
    void RemoveIfDone();

private:
    bool OpenForAppend(QString* problem);
    bool AppendLine(const std::string& line, QString* problem);

    std::string m_folder;
    std::string m_path;
    int m_fd = -1;
    long m_nextId = 1;
    std::size_t m_pending = 0; // BEGIN lines without END, while open
};
