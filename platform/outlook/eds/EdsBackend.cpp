/*
 * Presents the sources of an EDS account as folders whose items can be walked and deleted. Deleted
 * Items comes from the local store, while another number gives a SourceFolder, whose walk reads
 * the whole source first and then makes a StoredEdsItem from an item on request. Folders and
 * stored items share ownership of the account, which therefore outlives them.
 */
#include "platform/outlook/eds/EdsBackend.h"

#include "platform/outlook/base/StandinLog.h"
#include "platform/outlook/store/FileBackend.h"
#include "platform/outlook/store/TextItemWalk.h"

namespace {
class StoredEdsItem : public StoredItem
{
public:
    StoredEdsItem(std::shared_ptr<EdsAccount> account, int number, std::shared_ptr<const EdsItem> item)
        : m_account(std::move(account)), m_number(number), m_item(std::move(item))
    {
    }

    QString Described() const override
    {
        return QStringLiteral("%1 %2").arg(m_account->FolderName(m_number), QString::fromStdString(m_item->uid));
    }
    // Hands back the text as read, which the account compares with what EDS holds now.
    DeleteOutcome Delete() override { return m_account->Delete(m_number, *m_item); }

private:
    std::shared_ptr<EdsAccount> m_account;
    int m_number;
    std::shared_ptr<const EdsItem> m_item;
};

class SourceFolder : public BackendFolder
{
public:
    SourceFolder(std::shared_ptr<EdsAccount> account, int number) : m_account(std::move(account)), m_number(number) {}

    QString Name() const override { return m_account->FolderName(m_number); }
    std::unique_ptr<ItemWalk> Walk() override
    {
        std::vector<EdsItem> items;
        // Null means the source could not be read; an empty source gives a walk without items.
        if (!m_account->Read(m_number, &items))
            return nullptr;
        // Copied so that the callback does not depend on this folder, which may be gone before the
        // walk ends.
        std::shared_ptr<EdsAccount> account = m_account;
        const int number = m_number;
        return std::make_unique<TextItemWalk<EdsItem>>(
            m_number, std::move(items), [](const EdsItem& item) { return "eds:" + item.uid; },
            [](const EdsItem&) { return StoreFile::NoTime; },
            [account, number](const std::shared_ptr<const EdsItem>& item, bool) {
                return std::make_unique<StoredEdsItem>(account, number, item);
            });
    }
    std::vector<std::shared_ptr<BackendFolder>> SubFolders() override { return {}; }

private:
    std::shared_ptr<EdsAccount> m_account;
    int m_number;
};
} // namespace

std::shared_ptr<BackendFolder> EdsBackend::DefaultFolder(int number)
{
    if (number == PimStore::DeletedItemsNumber)
        return FileBackend(m_account->LocalStore()).DefaultFolder(number);
    return std::make_shared<SourceFolder>(m_account, number);
}
