#pragma once
// The store's files as a back end: a profile's folders are directories, its items the vCards and
// calendar components of their files (PimStore, StoreFolder, StoreFile).

#include "platform/outlook/backend/Backend.h"
#include "platform/outlook/store/PimStore.h"
#include "platform/outlook/store/StoreFolder.h"

#include <memory>

class FileBackend : public Backend
{
public:
    explicit FileBackend(std::shared_ptr<PimStore> store) : m_store(std::move(store)) {}

    QString ProfileName() const override { return m_store->ProfileName(); }
    std::shared_ptr<BackendFolder> DefaultFolder(int number) override;

private:
    std::shared_ptr<PimStore> m_store;
};

// A directory of the store; its sub-directories are its sub-folders.
//
// Calendar, Tasks and Notes share their files' items by kind: each shows the events (or to-dos,
// or journals) of its own directory and of the other two's, at the same place below them. So a
// VTODO kept in a calendar collection (as vdirsyncer and khal keep them) is a task, under Tasks,
// judged by the task criteria; it is never shown as a calendar item, and each item shows exactly
// once. Contacts and Deleted Items show every item of their files, whatever its kind.
class FileFolder : public BackendFolder
{
public:
    FileFolder(std::shared_ptr<PimStore> store, StoreFolder folder)
        : m_store(std::move(store)), m_sources{std::move(folder)}
    {
    }
    // `sources`: the directories whose items of kind `only` show here, the folder's own first.
    FileFolder(std::shared_ptr<PimStore> store, std::vector<StoreFolder> sources, ItemClass only)
        : m_store(std::move(store)), m_sources(std::move(sources)), m_only(only), m_filtered(true)
    {
    }

    QString Name() const override { return m_sources.front().Name(); }
    // Files are read ahead of the walk on worker threads (FolderReadAhead); the items come in file
    // name order and in order within each file, the folder's own directory first.
    std::unique_ptr<ItemWalk> Walk() override;
    std::vector<std::shared_ptr<BackendFolder>> SubFolders() override;
    // Counted from the listing the next walk takes, without parsing: a file of up to
    // kOneItemBytes counts as one item (in a calendar folder, only a .ics file of the folder's own
    // directory, since the other two's hold the other kinds as a rule); a larger one is scanned
    // for the BEGIN lines, at line starts, of the components the walk would show. Small files that
    // hold several items, items of another kind, overrides of recurring events and journalled
    // deletions make the count differ from the walk's: it serves estimates only.
    long ItemCount() override;
    static constexpr long long kOneItemBytes = 64 * 1024;
    static constexpr std::size_t kScanChunk = 1 << 20; // a larger file is read in chunks of this size

private:
    std::shared_ptr<PimStore> m_store;
    std::vector<StoreFolder> m_sources;
    ItemClass m_only = ItemClass::Contact;
    bool m_filtered = false;
};
