#pragma once
// The RecurrencePattern an appointment's or task's GetRecurrencePattern returns. Its values were
// read with the item; the pattern keeps its item alive while it is held.

#include "platform/outlook/OutlookItem.h"

class OutlookRecurrencePattern : public DispatchObject
{
public:
    explicit OutlookRecurrencePattern(OutlookItem* item);
    HRESULT Get(MemberId id, VARIANT* result) const { return m_item->Get(id, result); }

protected:
    ~OutlookRecurrencePattern() override;

private:
    static const MemberTable& Members();

    OutlookItem* m_item;
};
