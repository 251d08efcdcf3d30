#include "platform/outlook/eds/EdsBackend.h"

#include "platform/outlook/base/StandinLog.h"
#include "platform/outlook/store/FileBackend.h"
#include "platform/outlook/store/ItemParser.h"

#include <deque>

namespace {
bool Fits(int number, ItemClass itemClass)
{
    switch (number) {
    case 10:
        return itemClass == ItemClass::Contact || itemClass == ItemClass::DistList;
    case 9:
        return itemClass == ItemClass::Appointment;
    case 13:
        return itemClass == ItemClass::Task;
    default:
        return itemClass == ItemClass::Note;
    }
}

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
    DeleteOutcome Delete() override { return m_account->Delete(m_number, *m_item); }

private:
    std::shared_ptr<EdsAccount> m_account;
    int m_number;
    std::shared_ptr<const EdsItem> m_item;
};

class EdsItemWalk : public ItemWalk
{
public:
    EdsItemWalk(std::shared_ptr<EdsAccount> account, int number, std::vector<EdsItem> items)
        : m_account(std::move(account)), m_number(number), m_items(std::move(items))
    {
    }

    bool Next(BackendItem* item) override
    {
        const FileKind kind = m_number == 10 ? FileKind::VCard : FileKind::Calendar;
        while (m_pending.empty() && m_next < m_items.size()) {
            auto source = std::make_shared<const EdsItem>(std::move(m_items[m_next++]));
            const std::shared_ptr<StoreFile> text =
                StoreFile::FromText("eds:" + source->uid, kind, source->text, StoreFile::NoTime);
            std::vector<ParsedItem> parsed;
            ItemParser::ReadText(*text, source->text, &parsed);
            for (ParsedItem& one : parsed)
                if (Fits(m_number, one.itemClass))
                    m_pending.push_back(std::move(one));
            m_current = std::move(source);
        }
        if (m_pending.empty())
            return false;
        item->itemClass = m_pending.front().itemClass;
        item->values = std::move(m_pending.front().values);
        item->stored = std::make_unique<StoredEdsItem>(m_account, m_number, m_current);
        m_pending.pop_front();
        return true;
    }

private:
    std::shared_ptr<EdsAccount> m_account;
    int m_number;
    std::vector<EdsItem> m_items;
    std::size_t m_next = 0;
    std::shared_ptr<const EdsItem> m_current;
    std::deque<ParsedItem> m_pending;
};

class SourceFolder : public BackendFolder
{
public:
    SourceFolder(std::shared_ptr<EdsAccount> account, int number) : m_account(std::move(account)), m_number(number) {}

    QString Name() const override { return m_account->FolderName(m_number); }
    std::unique_ptr<ItemWalk> Walk() override
    {
        std::vector<EdsItem> items;
        if (!m_account->Read(m_number, &items))
            return nullptr;
        return std::make_unique<EdsItemWalk>(m_account, m_number, std::move(items));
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
