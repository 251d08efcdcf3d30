#pragma once
// One item file of a store (.vcf or .ics), as the stand-in reads and changes it: a snapshot of its
// components, and the policy that deletes items from it. The deletion journal's format and I/O are
// DeletionJournal's.
//
// Deleting never leaves an item nowhere:
// - An item that is all its file holds besides layout (a vdir file) is moved into Deleted Items:
//   one rename within the file system, or a synced copy and then removal across file systems.
// - An item of a file that holds more is first written into Deleted Items as a file of its own
//   under a hidden name (synced); then its byte ranges and hashes, with the copy's path, are
//   appended to the file's deletion journal and synced; then the copy takes its name. A journal
//   line counts only while its copy holds the item, so from the copy's naming on the item is gone
//   from its folder, even though the file's bytes have not changed yet. Readers apply the journal.
//   A journal that no longer matches its file (the file was rewritten since) is ignored, and the
//   items it named, whose copies are in Deleted Items already, show again rather than getting
//   lost; the next deletion in the file replaces it.
// - The file itself is rewritten once, without the journalled items (temporary file, sync,
//   rename, directory sync), when the last user of it lets go (at the latest when the connection
//   closes); then the journal is removed. After a crash the journal stays: readers apply it
//   (reading changes nothing), and the next deletion in the file carries it on. Deleting 5,000
//   items of one file costs 5,000 journal lines and one rewrite, not 5,000 rewrites.
// A crash between any two steps leaves each item in its folder or in Deleted Items, exactly once
// (but for a vdir item moved across file systems, which may then be in both).
//
// A UTF-16 file (with its byte-order mark) is read, journalled and compared as its UTF-8 text;
// the rewrite cuts each deleted component's own UTF-16 bytes out of the file, mark and all else
// kept. Its items' copies in Deleted Items are UTF-8: the same characters, which encode back to
// exactly the bytes they had (a file whose UTF-16 has no exact UTF-8 form is never cut).

#include "platform/outlook/backend/Backend.h"
#include "platform/outlook/format/ComponentScanner.h"
#include "platform/outlook/store/DeletionJournal.h"
#include "platform/outlook/store/FileOps.h"
#include "platform/outlook/store/RunHistory.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

enum class FileKind
{
    VCard,
    Calendar,
};

class StoreFile
{
public:
    // The one object of the file in this process, shared by every item read from it.
    static std::shared_ptr<StoreFile> Open(const std::string& path, FileKind kind);
    // Text that is no file of the store (an item a server sent), scanned as a file's content would
    // be, so that it reads exactly as the same text in a file. `label` stands for its path in
    // EntryIDs and reports; `modifiedNs` is NoTime when nothing tells when it was last modified.
    // Such an object only reads: it is not shared, and its items are deleted elsewhere.
    static std::shared_ptr<StoreFile> FromText(std::string label, FileKind kind, const std::string& content,
                                               std::int64_t modifiedNs);
    static constexpr std::int64_t NoTime = INT64_MIN;
    // An object of the file outside the registry, for reading on a thread other than the store's:
    // such an object touches nothing the store's thread uses. TakeUp makes it the file's one object.
    static std::shared_ptr<StoreFile> OpenDetached(const std::string& path, FileKind kind);
    // Makes a detached object the file's one object; false (and nothing changes) when the file
    // has a live object already. On the store's thread only.
    static bool TakeUp(const std::shared_ptr<StoreFile>& file);
    // Whether the file on disk is still the one the last successful Read saw.
    bool Unchanged() const;
    ~StoreFile();
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;

    const std::string& Path() const { return m_path; }
    FileKind Kind() const { return m_kind; }

    struct Component
    {
        Block block;
        std::uint64_t hash = 0; // of the component's bytes
        bool removed = false;   // deleted through the journal
    };

    // Reads the file as it stands, with the deletions of its journal applied; Components() then
    // describes `content`. `journalListed` says whether the folder holds a journal for the file,
    // so that files without one cost no extra look-up.
    bool Read(std::string* content, bool journalListed, QString* problem);
    const std::vector<Component>& Components() const { return m_blocks; }
    // Problems of the file as a whole, and its line-break style, as of the last Read.
    const std::vector<QString>& Problems() const { return m_problems; }
    bool Crlf() const { return m_crlf; }
    // The BEGIN:VCALENDAR line, own properties and time zones of a calendar of the file: what an
    // item of it needs around it to be read, or written, alone.
    const std::string& CalendarPrefix(std::uint32_t calendar) const;
    // When the file was last modified (a fallback for items without a modification time).
    std::int64_t ModifiedNs() const { return m_identity.mtimeNs; }

