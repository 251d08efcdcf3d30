// Appointments, recurrence patterns, tasks and notes as Outlook reports them, from iCalendar
// files: time zones honoured, all-day events at local midnight, each recurrence kind, tasks with
// and without due dates, priorities, classes and alarms, journals as notes. Local time in these
// tests is Europe/Berlin.

#include "tests/platform/outlook/StoreFixture.h"

#include "platform/outlook/format/OutlookDate.h"

namespace {
// Fixture for calendar, task and note values. A test puts a fixture file into the store with Read,
// gets the items back through the object model and picks them by position, so the order of entries
// in a fixture is part of what the tests rely on.
class CalendarValuesTest : public StoreFixture
{
protected:
    // The folder number and the directory name must stand for the same kind: 9 with "Calendar", 13
    // with "Tasks", 12 with "Notes". The file is copied before the folder is opened and listed, so
    // the listing already includes it.
    std::vector<DispatchRef> Read(const std::string& fixture, int folder, const std::string& subFolder)
    {
        CopyFixture(fixture, subFolder + "/" + fixture);
        return Items(Folder(folder));
    }

    // Turns a date member into "YYYY-MM-DD hh:mm:ss" text, so that a failed comparison prints a
    // readable local time instead of a raw date value. Members without a date are compared with
    // OutlookDate::Missing directly.
    static QString When(const DispatchRef& object, const char16_t* member)
    {
        return OutlookDate::Format(object.Date(member));
    }
};

// One expected row for an event in recurrence.ics. A field that the kind of recurrence does not
// use is expected to be 0, not left unchecked.
struct Pattern
{
    const char* subject;
    // type uses Outlook's numbers: 0 daily, 1 weekly, 2 monthly, 3 monthly on the nth weekday, 5
    // yearly, 6 yearly on the nth weekday. mask adds up weekdays from Sunday = 1, Monday = 2 to
    // Saturday = 64. In instance, 5 means the last one of the month.
    int type, interval, mask, dayOfMonth, instance, month;
    const char* endDate; // "" when the pattern has no end
    // 0 does not mean that the series is endless: "weekly" and "yearly" have an end date and still
    // expect 0 here. NoEndDate tells whether a series ends.
    int occurrences;
};
} // namespace

