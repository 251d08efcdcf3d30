/*
 * Checks the conversion of Outlook records into the common records and the texts shown for single
 * fields. A test fills a zeroed source record, runs one of the BuildComm functions into a zeroed
 * target and compares the fields; the text tests pass that target on to TaskFieldText or
 * DateFieldText. Zeroing both sides matters, since anything not set must then read as 0 or as an
 * empty string. The fixture fixes the time zone, so the expected dates do not depend on the
 * machine.
 */
#include "common/records/RecordBuilder.h"

#include "TempFolder.h"
#include "platform/win32/OleDate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace {
// Clears the record as raw bytes, which is only allowed for plain data types. The zeros also end
// the strings that tests fill with memset, which writes no terminator.
template <class T>
std::unique_ptr<T> Zeroed()
{
    auto rec = std::make_unique<T>();
    std::memset(static_cast<void*>(rec.get()), 0, sizeof(T));
    return rec;
}

DATE MakeDate(WORD y, WORD mo, WORD d, WORD h = 0, WORD mi = 0, WORD s = 0)
{
    // The third value is the day of the week, which the conversion does not need, so it stays 0.
    SYSTEMTIME st{y, mo, 0, d, h, mi, s, 0};
    DATE date = 0;
    SystemTimeToVariantTime(&st, &date);
    return date;
}

// The time zone is changed for one test at a time. The C library takes over a changed TZ variable
// when tzset is called, hence the call after both setting and restoring it.
class RecordBuilderTest : public ::testing::Test
{
protected:
    // Coordinated universal time in the form both the C library here and Windows' read.
    void SetUp() override
    {
        m_tz.emplace("TZ", "UTC0");
        tzset();
    }
    void TearDown() override
    {
        // The variable has to be restored before tzset, otherwise the library would read the
        // test's zone again.
        m_tz.reset();
        tzset();
    }

    // Optional, so that the variable can be set in SetUp and given back in TearDown, before the
    // fixture is destroyed.
    std::optional<ScopedEnv> m_tz;
};

// Returns the text of one task field by its number. The buffer has 64 bytes, so the capacity may
// be smaller, to test a cut, but not larger.
std::string TaskText(const CommTaskRec& rec, int field, int capacity = 64)
{
    char buf[64];
    FieldDesc desc{field};
    EXPECT_EQ(TaskFieldText(&rec, &desc, buf, capacity), 1);
    return buf;
}

// The calendar counterpart of TaskText. It expects success for unknown field numbers too, which
// give an empty text.
std::string DateText(const CommDateRec& rec, int field, int capacity = 64)
{
    char buf[64];
    FieldDesc desc{field};
    EXPECT_TRUE(DateFieldText(&rec, &desc, buf, capacity));
    return buf;
}
} // namespace

TEST_F(RecordBuilderTest, ContactFieldsAreCutToTheCommonWidths)
{
    auto ol = Zeroed<OlAddrRec>();
    std::string forty(40, 'F');
    std::strcpy(ol->FirstName, forty.c_str());
    std::strcpy(ol->FullName, "Ann Smith");
    std::strcpy(ol->BusinessAddressPostalCode, "12345678901");
    std::strcpy(ol->Email1Address, "ann@example.org");
    std::strcpy(ol->Categories, "Friends");
    std::strcpy(ol->Body, "Met at the fair");
    ol->Birthday = 12345.0;
    ol->LastModificationTime = 40000.5;
    auto comm = Zeroed<CommAddrRec>();
    ASSERT_TRUE(BuildCommAddr(ol.get(), comm.get(), nullptr));
    // The source must stay as it was: the 40 characters are cut to 31 in the target only.
    EXPECT_EQ(std::strlen(ol->FirstName), 40u);
    EXPECT_EQ(std::string(comm->FirstName), forty.substr(0, 31));
    // The display name is taken from FullName, not put together from the name parts.
    EXPECT_STREQ(comm->DisplayName, "Ann Smith");
    EXPECT_STREQ(comm->WorkPostal, "12345678901");
    EXPECT_STREQ(comm->Email, "ann@example.org");
    EXPECT_STREQ(comm->Category, "Friends");
    EXPECT_STREQ(comm->Note, "Met at the fair");
    EXPECT_EQ(comm->Birthday, 12345.0);
    EXPECT_EQ(comm->LastModificationTime, 40000.5);
    EXPECT_EQ(comm->SourceType, 3);
    // Nothing was set for these fields, so they must come out empty.
    for (const char* custom : {comm->Custom1, comm->Custom2, comm->Custom3, comm->Custom4, comm->Custom5,
                               comm->Custom6, comm->Custom7, comm->Custom8, comm->Custom9})
        EXPECT_STREQ(custom, "");
    EXPECT_STREQ(comm->Pager, "");
    EXPECT_STREQ(comm->IM2, "");
}

