#pragma once
// Dates as Outlook's object model reports them: OLE Automation dates (days since 1899-12-30, the
// fraction the time of day) in the local time zone, to whole seconds, and Outlook's "no date".
// Dates and calendar fields are converted by the one OLE date conversion of the project
// (VariantTimeToSystemTime and back, platform/win32/OleDate.h); this class adds the local time
// zone and Qt's date types.

#include <QDateTime>

class OutlookDate
{
public:
    // Outlook's "no date": 4501-01-01 00:00.
    static constexpr double Missing = 949998.0;

    // The local date and time as an OLE date; Missing for an invalid date or a year outside 100
    // to 9999.
    static double FromLocal(const QDate& date, const QTime& time);
    // Converts to local time first; an invalid date gives Missing.
    static double FromDateTime(const QDateTime& moment);
    // A moment given as seconds since 1970-01-01 UTC, in local time.
    static double FromEpochSeconds(qint64 seconds);
    // The local calendar date of a moment.
    static QDate LocalDate(const QDateTime& moment);
    // Takes up the local time zone (the TZ variable) anew. Conversions use the zone found at the
    // last call rather than looking it up again each time, which would cost a file check per date.
    static void RefreshLocalZone();
    // Local midnight of the date; an invalid date gives Missing.
    static double FromDate(const QDate& date);
    // The local calendar date and time of an OLE date; false for a value out of range.
    static bool ToLocal(double ole, QDate* date, QTime* time);
    // "YYYY-MM-DD HH:MM:SS", or "" for Missing.
    static QString Format(double ole);
};
