#include "platform/outlook/store/FolderReadAhead.h"

#include "platform/outlook/base/StandinLog.h"
#include "platform/outlook/store/FileOps.h"

#include <algorithm>
#include <atomic>
#include <string>

namespace {
std::atomic<int> g_threads{-1};

// How far the workers may run ahead of the walk: in files, and in items read and not taken (a
// file's items always, however many it holds).
constexpr std::size_t kWindowFiles = 256;
constexpr std::size_t kWindowItems = 4096;
// Beyond a few workers the walk's own thread is the limit.
constexpr unsigned kMostWorkers = 4;
// The files are asked of the system this many at a time, a batch ahead of the workers
// (FileOps::AskAhead): on a cold cache the workers would otherwise wait for one small read each.
constexpr std::size_t kAskAheadFiles = 128;

std::size_t WorkerCount(std::size_t files)
{
    int wanted = g_threads;
    if (wanted < 0) {
        const unsigned processors = std::thread::hardware_concurrency();
        wanted = processors > 1 ? int(std::min(processors, kMostWorkers)) : 0;
    }
    return std::min(std::size_t(wanted), files);
}
} // namespace

void FolderReadAhead::SetThreads(int threads)
{
    g_threads = threads;
}

FolderReadAhead::FolderReadAhead(std::vector<StoreFolder::ItemFileEntry> files) : m_files(std::move(files))
{
    const std::size_t workers = WorkerCount(m_files.size());
    if (workers == 0)
        return;
    m_window.resize(std::min(kWindowFiles, m_files.size()));
    for (std::size_t i = 0; i < workers; ++i)
        m_workers.emplace_back([this] { Work(); });
}

FolderReadAhead::~FolderReadAhead()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
    }
    m_room.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
    // The window's file objects go here, on the walk's thread, which owns the file registry.
}

bool FolderReadAhead::Room(std::size_t slack) const
{
    if (m_claimed >= m_files.size())
        return false;
    if (m_claimed == m_taken)
        return true; // the walk needs this one
    return m_claimed + slack < m_taken + m_window.size() &&
           m_aheadItems + (slack ? kWindowItems / 2 : 0) < kWindowItems;
}

void FolderReadAhead::Work()
{
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        ++m_idleWorkers;
        m_room.wait(lock, [this] { return m_stop || m_claimed >= m_files.size() || Room(0); });
        --m_idleWorkers;
        if (m_stop || m_claimed >= m_files.size())
            return;
        const std::size_t index = m_claimed++;
        lock.unlock();

        if (index % kAskAheadFiles == 0) {
            // The first batch when the walk starts, then always the one after the worker's own.
            AskAhead(index == 0 ? 0 : index + kAskAheadFiles);
            if (index == 0)
                AskAhead(kAskAheadFiles);
        }
        const StoreFolder::ItemFileEntry& entry = m_files[index];
        Slot slot;
        slot.result.file = StoreFile::OpenDetached(entry.path, entry.kind);
        StandinLog::KeepOnThisThread(&slot.reports);
        slot.read = ItemParser::ReadFile(*slot.result.file, entry.journal, &slot.result.items, &slot.result.shared);
        StandinLog::KeepOnThisThread(nullptr);
        slot.ready = true;

        lock.lock();
        m_aheadItems += slot.result.items.size();
        ++m_readFiles;
        m_window[index % m_window.size()] = std::move(slot); // its slot was emptied by the walk
        if (m_walkWaiting)
            m_ready.notify_one();
    }
}

FolderReadAhead::FileItems FolderReadAhead::TakeNext()
{
    const std::size_t index = m_taken;
    if (m_workers.empty()) {
        ++m_taken;
        return ReadHere(index);
    }
    Slot slot;
    {
        std::unique_lock<std::mutex> lock(m_lock);
        Slot& next = m_window[index % m_window.size()];
        m_walkWaiting = true;
        m_ready.wait(lock, [&next] { return next.ready; });
        m_walkWaiting = false;
        slot = std::move(next);
        next = Slot();
        m_aheadItems -= slot.result.items.size();
        --m_readFiles;
        ++m_taken;
        // Workers are woken when half the window is free again, not for every file taken.
        if (m_idleWorkers > 0 && Room(m_window.size() / 2))
            m_room.notify_all();
    }
    if (slot.read && slot.result.file->Unchanged() && StoreFile::TakeUp(slot.result.file)) {
        for (const QString& line : slot.reports)
            StandinLog::Report(line);
        return std::move(slot.result);
    }
    return ReadHere(index);
}

void FolderReadAhead::AskAhead(std::size_t first) const
{
    std::vector<std::string> paths;
    for (std::size_t i = first; i < m_files.size() && i < first + kAskAheadFiles; ++i)
        paths.push_back(m_files[i].path);
    FileOps::AskAhead(paths);
}

std::size_t FolderReadAhead::Ready() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_readFiles;
}

FolderReadAhead::FileItems FolderReadAhead::ReadHere(std::size_t index)
{
    const StoreFolder::ItemFileEntry& entry = m_files[index];
    FileItems here;
    here.file = StoreFile::Open(entry.path, entry.kind);
    ItemParser::ReadFile(*here.file, entry.journal, &here.items, &here.shared);
    return here;
}
