/*
 * Serves a pattern's properties from the values of its item, holding one reference on that item
 * from constructor to destructor.
 */
#include "platform/outlook/OutlookRecurrencePattern.h"

OutlookRecurrencePattern::OutlookRecurrencePattern(OutlookItem* item)
    : DispatchObject(&Members()), m_item(item)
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