TEST_F(CalendarValuesTest, TimesInZonesUtcFloatingAndWholeDays)
{
    const std::vector<DispatchRef> events = Read("times.ics", 9, "Calendar");
    ASSERT_EQ(events.size(), 6u);
    const DispatchRef& zoned = events[0];
    // 09:00 in New York (EDT, UTC-4) is 14:00 in Berlin (still CET) on 15 March 2024.
    EXPECT_EQ(zoned.Text(u"Subject"), QStringLiteral("Zoned"));
    // The usual six hours between the two cities would give 15:00. In mid-March New York is
    // already on summer time and Berlin is not, so the line fails if one zone's clock change is
    // applied to both.
    EXPECT_EQ(When(zoned, u"Start"), QStringLiteral("2024-03-15 14:00:00"));
    EXPECT_EQ(When(zoned, u"End"), QStringLiteral("2024-03-15 15:30:00"));
    // Duration is in minutes: 14:00 to 15:30 is 90.
    EXPECT_EQ(zoned.Long(u"Duration"), 90);
    EXPECT_FALSE(zoned.Bool(u"AllDayEvent"));
    EXPECT_EQ(zoned.Text(u"Location"), QStringLiteral("New York office"));
    EXPECT_EQ(zoned.Text(u"Categories"), QStringLiteral("Business, Travel"));
    EXPECT_EQ(When(zoned, u"CreationTime"), QStringLiteral("2024-01-10 09:00:00"));
    EXPECT_EQ(When(zoned, u"LastModificationTime"), QStringLiteral("2024-01-11 10:00:00"));
    // Outlook's numbers: importance 2 is high; sensitivity 3 is confidential, while 2, expected
    // for events[3] below, is private.
    EXPECT_EQ(zoned.Long(u"Importance"), 2);
    EXPECT_EQ(zoned.Long(u"Sensitivity"), 3);
    EXPECT_TRUE(zoned.Bool(u"ReminderSet"));
    EXPECT_EQ(zoned.Long(u"ReminderMinutesBeforeStart"), 15);
    EXPECT_FALSE(zoned.Bool(u"IsRecurring"));

    // UTC in summer: two hours ahead; a DURATION gives the end.
    EXPECT_EQ(When(events[1], u"Start"), QStringLiteral("2024-07-10 14:00:00"));
    // 14:00 plus 45 minutes; the end has to be worked out from the start.
    EXPECT_EQ(When(events[1], u"End"), QStringLiteral("2024-07-10 14:45:00"));
    EXPECT_EQ(events[1].Long(u"Duration"), 45);
    // A floating time is local time as it stands.
    EXPECT_EQ(When(events[2], u"Start"), QStringLiteral("2024-01-10 08:00:00"));
    EXPECT_EQ(When(events[2], u"End"), QStringLiteral("2024-01-10 08:30:00"));
    // All-day events: local midnights, the end after the last day.
    EXPECT_TRUE(events[3].Bool(u"AllDayEvent"));
    // A date without a time must not pass through UTC: midnight UTC would show as 02:00 in Berlin
    // in May.
    EXPECT_EQ(When(events[3], u"Start"), QStringLiteral("2024-05-01 00:00:00"));
    EXPECT_EQ(When(events[3], u"End"), QStringLiteral("2024-05-02 00:00:00"));
    EXPECT_EQ(events[3].Long(u"Duration"), 24 * 60);
    EXPECT_EQ(events[3].Long(u"Sensitivity"), 2);
    EXPECT_EQ(When(events[4], u"End"), QStringLiteral("2024-10-10 00:00:00"));
    // The end, midnight on 10 October, is not part of the event: three days back from it is 7
    // October, so the event covers the 7th, 8th and 9th.
    EXPECT_EQ(events[4].Long(u"Duration"), 3 * 24 * 60);
    // Without LAST-MODIFIED the DTSTAMP tells when the item last changed; no CREATED, no date.
    EXPECT_EQ(When(events[5], u"LastModificationTime"), QStringLiteral("2024-01-01 01:00:00"));
    EXPECT_EQ(events[5].Date(u"CreationTime"), OutlookDate::Missing);
    EXPECT_FALSE(events[5].Bool(u"ReminderSet"));
}

