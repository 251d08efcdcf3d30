#pragma once
// The duplicate criteria: one table per item kind, a row per criterion with its settings key, its
// default, the criteria dialog's check box and the record fields it compares. The settings
// (LoadAppOption, SaveAppOption), the dialog (TfmDupOption) and the scans all read these tables,
// so a criterion is written once.
//
// A scan compares under a CriteriaSnapshot: the compared fields of the criteria set when it starts,
// in the order they are tested. The reference scan's equality test and the fast scan's hash both
// walk the same snapshot, so they can never disagree on what is compared.

#include "app/logic/Apputil.h"
#include "common/records/PimRecords.h"

#include <array>
#include <cstddef>
#include <span>
#include <type_traits>

// How a compared field's two values are told equal.
enum class FieldType
{
    Text,   // a char array, by CompareText
    Date,   // a DATE, by value
    Number, // an int, by value
    Flag,   // a FlagByte, by value
};

// One compared field of an Outlook item record of type OlRec: its type and where it lies.
template <class OlRec> struct ComparedField
{
    FieldType type;
    const void* (*at)(const OlRec& rec);
};

namespace criteria_detail {
template <class Member> struct MemberOf;
template <class Record, class Value> struct MemberOf<Value Record::*>
{
    using Class = Record;
    using Type = Value;
};

// The field's type follows from the member's own type, so a table row cannot mistake one.
template <auto Member> constexpr ComparedField<typename MemberOf<decltype(Member)>::Class> Compared()
{
    using OlRec = typename MemberOf<decltype(Member)>::Class;
    using Value = typename MemberOf<decltype(Member)>::Type;
    constexpr auto at = [](const OlRec& rec) -> const void* { return &(rec.*Member); };
    if constexpr (std::is_same_v<std::remove_extent_t<Value>, char> && std::is_array_v<Value>)
        return {FieldType::Text, at};
    else if constexpr (std::is_same_v<Value, DATE>)
        return {FieldType::Date, at};
    else if constexpr (std::is_same_v<Value, int>)
        return {FieldType::Number, at};
    else {
        static_assert(std::is_same_v<Value, FlagByte>,
                      "a compared field is a text, a date, an int or a flag");
        return {FieldType::Flag, at};
    }
}
} // namespace criteria_detail

// The compared fields of one criterion, all members of one record type:
// Fields<&OlAddrRec::HomeFaxNumber, &OlAddrRec::BusinessFaxNumber>.
template <auto First, auto... Rest>
inline constexpr ComparedField<typename criteria_detail::MemberOf<decltype(First)>::Class> Fields[] = {
    criteria_detail::Compared<First>(), criteria_detail::Compared<Rest>()...};

// One duplicate criterion of the kind whose Outlook item record is OlRec.
template <class OlRec> struct Criterion
{
    const char* key;         // in the settings section, the same as the AppOption field's name
    bool AppOption::*option; // the field of g_AppOption that sets it
    bool defaultOn;          // its value when the settings file does not have it
    const char* box;         // the criteria dialog's check box
    std::span<const ComparedField<OlRec>> fields;
};

// Each kind's criteria in the order they are tested, which is also their order in the settings file.
template <class OlRec> struct KindCriteria;

template <> struct KindCriteria<OlAddrRec>
{
    using R = OlAddrRec;
    static constexpr Criterion<R> kRows[] = {
        {"AddrFirstName", &AppOption::AddrFirstName, true, "cbAddrFirstName", Fields<&R::FirstName>},
        {"AddrMiddleName", &AppOption::AddrMiddleName, true, "cbAddrMiddleName", Fields<&R::MiddleName>},
        {"AddrLastName", &AppOption::AddrLastName, true, "cbAddrLastName", Fields<&R::LastName>},
        {"AddrEmail1", &AppOption::AddrEmail1, true, "cbAddrEmail1", Fields<&R::Email1Address>},
        {"AddrEmail2", &AppOption::AddrEmail2, false, "cbAddrEmail2", Fields<&R::Email2Address>},
        {"AddrEmail3", &AppOption::AddrEmail3, false, "cbAddrEmail3", Fields<&R::Email3Address>},
        {"AddrBusiPhone", &AppOption::AddrBusiPhone, false, "cbAddrBusiPhone",
         Fields<&R::BusinessTelephoneNumber>},
        {"AddrHomePhone", &AppOption::AddrHomePhone, false, "cbAddrHomePhone",
         Fields<&R::HomeTelephoneNumber, &R::Home2TelephoneNumber>},
        {"AddrBusiAddr", &AppOption::AddrBusiAddr, false, "cbAddrBusiAddr",
         Fields<&R::BusinessAddressCountry, &R::BusinessAddressState, &R::BusinessAddressCity,
                &R::BusinessAddressStreet, &R::BusinessAddressPostalCode, &R::BusinessAddressPostOfficeBox>},
        {"AddrHomeAddr", &AppOption::AddrHomeAddr, false, "cbAddrHomeAddr",
         Fields<&R::HomeAddressCountry, &R::HomeAddressState, &R::HomeAddressCity, &R::HomeAddressStreet,
                &R::HomeAddressPostalCode, &R::HomeAddressPostOfficeBox>},
        {"AddrMobilePhone", &AppOption::AddrMobilePhone, false, "cbAddrMobilePhone",
         Fields<&R::MobileTelephoneNumber>},
        {"AddrCompany", &AppOption::AddrCompany, false, "cbAddrCompany", Fields<&R::CompanyName>},
        {"AddrTitle", &AppOption::AddrTitle, false, "cbAddrTitle", Fields<&R::JobTitle>},
        {"AddrFax", &AppOption::AddrFax, false, "cbAddrFax",
         Fields<&R::BusinessFaxNumber, &R::HomeFaxNumber>},
    };
};

