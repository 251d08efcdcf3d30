#pragma once
// The deletion journal of a multi-item store file: ".<name>.pimstore-journal" beside the name the
// folder lists. It holds what has been deleted from the file but not yet cut out of it, so that
// deleting many items costs one line each and a single rewrite at the end:
//
//     PIMSTORE-JOURNAL 1
//     BASE <size> <hash>                   the file content the journal describes
//     DEL <offset> <length> <hash>         a component deleted for good
//     DEL <offset> <length> <hash> <at> <copy>
//                                          a component moved to Deleted Items: its copy there
//                                          holds its bytes at offset <at> (the path
//                                          percent-encoded: no blanks, no line breaks)
//
// A journal describes one content of its file: read against any other, it holds nothing. A line
// that a crash cut short (no line break, or a hash of fewer than 16 digits once a later line was
// put behind it) is no deletion, and a journal carried on starts its next line behind it. Every
// write is synced before it counts. A moved component's line is written before its copy gets its
// name in Deleted Items, and counts only while that copy holds the component (StoreFile checks):
// so a crash at any moment leaves the component in its file or in Deleted Items, never in both.

#include "platform/outlook/format/ComponentScanner.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class DeletionJournal
{
public:
    // The journal of the store file at `filePath`.
    explicit DeletionJournal(const std::string& filePath);
    ~DeletionJournal();
    DeletionJournal(const DeletionJournal&) = delete;
    DeletionJournal& operator=(const DeletionJournal&) = delete;

    // The journal's file name for a store file's name.
    static std::string NameFor(const std::string& fileName);

    // A deleted component and, for one moved to Deleted Items, where its copy holds it.
    struct Entry
    {
        BlockRef block;
        std::string copy; // empty: deleted for good
        std::int64_t copyOffset = 0;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    enum class State
    {
        Missing,  // no journal (or none that can be read)
        Matches,  // it describes this content: `entries` are its deletions
        Mismatch, // it describes another content of the file
    };
    // Reads the journal against content of `size` bytes with hash `hash`. Changes nothing.
    State Load(std::int64_t size, std::uint64_t hash, std::vector<Entry>* entries) const;

    // Appends deletions and syncs them. With `carryOn` the journal on disk describes the file's
    // current content and is continued; without, a new journal for content of `baseSize` bytes
    // with hash `baseHash` is started, replacing one that describes something else.
    bool Append(const std::vector<Entry>& deletions, bool carryOn, std::int64_t baseSize,
                std::uint64_t baseHash, QString* problem);
    // Whether this object wrote deletions into the journal since it was last removed.
    bool Written() const { return m_written; }
    // Forgets the open journal, so that the next Append looks at the journal on disk afresh.
    void Close();
    // Removes the journal (once the file holds its deletions) and syncs the folder.
    void Remove();

private:
    std::string m_folder;
    std::string m_path;
    int m_fd = -1;
    bool m_written = false;
};