// Rows and events are paired by position, so an event added to recurrence.ics needs a row at the
// same place. The Subject check in the loop shows when the two have slipped apart.
TEST_F(CalendarValuesTest, EveryRecurrenceKindInOutlooksPattern)
{
    // Worked rows: "daily" every 2 days, 5 times, ending on 12 March, runs on the 4th, 6th, 8th,
    // 10th and 12th. Mask 62 is 2+4+8+16+32, Monday to Friday; 127 is every day, so with instance
    // 5 it means the last day of the month. "year-nth" is the fourth Thursday (16) of November,
    // and 25 November 2027 is one. "hourly" has no Outlook kind and is expected as daily with
    // interval 1.
    const Pattern patterns[] = {
        {"daily", 0, 2, 0, 0, 0, 0, "2024-03-12", 5},
        {"weekdays", 1, 1, 62, 0, 0, 0, "", 0},
        {"weekly", 1, 1, 2 | 8 | 32, 0, 0, 0, "2024-03-29", 0},
        {"weekly-plain", 1, 3, 8, 0, 0, 0, "", 0},
        {"monthly", 2, 1, 0, 15, 0, 0, "2024-05-15", 3},
        {"monthly-plain", 2, 1, 0, 20, 0, 0, "", 0},
        {"month-nth", 3, 1, 4, 0, 2, 0, "", 0},
        {"month-last", 3, 1, 32, 0, 5, 0, "", 0},
        {"month-setpos", 3, 1, 62, 0, 5, 0, "", 0},
        {"month-lastday", 3, 1, 127, 0, 5, 0, "", 0},
        {"yearly", 5, 1, 0, 1, 0, 6, "2029-06-01", 0},
        {"yearly-plain", 5, 1, 0, 14, 0, 2, "", 0},
        {"year-nth", 6, 1, 16, 0, 4, 11, "2027-11-25", 4},
        {"hourly", 0, 1, 0, 0, 0, 0, "", 0},
    };
    const std::vector<DispatchRef> events = Read("recurrence.ics", 9, "Calendar");
    // Stops the test before the loop could index past the end of either list.
    ASSERT_EQ(events.size(), std::size(patterns));
    for (std::size_t i = 0; i < std::size(patterns); ++i) {
        const Pattern& expected = patterns[i];
        const DispatchRef& event = events[i];
        // Adds the row's name to each failure in this pass; the checks below would otherwise not
        // tell which recurrence they belong to.
        SCOPED_TRACE(expected.subject);
        EXPECT_EQ(event.Text(u"Subject"), QString::fromLatin1(expected.subject));
        EXPECT_TRUE(event.Bool(u"IsRecurring"));
        const DispatchRef pattern = event.CallObject(u"GetRecurrencePattern");
        // The members below need a pattern object. A missing one ends the whole test, so the later
        // rows are then not checked.
        ASSERT_TRUE(pattern);
        EXPECT_EQ(pattern.Long(u"RecurrenceType"), expected.type);
        EXPECT_EQ(pattern.Long(u"Interval"), expected.interval);
        EXPECT_EQ(pattern.Long(u"DayOfWeekMask"), expected.mask);
        EXPECT_EQ(pattern.Long(u"DayOfMonth"), expected.dayOfMonth);
        EXPECT_EQ(pattern.Long(u"Instance"), expected.instance);
        EXPECT_EQ(pattern.Long(u"MonthOfYear"), expected.month);
        EXPECT_EQ(pattern.Long(u"Occurrences"), expected.occurrences);
        // End date and NoEndDate are checked together, since a client may read either and they
        // must not contradict each other.
        if (*expected.endDate) {
            EXPECT_EQ(When(pattern, u"PatternEndDate"), QString::fromLatin1(expected.endDate) + " 00:00:00");
            EXPECT_FALSE(pattern.Bool(u"NoEndDate"));
        } else {
            EXPECT_EQ(pattern.Date(u"PatternEndDate"), OutlookDate::Missing); // 4501-01-01
            EXPECT_TRUE(pattern.Bool(u"NoEndDate"));
        }
    }
}

// The event used is "Zoned", which the first test expects not to be recurring. A client that asks
// for the pattern without looking at IsRecurring must still get an object it can read.
TEST_F(CalendarValuesTest, ANonRecurringAppointmentStillAnswersForAPattern)
{
    const std::vector<DispatchRef> events = Read("times.ics", 9, "Calendar");
    ASSERT_FALSE(events.empty());
    const DispatchRef pattern = events[0].CallObject(u"GetRecurrencePattern");
    ASSERT_TRUE(pattern);
    // Only the type is checked, so the kind reported for a single appointment is left open.
    EXPECT_EQ(pattern.Type(u"RecurrenceType"), VT_I4);
    EXPECT_EQ(pattern.Date(u"PatternEndDate"), OutlookDate::Missing);
}

