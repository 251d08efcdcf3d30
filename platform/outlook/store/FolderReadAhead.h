#pragma once
// Reading a folder's item files ahead of the walk over them, as Outlook's own threads fetch ahead
// of a client. Worker threads read and parse the files in name order, a bounded window ahead of
// the walk; the walk takes each file's items, on its own thread, when it reaches the file.
//
// The walk sees exactly what reading the file on its own thread would give: the same items with
// the same values, and the same reports on the stand-in's channel, in the same order (a worker
// keeps its reports and the walk gives them when it takes the file). The walk's thread makes the
// worker's file object the file's one object (StoreFile::Open); it reads the file again itself
// when the worker's read may no longer hold: the file changed since, the read failed, or the file
// has a live object already (items of an earlier read hold it).
//
// On a cold cache the workers' reads are asked of the system a batch ahead, in the order the files
// lie on the disk (FileOps::AskAhead).
//
// Without workers (one processor, or a test asking for none) each file is read when taken.

#include "platform/outlook/store/ItemParser.h"
#include "platform/outlook/store/StoreFolder.h"

#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class FolderReadAhead
{
public:
    struct FileItems
    {
        std::shared_ptr<StoreFile> file; // the file's one object, as StoreFile::Open gives it
        std::vector<ParsedItem> items;
        bool shared = false; // as ItemParser::ReadFile tells
    };

    explicit FolderReadAhead(std::vector<StoreFolder::ItemFileEntry> files);
    // Stops the workers; what they read and the walk did not take is dropped.
    ~FolderReadAhead();
    FolderReadAhead(const FolderReadAhead&) = delete;
    FolderReadAhead& operator=(const FolderReadAhead&) = delete;

    // Whether a file is left to take.
    bool More() const { return m_taken < m_files.size(); }
    // Files the workers have read and the walk has not taken yet.
    std::size_t Ready() const;
    // The next file's items, as ItemParser::ReadFile gives them on this thread, with its reports
    // given; a file that could not be read gives none.
    FileItems TakeNext();

    // Worker threads for a walk: -1 (the default) sizes them to the processors, 0 reads every file
    // on the walk's thread. For tests, which compare the two.
    static void SetThreads(int threads);

private:
    struct Slot
    {
        bool ready = false;
        bool read = false; // the file was read
        FileItems result;
        std::vector<QString> reports;
    };

    void Work();
    // Whether a worker may take on another file, with `slack` of the window to spare (under m_lock).
    bool Room(std::size_t slack) const;
    // Asks the system for the batch of files from `first` on (FileOps::AskAhead).
    void AskAhead(std::size_t first) const;
    // Reads file `index` on the walk's thread, as if no worker had.
    FileItems ReadHere(std::size_t index);

    const std::vector<StoreFolder::ItemFileEntry> m_files;
    std::vector<std::thread> m_workers;

    // Shared with the workers, under m_lock.
    mutable std::mutex m_lock;
    std::condition_variable m_room;  // workers wait for room in the window
    std::condition_variable m_ready; // the walk waits for its next file
    std::vector<Slot> m_window;      // file i in slot i % size
    std::size_t m_taken = 0;         // files the walk has taken
    std::size_t m_claimed = 0;       // files handed to workers
    std::size_t m_aheadItems = 0;    // items read and not yet taken
    std::size_t m_readFiles = 0;     // files read and not yet taken
    std::size_t m_idleWorkers = 0;
    bool m_walkWaiting = false;
    bool m_stop = false;
};