TEST_F(RecordBuilderTest, AnUmlautAtTheCutIsNotSplit)
{
    auto ol = Zeroed<OlAddrRec>();
    std::string name(30, 'x');
    name += "\xC3\xBC"; // bytes 31 and 32: the cut at 31 would split it
    std::strcpy(ol->LastName, name.c_str());
    auto comm = Zeroed<CommAddrRec>();
    BuildCommAddr(ol.get(), comm.get(), nullptr);
    // The name has 30 + 2 = 32 bytes and the field holds 31. Leaving out the whole letter gives
    // 30.
    EXPECT_EQ(std::string(comm->LastName), std::string(30, 'x'));
}

TEST_F(RecordBuilderTest, BuildersRefuseMissingArguments)
{
    auto comm = Zeroed<CommAddrRec>();
    // A marker in the target: a refused call must return before it clears or writes anything.
    std::strcpy(comm->FirstName, "kept");
    EXPECT_FALSE(BuildCommAddr(nullptr, comm.get(), nullptr));
    EXPECT_STREQ(comm->FirstName, "kept");
    EXPECT_FALSE(BuildCommDate(nullptr, nullptr));
    EXPECT_FALSE(BuildCommTask(nullptr, nullptr));
    EXPECT_FALSE(BuildCommNote(nullptr, nullptr));
}

TEST_F(RecordBuilderTest, RecurrenceBlockFollowsThePatternKind)
{
    // Each case feeds the same source values and changes only the type. A value that does not
    // belong to a pattern kind must stay 0 in the target, so a field copied by mistake shows up.
    // Type 5, for example, gives kind 6, interval 1 instead of 3, day 17 and month 8.
    struct Case
    {
        int type;
        int repeatKind, interval, dayOfWeekMask, dayOfMonth, monthOfYear, instance;
    } cases[] = {
        // source pattern: Interval 3, DayOfWeekMask 42, DayOfMonth 17, MonthOfYear 8, Instance 2
        {0, 1, 3, 42, 0, 0, 0},  // daily
        {1, 2, 3, 42, 0, 0, 0},  // weekly
        {2, 4, 3, 0, 17, 0, 0},  // monthly
        {3, 3, 3, 42, 0, 0, 2},  // month-nth
        {5, 6, 1, 0, 17, 8, 0},  // yearly: every year whatever the interval
        {6, 5, 3, 42, 0, 8, 2},  // year-nth
        {4, 0, 0, 0, 0, 0, 0},   // unknown kinds copy nothing
        {-1, 0, 0, 0, 0, 0, 0},  // not recurring
    };
    for (const Case& c : cases) {
        auto ol = Zeroed<OlDateRec>();
        ol->RecurrenceType = c.type;
        ol->Interval = 3;
        ol->DayOfWeekMask = 42;
        ol->DayOfMonth = 17;
        ol->MonthOfYear = 8;
        ol->Instance = 2;
        auto comm = Zeroed<CommDateRec>();
        ASSERT_TRUE(BuildCommDate(ol.get(), comm.get()));
        EXPECT_EQ(comm->RepeatKind, c.repeatKind) << c.type;
        EXPECT_EQ(comm->Interval, c.interval) << c.type;
        EXPECT_EQ(comm->DayOfWeekMask, c.dayOfWeekMask) << c.type;
        EXPECT_EQ(comm->DayOfMonth, c.dayOfMonth) << c.type;
        EXPECT_EQ(comm->MonthOfYear, c.monthOfYear) << c.type;
        EXPECT_EQ(comm->Instance, c.instance) << c.type;
        // The source has no pattern end here, so even the recurring kinds report none.
        EXPECT_EQ(comm->HasEndDate, 0) << c.type;
    }
}

