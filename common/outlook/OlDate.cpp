#include "common/outlook/OlDate.h"

#include "common/outlook/OlProperty.h"

namespace {
// Texts keep width - 2 bytes: the buffer sizes are one less than the fields.
const OlProperty kAppointmentProperties[] = {
    OL_BOOL(OlDateRec, AllDayEvent),
    OL_LONG(OlDateRec, Duration),
    OL_DATE(OlDateRec, End),
    OL_DATE(OlDateRec, Start),
    OL_TEXT(OlDateRec, Subject, 255),
    OL_TEXT(OlDateRec, Body, 20479),
    OL_TEXT(OlDateRec, Location, 255),
    OL_TEXT(OlDateRec, Categories, 255),
    OL_BOOL(OlDateRec, IsRecurring),
};

const OlProperty kPatternProperties[] = {
    OL_LONG(OlDateRec, RecurrenceType), OL_LONG(OlDateRec, Interval),   OL_LONG(OlDateRec, DayOfWeekMask),
    OL_LONG(OlDateRec, DayOfMonth),     OL_LONG(OlDateRec, Instance),   OL_LONG(OlDateRec, MonthOfYear),
    OL_DATE(OlDateRec, PatternEndDate),
};

const OlProperty kTimeProperties[] = {
    OL_DATE(OlDateRec, CreationTime),
    OL_DATE(OlDateRec, LastModificationTime),
};

void ReadPattern(CDispCmd& item, OlDateRec* rec)
{
    VARIANT result;
    VariantInit(&result);
    HRESULT hr = item.CallMethod(OLESTR("GetRecurrencePattern"), nullptr, 0, &result);
    // Without a pattern object the pattern fields stay 0, so the type reads as daily.
    if (SUCCEEDED(hr) && result.vt == VT_DISPATCH && result.pdispVal) {
        CDispCmd pattern(result.pdispVal);
        ::ReadProperties(pattern, kPatternProperties, rec);
    }
    VariantClear(&result);
}
} // namespace

void DateKind::ReadProperties(CDispCmd& item, OlDateRec* rec)
{
    ::ReadProperties(item, kAppointmentProperties, rec);
    if (rec->IsRecurring)
        ReadPattern(item, rec);
    else
        rec->RecurrenceType = -1;
    ::ReadProperties(item, kTimeProperties, rec);
}

// The adapter is compiled once, here.
template class OlItemUtil<DateKind>;
