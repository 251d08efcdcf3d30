#include "platform/outlook/store/FileBackend.h"

#include "platform/outlook/base/StandinLog.h"
#include "platform/outlook/store/FileOps.h"
#include "platform/outlook/store/FolderReadAhead.h"

#include <deque>

namespace {
// An item of a store file. An item of a file with others holds the file's shared state (one
// snapshot and journal for all its items); an item alone in its file only its path, so that a
// folder of a hundred thousand files keeps nothing per file while it is read.
class StoredFileItem : public StoredItem
{
public:
    StoredFileItem(std::shared_ptr<PimStore> store, std::shared_ptr<StoreFile> shared, std::string path,
                   FileKind kind, std::vector<BlockRef> blocks, bool inDeletedItems)
        : m_store(std::move(store)), m_shared(std::move(shared)), m_path(std::move(path)), m_kind(kind),
          m_blocks(std::move(blocks)), m_inDeletedItems(inDeletedItems)
    {
    }

    QString Described() const override
    {
        return QStringLiteral("an item of %1").arg(FileOps::Display(m_path));
    }

    DeleteOutcome Delete() override
    {
        QString problem;
        std::string deletedItems;
        if (!m_inDeletedItems) {
            deletedItems = m_store->DeletedItems(&problem);
            if (deletedItems.empty()) {
                Refused(problem);
                return DeleteOutcome::NotWritable;
            }
        }
        // An item alone in its file takes up the file's state only now; one sharing it has it already.
        const std::shared_ptr<StoreFile> file = m_shared ? m_shared : StoreFile::Open(m_path, m_kind);
        const DeleteOutcome outcome = file->Delete(&m_blocks, deletedItems, &problem);
        if (outcome != DeleteOutcome::Done)
            Refused(problem);
        return outcome;
    }

private:
    void Refused(const QString& problem) const
    {
        StandinLog::Report(QStringLiteral("did not delete %1: %2").arg(Described(), problem));
    }

    std::shared_ptr<PimStore> m_store;
    std::shared_ptr<StoreFile> m_shared;
    std::string m_path;
    FileKind m_kind;
    std::vector<BlockRef> m_blocks; // where the item was last found in its file
    bool m_inDeletedItems;
};

class FileItemWalk : public ItemWalk
{
public:
    FileItemWalk(std::shared_ptr<PimStore> store, std::vector<StoreFolder::ItemFileEntry> files,
                 bool inDeletedItems)
        : m_store(std::move(store)), m_reader(std::move(files)), m_inDeletedItems(inDeletedItems)
    {
    }

    bool Next(BackendItem* item) override
    {
        // Files are read a bounded window ahead of the walk, so a large folder never sits in
        // memory twice.
        while (m_pending.empty() && m_reader.More()) {
            FolderReadAhead::FileItems next = m_reader.TakeNext();
            m_file = std::move(next.file);
            m_fileShared = next.shared;
            for (ParsedItem& parsed : next.items)
                m_pending.push_back(std::move(parsed));
        }
        if (m_pending.empty()) {
            m_file.reset();
            return false;
        }
        ParsedItem& parsed = m_pending.front();
        item->itemClass = parsed.itemClass;
        item->values = std::move(parsed.values);
        item->stored = std::make_unique<StoredFileItem>(m_store, m_fileShared ? m_file : nullptr, m_file->Path(),
                                                        m_file->Kind(), std::move(parsed.blocks), m_inDeletedItems);
        m_pending.pop_front();
        return true;
    }

private:
    std::shared_ptr<PimStore> m_store;
    FolderReadAhead m_reader;
    bool m_inDeletedItems;
    std::shared_ptr<StoreFile> m_file; // the file being read
    bool m_fileShared = false;         // its items share its state
    std::deque<ParsedItem> m_pending;
};
} // namespace

std::shared_ptr<BackendFolder> FileBackend::DefaultFolder(int number)
{
    QString problem;
    const std::string path = m_store->DefaultFolder(number, &problem);
    if (path.empty()) {
        StandinLog::Report(problem);
        return nullptr;
    }
    // A walk from another folder never enters Deleted Items, wherever a link in it leads.
    QString noDeletedItems;
    const std::string deletedItems = m_store->DefaultFolder(PimStore::DeletedItemsNumber, &noDeletedItems);
    return std::make_shared<FileFolder>(m_store, StoreFolder(path, deletedItems));
}

std::unique_ptr<ItemWalk> FileFolder::Walk()
{
    return std::make_unique<FileItemWalk>(m_store, m_folder.ItemFiles(), m_store->InDeletedItems(m_folder.Path()));
}

std::vector<std::shared_ptr<BackendFolder>> FileFolder::SubFolders()
{
    std::vector<std::shared_ptr<BackendFolder>> folders;
    for (StoreFolder& folder : m_folder.SubFolders())
        folders.push_back(std::make_shared<FileFolder>(m_store, std::move(folder)));
    return folders;
}