TEST_F(RecordBuilderTest, PatternEndIsKeptOnlyForRecurringItemsWithARealEnd)
{
    // An end counts when the type is not -1 and the date lies above 1.0, so 0.0 and 1.0 mean no
    // end. The last case shows that type 4, whose pattern is not copied, still keeps its end.
    struct Case
    {
        int type;
        DATE end;
        int hasEnd;
    } cases[] = {{1, MakeDate(2012, 3, 4), 1}, {1, 1.0, 0}, {1, 0.0, 0}, {-1, MakeDate(2012, 3, 4), 0}, {4, 2.0, 1}};
    for (const Case& c : cases) {
        auto ol = Zeroed<OlDateRec>();
        ol->RecurrenceType = c.type;
        ol->PatternEndDate = c.end;
        auto comm = Zeroed<CommDateRec>();
        BuildCommDate(ol.get(), comm.get());
        EXPECT_EQ(comm->HasEndDate, c.hasEnd) << c.type << " " << c.end;
        // Leaves out the case with the end 2.0, which is a day in 1900.
        if (c.hasEnd && c.end > 10) {
            EXPECT_EQ(comm->PatternEnd.wYear, 2012);
        }
        // Without an end the date must stay zeroed, not hold a converted 0.0 or 1.0.
        if (!c.hasEnd) {
            EXPECT_EQ(comm->PatternEnd.wYear, 0);
        }
    }
}

