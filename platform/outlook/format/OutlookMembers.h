/*
 * Describes the properties of the object model as data: one macro list is expanded once into the
 * MemberId numbers and once into the rows of the MemberInfo table. Each row carries a bit mask of
 * the object classes that have the property, and OutlookMembers::Has tests it against an
 * ItemClass. A caller goes from a MemberId through Info to the row, and from the row's MemberType
 * through TypeName to the automation name. Because numbers and rows come from the same list,
 * adding a property means adding one line to it.
 */
#pragma once
// Every property the stand-in's item and recurrence-pattern objects offer, in one table: its name,
// its automation type, the object classes that have it, and where its value comes from in the
// vCard or iCalendar text. The object model, `pimstore members` and the documentation all read
// this table, so the map from members to sources is written down exactly once.

#include <cstdint>
#include <string_view>

// The kinds of object that carry properties. An item has exactly one class; a property belongs
// to one or more.
enum class ItemClass : std::uint8_t
{
    // The position in this enum is the bit position in the masks of member_classes: Contact is 0
    // and gives bit value 1, DistList is 1 and gives 2, up to Pattern, which is 5 and gives 32.
    // The masks are computed from the enumerators, so reordering them keeps the table consistent,
    // but a new class also needs a mask constant of its own before rows can name it.
    Contact,
    DistList,
    Appointment,
    Task,
    Note,
    // A pattern is not an item, so its bit is left out of the Item mask. Members common to all
    // items, such as Body or EntryID, are therefore not offered on it.
    Pattern, // the object GetRecurrencePattern returns
};

// The second argument of a table row names one of these without its scope, and the table builder
// puts MemberType:: in front. A new type needs a case in OutlookMembers::TypeName as well, since a
// value without one gets an empty name there. The empty values noted below are the general rule
// for a type; a row's source text can name another default, as Importance does with 1 when there
// is no PRIORITY.
enum class MemberType : std::uint8_t
{
    Text, // VT_BSTR, empty ""
    Long, // VT_I4, empty 0
    Bool, // VT_BOOL, empty false
    // The empty value is not 0 here, because 0 is itself a real OLE date, 1899-12-30. Code that
    // tests a date for emptiness has to compare with OutlookDate::Missing.
    Date, // VT_DATE, empty 4501-01-01 (Outlook's "no date", OutlookDate::Missing)
};

namespace member_classes {
// The one-letter names keep the table rows short, and they combine with | when a property belongs
// to several classes: A | T is 4 | 8 = 12. They sit in a namespace of their own so that such short
// names don't leak into every file that includes this header. Code that expands the classes column
// must bring the namespace into scope first, since the rows use the names unqualified.
constexpr unsigned C = 1u << unsigned(ItemClass::Contact);
constexpr unsigned L = 1u << unsigned(ItemClass::DistList);
constexpr unsigned A = 1u << unsigned(ItemClass::Appointment);
constexpr unsigned T = 1u << unsigned(ItemClass::Task);
constexpr unsigned N = 1u << unsigned(ItemClass::Note);
// Bit value 32, the highest in use. The pattern rows carry this bit alone, so Has answers false
// for them with any item class.
constexpr unsigned P = 1u << unsigned(ItemClass::Pattern);
// The five item classes together: 1 + 2 + 4 + 8 + 16 = 31. A member marked Item is thus offered on
// every kind of item but not on a pattern, because 31 & 32 is 0. A new kind of item must be added
// here too, or it would lack the common members such as Subject and EntryID.
constexpr unsigned Item = C | L | A | T | N;
} // namespace member_classes

