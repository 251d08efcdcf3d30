/*
 * Converts a parsed iCalendar incidence into Outlook's texts, numbers and dates, stores them in an
 * ItemValues and reports which class of item it became. Map first scans the raw text for time
 * stamps, then branches on the incidence type: events and to-dos have their own mapping function,
 * everything else becomes a note. Members common to the branches follow, then recurrence for items
 * that are not notes, and the creation and modification times come last. ItemValues keeps the
 * first value set for a member, so this order decides which writer wins when two set the same one.
 */
#include "platform/outlook/format/IncidenceMapper.h"

#include "platform/outlook/format/OutlookDate.h"
#include "platform/outlook/format/RawProperties.h"
#include "platform/outlook/format/RecurrenceMapper.h"

#include <KCalendarCore/Alarm>
#include <KCalendarCore/Event>
#include <KCalendarCore/Journal>
#include <KCalendarCore/Todo>

using namespace KCalendarCore;

namespace {
// Outlook's importance for an iCalendar PRIORITY: 1-4 high, 5 (or undefined) normal, 6-9 low.
int ImportanceOf(int priority)
{
    // Priority 0, undefined in iCalendar, fails both range checks and ends as normal, like a
    // number outside 0 to 9.
    if (priority >= 1 && priority <= 4)
        return 2;
    if (priority >= 6 && priority <= 9)
        return 0;
    return 1;
}

// Outlook's sensitivity codes: 0 normal, 2 private, 3 confidential. Code 1, personal, has no
// iCalendar counterpart and is not produced.
int SensitivityOf(Incidence::Secrecy secrecy)
{
    switch (secrecy) {
    case Incidence::SecrecyPrivate:
        return 2;
    case Incidence::SecrecyConfidential:
        return 3;
    default:
        return 0;
    }
}

// A date property of a to-do: Outlook keeps task dates as local dates at midnight.
double TaskDate(const QDateTime& moment, bool allDay)
{
    if (!moment.isValid())
        return OutlookDate::Missing;
    // An all-day date is taken as written, because a time zone conversion could move it to a
    // neighbouring day. A timed moment goes through LocalDate first.
    return OutlookDate::FromDate(allDay ? moment.date() : OutlookDate::LocalDate(moment));
}

// "20130608T200410Z" (UTC) or without Z (floating, taken as local time).
QDateTime ParseStamp(const std::string& value)
{
    const QString text = QString::fromLatin1(value.data(), int(value.size())).trimmed();
    // The first 15 characters hold date and time without the zone letter: "20130608T200410Z" gives
    // 20130608T200410. Empty or date-only text yields an invalid moment, which the caller tests
    // for.
    QDateTime moment = QDateTime::fromString(text.left(15), QStringLiteral("yyyyMMdd'T'HHmmss"));
    // Changing the time spec keeps the digits and reinterprets them as UTC; 20:04:10 stays
    // 20:04:10.
    if (moment.isValid() && text.endsWith(QLatin1Char('Z'), Qt::CaseInsensitive))
        moment.setTimeSpec(Qt::UTC);
    return moment;
}

// The pointer is borrowed from the incidence, which shares ownership of the alarm, so use it only
// while the incidence lives. Null means no alarm is enabled.
const Alarm* FirstEnabledAlarm(const Incidence& incidence)
{
    for (const Alarm::Ptr& alarm : incidence.alarms())
        if (alarm->enabled())
            return alarm.data();
    return nullptr;
}

void MapEvent(const Event& event, ItemValues* values)
{
    const bool allDay = event.allDay();
    const QDateTime start = event.dtStart();
    values->SetBool(MemberId::AllDayEvent, allDay);
    values->SetText(MemberId::Location, event.location());
    // Without a valid start there is nothing to measure from, so an event then gets no start, end,
    // duration or reminder minutes here.
    if (!start.isValid())
        return;
    double startDate;
    double endDate;
    int minutes;
    if (allDay) {
        // Whole days at local midnight; the end is the midnight after the last day.
        const QDate first = start.date();
        QDate after = first.addDays(1);
        // The end date KCalendarCore gives for an all-day event is its last day, hence the extra
        // day; start plus duration is already the day after. From 10 June, an end date of 11 June
        // and a duration of two days both give 12 June.
        if (event.hasEndDate())
            after = event.dtEnd().date().addDays(1);
        else if (event.hasDuration())
            after = event.duration().end(start).date();
        // An end on or before the first day, as from a zero duration, still makes a one-day event.
        if (after <= first)
            after = first.addDays(1);
        startDate = OutlookDate::FromDate(first);
        endDate = OutlookDate::FromDate(after);
        // Counted in calendar days, so a day with a clock change is still 1440 minutes.
        minutes = int(first.daysTo(after) * 24 * 60);
    } else {
        QDateTime end = start;
        if (event.hasEndDate())
            end = event.dtEnd();
        else if (event.hasDuration())
            end = event.duration().end(start);
        // An invalid end, or one before the start, collapses to the start and gives a duration of
        // 0.
        if (!end.isValid() || end < start)
            end = start;
        startDate = OutlookDate::FromDateTime(start);
        endDate = OutlookDate::FromDateTime(end);
        minutes = int(start.secsTo(end) / 60);
    }
    values->SetDate(MemberId::Start, startDate);
    values->SetDate(MemberId::End, endDate);
    values->SetLong(MemberId::Duration, minutes);
    if (const Alarm* alarm = FirstEnabledAlarm(event)) {
        const QDateTime when = alarm->time();
        // Whole minutes before the start, rounded down: 90 seconds gives 1. An alarm after the
        // start would be negative and is stored as 0.
        if (when.isValid())
            values->SetLong(MemberId::ReminderMinutesBeforeStart,
                            int(std::max<qint64>(0, when.secsTo(start) / 60)));
    }
}

void MapTodo(const Todo& todo, ItemValues* values)
{
    const bool complete = todo.isCompleted();
    values->SetDate(MemberId::StartDate,
                    TaskDate(todo.hasStartDate() ? todo.dtStart() : QDateTime(), todo.allDay()));
    values->SetDate(MemberId::DueDate,
                    TaskDate(todo.hasDueDate() ? todo.dtDue() : QDateTime(), todo.allDay()));
    // The completion moment is a point in time even for an all-day task, so it is converted to the
    // local date.
    if (todo.hasCompletedDate())
        values->SetDate(MemberId::DateCompleted, TaskDate(todo.completed(), false));
    values->SetBool(MemberId::Complete, complete);
    const int percent = complete ? 100 : todo.percentComplete();
    values->SetLong(MemberId::PercentComplete, percent);
    // Progress gives the first guess, and completion or an explicit status then overrides it: 40
    // percent without a status gives 1 (in progress), the same task cancelled gives 4 (deferred).
    int status = percent > 0 ? 1 : 0;
    if (complete)
        status = 2;
    else if (todo.status() == Incidence::StatusInProcess)
        status = 1;
    else if (todo.status() == Incidence::StatusCanceled)
        status = 4;
    values->SetLong(MemberId::Status, status);
    values->SetBool(MemberId::TeamTask, todo.attendeeCount() > 0);
    if (const Alarm* alarm = FirstEnabledAlarm(todo)) {
        const QDateTime when = alarm->time();
        if (when.isValid())
            values->SetDate(MemberId::ReminderTime, OutlookDate::FromDateTime(when));
        const bool audio = alarm->type() == Alarm::Audio;
        values->SetBool(MemberId::ReminderPlaySound, audio);
        // Outlook's default sound is overridden only when the audio alarm names a file of its own.
        values->SetBool(MemberId::ReminderOverrideDefault, audio && !alarm->audioFile().isEmpty());
        if (audio)
            values->SetText(MemberId::ReminderSoundFile, alarm->audioFile());
    }
}
} // namespace

