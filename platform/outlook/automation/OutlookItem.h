#pragma once
// An Outlook item of the stand-in: a contact, distribution list, appointment, task or note, from
// any back end. It has exactly the members of its own class (OutlookMembers.h) plus "Delete", and
// appointments and tasks "GetRecurrencePattern". The object stays usable for Delete for as long
// as it is held, whatever else is deleted meanwhile.

#include "platform/com/DispatchObject.h"
#include "platform/outlook/backend/Backend.h"

#include <memory>

class OutlookItem : public DispatchObject
{
public:
    explicit OutlookItem(BackendItem item);

    ItemClass Class() const { return m_class; }
    const ItemValues& Values() const { return m_values; }

    // A member's value as a variant of the member's type; an absent value is the type's empty one
    // (an empty text is a null string, which automation reads as "").
    HRESULT Get(MemberId id, VARIANT* result) const { return Value(m_values, id, result); }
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

    ItemClass m_class;
    ItemValues m_values;
    std::unique_ptr<StoredItem> m_stored;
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