TEST_F(CalendarValuesTest, TasksWithAndWithoutDueDatesPrioritiesClassesAndAlarms)
{
    const std::vector<DispatchRef> tasks = Read("tasks.ics", 13, "Tasks");
    ASSERT_EQ(tasks.size(), 6u);

    const DispatchRef& due = tasks[0];
    EXPECT_EQ(due.Text(u"Subject"), QStringLiteral("With due date"));
    EXPECT_EQ(When(due, u"StartDate"), QStringLiteral("2024-03-01 00:00:00"));
    EXPECT_EQ(When(due, u"DueDate"), QStringLiteral("2024-03-15 00:00:00"));
    EXPECT_EQ(due.Long(u"Importance"), 2);
    EXPECT_EQ(due.Long(u"Sensitivity"), 2);
    // Outlook's task states: 0 not started, 1 in progress, 2 complete, 4 deferred.
    EXPECT_EQ(due.Long(u"Status"), 1);
    EXPECT_EQ(due.Long(u"PercentComplete"), 40);
    EXPECT_FALSE(due.Bool(u"Complete"));
    EXPECT_TRUE(due.Bool(u"ReminderSet"));
    // Unlike StartDate and DueDate, which are cut to local midnight, a reminder keeps its time of
    // day.
    EXPECT_EQ(When(due, u"ReminderTime"), QStringLiteral("2024-03-14 09:00:00"));
    EXPECT_TRUE(due.Bool(u"ReminderPlaySound"));
    EXPECT_TRUE(due.Bool(u"ReminderOverrideDefault"));
    EXPECT_EQ(due.Text(u"ReminderSoundFile"), QStringLiteral("file:///usr/share/sounds/bell.oga"));
    EXPECT_FALSE(due.Bool(u"IsRecurring"));
    EXPECT_FALSE(due.Bool(u"TeamTask"));

    const DispatchRef& noDue = tasks[1];
    // A task without dates still answers for each date member, with the Missing value and not with
    // an error.
    EXPECT_EQ(noDue.Date(u"DueDate"), OutlookDate::Missing);
    EXPECT_EQ(noDue.Date(u"StartDate"), OutlookDate::Missing);
    EXPECT_EQ(noDue.Date(u"ReminderTime"), OutlookDate::Missing);
    EXPECT_EQ(noDue.Long(u"Importance"), 0);
    EXPECT_EQ(noDue.Long(u"Sensitivity"), 3);
    EXPECT_EQ(noDue.Long(u"Status"), 0);
    EXPECT_FALSE(noDue.Bool(u"ReminderSet"));

    // Due at 22:00 in New York is 03:00 the next day in Berlin: the local date counts.
    const DispatchRef& timed = tasks[2];
    // 22:00 EDT is 02:00 UTC, which is 03:00 CET on the 16th. Cutting off the time before
    // converting would give the 15th. The reminder at 02:00 is thus one hour before the due time,
    // not before the reported midnight.
    EXPECT_EQ(When(timed, u"DueDate"), QStringLiteral("2024-03-16 00:00:00"));
    EXPECT_EQ(When(timed, u"ReminderTime"), QStringLiteral("2024-03-16 02:00:00"));
    EXPECT_EQ(timed.Long(u"Importance"), 1);
    EXPECT_FALSE(timed.Bool(u"ReminderPlaySound"));

    const DispatchRef& done = tasks[3];
    EXPECT_TRUE(done.Bool(u"Complete"));
    // Complete, Status and PercentComplete describe the same fact and must agree.
    EXPECT_EQ(done.Long(u"Status"), 2);
    EXPECT_EQ(done.Long(u"PercentComplete"), 100);
    EXPECT_EQ(When(done, u"DateCompleted"), QStringLiteral("2024-02-20 00:00:00"));
    EXPECT_EQ(done.Text(u"Categories"), QStringLiteral("Home"));

    EXPECT_EQ(tasks[4].Long(u"Status"), 4);

    const DispatchRef& team = tasks[5];
    EXPECT_TRUE(team.Bool(u"TeamTask"));
    EXPECT_TRUE(team.Bool(u"IsRecurring"));
    const DispatchRef pattern = team.CallObject(u"GetRecurrencePattern");
    ASSERT_TRUE(pattern);
    EXPECT_EQ(pattern.Long(u"RecurrenceType"), 1);
    // Weekly on Fridays: bit 32 is Friday, as in the appointment patterns.
    EXPECT_EQ(pattern.Long(u"DayOfWeekMask"), 32);

    // These answers are the same for each task in the file, whatever properties it has; an EntryID
    // is always 16 characters long here.
    for (const DispatchRef& task : tasks) {
        EXPECT_EQ(task.Long(u"Class"), 48);
        EXPECT_EQ(task.Text(u"EntryID").size(), 16);
        EXPECT_EQ(task.Text(u"CardData"), QString());
        EXPECT_EQ(task.Long(u"TotalWork"), 0);
    }
}

