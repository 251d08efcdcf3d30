/*
 * Gives a recurrence's values as an automation object of its own; it holds a reference to its item
 * from constructor to destructor, because m_values refers to values that belong to that item.
 */
#include "platform/outlook/automation/OutlookRecurrencePattern.h"

OutlookRecurrencePattern::OutlookRecurrencePattern(DispatchObject* item, const ItemValues& values)
    : DispatchObject(&Members()), m_item(item), m_values(values)
{
    m_item->AddRef();
}

OutlookRecurrencePattern::~OutlookRecurrencePattern()
{
    m_item->Release();
}

const MemberTable& OutlookRecurrencePattern::Members()
{
    static const MemberTable table = OutlookItem::PropertiesOf<OutlookRecurrencePattern>(ItemClass::Pattern);
    return table;
}
