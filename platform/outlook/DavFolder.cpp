/*
 * Presents one collection of an account to automation clients through a table of named properties.
 * The constructor looks the collection up once, and the getters work from that result, handing the
 * account on to the item and folder objects they create.
 */
#include "platform/outlook/DavFolder.h"

#include "platform/outlook/DavFolders.h"
#include "platform/outlook/DavItems.h"

namespace {
HRESULT SetText(VARIANT* result, const QString& text)
{
    return VariantSetString(
        result, std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), text.size()));
}
} // namespace

DavFolder::DavFolder(std::shared_ptr<DavAccount> account, int number, std::size_t index)
    : DispatchObject(&Members()), m_account(std::move(account)), m_number(number), m_index(index)
{
    const std::vector<DavCollection>& collections = m_account->Collections(m_number);
    // An index past the end leaves m_collection null: GetName then falls back to the account's
    // name for the empty folder, and DavItems receives null. Otherwise the folder holds its own
    // copy, shared with its DavItems.
    if (m_index < collections.size())
        m_collection = std::make_shared<const DavCollection>(collections[m_index]);
}

const MemberTable& DavFolder::Members()
{
    static const MemberTable table = MemberTable()
                                         .Property(u"Name", &DavFolder::GetName)
                                         .Property(u"Items", &DavFolder::GetItems)
                                         .Property(u"Folders", &DavFolder::GetFolders);
    return table;
}

HRESULT DavFolder::GetName(VARIANT* result) const
{
    return SetText(result, m_collection ? m_collection->name : DavAccount::EmptyFolderName(m_number));
}

HRESULT DavFolder::GetItems(VARIANT* result) const
{
    return VariantAttachDispatch(result, new DavItems(m_account, m_number, m_collection));
}

HRESULT DavFolder::GetFolders(VARIANT* result) const
{
    // Only index 0 lists sub-folders, so the tree is one level deep.
    return VariantAttachDispatch(result, new DavFolders(m_account, m_number, m_index == 0));
}