// X(name, type, classes, source)
#define PIMSTORE_MEMBERS(X)                                                                                  \
    X(Body, Text, Item, "NOTE (vCard); DESCRIPTION (iCalendar)")                                             \
    X(Categories, Text, Item, "CATEGORIES, joined with \", \"")                                              \
    X(Class, Long, Item,                                                                                     \
      "the item's kind: 40 contact, 69 distribution list (group vCard), 26 appointment, 48 task, 44 note")   \
    X(CreationTime, Date, Item, "CREATED (iCalendar); a vCard has none: empty")                              \
    X(EntryID, Text, Item, "16 hex digits made from the item's file path and text; stable while both stay")  \
    X(LastModificationTime, Date, Item,                                                                      \
      "REV (vCard); LAST-MODIFIED, else DTSTAMP (iCalendar); else the file's modification time, which a "    \
      "rewrite by the stand-in (Delete) keeps, so that survivors do not become newer")                       \
    X(MessageClass, Text, Item,                                                                              \
      "IPM.Contact, IPM.DistList, IPM.Appointment, IPM.Task or IPM.StickyNote by the item's kind")           \
    X(Saved, Bool, Item, "always true: every item is stored")                                                \
    X(Subject, Text, Item,                                                                                   \
      "FN (vCard); SUMMARY (iCalendar), for a journal without SUMMARY the first line of DESCRIPTION")        \
    /* contacts */                                                                                           \
    X(Account, Text, C, "no source: empty")                                                                  \
    X(Anniversary, Date, C,                                                                                  \
      "ANNIVERSARY, X-ANNIVERSARY, X-EVOLUTION-ANNIVERSARY, X-KADDRESSBOOK-X-Anniversary, X-MS-ANNIVERSARY") \
    X(AssistantName, Text, C,                                                                                \
      "X-ASSISTANT, X-EVOLUTION-ASSISTANT, X-KADDRESSBOOK-X-AssistantsName, X-MS-ASSISTANT")                 \
    X(AssistantTelephoneNumber, Text, C, "TEL;TYPE=X-EVOLUTION-ASSISTANT, X-MS-TEL;ASSISTANT")               \
    X(Birthday, Date, C, "BDAY at local midnight; a BDAY without a year: empty")                             \
    X(Business2TelephoneNumber, Text, C, "second TEL;TYPE=WORK (voice)")                                     \
    X(BusinessAddressCity, Text, C, "ADR;TYPE=WORK locality")                                                \
    X(BusinessAddressCountry, Text, C, "ADR;TYPE=WORK country")                                              \
    X(BusinessAddressPostalCode, Text, C, "ADR;TYPE=WORK postal code")                                       \
    X(BusinessAddressPostOfficeBox, Text, C, "ADR;TYPE=WORK post office box")                                \
    X(BusinessAddressState, Text, C, "ADR;TYPE=WORK region")                                                 \
    X(BusinessAddressStreet, Text, C, "ADR;TYPE=WORK street")                                                \
    X(BusinessFaxNumber, Text, C, "TEL;TYPE=WORK,FAX")                                                       \
    X(BusinessHomePage, Text, C, "URL;TYPE=WORK")                                                            \
    X(BusinessTelephoneNumber, Text, C, "first TEL;TYPE=WORK (voice)")                                       \
    X(CallbackTelephoneNumber, Text, C, "TEL;TYPE=X-EVOLUTION-CALLBACK, X-MS-TEL;CALLBACK")                  \
    X(CarTelephoneNumber, Text, C, "TEL;TYPE=CAR")                                                           \
    X(CompanyMainTelephoneNumber, Text, C, "TEL;TYPE=X-EVOLUTION-COMPANY, X-MS-TEL;COMPANY")                 \
    X(CompanyName, Text, C, "ORG, first component")                                                          \
    X(ComputerNetworkName, Text, C, "no source: empty")                                                      \
    X(CustomerID, Text, C, "no source: empty")                                                               \
    X(Department, Text, C, "ORG, second component")                                                          \
    X(Email1Address, Text, C, "first EMAIL (a preferred one comes first)")                                   \
    X(Email1AddressType, Text, C, "SMTP when Email1Address is set")                                          \
    X(Email1DisplayName, Text, C, "\"FullName (address)\", or the address alone when there is no name")      \
    X(Email2Address, Text, C, "second EMAIL")                                                                \
    X(Email2AddressType, Text, C, "SMTP when Email2Address is set")                                          \
    X(Email2DisplayName, Text, C, "as Email1DisplayName, for the second address")                            \
    X(Email3Address, Text, C, "third EMAIL")                                                                 \
    X(Email3AddressType, Text, C, "SMTP when Email3Address is set")                                          \
    X(Email3DisplayName, Text, C, "as Email1DisplayName, for the third address")                             \
    X(FirstName, Text, C,                                                                                    \
      "N, given name; without any name part in N (or without N), from FN as Outlook fills it: \"First "     \
      "Middle Last\" or \"Last, First Middle\", a single word is the first name")                             \
    X(FTPSite, Text, C, "URL with the ftp scheme")                                                           \
    X(FullName, Text, C, "FN, else the name assembled from N")                                               \
    X(Gender, Long, C,                                                                                       \
      "GENDER, X-GENDER (F or female 1, M or male 2), X-WAB-GENDER (1 female, 2 male); else 0")              \
    X(Hobby, Text, C, "no source: empty")                                                                    \
    X(Home2TelephoneNumber, Text, C, "second TEL;TYPE=HOME (voice)")                                         \
    X(HomeAddressCity, Text, C, "ADR;TYPE=HOME locality")                                                    \
    X(HomeAddressCountry, Text, C, "ADR;TYPE=HOME country")                                                  \
    X(HomeAddressPostalCode, Text, C, "ADR;TYPE=HOME postal code")                                           \
    X(HomeAddressPostOfficeBox, Text, C, "ADR;TYPE=HOME post office box")                                    \
    X(HomeAddressState, Text, C, "ADR;TYPE=HOME region")                                                     \
    X(HomeAddressStreet, Text, C, "ADR;TYPE=HOME street")                                                    \
    X(HomeFaxNumber, Text, C, "TEL;TYPE=HOME,FAX")                                                           \
    X(HomeTelephoneNumber, Text, C, "first TEL;TYPE=HOME (voice)")                                           \
    X(IMAddress, Text, C,                                                                                    \
      "X-MS-IMADDRESS, else the first IMPP (also X-AIM, X-JABBER ...) without its scheme")                   \
    X(Initials, Text, C, "no source: empty")                                                                 \
    X(ISDNNumber, Text, C, "TEL;TYPE=ISDN")                                                                  \
    X(JobTitle, Text, C, "TITLE")                                                                            \
    X(Language, Text, C, "LANG (the first)")                                                                 \
    X(LastName, Text, C, "N, family name; from FN as for FirstName: the last word, or what stands before a comma") \
    X(MailingAddressCity, Text, C, "the mailing address's locality (see MailingAddressStreet)")              \
    X(MailingAddressCountry, Text, C, "the mailing address's country")                                       \
    X(MailingAddressPostalCode, Text, C, "the mailing address's postal code")                                \
    X(MailingAddressPostOfficeBox, Text, C, "the mailing address's post office box")                         \
    X(MailingAddressState, Text, C, "the mailing address's region")                                          \
    X(MailingAddressStreet, Text, C,                                                                         \
      "street of the ADR that X-MS-OL-DEFAULT-POSTAL-ADDRESS names (1 home, 2 work, 3 other), "              \
      "else of the first ADR;TYPE=PREF or POSTAL")                                                           \
    X(ManagerName, Text, C, "X-MANAGER, X-EVOLUTION-MANAGER, X-KADDRESSBOOK-X-ManagersName, X-MS-MANAGER")   \
    X(MiddleName, Text, C, "N, additional names; from FN as for FirstName: the words between the first and the last") \
    X(MobileTelephoneNumber, Text, C, "TEL;TYPE=CELL")                                                       \
    X(NickName, Text, C, "NICKNAME (the first)")                                                             \
    X(OfficeLocation, Text, C, "ADR;TYPE=WORK extended address")                                             \
    X(OtherAddressCity, Text, C, "first ADR neither HOME nor WORK, locality")                                \
    X(OtherAddressCountry, Text, C, "first ADR neither HOME nor WORK, country")                              \
    X(OtherAddressPostalCode, Text, C, "first ADR neither HOME nor WORK, postal code")                       \
    X(OtherAddressPostOfficeBox, Text, C, "first ADR neither HOME nor WORK, post office box")                \
    X(OtherAddressState, Text, C, "first ADR neither HOME nor WORK, region")                                 \
    X(OtherAddressStreet, Text, C, "first ADR neither HOME nor WORK, street")                                \
    X(OtherFaxNumber, Text, C, "TEL;TYPE=FAX without HOME or WORK")                                          \
    X(OtherTelephoneNumber, Text, C, "first TEL of no other kind (OTHER, VOICE or no type)")                 \
    X(PagerNumber, Text, C, "TEL;TYPE=PAGER")                                                                \
    X(PersonalHomePage, Text, C, "URL;TYPE=HOME")                                                            \
    X(PrimaryTelephoneNumber, Text, C, "TEL;TYPE=PREF of no other kind")                                     \
    X(Profession, Text, C, "ROLE, else X-KADDRESSBOOK-X-Profession")                                         \
    X(RadioTelephoneNumber, Text, C, "TEL;TYPE=X-EVOLUTION-RADIO, X-MS-TEL;RADIO")                           \
    X(Spouse, Text, C,                                                                                       \
      "X-SPOUSE, X-EVOLUTION-SPOUSE, X-KADDRESSBOOK-X-SpousesName, X-MS-SPOUSE, RELATED;TYPE=spouse")        \
    X(Suffix, Text, C, "N, honorific suffixes")                                                              \
    X(TelexNumber, Text, C, "TEL;TYPE=X-EVOLUTION-TELEX or TLX, X-MS-TEL;TELEX")                             \
    X(Title, Text, C, "N, honorific prefixes")                                                               \
    X(TTYTDDTelephoneNumber, Text, C, "TEL;TYPE=X-EVOLUTION-TTYTDD or TEXTPHONE, X-MS-TEL;TTYTDD")           \
    X(WebPage, Text, C, "first URL without a type that is not ftp")                                          \
    /* distribution lists (group vCards) */                                                                  \
    X(DLName, Text, L, "FN")                                                                                 \
    X(MemberCount, Long, L, "number of MEMBER (or X-ADDRESSBOOKSERVER-MEMBER) properties")                   \
    /* appointments */                                                                                       \
    X(AllDayEvent, Bool, A, "DTSTART is a date (VALUE=DATE)")                                                \
    X(Duration, Long, A, "minutes from Start to End")                                                        \
    X(End, Date, A,                                                                                          \
      "DTEND, else DTSTART + DURATION, else Start (a day later for an all-day event); local time, "          \
      "an all-day end is the local midnight after the last day")                                             \
    X(Location, Text, A, "LOCATION")                                                                         \
    X(ReminderMinutesBeforeStart, Long, A, "minutes the first enabled VALARM's TRIGGER lies before DTSTART") \
    X(Start, Date, A,                                                                                        \
      "DTSTART in local time: TZID honoured, UTC converted, floating taken as local, a date at local "       \
      "midnight")                                                                                            \
    /* appointments and tasks */                                                                             \
    X(Importance, Long, A | T, "PRIORITY: 1-4 high 2, 5 or none normal 1, 6-9 low 0")                        \
    X(IsRecurring, Bool, A | T, "an RRULE is present")                                                       \
    X(ReminderSet, Bool, A | T, "an enabled VALARM is present")                                              \
    X(Sensitivity, Long, A | T, "CLASS: PUBLIC or none 0, PRIVATE 2, CONFIDENTIAL 3")                        \
    /* tasks */                                                                                              \
    X(CardData, Text, T, "no source: empty")                                                                 \
    X(Complete, Bool, T, "STATUS:COMPLETED, a COMPLETED date or PERCENT-COMPLETE:100")                       \
    X(DateCompleted, Date, T, "COMPLETED at local midnight")                                                 \
    X(DueDate, Date, T, "DUE, its local date at midnight")                                                   \
    X(Mileage, Text, T, "no source: empty")                                                                  \
    X(Ordinal, Long, T, "no source: 0")                                                                      \
    X(PercentComplete, Long, T, "PERCENT-COMPLETE; 100 when complete")                                       \
    X(ReminderOverrideDefault, Bool, T, "the first enabled VALARM is AUDIO with its own sound (ATTACH)")     \
    X(ReminderPlaySound, Bool, T, "the first enabled VALARM is AUDIO")                                       \
    X(ReminderSoundFile, Text, T, "ATTACH of that AUDIO VALARM")                                             \
    X(ReminderTime, Date, T, "time of the first enabled VALARM (TRIGGER absolute, or from DUE or DTSTART)")  \
    X(ResponseState, Long, T, "no source: 0 (a simple task)")                                                \
    X(Role, Text, T, "no source: empty")                                                                     \
    X(StartDate, Date, T, "DTSTART, its local date at midnight")                                             \
    X(Status, Long, T,                                                                                       \
      "STATUS: NEEDS-ACTION or none 0 (1 with PERCENT-COMPLETE above 0), IN-PROCESS 1, COMPLETED 2, "        \
      "CANCELLED 4")                                                                                         \
    X(TeamTask, Bool, T, "ATTENDEE present")                                                                 \
    X(TotalWork, Long, T, "no source: 0")                                                                    \
    /* notes */                                                                                              \
    X(Color, Long, N,                                                                                        \
      "COLOR by its hue: 0 blue, 1 green, 2 pink or red, 3 yellow or orange, 4 white or grey; none 3")       \
    /* recurrence patterns (GetRecurrencePattern of an appointment or a task) */                             \
    X(DayOfMonth, Long, P, "BYMONTHDAY (the first), else DTSTART's day, for monthly and yearly rules")       \
    X(DayOfWeekMask, Long, P, "BYDAY as Sunday 1 ... Saturday 64, else DTSTART's weekday for weekly rules")  \
    X(Instance, Long, P, "position of BYDAY (or BYSETPOS) 1-4, last (-1) 5")                                 \
    X(Interval, Long, P, "INTERVAL (1 when absent)")                                                         \
    X(MonthOfYear, Long, P, "BYMONTH (the first), else DTSTART's month, for yearly rules")                   \
    X(NoEndDate, Bool, P, "neither UNTIL nor COUNT")                                                         \
    X(Occurrences, Long, P, "COUNT")                                                                         \
    X(PatternEndDate, Date, P, "UNTIL, or for COUNT the last occurrence, as a date at local midnight")       \
    X(PatternStartDate, Date, P, "DTSTART as a date at local midnight")                                      \
    X(RecurrenceType, Long, P,                                                                               \
      "FREQ: DAILY 0 (1 with BYDAY), WEEKLY 1, MONTHLY 2 by day or 3 by n-th weekday, YEARLY 5 by date "     \
      "or 6 by n-th weekday; faster rules count as daily")

