#pragma once
// What every fuzz program that maps an item checks of its values: a text is no longer than its
// input can give (each input byte at most a few UTF-16 units), and every date is a date or
// Outlook's "no date".

#include "FuzzInput.h"

#include "platform/outlook/base/StandinLog.h"
#include "platform/outlook/format/ItemValues.h"
#include "platform/outlook/format/OutlookDate.h"
#include "platform/outlook/format/OutlookMembers.h"
#include "platform/win32/OleDate.h"

inline void FuzzCheckValues(const ItemValues& values, std::size_t inputSize)
{
    for (std::size_t i = 0; i < OutlookMembers::Count(); ++i) {
        const MemberId id = MemberId(i);
        if (!values.Has(id))
            continue;
        switch (OutlookMembers::Info(id).type) {
        case MemberType::Text:
            FUZZ_CHECK(std::size_t(values.Text(id).size()) <= inputSize * 4 + 64);
            break;
        case MemberType::Date: {
            const double date = values.Date(id);
            SYSTEMTIME fields;
            FUZZ_CHECK(date == OutlookDate::Missing || VariantTimeToSystemTime(date, &fields));
            break;
        }
        default:
            break;
        }
    }
}

// The diagnostic lines of bad input are the normal case in a fuzzing run.
inline void FuzzQuietLog()
{
    static const bool quiet = [] {
        StandinLog::SetSink([](const QString&) {});
        return true;
    }();
    (void)quiet;
}
