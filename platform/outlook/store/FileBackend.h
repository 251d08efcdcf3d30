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
class FileFolder : public BackendFolder
{
public:
    FileFolder(std::shared_ptr<PimStore> store, StoreFolder folder)
        : m_store(std::move(store)), m_folder(std::move(folder))
    {
    }

    QString Name() const override { return m_folder.Name(); }
    // Files are read ahead of the walk on worker threads (FolderReadAhead); the items come in file
    // name order and in order within each file.
    std::unique_ptr<ItemWalk> Walk() override;
    std::vector<std::shared_ptr<BackendFolder>> SubFolders() override;

private:
    std::shared_ptr<PimStore> m_store;
    StoreFolder m_folder;
};