    // Deletes the item made of `blocks`, moving it into the folder `deletedItems`, or for good when
    // `deletedItems` is empty. `blocks` are updated to where the item was found. An item that
    // shared its file is written there alone, named after its UID. With `history`, where the item
    // came from is recorded there before its copy takes its name (RunHistory).
    DeleteOutcome Delete(std::vector<BlockRef>* blocks, const std::string& deletedItems, QString* problem,
                         const std::shared_ptr<RunHistory>& history = nullptr);
    // Writes pending deletions into the file and drops the journal.
    bool Compact(QString* problem);
    std::size_t PendingDeletions() const { return m_journalEntries; }
    // Removes a journal that describes another content of the file, as the last Read found it: a
    // rewrite cut short between writing the file and removing its journal leaves one. It holds
    // nothing for the file as it is, and every read would report it again.
    void DropStaleJournal();
    // Whether this process journalled deletions in the file that it has not yet written into it:
    // they are carried out when the file's last item is let go.
    bool DeletingHere() const { return m_journal && m_journal->Written() && m_journalEntries > 0; }

private:
    using BlockState = Component;

    StoreFile(std::string path, FileKind kind);

    // Turns the bytes of the file just read into its text: a UTF-16 file's into UTF-8, noting
    // where its characters stand in the file (and with `raw`, keeping its bytes there). False,
    // with the reason, when a UTF-16 file is not UTF-16 text.
    bool Decode(std::string* content, std::string* raw, QString* problem);
    // The component's bytes as the file holds them now, as text (a UTF-16 file's as UTF-8).
    bool ReadComponent(const Block& block, std::string* text) const;
    // Takes `content` as the file's current state: scans it and applies a journal that matches it.
    void Adopt(const std::string& content, const FileIdentity& identity, bool journalListed);
    // Brings the snapshot up to date when the file changed since it was last read.
    bool Refresh(QString* problem);
    // The component of the snapshot that `ref` names: the one at its offset, else one with the
    // same text. -1 when there is none.
    int Locate(const BlockRef& ref, const std::vector<int>& taken) const;
    // The text of an item written alone; `offsets` receives where each of `bytes` stands in it.
    std::string ItemText(const std::vector<int>& indexes, const std::vector<std::string>& bytes,
                         std::vector<std::int64_t>* offsets) const;
    // Whether the file, once the blocks of `leaving` are gone as well, holds nothing but layout:
    // no item, no component of no item, no stray or unreadable text, and no calendar whose frame
    // none of the departing items takes along. Only then may the file go as a whole.
    bool OnlyLayoutBesides(const std::vector<int>& leaving) const;
    // A file name for an item written alone: its UID where it has a usable one.
    std::string ItemFileName(const std::string& mainComponent) const;
    DeletionJournal& Journal();
    // Journals the deletion of the components `indexes`; with `copy`, their move to that file of
    // Deleted Items, which holds them at `copyOffsets`.
    bool AppendJournal(const std::vector<int>& indexes, const std::string& copy,
                       const std::vector<std::int64_t>& copyOffsets, QString* problem);
    // Moves the item made of the components `indexes` (their texts `bytes`) into `deletedItems`
    // as a file of its own, journalled: see DeletionJournal.
    bool MoveOut(const std::vector<int>& indexes, const std::vector<std::string>& bytes,
                 const std::string& deletedItems, QString* problem);
    // Moves the file, which holds the item of `indexes` alone, into `deletedItems`.
    bool MoveWhole(const std::vector<int>& indexes, const std::string& deletedItems, QString* problem);
    // The history record of the item of `indexes` moved to `copy` (a name in Deleted Items), which
    // holds its components at `copyOffsets`; written and synced. `id` receives the record's id.
    bool Record(const std::vector<int>& indexes, const std::string& copy, std::uint64_t copyHash,
                const std::vector<std::int64_t>& copyOffsets, std::string* id, QString* problem);
    void Void(const std::string& id);

    std::string m_path;
    FileKind m_kind;
    bool m_known = false;
    bool m_gone = false;
    FileIdentity m_identity;
    std::uint64_t m_contentHash = 0;
    std::vector<BlockState> m_blocks;
    // Per VCALENDAR: its BEGIN line, own properties and time zones, to wrap an item written alone.
    std::vector<std::string> m_calendarPrefix;
    std::vector<QString> m_problems;
    bool m_crlf = true;
    // A UTF-16 file's byte-order mark (else empty), and per byte of its UTF-8 text and for its
    // end, where the byte's character stands in the file; no offsets where the text has no exact
    // UTF-8 form, and then the file is never cut.
    std::string m_utf16Mark;
    std::vector<std::uint32_t> m_fileOffsets;
    // The file's deletion journal, made when first needed: most files never have one.
    std::unique_ptr<DeletionJournal> m_journal;
    // The history of the run that moves items out of the file: told what is left of the file
    // when it goes with its last item, so that a restore can bring it back whole.
    std::shared_ptr<RunHistory> m_history;
    std::size_t m_journalEntries = 0; // deletions of the journal that apply to the snapshot
    bool m_staleJournal = false;      // the journal on disk describes another content
};
