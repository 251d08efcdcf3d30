/*
 * Walks a collection's resources and hands out their items one by one. GetFirst fetches the
 * resources; GetNext parses them one at a time into a queue of items that fit the folder, and
 * takes from the queue until it is empty. Items from one resource share that resource object.
 */
#include "platform/outlook/DavItems.h"

#include "platform/outlook/DavItem.h"
#include "platform/outlook/OutlookDate.h"

DavItems::DavItems(std::shared_ptr<DavAccount> account, int number,
                   std::shared_ptr<const DavCollection> collection)
    : DispatchObject(&Members()), m_account(std::move(account)), m_number(number),
      m_collection(std::move(collection))
{
}

const MemberTable& DavItems::Members()
{
    static const MemberTable table =
        MemberTable().Method(u"GetFirst", &DavItems::GetFirst).Method(u"GetNext", &DavItems::GetNext);
    return table;
}

// Folder 10 takes contacts and distribution lists, 9 appointments, 13 tasks, and any other number
// notes.
bool DavItems::Fits(ItemClass itemClass) const
{
    switch (m_number) {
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

HRESULT DavItems::GetFirst(const DISPPARAMS& args, VARIANT* result)
{
    OutlookDate::RefreshLocalZone();
    m_started = true;
    // Clears what an earlier walk left, so GetFirst can be called again at any time and reads the
    // server afresh.
    m_resources.clear();
    m_nextResource = 0;
    m_pending.clear();
    m_current.reset();
    // Without a collection nothing is read, and GetNext then returns the null object, as for an
    // empty folder.
    if (m_collection && !m_account->Read(*m_collection, m_number, &m_resources))
        return E_FAIL;
    return GetNext(args, result);
}

HRESULT DavItems::GetNext(const DISPPARAMS& args, VARIANT* result)
{
    // GetNext may be called without GetFirst. GetFirst sets m_started before calling back here, so
    // this does not recurse endlessly.
    if (!m_started)
        return GetFirst(args, result);
    const FileKind kind = DavAccount::KindOf(m_number);
    // A resource may hold nothing that fits, so the loop goes on until an item is queued or the
    // resources run out.
    while (m_pending.empty() && m_nextResource < m_resources.size()) {
        // The resource leaves the list for the items that keep it.
        auto resource = std::make_shared<const DavResource>(std::move(m_resources[m_nextResource++]));
        const std::string label = resource->url.toString(QUrl::FullyEncoded).toStdString();
        const std::shared_ptr<StoreFile> text =
            StoreFile::FromText(label, kind, resource->text, resource->modifiedNs);
        std::vector<ParsedItem> items;
        ItemParser::ReadText(*text, resource->text, &items);
        // Counted before the filter: with an appointment and a task in one resource, the task
        // folder shows one item, yet DavItem must refuse to delete it.
        m_alone = items.size() == 1;
        for (ParsedItem& item : items)
            if (Fits(item.itemClass))
                m_pending.push_back(std::move(item));
        // The next resource is parsed only once the queue is empty, so m_current and m_alone hold
        // for all items still queued.
        m_current = std::move(resource);
    }
    if (m_pending.empty()) {
        m_current.reset();
        return VariantSetDispatch(result, nullptr);
    }
    DavItem* item = new DavItem(m_account, m_current, kind, std::move(m_pending.front()), m_alone);
    m_pending.pop_front();
    return VariantAttachDispatch(result, item);
}