// The numbers follow the order of the table: Body is 0, Categories 1, Class 2, and so on.
// Inserting or moving a row renumbers the ones after it, so a number is meaningful only within one
// build and should not be stored; the name is the lasting key. A property shared by several
// classes must be a single row with a combined mask, as ReminderSet is with A | T, because a
// second row of the same name would declare the enumerator twice and fail to compile.
enum class MemberId : std::uint16_t
{
// Keeps the name and drops the other three arguments, so the list expands to "Body, Categories,
// Class, ..." and the masks of member_classes need not be in scope here. The comma at the end of
// each expansion also separates the last member from Count.
#define PIMSTORE_MEMBER_ID(name, type, classes, source) name,
    PIMSTORE_MEMBERS(PIMSTORE_MEMBER_ID)
#undef PIMSTORE_MEMBER_ID
        Count
};

// One row of the table, filled by position from a brace list in the order id, name, type, classes,
// source. The five field types all differ and don't convert into each other, so swapping fields
// without changing the row macro in OutlookMembers.cpp fails to compile. A field added at the end
// without a value there would compile and be zero or empty in every row. For Start the row holds
// MemberId::Start, u"Start", MemberType::Date, the mask 4 and the source text.
struct MemberInfo
{
    // Equal to the row's own index in the table, so code that holds only a MemberInfo can get back
    // to the id.
    MemberId id;
    // Made from the row's first argument by the preprocessor, so the name and the enumerator can't
    // drift apart. It is UTF-16 text, unlike source, and the two can't be compared directly. The
    // view points at a string literal and stays valid for the whole run.
    std::u16string_view name;
    MemberType type;
    // A set, not a single class: test it with & as Has does. Comparing it with == would miss
    // shared members, such as Importance with 12.
    unsigned classes; // member_classes bits
    // Wording for people to read. Has and TypeName take nothing from it, so editing it changes the
    // description of a member and not how these lookups behave. Like the name, it views a string
    // literal.
    std::string_view source;
};