template <> struct KindCriteria<OlDateRec>
{
    using R = OlDateRec;
    static constexpr Criterion<R> kRows[] = {
        {"DateDesc", &AppOption::DateDesc, true, "cbDateDesc", Fields<&R::Subject>},
        {"DateStartTime", &AppOption::DateStartTime, true, "cbDateStartTime", Fields<&R::Start>},
        {"DateEndTime", &AppOption::DateEndTime, true, "cbDateEndTime", Fields<&R::End>},
        {"DateAllDayEvent", &AppOption::DateAllDayEvent, true, "cbDateAllDayEvent", Fields<&R::AllDayEvent>},
        {"DateLocation", &AppOption::DateLocation, false, "cbDateLocation", Fields<&R::Location>},
        {"DateNotes", &AppOption::DateNotes, false, "cbDateNotes", Fields<&R::Body>},
        // The day of the month is not part of the repeat rule's comparison.
        {"DateRepeat", &AppOption::DateRepeat, false, "cbDateRepeat",
         Fields<&R::RecurrenceType, &R::Interval, &R::DayOfWeekMask, &R::Instance, &R::MonthOfYear,
                &R::PatternEndDate>},
    };
};

template <> struct KindCriteria<OlTaskRec>
{
    using R = OlTaskRec;
    static constexpr Criterion<R> kRows[] = {
        {"TodoDesc", &AppOption::TodoDesc, true, "cbTaskDesc", Fields<&R::Subject>},
        {"TodoPriority", &AppOption::TodoPriority, false, "cbTaskPriority", Fields<&R::Importance>},
        {"TodoDueDate", &AppOption::TodoDueDate, false, "cbTaskDueDate", Fields<&R::DueDate>},
        {"TodoNotes", &AppOption::TodoNotes, false, "cbTaskNotes", Fields<&R::Body>},
    };
};

template <> struct KindCriteria<OlNoteRec>
{
    using R = OlNoteRec;
    static constexpr Criterion<R> kRows[] = {
        {"MemoDesc", &AppOption::MemoDesc, true, "cbMemoDesc", Fields<&R::Subject>},
        {"MemoNotes", &AppOption::MemoNotes, false, "cbMemoNotes", Fields<&R::Body>},
    };
};

// The criteria of a kind as the scans compare them, taken from `option` when made: the compared
// fields of every set criterion, in the order they are tested, and the case rule for texts.
template <class OlRec> class CriteriaSnapshot
{
public:
    explicit CriteriaSnapshot(const AppOption& option = g_AppOption) : m_caseSensitive(option.CaseSensitive)
    {
        // A field is kept as its place in the record, so that the scans' inner loops read it
        // without a call.
        static const OlRec probe{};
        const auto* base = reinterpret_cast<const unsigned char*>(&probe);
        for (const Criterion<OlRec>& criterion : KindCriteria<OlRec>::kRows)
            if (option.*criterion.option)
                for (const ComparedField<OlRec>& field : criterion.fields)
                    m_fields[m_count++] = {
                        field.type,
                        static_cast<std::size_t>(static_cast<const unsigned char*>(field.at(probe)) - base)};
    }

    bool CaseSensitive() const { return m_caseSensitive; }

    // Hands the compared fields of two records, pair by pair and in the order they are tested, to
    // a visitor with
    //     bool Text(const char* p, const char* q), bool Date(DATE p, DATE q), bool Number(int p, int q)
    // and stops at the first pair for which the visitor returns false; false then.
    template <class Visitor> bool Visit(const OlRec& p, const OlRec& q, Visitor& v) const
    {
        const auto* a = reinterpret_cast<const unsigned char*>(&p);
        const auto* b = reinterpret_cast<const unsigned char*>(&q);
        for (std::size_t i = 0; i < m_count; ++i) {
            const Field& field = m_fields[i];
            if (!VisitField(field.type, a + field.offset, b + field.offset, v))
                return false;
        }
        return true;
    }

    // Asks for the cache lines of a record's compared fields ahead of their use.
    void Prefetch(const OlRec& rec) const
    {
        const auto* a = reinterpret_cast<const unsigned char*>(&rec);
        for (std::size_t i = 0; i < m_count; ++i)
            __builtin_prefetch(a + m_fields[i].offset);
    }

private:
    struct Field
    {
        FieldType type;
        std::size_t offset;
    };

    static constexpr std::size_t FieldCount()
    {
        std::size_t count = 0;
        for (const Criterion<OlRec>& criterion : KindCriteria<OlRec>::kRows)
            count += criterion.fields.size();
        return count;
    }

    template <class Visitor> static bool VisitField(FieldType type, const void* a, const void* b, Visitor& v)
    {
        switch (type) {
        case FieldType::Text:
            return v.Text(static_cast<const char*>(a), static_cast<const char*>(b));
        case FieldType::Date:
            return v.Date(*static_cast<const DATE*>(a), *static_cast<const DATE*>(b));
        case FieldType::Number:
            return v.Number(*static_cast<const int*>(a), *static_cast<const int*>(b));
        case FieldType::Flag:
            return v.Number(*static_cast<const FlagByte*>(a), *static_cast<const FlagByte*>(b));
        }
        return false;
    }

    bool m_caseSensitive;
    std::array<Field, FieldCount()> m_fields{};
    std::size_t m_count = 0;
};
