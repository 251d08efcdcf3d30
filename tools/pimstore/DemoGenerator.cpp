/*
 * Fills four folders with vCard and iCalendar files built from word tables and a seeded number
 * sequence. Write() runs the four kinds in a fixed order, and each kind first makes its originals,
 * then copies drawn from them. Unique() keeps the originals' names and subjects apart, CopyKind()
 * decides how a copy differs, and Save() puts the finished text on disk. All draws advance one
 * shared state, so adding, removing or moving a draw changes everything generated after it.
 * Syncing to disk waits until all kinds are written.
 */
#include "tools/pimstore/DemoGenerator.h"

#include "platform/outlook/store/FileOps.h"

#include <QDate>
#include <QString>

#include <cmath>
#include <set>
#include <vector>

namespace {
const char* const kFirst[] = {"Anna",  "Ben",   "Clara",  "David", "Emma",   "Felix",  "Grace",  "Henry",
                              "Ines",  "Jonas", "Karin",  "Lukas", "Maria",  "Noah",   "Olivia", "Paul",
                              "Quinn", "Rosa",  "Samuel", "Tara",  "Ulrich", "Vera",   "Walter", "Xenia",
                              "Yusuf", "Zoe",   "Ahmed",  "Björn", "Chloé",  "Dagmar", "Élise",  "Søren"};
// Half of the ten entries are empty, so about half of the people have no middle name.
const char* const kMiddle[] = {"", "", "", "", "J.", "Marie", "Lee", "A.", "", "Ann"};
const char* const kLast[] = {"Adams",  "Becker", "Carter", "Dietrich", "Evans",   "Fischer",  "Garcia",
                             "Hansen", "Ito",    "Jensen", "Keller",   "Lopez",   "Müller",   "Nguyen",
                             "Olsen",  "Patel",  "Quinn",  "Richter",  "Schmidt", "Tanaka",   "Ullmann",
                             "Vogel",  "Weber",  "Young",  "Zimmer",   "O'Brien", "da Silva", "Łukasik"};
const char* const kCompanies[] = {
    "Acme Corp", "Globex",          "Initech", "Umbrella Labs",  "Stark Industries", "Wayne Enterprises",
    "Hooli",     "Vandelay Import", "Soylent", "Tyrell Systems", "Cyberdyne",        "Wonka Sweets"};
const char* const kDepartments[] = {"Sales", "Engineering", "Accounting", "Support", "Marketing", "Legal"};
const char* const kTitles[] = {"Manager", "Engineer", "Consultant", "Director", "Assistant", "Analyst"};
const char* const kStreets[] = {"Main St",       "Elm St",      "Oak Avenue",
                                "Bahnhofstraße", "High Street", "Rue de Lyon"};
const char* const kCities[] = {"Springfield", "Berlin", "Lyon", "Oslo", "Austin", "Kyoto"};
// The comma in the last entry is written as it stands and separates two categories in the
// CATEGORIES line.
const char* const kCategories[] = {"", "", "Business", "Family", "VIP", "Friends", "Business,VIP"};
// Subjects are made of parts, so that a store of any size has as many different subjects as items.
const char* const kEvents[] = {"Team meeting",  "Lunch",         "Coffee",         "Project review",
                               "Call",          "Planning",      "Interview",      "Workshop",
                               "Dinner",        "Code review",   "Budget talk",    "Training",
                               "Presentation",  "Catch-up",      "Site visit",     "Demo"};
const char* const kPlaces[] = {"", "Room 101", "Café Central", "Online", "Head office", "Gym"};
const char* const kTaskVerbs[] = {"Renew",   "File",    "Call about", "Order",    "Prepare", "Book",
                                  "Review",  "Pay",     "Send",       "Update",   "Fix",     "Check",
                                  "Sign",    "Print",   "Cancel",     "Schedule", "Return",  "Buy"};
const char* const kTaskObjects[] = {"the passport",   "the tax return",  "the plumber's bill", "printer toner",
                                    "the slides",     "summer holiday",  "the contract",       "the insurance",
                                    "the car service", "the invoice",    "the rent",           "the website",
                                    "the dentist visit", "the gym membership", "the library books", "a birthday gift"};
const char* const kNoteTopics[] = {"Wi-Fi password", "Gift ideas",   "Parking",      "Recipe",
                                   "Meeting notes",  "Shoe sizes",   "Book list",    "Film tips",
                                   "Phone numbers",  "Packing list", "Garden plans", "Questions"};
const char* const kNoteWords[] = {"for", "from", "about", "with", "after talking to"};
const char* const kColors[] = {"", "yellow", "lightblue", "pink", "lightgreen", "white"};
// A few recurrence rules of every kind Outlook knows.
const char* const kRules[] = {"FREQ=DAILY;COUNT=5",
                              "FREQ=WEEKLY;BYDAY=MO,WE,FR",
                              "FREQ=WEEKLY;INTERVAL=2;UNTIL=20251231T000000Z",
                              "FREQ=MONTHLY;BYMONTHDAY=15",
                              "FREQ=MONTHLY;BYDAY=2TU;COUNT=12",
                              "FREQ=YEARLY;BYMONTH=6;BYMONTHDAY=1",
                              "FREQ=YEARLY;BYMONTH=11;BYDAY=4TH"};

// The remainder keeps the index inside the table, whose size the compiler deduces, so entries can
// be added without changing a count. With 32 first names, index 70 gives entry 6. A changed table
// size does change what a given seed produces.
template <std::size_t N> const char* Pick(const char* const (&list)[N], int index)
{
    return list[std::size_t(index) % N];
}

// Makes `made()` unique among `used`: a few fresh draws, then a number in brackets.
template <class Make> std::string Unique(std::set<std::string>& used, Make made)
{
    // Declared outside the loop because the numbering below builds on the last draw. Whatever
    // `made` stored in its captured variables belongs to that same last draw, and WriteContacts
    // relies on this.
    std::string text;
    for (int attempt = 0; attempt < 20; ++attempt) {
        text = made();
        if (used.insert(text).second)
            return text;
    }
    // Numbers start at 2 because the bare text already stands for the first. If "Recipe for Ben"
    // is taken after 20 draws, the result is "Recipe for Ben (2)", then "(3)" if that is taken as
    // well. The set is finite, so a free number is found.
    for (int n = 2;; ++n) {
        const std::string numbered = text + " (" + std::to_string(n) + ")";
        if (used.insert(numbered).second)
            return numbered;
    }
}

// vCard and iCalendar both end their lines with CR LF, not with a bare line feed.
const char* kBreak = "\r\n";

// Builds a UTC time in the basic format, so 1 January 2023 with 9 and 30 gives 20230101T093000Z.
// Nothing is carried over: the caller must pass an hour below 24 and a minute below 60.
std::string Stamp(const QDate& date, int hour, int minute)
{
    return date.toString(QStringLiteral("yyyyMMdd")).toStdString() + "T" + (hour < 10 ? "0" : "") +
           std::to_string(hour) + (minute < 10 ? "0" : "") + std::to_string(minute) + "00Z";
}

// Changes ASCII letters only, so the bytes of a UTF-8 character pass through whole: "Café Central"
// becomes "CAFé CENTRAL".
std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

// Has the same ASCII limit as Upper(), which is enough for AsciiName(), whose text holds nothing
// but ASCII letters by then.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// A name as it can stand in an e-mail address: letters without their accents.
std::string AsciiName(const std::string& text)
{
    // Decomposition splits é into e and a separate accent, and the filter then drops the accent:
    // "Chloé" gives "chloe". Letters without a decomposition vanish whole, so "Søren" gives
    // "sren". Spaces, apostrophes, digits and brackets go too: "O'Brien (2)" gives "obrien".
    std::string out;
    for (const QChar c : QString::fromStdString(text).normalized(QString::NormalizationForm_D))
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
            (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            out.push_back(char(c.unicode()));
    // The placeholder keeps the part of the address from being empty when no letter is left.
    return out.empty() ? "x" : Lower(out);
}

// The kinds of copy the generator makes, in turn; the default duplicate criteria find each.
enum class Copy
{
    Exact,       // the same item again
    OtherFields, // equal in the default criteria, different elsewhere (letter case included)
    OlderNewer,  // the same item changed at another time
};

// The remainder is cast straight to Copy, so the order and number of the enumerators matter: 0 is
// Exact, 1 OtherFields, 2 OlderNewer, and 3 is Exact again. A new kind needs a new divisor.
Copy CopyKind(int index)
{
    return Copy(index % 3);
}

// Holds the values of one vCard before formatting, so that a copy can change single fields and be
// formatted again. Empty mobile, note and categories mean that VCard() leaves their lines out.
struct Person
{
    std::string first, middle, last, company, department, title, email, work, mobile, street, city, zip, note,
        categories;
    QDate revised;
};

// Values go in without escaping, so the word tables must not hold characters that vCard treats as
// separators, except where a separator is meant, as in the categories.
std::string VCard(const Person& p, const std::string& uid)
{
    // The middle name brings its own space, so a person without one gets "Anna Adams" with a
    // single space.
    std::string fn = p.first + (p.middle.empty() ? "" : " " + p.middle) + " " + p.last;
    std::string text = std::string("BEGIN:VCARD") + kBreak + "VERSION:3.0" + kBreak + "UID:" + uid + kBreak;
    // The order is family, given, middle, prefix and suffix; the last two stay empty, but their
    // separators are kept.
    text += "N:" + p.last + ";" + p.first + ";" + p.middle + ";;" + kBreak;
    text += "FN:" + fn + kBreak;
    text += "ORG:" + p.company + ";" + p.department + kBreak;
    text += "TITLE:" + p.title + kBreak;
    text += "EMAIL;TYPE=INTERNET,WORK:" + p.email + kBreak;
    text += "TEL;TYPE=WORK,VOICE:" + p.work + kBreak;
    if (!p.mobile.empty())
        text += "TEL;TYPE=CELL:" + p.mobile + kBreak;
    // The seven address parts are positional: the post box, the extended address, the region and
    // the country stay empty here.
    text += "ADR;TYPE=WORK:;;" + p.street + ";" + p.city + ";;" + p.zip + ";" + kBreak;
    if (!p.note.empty())
        text += "NOTE:" + p.note + kBreak;
    if (!p.categories.empty())
        text += "CATEGORIES:" + p.categories + kBreak;
    // The time of day is fixed, so two revisions of a contact differ by their date alone.
    text += "REV:" + Stamp(p.revised, 9, 30) + kBreak;
    text += std::string("END:VCARD") + kBreak;
    return text;
}

// Takes one or more finished components, each ending in a line break. Single items are wrapped one
// by one, while the exported events are joined first and share one wrapper.
std::string Calendar(const std::string& components)
{
    return std::string("BEGIN:VCALENDAR") + kBreak + "VERSION:2.0" + kBreak +
           "PRODID:-//Kestrin//pimstore demo//EN" + kBreak + components + "END:VCALENDAR" + kBreak;
}
} // namespace

// The seed becomes the starting state of the sequence. Write() doesn't reset it, so repeating a
// result takes a new generator with the same options.
DemoGenerator::DemoGenerator(const DemoOptions& options, std::string contacts, std::string calendar,
                             std::string tasks, std::string notes)
    : m_options(options), m_contacts(std::move(contacts)), m_calendar(std::move(calendar)),
      m_tasks(std::move(tasks)), m_notes(std::move(notes)), m_state(options.seed)
{
}

std::uint64_t DemoGenerator::Next()
{
    // splitmix64: the same sequence on every platform, unlike the standard distributions.
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    // Only the local copy is mixed; the state itself moves on by the constant alone. The unsigned
    // arithmetic wraps around at 64 bits, and the algorithm counts on that.
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Rounds to the nearest whole number: 200 contacts at 0.2 give 40 copies and leave 160 originals,
// while 7 items give 1 copy (1.4 rounded). The copies are part of `count`, not added to it.
int DemoGenerator::Duplicates(int count) const
{
    // Of `count` items, this many are copies; with every original distinct, the copies are the
    // duplicates the default criteria find, a share of dupRate.
    return int(std::lround(count * m_options.dupRate));
}

// Creating the folder here for every file lets callers name a subfolder such as "Imported" without
// preparing it.
bool DemoGenerator::Save(const std::string& folder, const std::string& name, const std::string& text,
                         QString* problem)
{
    if (!FileOps::MakeDirectories(folder, problem))
        return false;
    // Sample data is synced once, at the end, not file by file.
    return FileOps::WriteNew(folder, name, text, nullptr, problem, false);
}

// Stops at the first kind that fails; files written before that stay, and ItemsWritten() still
// counts them. `problem` must not be null, since a failed sync writes to it directly.
bool DemoGenerator::Write(QString* problem)
{
    if (!(WriteContacts(problem) && WriteEvents(problem) && WriteTasks(problem) && WriteNotes(problem)))
        return false;
    // This one sync makes up for the per-file syncs that Save() turns off, so it has to come after
    // all four kinds.
    if (!FileOps::SyncFileSystem(m_contacts)) {
        *problem = QStringLiteral("could not sync the written files");
        return false;
    }
    return true;
}

// Writes single-contact files, one shared export file and then the copies. The originals stay in
// `people`, because the copies are made from the values and not from the files.
bool DemoGenerator::WriteContacts(QString* problem)
{
    // Dates count from a fixed day and not from today, or the same seed would give other files
    // tomorrow.
    const QDate base(2023, 1, 1);
    std::vector<Person> people;
    std::string exported;
    const std::string seed = std::to_string(m_options.seed);
    std::set<std::string> names;
    const int copies = Duplicates(m_options.contacts);
    for (int i = 0; i < m_options.contacts - copies; ++i) {
        Person p;
        // Every person has a name of their own: no two originals are duplicates of each other.
        const std::string name = Unique(names, [&] {
            p.first = Pick(kFirst, Below(1000));
            p.middle = Pick(kMiddle, Below(1000));
            p.last = Pick(kLast, Below(1000));
            return p.first + " " + p.middle + " " + p.last;
        });
        // The two differ only when Unique() had to add a number. The bracket then moves into the
        // last name, so "Adams" becomes "Adams (2)" and the written contact is as distinct as its
        // key.
        if (name != p.first + " " + p.middle + " " + p.last)
            p.last += name.substr(name.rfind(' '));
        p.company = Pick(kCompanies, Below(1000));
        p.department = Pick(kDepartments, Below(1000));
        p.title = Pick(kTitles, Below(1000));
        // The index makes the address unique even where two names lose their difference in
        // AsciiName().
        p.email = AsciiName(p.first) + "." + AsciiName(p.last) + std::to_string(i) + "@example.com";
        // 10 plus 0 to 89 has two digits in every case, so the numbers all have the same length.
        p.work = "+1 555 01" + std::to_string(10 + Below(90));
        // Two people in three get a mobile number. The second draw happens only for them, so the
        // outcome of the first shifts the later sequence.
        p.mobile = Below(3) ? "+1 555 02" + std::to_string(10 + Below(90)) : "";
        p.street = std::to_string(1 + Below(200)) + " " + Pick(kStreets, Below(1000));
        p.city = Pick(kCities, Below(1000));
        p.zip = std::to_string(10000 + Below(89999));
        p.note = Below(4) == 0 ? "Met at the trade fair" : "";
        p.categories = Pick(kCategories, Below(1000));
        p.revised = base.addDays(Below(600));
        people.push_back(p);
        // Serves as both the UID and the file name, for example demo-contact-1-0 for the first
        // contact of seed 1.
        const std::string uid = "demo-contact-" + seed + "-" + std::to_string(i);
        // Every tenth contact comes from an exported address book: many vCards in one file.
        if (i % 10 == 9)
            exported += VCard(p, uid);
        else if (!Save(m_contacts, uid + ".vcf", VCard(p, uid), problem))
            return false;
        // Counts contacts, not files, so those collected for the export count as well.
        ++m_written;
    }
    // With fewer than ten originals nothing was collected and no export file appears. With 160,
    // the export holds 16 contacts and 144 have files of their own.
    if (!exported.empty() &&
        !Save(FileOps::Join(m_contacts, "Imported"), "contacts-export.vcf", exported, problem))
        return false;
    for (int k = 0; k < copies; ++k) {
        // The originals in the export can be drawn too, and one original can be drawn several
        // times.
        const int original = Below(int(people.size()));
        Person copy = people[std::size_t(original)];
        switch (CopyKind(k)) {
        case Copy::Exact:
            break;
        case Copy::OtherFields:
            copy.company = Upper(copy.company);
            // Originals use the prefix 02, so a number starting with 03 differs from the
            // original's, whether that had one or not.
            copy.mobile = "+1 555 03" + std::to_string(10 + Below(90));
            copy.note = "Added from the phone";
            copy.categories = "Imported";
            break;
        case Copy::OlderNewer:
            // Moves the date by 30 to 329 days either way, never by zero, so one of the two is
            // clearly the newer.
            copy.revised = copy.revised.addDays(Below(2) ? 30 + Below(300) : -(30 + Below(300)));
            copy.title = Pick(kTitles, Below(1000));
            break;
        }
        // Even an exact copy gets its own UID, as two separately entered items would. The
        // original's index shows where it came from, and k keeps several copies of one original
        // apart.
        const std::string uid =
            "demo-contact-" + seed + "-" + std::to_string(original) + "-copy" + std::to_string(k);
        if (!Save(m_contacts, uid + ".vcf", VCard(copy, uid), problem))
            return false;
        ++m_written;
    }
    return true;
}

// Works like WriteContacts(), with a shared export file as well, but the subject is what tells the
// originals apart.
bool DemoGenerator::WriteEvents(QString* problem)
{
    // `hour` is the start on the full hour and `minutes` the length, not a time of day. Both are
    // ignored when `allDay` is set.
    struct Event
    {
        std::string subject, location, body, rule;
        QDate day;
        int hour, minutes;
        bool allDay;
        QDate modified;
    };
    // Returns the bare component without the calendar around it, so that the same text fits a
    // single file and the export.
    auto text = [](const Event& e, const std::string& uid) {
        std::string t = std::string("BEGIN:VEVENT") + kBreak + "UID:" + uid + kBreak;
        t += "DTSTAMP:" + Stamp(e.modified, 8, 0) + kBreak;
        t += "LAST-MODIFIED:" + Stamp(e.modified, 8, 0) + kBreak;
        t += "SUMMARY:" + e.subject + kBreak;
        if (e.allDay) {
            t += "DTSTART;VALUE=DATE:" + e.day.toString(QStringLiteral("yyyyMMdd")).toStdString() + kBreak;
            // DTEND is exclusive, so an event that fills 1 January ends on 2 January.
            t += "DTEND;VALUE=DATE:" + e.day.addDays(1).toString(QStringLiteral("yyyyMMdd")).toStdString() +
                 kBreak;
        } else {
            t += "DTSTART:" + Stamp(e.day, e.hour, 0) + kBreak;
            // The length is split into hours and minutes: a start at 16 with 90 minutes ends at
            // 17:30. That is the latest end the draws below allow, so Stamp() never sees an hour
            // past 23.
            t += "DTEND:" + Stamp(e.day, e.hour + e.minutes / 60, e.minutes % 60) + kBreak;
        }
        if (!e.location.empty())
            t += "LOCATION:" + e.location + kBreak;
        if (!e.body.empty())
            t += "DESCRIPTION:" + e.body + kBreak;
        if (!e.rule.empty())
            t += "RRULE:" + e.rule + kBreak;
        t += std::string("END:VEVENT") + kBreak;
        return t;
    };
    const QDate base(2024, 1, 1);
    std::vector<Event> events;
    std::string exported;
    const std::string seed = std::to_string(m_options.seed);
    std::set<std::string> subjects;
    const int copies = Duplicates(m_options.events);
    for (int i = 0; i < m_options.events - copies; ++i) {
        Event e;
        // The tables give 16 × 32 × 28 = 14336 different subjects, so numbered ones are rare at
        // the default size.
        e.subject = Unique(subjects, [&] {
            return std::string(Pick(kEvents, Below(1000))) + " with " + Pick(kFirst, Below(1000)) + " " +
                   Pick(kLast, Below(1000));
        });
        e.location = Pick(kPlaces, Below(1000));
        e.body = Below(3) == 0 ? "Bring the printed agenda" : "";
        // Starts fall between 1 January and 30 December 2024, before the UNTIL date in the rule
        // table, so no series ends before it begins.
        e.day = base.addDays(Below(365));
        e.hour = 8 + Below(9);
        e.minutes = 30 * (1 + Below(3));
        e.allDay = Below(7) == 0;
        e.rule = Below(5) == 0 ? Pick(kRules, Below(1000)) : "";
        e.modified = base.addDays(-Below(200));
        events.push_back(e);
        const std::string uid = "demo-event-" + seed + "-" + std::to_string(i);
        if (i % 10 == 9)
            exported += text(e, uid);
        else if (!Save(m_calendar, uid + ".ics", Calendar(text(e, uid)), problem))
            return false;
        ++m_written;
    }
    // Unlike vCards, which can simply follow each other in a file, the events need one calendar
    // around them all.
    if (!exported.empty() &&
        !Save(FileOps::Join(m_calendar, "Imported"), "calendar-export.ics", Calendar(exported), problem))
        return false;
    for (int k = 0; k < copies; ++k) {
        const int original = Below(int(events.size()));
        Event copy = events[std::size_t(original)];
        switch (CopyKind(k)) {
        case Copy::Exact:
            break;
        case Copy::OtherFields:
            // An event without a place gets one, so the copy's location differs from the
            // original's in that case too.
            copy.location = Upper(copy.location.empty() ? "Somewhere else" : copy.location);
            copy.body = "Moved from the old calendar";
            break;
        case Copy::OlderNewer:
            // Only the modification date moves; the start and end stay equal to the original's.
            copy.modified = copy.modified.addDays(Below(2) ? 40 : -40);
            break;
        }
        const std::string uid =
            "demo-event-" + seed + "-" + std::to_string(original) + "-copy" + std::to_string(k);
        if (!Save(m_calendar, uid + ".ics", Calendar(text(copy, uid)), problem))
            return false;
        ++m_written;
    }
    return true;
}

// Writes one file per task, with no export file. The three kinds of copy differ in the description
// or the modification date.
bool DemoGenerator::WriteTasks(QString* problem)
{
    struct Task
    {
        std::string subject, status, body;
        int priority, percent;
        QDate due, modified;
    };
    auto text = [](const Task& t, const std::string& uid) {
        std::string s = std::string("BEGIN:VTODO") + kBreak + "UID:" + uid + kBreak;
        s += "DTSTAMP:" + Stamp(t.modified, 7, 15) + kBreak;
        s += "SUMMARY:" + t.subject + kBreak;
        // An invalid date stands for a task without a due date.
        if (t.due.isValid())
            s += "DUE;VALUE=DATE:" + t.due.toString(QStringLiteral("yyyyMMdd")).toStdString() + kBreak;
        // Priority 0 means undefined in iCalendar, the same as having no PRIORITY line. Of the
        // other values, 1 is the highest and 9 the lowest.
        if (t.priority)
            s += "PRIORITY:" + std::to_string(t.priority) + kBreak;
        s += "STATUS:" + t.status + kBreak;
        if (t.percent)
            s += "PERCENT-COMPLETE:" + std::to_string(t.percent) + kBreak;
        if (!t.body.empty())
            s += "DESCRIPTION:" + t.body + kBreak;
        s += std::string("END:VTODO") + kBreak;
        return s;
    };
    static const char* const kStatus[] = {"NEEDS-ACTION", "IN-PROCESS", "COMPLETED"};
    static const int kPriority[] = {0, 1, 5, 9};
    const QDate base(2024, 3, 1);
    std::vector<Task> tasks;
    const std::string seed = std::to_string(m_options.seed);
    std::set<std::string> subjects;
    const int copies = Duplicates(m_options.tasks);
    for (int i = 0; i < m_options.tasks - copies; ++i) {
        Task t;
        t.subject = Unique(subjects, [&] {
            // Half of the draws add a name, which raises the 288 pairs of verb and object to 9504
            // possible subjects.
            std::string subject = std::string(Pick(kTaskVerbs, Below(1000))) + " " + Pick(kTaskObjects, Below(1000));
            return Below(2) ? subject : subject + " for " + Pick(kFirst, Below(1000));
        });
        t.status = Pick(kStatus, Below(1000));
        // The percentage follows the status, so the two never contradict each other: 25, 50 or 75
        // in process, 100 completed, otherwise 0 and no line.
        t.percent = t.status == "IN-PROCESS" ? 25 * (1 + Below(3)) : t.status == "COMPLETED" ? 100 : 0;
        t.priority = kPriority[Below(4)];
        t.due = Below(4) ? base.addDays(Below(120)) : QDate();
        t.modified = base.addDays(-Below(90));
        t.body = Below(3) == 0 ? "See the e-mail from last week" : "";
        tasks.push_back(t);
        const std::string uid = "demo-task-" + seed + "-" + std::to_string(i);
        if (!Save(m_tasks, uid + ".ics", Calendar(text(t, uid)), problem))
            return false;
        ++m_written;
    }
    for (int k = 0; k < copies; ++k) {
        const int original = Below(int(tasks.size()));
        Task copy = tasks[std::size_t(original)];
        // An exact copy matches neither branch and keeps every field.
        if (CopyKind(k) == Copy::OtherFields)
            copy.body = "COPIED from the old list";
        else if (CopyKind(k) == Copy::OlderNewer)
            copy.modified = copy.modified.addDays(Below(2) ? 10 : -10);
        const std::string uid =
            "demo-task-" + seed + "-" + std::to_string(original) + "-copy" + std::to_string(k);
        if (!Save(m_tasks, uid + ".ics", Calendar(text(copy, uid)), problem))
            return false;
        ++m_written;
    }
    return true;
}

// Writes notes as VJOURNAL components, one per file. The subject is the key for uniqueness, and
// `day` is the only date a note carries.
bool DemoGenerator::WriteNotes(QString* problem)
{
    auto text = [](const std::string& subject, const std::string& body, const std::string& color,
                   const QDate& day, const std::string& uid) {
        std::string s = std::string("BEGIN:VJOURNAL") + kBreak + "UID:" + uid + kBreak;
        s += "DTSTAMP:" + Stamp(day, 12, 0) + kBreak;
        s += "SUMMARY:" + subject + kBreak;
        // The escaped backslash puts the two characters \n into the file, which is iCalendar's
        // line break inside a value; a real one would end the property. The subject thus becomes
        // the first line of the description.
        s += "DESCRIPTION:" + subject + "\\n" + body + kBreak;
        if (!color.empty())
            s += "COLOR:" + color + kBreak;
        s += std::string("END:VJOURNAL") + kBreak;
        return s;
    };
    struct Note
    {
        std::string subject, body, color;
        QDate day;
    };
    const QDate base(2024, 2, 1);
    std::vector<Note> notes;
    const std::string seed = std::to_string(m_options.seed);
    std::set<std::string> subjects;
    const int copies = Duplicates(m_options.notes);
    for (int i = 0; i < m_options.notes - copies; ++i) {
        const std::string subject = Unique(subjects, [&] {
            return std::string(Pick(kNoteTopics, Below(1000))) + " " + Pick(kNoteWords, Below(1000)) + " " +
                   Pick(kFirst, Below(1000));
        });
        // Values in braces are evaluated from left to right, so the colour is drawn before the
        // day.
        Note n{subject, "Written on a sticky note", Pick(kColors, Below(1000)), base.addDays(Below(100))};
        notes.push_back(n);
        const std::string uid = "demo-note-" + seed + "-" + std::to_string(i);
        if (!Save(m_notes, uid + ".ics", Calendar(text(n.subject, n.body, n.color, n.day, uid)), problem))
            return false;
        ++m_written;
    }
    for (int k = 0; k < copies; ++k) {
        const int original = Below(int(notes.size()));
        Note copy = notes[std::size_t(original)];
        // The default 30 notes give 6 copies, two of each kind; exact ones pass both branches
        // unchanged.
        if (CopyKind(k) == Copy::OtherFields)
            copy.body = "COPIED from the desktop";
        else if (CopyKind(k) == Copy::OlderNewer)
            copy.day = copy.day.addDays(Below(2) ? 5 : -5);
        const std::string uid =
            "demo-note-" + seed + "-" + std::to_string(original) + "-copy" + std::to_string(k);
        if (!Save(m_notes, uid + ".ics", Calendar(text(copy.subject, copy.body, copy.color, copy.day, uid)),
                  problem))
            return false;
        ++m_written;
    }
    return true;
}
