#pragma once
// The history of a store's deletions, so that a run can be undone: ".pimstore-history" in the
// store's Deleted Items. Each connection that deletes is a run (a start time and a short id);
// with each copy it puts into Deleted Items it records where the item came from:
//
//     PIMSTORE-HISTORY 1
//     RUN <run> <seconds since 1970>
//     FILE <id> <kind> <copy> <copy hash> <path>        an item that was its file, moved whole
//     PART <id> <kind> <copy> <copy hash> <path> <size> <hash> <component>...
//                                                       an item cut out of a file holding more:
//                                                       the file's content before (size, hash)
//                                                       and each component as
//                                                       offset,length,hash,copy offset,
//                                                       hash before,hash after,gap before
//     SERVER <id> <kind> <copy> <copy hash> <collection> <href> <ETag>
//     EDS <id> <kind> <copy> <copy hash> <source>      kept for the count; not restorable
//     VOID <id>                                        the deletion did not happen after all
//     REMAINS <path> <bytes>                           what was left of a file that went with
//                                                       its last item (its layout)
//     PUTBACK <id> <target> <size> <hash>               a restore is about to put the item there
//     BACK <id> <target> [<ETag>]                       the restore is done
//
// Words are percent-encoded (JournalLines::Encoded); hashes are ContentHash in 16 hex digits; an
// id is "<run>.<n>". <copy> is a file name in Deleted Items, <kind> one of contact, calendar, task
// or note. A record is written, synced, before its deletion takes effect (before the copy takes
// its name, the file is renamed or the server is asked), and it counts only while its copy in
// Deleted Items holds what it names (<copy hash>): a record whose deletion a crash cut short names
// no copy, or one that holds something else. Likewise PUTBACK is on disk before a restore touches
// anything, so that one cut short is finished or found undone by the next restore. A last line
// that a crash cut short is no line. Every line is synced before it counts.

#include "platform/outlook/format/ComponentScanner.h"

#include <QString>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

// One component of an item cut out of a multi-item file: where it stood, what it held, where
// its copy holds it, and its neighbours then (0: none) with the gap between it and the one before.
struct HistoryComponent
{
    std::int64_t offset = 0;
    std::uint32_t length = 0;
    std::uint64_t hash = 0;
    std::int64_t copyOffset = 0;
    std::uint64_t before = 0;
    std::uint64_t after = 0;
    std::int64_t gap = 0;
};

struct HistoryRecord
{
    enum class Origin
    {
        File,
        Part,
        Server,
        Eds,
    };
    std::string id;
    Origin origin = Origin::File;
    std::string kind; // contact, calendar, task, note
    std::string copy; // its file name in Deleted Items
    std::uint64_t copyHash = 0;
    std::string path; // File, Part: the file; Server: the collection; Eds: the source
    // Part: the file's content before, and the components.
    std::int64_t baseSize = 0;
    std::uint64_t baseHash = 0;
    std::vector<HistoryComponent> components;
    // Server.
    std::string href;
    std::string etag;

    std::string Run() const { return id.substr(0, id.find('.')); }
};

struct HistoryRun
{
    std::string id;
    std::int64_t started = 0; // seconds since 1970
};

struct HistoryPutBack
{
    std::string id;
    std::string target;
    std::int64_t size = 0;
    std::uint64_t hash = 0;
};

class RunHistory
{
public:
    // The history in the folder `deletedItems`.
    explicit RunHistory(std::string deletedItems);
    ~RunHistory();
    RunHistory(const RunHistory&) = delete;
    RunHistory& operator=(const RunHistory&) = delete;

    static const char* FileName() { return ".pimstore-history"; }
    const std::string& DeletedItems() const { return m_folder; }

    struct Contents
    {
        std::vector<HistoryRun> runs;               // in the order they started
        std::vector<HistoryRecord> records;         // in the order they were written, voided ones left out
        std::vector<HistoryPutBack> pending;        // restores begun and not ended
        std::map<std::string, std::string> back;    // id -> where a restore put it
        std::map<std::string, std::string> remains; // file -> what was left of it when it went
    };
    // Reads the history; a missing one is empty. False only when it exists and cannot be read.
    bool Load(Contents* contents, QString* problem) const;

    // This object's run: started (its RUN line written) at the first record.
    const std::string& RunId() const { return m_run; }
    // A new record id of this object's run, starting the run when needed.
    bool NewRecordId(std::string* id, QString* problem);

    static std::string RecordLine(const HistoryRecord& record);
    static std::string VoidLine(const std::string& id);
    static std::string RemainsLine(const std::string& path, const std::string& bytes);
    static std::string PutBackLine(const HistoryPutBack& putBack);
    static std::string BackLine(const std::string& id, const std::string& target, const std::string& etag);
    // Appends lines (each without its line break) and syncs them.
    bool Append(const std::vector<std::string>& lines, QString* problem);

    // What kind of item a calendar or vCard text holds, by its first item component.
    static std::string KindOfText(const std::string& text);
    // The kind of item whose main component is of `kind`.
    static std::string KindOfBlock(BlockKind kind);

private:
    bool StartRun(QString* problem);

    std::string m_folder;
    std::string m_path;
    int m_fd = -1;
    std::string m_run;
    long m_nextRecord = 1;
};