int IncidenceMapper::NoteColor(const QString& colorName)
{
    const QString name = colorName.trimmed().toLower();
    if (name.isEmpty())
        return 3;
    // The first word found anywhere in the name wins, so row order matters: "blueviolet" meets
    // violet before blue and gives 2, "yellowgreen" meets green before yellow and gives 1. A name
    // matching no word gets 3, yellow, like an empty one.
    static const struct
    {
        const char* word;
        int code;
    } kHues[] = {
        {"white", 4},  {"ivory", 4},  {"snow", 4},   {"grey", 4},    {"gray", 4},       {"silver", 4},
        {"pink", 2},   {"red", 2},    {"rose", 2},   {"magenta", 2}, {"fuchsia", 2},    {"salmon", 2},
        {"coral", 2},  {"purple", 2}, {"violet", 2}, {"orchid", 2},  {"plum", 2},       {"crimson", 2},
        {"blue", 0},   {"navy", 0},   {"cyan", 0},   {"aqua", 0},    {"azure", 0},      {"turquoise", 0},
        {"teal", 0},   {"green", 1},  {"lime", 1},   {"olive", 1},   {"chartreuse", 1}, {"mint", 1},
        {"yellow", 3}, {"gold", 3},   {"orange", 3}, {"khaki", 3},   {"wheat", 3},      {"beige", 3},
    };
    for (const auto& hue : kHues)
        if (name.contains(QLatin1String(hue.word)))
            return hue.code;
    return 3;
}

