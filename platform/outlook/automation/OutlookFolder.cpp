/*
 * Exposes a back-end folder to automation clients through a member table that maps each property
 * name to a getter. The folder is shared with the collections made from it.
 */
#include "platform/outlook/automation/OutlookFolder.h"

#include "platform/outlook/automation/OutlookFolders.h"
#include "platform/outlook/automation/OutlookItems.h"

OutlookFolder::OutlookFolder(std::shared_ptr<BackendFolder> folder)
    : DispatchObject(&Members()), m_folder(std::move(folder))
{
}

const MemberTable& OutlookFolder::Members()
{
    static const MemberTable table = MemberTable()
                                         .Property(u"Name", &OutlookFolder::GetName)
                                         .Property(u"Items", &OutlookFolder::GetItems)
                                         .Property(u"Folders", &OutlookFolder::GetFolders);
    return table;
}

HRESULT OutlookFolder::GetName(VARIANT* result) const
{
    // Kept in a local because the view below points into its buffer.
    const QString name = m_folder->Name();
    return VariantSetString(
        result, std::u16string_view(reinterpret_cast<const char16_t*>(name.utf16()), name.size()));
}

HRESULT OutlookFolder::GetItems(VARIANT* result) const
{
    // Each read makes a new collection object, so two reads of Items do not give the same object.
    return VariantAttachDispatch(result, new OutlookItems(m_folder));
}

HRESULT OutlookFolder::GetFolders(VARIANT* result) const
{
    return VariantAttachDispatch(result, new OutlookFolders(m_folder));
}