TEST_F(CalendarValuesTest, JournalsAreNotesWithOutlooksColours)
{
    const std::vector<DispatchRef> notes = Read("notes.ics", 12, "Notes");
    ASSERT_EQ(notes.size(), 5u);
    EXPECT_EQ(notes[0].Text(u"Subject"), QStringLiteral("Blue note"));
    EXPECT_EQ(notes[0].Text(u"Body"), QStringLiteral("Blue note\nwith text"));
    EXPECT_EQ(When(notes[0], u"LastModificationTime"), QStringLiteral("2024-03-05 11:15:00"));
    EXPECT_EQ(notes[0].Date(u"CreationTime"), OutlookDate::Missing);
    EXPECT_TRUE(notes[0].Bool(u"Saved"));
    EXPECT_EQ(notes[1].Text(u"Subject"), QStringLiteral("First line is the subject"));
    EXPECT_EQ(When(notes[1], u"LastModificationTime"), QStringLiteral("2024-03-06 12:15:00"));
    EXPECT_EQ(When(notes[1], u"CreationTime"), QStringLiteral("2024-03-01 10:00:00"));
    // Outlook knows five note colours: 0 blue, 1 green, 2 pink, 3 yellow, 4 white. A note without
    // a colour is expected as yellow.
    const int colours[] = {0, 2, 1, 3, 4}; // lightblue, hotpink, forestgreen, none, whitesmoke
    for (std::size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(notes[i].Long(u"Color"), colours[i]) << i;
        EXPECT_EQ(notes[i].Long(u"Class"), 44);
        // A note has no Start member, so the lookup itself must fail instead of giving an empty
        // date.
        EXPECT_EQ(notes[i].Lookup(u"Start"), DISP_E_UNKNOWNNAME);
    }
}

TEST_F(CalendarValuesTest, RealClientsCalendarsAreReadWithoutSkipping)
{
    CopyFixture("real-clients/ical/outlook-2010.ics", "Calendar/outlook-2010.ics");
    CopyFixture("real-clients/ical/rfc5545-example2.ics", "Calendar/rfc5545-example2.ics");
    CopyFixture("real-clients/ical/New_York.ics", "Calendar/New_York.ics");
    CopyFixture("real-clients/ical/rfc5545-example4.ics", "Tasks/rfc5545-example4.ics");
    CopyFixture("real-clients/ical/rfc5545-example5.ics", "Notes/rfc5545-example5.ics");
    const std::vector<DispatchRef> events = Items(Folder(9));
    // Two events from three files, with the one from outlook-2010.ics expected ahead of the one
    // from rfc5545-example2.ics.
    ASSERT_EQ(events.size(), 2u); // New_York.ics holds a time zone only
    EXPECT_EQ(events[0].Text(u"Subject"), QStringLiteral("Team Meeting"));
    EXPECT_EQ(When(events[0], u"Start"), QStringLiteral("2013-06-10 18:00:00"));
    EXPECT_EQ(events[1].Text(u"Subject"), QStringLiteral("XYZ Project Review"));
    // 08:30 EST is 14:30 in Berlin.
    EXPECT_EQ(When(events[1], u"Start"), QStringLiteral("1998-03-12 14:30:00"));
    // Creation times are converted too: 14:00 in Berlin in winter is 13:00 UTC.
    EXPECT_EQ(When(events[1], u"CreationTime"), QStringLiteral("1998-03-09 14:00:00"));

    const std::vector<DispatchRef> tasks = Items(Folder(13));
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].Text(u"Subject"), QStringLiteral("Submit Income Taxes"));
    EXPECT_TRUE(tasks[0].Bool(u"ReminderPlaySound"));
    EXPECT_TRUE(tasks[0].Bool(u"TeamTask"));

    const std::vector<DispatchRef> notes = Items(Folder(12));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].Text(u"Subject"), QStringLiteral("Project xyz Review Meeting Minutes"));
    EXPECT_EQ(notes[0].Text(u"Categories"), QStringLiteral("Project Report, XYZ, Weekly Meeting"));
    // Checked last, when all three folders have been read, so that it covers every file copied
    // above.
    EXPECT_TRUE(Reports().isEmpty()) << Reports().join(QLatin1Char('\n')).toStdString();
}
