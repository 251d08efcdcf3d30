#include "platform/outlook/dav/DavBackend.h"

#include "platform/outlook/base/StandinLog.h"
#include "platform/outlook/store/FileBackend.h"
#include "platform/outlook/store/TextItemWalk.h"

#include <optional>

namespace {
// An item of a server's collection. Delete keeps a copy in the profile's local Deleted Items and
// deletes on the server only the item as it was read (DavAccount::Delete).
class StoredServerItem : public StoredItem
{
public:
    // `alone` says whether the item is all its resource holds: a resource holding more (which
    // CardDAV and CalDAV servers should not keep) is not deleted, as that would take the others.
    StoredServerItem(std::shared_ptr<DavAccount> account, std::shared_ptr<const DavResource> resource,
                     FileKind kind, bool alone)
        : m_account(std::move(account)), m_resource(std::move(resource)), m_kind(kind), m_alone(alone)
    {
    }

    QString Described() const override { return m_resource->url.toDisplayString(QUrl::RemoveUserInfo); }

    DeleteOutcome Delete() override
    {
        if (!m_alone) {
            StandinLog::Report(
                QStringLiteral("did not delete an item of %1: the server keeps it together with other items")
                    .arg(Described()));
            return DeleteOutcome::Failed;
        }
        return m_account->Delete(*m_resource, m_kind);
    }

private:
    std::shared_ptr<DavAccount> m_account;
    std::shared_ptr<const DavResource> m_resource;
    FileKind m_kind;
    bool m_alone;
};

// Collection `index` of default folder `number`: 0 is the default folder itself, which has the
// account's other collections of its kind as sub-folders.
class CollectionFolder : public BackendFolder
{
public:
    CollectionFolder(std::shared_ptr<DavAccount> account, int number, std::size_t index)
        : m_account(std::move(account)), m_number(number), m_index(index)
    {
        const std::vector<DavCollection>& collections = m_account->Collections(m_number);
        if (m_index < collections.size())
            m_collection = collections[m_index];
    }

    QString Name() const override
    {
        return m_collection ? m_collection->name : DavAccount::EmptyFolderName(m_number);
    }

    std::unique_ptr<ItemWalk> Walk() override
    {
        std::vector<DavResource> resources;
        if (m_collection && !m_account->Read(*m_collection, m_number, &resources))
            return nullptr;
        // The collection's items come with one request; each resource is parsed as the walk
        // reaches it.
        std::shared_ptr<DavAccount> account = m_account;
        const FileKind kind = DavAccount::KindOf(m_number);
        return std::make_unique<TextItemWalk<DavResource>>(
            m_number, std::move(resources),
            [](const DavResource& resource) { return resource.url.toString(QUrl::FullyEncoded).toStdString(); },
            [](const DavResource& resource) { return resource.modifiedNs; },
            [account, kind](const std::shared_ptr<const DavResource>& resource, bool alone) {
                return std::make_unique<StoredServerItem>(account, resource, kind, alone);
            });
    }

    std::vector<std::shared_ptr<BackendFolder>> SubFolders() override
    {
        std::vector<std::shared_ptr<BackendFolder>> folders;
        if (m_index != 0)
            return folders;
        const std::size_t collections = m_account->Collections(m_number).size();
        for (std::size_t i = 1; i < collections; ++i)
            folders.push_back(std::make_shared<CollectionFolder>(m_account, m_number, i));
        return folders;
    }

private:
    std::shared_ptr<DavAccount> m_account;
    int m_number;
    std::size_t m_index;
    std::optional<DavCollection> m_collection; // none when the account has no collection of the kind
};
} // namespace

std::shared_ptr<BackendFolder> DavBackend::DefaultFolder(int number)
{
    if (number == PimStore::DeletedItemsNumber)
        return FileBackend(m_account->LocalStore()).DefaultFolder(number);
    return std::make_shared<CollectionFolder>(m_account, number, 0);
}