// The text must belong to the same component as the incidence, as it decides which of the time
// stamps are trusted to exist. For a note the problem stays null, because recurrence is not
// mapped.
ItemClass IncidenceMapper::Map(const Incidence& incidence, std::string_view text, ItemValues* values,
                               const char** problem)
{
    *problem = nullptr;
    bool hasCreated = false;
    bool hasModified = false;
    std::string stamp;
    RawProperties::ForEach(text, [&](const RawProperty& property) {
        if (RawProperties::Is(property.name, "CREATED"))
            hasCreated = true;
        else if (RawProperties::Is(property.name, "LAST-MODIFIED"))
            hasModified = true;
        else if (RawProperties::Is(property.name, "DTSTAMP"))
            stamp = std::string(property.value);
        return true;
    });

    ItemClass itemClass = ItemClass::Appointment;
    QString subject = incidence.summary();
    // The type check is what makes the static casts below valid.
    switch (incidence.type()) {
    case IncidenceBase::TypeEvent:
        MapEvent(static_cast<const Event&>(incidence), values);
        break;
    case IncidenceBase::TypeTodo:
        itemClass = ItemClass::Task;
        MapTodo(static_cast<const Todo&>(incidence), values);
        break;
    default:
        itemClass = ItemClass::Note;
        // Outlook's note subject is the first line of its text.
        if (subject.trimmed().isEmpty())
            subject = incidence.description().section(QLatin1Char('\n'), 0, 0).trimmed();
        values->SetLong(MemberId::Color, NoteColor(incidence.color()));
        break;
    }
    values->SetText(MemberId::Subject, subject);
    values->SetText(MemberId::Body, incidence.description());
    values->SetText(MemberId::Categories, incidence.categories().join(QStringLiteral(", ")));
    if (itemClass != ItemClass::Note) {
        values->SetLong(MemberId::Importance, ImportanceOf(incidence.priority()));
        values->SetLong(MemberId::Sensitivity, SensitivityOf(incidence.secrecy()));
        // Uses the same alarm choice as the event and to-do mapping, so the flag and the reminder
        // details refer to one alarm.
        values->SetBool(MemberId::ReminderSet, FirstEnabledAlarm(incidence) != nullptr);
        *problem = RecurrenceMapper::Map(incidence, values);
    }
    if (hasCreated)
        values->SetDate(MemberId::CreationTime, OutlookDate::FromDateTime(incidence.created()));
    // DTSTAMP stands in only when LAST-MODIFIED is absent. If neither gives a usable moment, the
    // member is left without a value.
    if (hasModified)
        values->SetDate(MemberId::LastModificationTime, OutlookDate::FromDateTime(incidence.lastModified()));
    else if (const QDateTime stamped = ParseStamp(stamp); stamped.isValid())
        values->SetDate(MemberId::LastModificationTime, OutlookDate::FromDateTime(stamped));
    return itemClass;
}
