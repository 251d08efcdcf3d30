#pragma once
// The RecurrencePattern an appointment's or task's GetRecurrencePattern returns. Its values were
// read with the item (a file's or a server's); the pattern keeps its item alive while it is held.

#include "platform/outlook/automation/OutlookItem.h"

class OutlookRecurrencePattern : public DispatchObject
{
public:
    // `values` belong to `item`.
    OutlookRecurrencePattern(DispatchObject* item, const ItemValues& values);
    HRESULT Get(MemberId id, VARIANT* result) const { return OutlookItem::Value(m_values, id, result); }

protected:
    ~OutlookRecurrencePattern() override;

private:
    static const MemberTable& Members();

    DispatchObject* m_item;
    const ItemValues& m_values;
};
