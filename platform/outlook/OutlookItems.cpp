/*
 * Walks the items of a folder, taking parsed files from a FolderReadAhead and handing out one item
 * object per call. GetFirst starts a new walk and GetNext continues it; both end in Next, which
 * refills m_pending one file at a time. A new file is taken only when m_pending is empty, so
 * m_file is the file of every pending item.
 */
#include "platform/outlook/OutlookItems.h"

#include "platform/outlook/OutlookDate.h"
#include "platform/outlook/OutlookItem.h"

// m_inDeletedItems is worked out from m_store and m_folder, so it must stay declared after them.
OutlookItems::OutlookItems(std::shared_ptr<PimStore> store, StoreFolder folder)
    : DispatchObject(&Members()), m_store(std::move(store)), m_folder(std::move(folder)),
      m_inDeletedItems(m_store->InDeletedItems(m_folder.Path()))
{
}

const MemberTable& OutlookItems::Members()
{
    static const MemberTable table =
        MemberTable().Method(u"GetFirst", &OutlookItems::GetFirst).Method(u"GetNext", &OutlookItems::GetNext);
    return table;
}

HRESULT OutlookItems::GetFirst(const DISPPARAMS&, VARIANT* result)
{
    OutlookDate::RefreshLocalZone();
    m_reader.reset(); // a walk started over stops the workers of the last one first
    // Items left over from a walk that was broken off would otherwise come out before the first
    // item of the new one.
    m_pending.clear();
    m_file.reset();
    m_reader = std::make_unique<FolderReadAhead>(m_folder.ItemFiles());
    m_started = true;
    return Next(result);
}

HRESULT OutlookItems::GetNext(const DISPPARAMS& args, VARIANT* result)
{
    // A client that never calls GetFirst still begins at the first item.
    if (!m_started)
        return GetFirst(args, result);
    return Next(result);
}

HRESULT OutlookItems::Next(VARIANT* result)
{
    // Files are read a bounded window ahead of the walk, so a large folder never sits in memory
    // twice.
    while (m_pending.empty() && m_reader && m_reader->More()) {
        FolderReadAhead::FileItems next = m_reader->TakeNext();
        m_file = std::move(next.file);
        m_fileShared = next.shared;
        for (ParsedItem& item : next.items)
            m_pending.push_back(std::move(item));
    }
    // m_started stays set, so further GetNext calls keep returning a null object until GetFirst
    // starts again. The loop above passes over files without items, so an empty file does not end
    // the walk.
    if (m_pending.empty()) {
        m_file.reset();
        m_reader.reset();
        return VariantSetDispatch(result, nullptr);
    }
    OutlookItem::Location location{m_fileShared ? m_file : nullptr, m_file->Path(), m_file->Kind()};
    OutlookItem* item =
        new OutlookItem(m_store, std::move(location), std::move(m_pending.front()), m_inDeletedItems);
    m_pending.pop_front();
    return VariantAttachDispatch(result, item);
}
