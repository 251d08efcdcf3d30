#pragma once
// An Outlook item of the stand-in: a contact, distribution list, appointment, task or note read
// from a store file. It has exactly the members of its own class (OutlookMembers.h) plus
// "Delete", and appointments and tasks "GetRecurrencePattern". The object stays usable for
// Delete for as long as it is held, whatever else is deleted meanwhile.

#include "platform/com/DispatchObject.h"
#include "platform/outlook/ItemParser.h"
#include "platform/outlook/PimStore.h"

#include <memory>

class OutlookItem : public DispatchObject
{
public:
    // Where the item is stored. An item of a file with others holds the file's shared state (one
    // snapshot and journal for all its items); an item alone in its file only its path, so that
    // a folder of a hundred thousand files keeps nothing per file while it is read.
    struct Location
    {
        std::shared_ptr<StoreFile> shared;
        std::string path;
        FileKind kind = FileKind::VCard;
    };

    OutlookItem(std::shared_ptr<PimStore> store, Location location, ParsedItem item, bool inDeletedItems);

    ItemClass Class() const { return m_item.itemClass; }
    const ItemValues& Values() const { return m_item.values; }

    // A member's value as a variant of the member's type; an absent value is the type's empty one
    // (an empty text is a null string, which automation reads as "").
    HRESULT Get(MemberId id, VARIANT* result) const { return Value(m_item.values, id, result); }
    // A member's value out of `values`, as Get gives it; for every kind of item object.
    static HRESULT Value(const ItemValues& values, MemberId id, VARIANT* result);
    HRESULT Delete(const DISPPARAMS& args, VARIANT* result);

    // A client asks every item of a folder for the same members, by the same texts: a name it
    // passed at the same address before, for an item of the same class, is answered from what the
    // lookup gave then, once its text is checked against the member's name.
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
    HRESULT GetRecurrencePattern(const DISPPARAMS& args, VARIANT* result);

    // The properties of class `itemClass` as a member table whose getters call `get` on the object.
    template <class Object> static MemberTable PropertiesOf(ItemClass itemClass);

    // Statuses of a refused Delete.
    static constexpr HRESULT ObjectChanged = MakeFailure(0x80040109u); // changed since it was read
    static constexpr HRESULT ObjectDeleted = MakeFailure(0x8004010Au); // already deleted

private:
    static const MemberTable& Members(ItemClass itemClass);

    std::shared_ptr<PimStore> m_store;
    Location m_location;
    ParsedItem m_item;
    bool m_inDeletedItems;
    bool m_deleted = false;
};

template <class Object> MemberTable OutlookItem::PropertiesOf(ItemClass itemClass)
{
    MemberTable table;
    for (std::size_t i = 0; i < OutlookMembers::Count(); ++i) {
        const MemberId id = MemberId(i);
        if (!OutlookMembers::Has(id, itemClass))
            continue;
        table.Add(OutlookMembers::Info(id).name, MemberKind::Property, 0, 0,
                  [id](DispatchObject& self, const DISPPARAMS&, VARIANT* result) {
                      return static_cast<Object&>(self).Get(id, result);
                  });
    }
    return table;
}