TEST_F(RecordBuilderTest, CalendarFieldTexts)
{
    auto ol = Zeroed<OlDateRec>();
    std::strcpy(ol->Subject, "Dentist");
    std::strcpy(ol->Location, "Main St");
    std::strcpy(ol->Categories, "Health");
    ol->Start = MakeDate(2011, 5, 20, 14, 3, 7);
    ol->End = MakeDate(2011, 5, 20, 15, 0, 0);
    ol->AllDayEvent = 1;
    ol->RecurrenceType = -1;
    auto comm = Zeroed<CommDateRec>();
    BuildCommDate(ol.get(), comm.get());
    EXPECT_EQ(comm->AllDayEvent, 1);
    EXPECT_EQ(comm->Start.wMilliseconds, 0);

    // Fields 2 and 3 show the time only, 4 and 5 date and time, 6 the date only. The numbers 0, 15
    // and -3 lie outside the known fields and give an empty text.
    struct Case
    {
        int field;
        const char* text;
    } cases[] = {
        {1, "Dentist"}, {2, "14:03:07"}, {3, "15:00:00"}, {4, "05/20/2011 14:03:07"}, {5, "05/20/2011 15:00:00"},
        {6, "05/20/2011"}, {7, ""}, {8, "No"}, {9, "Main St"}, {10, ""}, {11, "Health"}, {12, "No"},
        {13, "Yes"}, {14, "Repeat Info"}, {0, ""}, {15, ""}, {-3, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateText(*comm, c.field), c.text) << c.field;
    // The capacity includes the terminator: 6 bytes leave room for "05/20", and 2 bytes for "Y".
    EXPECT_EQ(DateText(*comm, 4, 6), "05/20");
    EXPECT_EQ(DateText(*comm, 13, 2), "Y");
}

TEST_F(RecordBuilderTest, TaskMappingsAndTexts)
{
    // Importance 0, 1 and 2 become priority 2, 0 and 1, and other values count as normal.
    // Sensitivity 1 to 3 is kept and makes the task private; the out-of-range 4 becomes 0 and not
    // private.
    struct Case
    {
        int importance, sensitivity;
        int priority, isPrivate, sensitivityOut;
        const char *priorityText, *privateText, *importanceText;
    } cases[] = {
        {1, 0, 0, 0, 0, "Normal", "No", "Normal"},
        {2, 2, 1, 1, 2, "High", "Yes", "High"},
        {0, 1, 2, 1, 1, "Low", "Yes", "Low"},
        {7, 3, 0, 1, 3, "Normal", "Yes", "Normal"},
        {-1, 4, 0, 0, 0, "Normal", "No", "Normal"},
    };
    for (const Case& c : cases) {
        auto ol = Zeroed<OlTaskRec>();
        ol->Importance = c.importance;
        ol->Sensitivity = c.sensitivity;
        auto comm = Zeroed<CommTaskRec>();
        ASSERT_TRUE(BuildCommTask(ol.get(), comm.get()));
        EXPECT_EQ(comm->Priority, c.priority);
        EXPECT_EQ(comm->Private, c.isPrivate);
        EXPECT_EQ(comm->Sensitivity, c.sensitivityOut);
        EXPECT_EQ(TaskText(*comm, 2), c.priorityText);
        EXPECT_EQ(TaskText(*comm, 6), c.privateText);
        // Just enough for the longest text, "Normal", with its terminator. ImportanceText gets no
        // capacity and works on the source record, not the common one.
        char buf[8];
        ASSERT_TRUE(ImportanceText(ol.get(), buf));
        EXPECT_STREQ(buf, c.importanceText);
    }
    char buf[8];
    EXPECT_FALSE(ImportanceText(nullptr, buf));
}

TEST_F(RecordBuilderTest, TaskDueDateTextIsNAOnlyWithoutADate)
{
    // Both 0.0 and 949998.0 stand for no date. The case with an hour shows that the time of day is
    // dropped from the text.
    struct Case
    {
        DATE due;
        const char* text;
    } cases[] = {
        {MakeDate(2020, 12, 31), "12/31/2020"},
        {MakeDate(2021, 3, 1), "03/01/2021"}, // no year window
        {MakeDate(1999, 6, 30), "06/30/1999"},
        {MakeDate(2045, 1, 2, 10), "01/02/2045"},
        {0.0, "N/A"},
        {949998.0, "N/A"}, // Outlook's missing date
    };
    for (const Case& c : cases) {
        auto ol = Zeroed<OlTaskRec>();
        ol->DueDate = c.due;
        ol->Complete = 1;
        ol->ReminderSet = 1;
        std::strcpy(ol->Subject, "Pay rent");
        std::strcpy(ol->Categories, "Home");
        auto comm = Zeroed<CommTaskRec>();
        BuildCommTask(ol.get(), comm.get());
        EXPECT_EQ(TaskText(*comm, 4), c.text) << c.due;
        EXPECT_EQ(TaskText(*comm, 0), "Pay rent");
        EXPECT_EQ(TaskText(*comm, 3), "Yes");
        EXPECT_EQ(TaskText(*comm, 5), "Yes");
        EXPECT_EQ(TaskText(*comm, 7), "Home");
        EXPECT_EQ(TaskText(*comm, 9), "");
        EXPECT_EQ(comm->Alarm, 1);
        // The start date and reminder time were left at 0 in the source, and the common record
        // marks such missing times with -1.
        EXPECT_EQ(comm->ReminderTime, -1);
        EXPECT_EQ(comm->StartDate, -1);
    }
}

TEST_F(RecordBuilderTest, TaskAndNoteTextLimits)
{
    auto ol = Zeroed<OlTaskRec>();
    // 255 characters leave the zeroed byte behind them as the terminator.
    std::memset(ol->Categories, 'c', 255);
    std::memset(ol->CardData, 'd', 255);
    std::memset(ol->Mileage, 'm', 255);
    auto comm = Zeroed<CommTaskRec>();
    BuildCommTask(ol.get(), comm.get());
    // One less than the source text of 255, as the common field is shorter. The mileage field is
    // much narrower and keeps 31.
    EXPECT_EQ(std::strlen(comm->Category), 254u);
    EXPECT_EQ(std::strlen(comm->CardData), 254u);
    EXPECT_EQ(std::strlen(comm->Mileage), 31u);

    auto note = Zeroed<OlNoteRec>();
    std::memset(note->Body, 'b', 20479);
    std::memset(note->Subject, 's', 255);
    std::memset(note->EntryID, 'e', 31);
    note->Color = 3;
    auto commNote = Zeroed<CommNoteRec>();
    ASSERT_TRUE(BuildCommNote(note.get(), commNote.get()));
    // The note's body, subject and entry id each lose one character as well: 20479 to 20478, 255
    // to 254 and 31 to 30.
    EXPECT_EQ(std::strlen(commNote->Note), 20478u);
    EXPECT_EQ(std::strlen(commNote->Subject), 254u);
    EXPECT_EQ(std::strlen(commNote->EntryID), 30u);
    EXPECT_EQ(commNote->Color, 3);
    EXPECT_EQ(commNote->SourceType, 3);
}

TEST_F(RecordBuilderTest, FieldTextsRefuseMissingArgumentsAndEmptyTheBufferFirst)
{
    auto comm = Zeroed<CommTaskRec>();
    // Field 0 is the subject for tasks but no known field for calendar entries, so the same
    // descriptor serves both parts of this test.
    FieldDesc desc{0};
    char buf[8] = "old";
    EXPECT_EQ(TaskFieldText(nullptr, &desc, buf, 8), 0);
    EXPECT_EQ(TaskFieldText(comm.get(), nullptr, buf, 8), 0);
    EXPECT_EQ(TaskFieldText(comm.get(), &desc, nullptr, 8), 0);
    auto date = Zeroed<CommDateRec>();
    EXPECT_FALSE(DateFieldText(date.get(), nullptr, buf, 8));
    // An unknown field succeeds with an empty text. The buffer held "old" at the start, so the
    // check below would notice if it were left alone.
    EXPECT_TRUE(DateFieldText(date.get(), &desc, buf, 8));
    EXPECT_STREQ(buf, "");
}