// Has only static functions and keeps no state: the table behind them is constant, so lookups need
// no set-up call and can run from several threads at once. Going through these functions keeps the
// table private to one source file, where its size is checked against MemberId::Count at compile
// time.
class OutlookMembers
{
public:
    // Returns a reference into the constant table, so the caller may keep it for the whole run and
    // must not free it. The id has to be a real member: Count, or a number cast to MemberId from
    // beyond it, has no row.
    static const MemberInfo& Info(MemberId id);
    // Upper bound for walking the whole table: numbers from 0 to Count() - 1, cast to MemberId,
    // are the ids Info accepts. Being constexpr, it can also size an array with one slot per
    // member.
    static constexpr std::size_t Count() { return std::size_t(MemberId::Count); }
    static bool Has(MemberId id, ItemClass itemClass)
    {
        // The class number becomes its bit and is tested against the row's mask. For ReminderSet
        // and Task this is 12 & (1 << 3) = 8, so true; for Start and Task it is 4 & 8 = 0, so
        // false. The id goes through Info and must be below Count here too.
        return (Info(id).classes & (1u << unsigned(itemClass))) != 0;
    }
    // Gives the automation name that belongs to a type, VT_DATE for Date, and an empty view for a
    // value outside the enum. The names are string literals, so the view never dangles.
    static std::string_view TypeName(MemberType type);
};
