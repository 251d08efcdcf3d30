/*
 * Ties each Outlook record type to its captions, widget names, columns, cell texts, viewer type
 * and log lines at compile time. Code templated over the record type names KindPages of that type
 * and reads the constants or calls Cell, so a kind is chosen by the compiler and not by a switch
 * at run time. The specializations hold no state and share the same member names, which those
 * templates rely on: a member added for one kind has to be added to the others as soon as common
 * code uses it. During a cleaning run, TfmOLClean takes its headings, field lines and totals from
 * here.
 */
#pragma once
// What the cleaner's windows show of each item kind, in one place per kind: its box on the source
// page, its tab (the review page's and the criteria dialog's), its review list with columns and
// cells, its viewer, and its lines in the cleaning log. Read together with KindTraits (records,
// adapter, duplicate list) and KindCriteria (the criteria); the pages are written once as
// templates over the Outlook item record type.

#include "app/logic/KindTraits.h"
#include "app/windows/RecordListModel.h"
#include "app/windows/RecordTexts.h"

#include <QString>
#include <string>

// Forward declarations are enough because the viewers are only named as the Viewer alias; code
// that creates one needs the full class from its own header.
class TfmAddrDetail;
class TfmDateDetail;
class TfmTodoDetail;
class TfmNoteDetail;

// One line of an item's block in the cleaning log: its label and its value.
template <class OlRec> struct LogField
{
    // DeleteEntry adds the leading tab, the colon and the "<empty>" placeholder, so the label is
    // the bare name: "Company" with no value is logged as a tab and "Company: <empty>".
    const char* label;
    // A plain function pointer, so the lambdas in the tables below can't capture anything. It
    // returns its own string, which doesn't depend on the record staying alive.
    std::string (*value)(const OlRec& rec);
};

namespace kind_pages_detail {
// The two overloads let Cell pass C strings and std::string results alike; both decode UTF-8.
inline QString Text(const char* text)
{
    return QString::fromUtf8(text);
}
inline QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}
} // namespace kind_pages_detail

// Declared without a body on purpose of use: a record type that has no specialization fails to
// compile instead of getting default texts.
template <class OlRec> struct KindPages;

template <> struct KindPages<OlAddrRec>
{
    using Viewer = TfmAddrDetail;
    static constexpr const char* kSourceBox = "cbAddr";
    static constexpr const char* kTab = "tAddr";

    // The review page.
    static constexpr const char* kList = "lvAddr";
    static constexpr const char* kAllBox = "cbAddrAll";
    static constexpr const char* kCountLabel = "lblAddrCount";
    static constexpr const char* kTabCaption = "Contacts"; // as in "Contacts (3 Dups)"
    static constexpr const char* kCountFormat = "%d Contact records in total";
    static constexpr const char* kReadingText = "Reading contacts";
    // A column's position here is the number Cell receives, so the entries and the cases must stay
    // in step. Inserting one after "Last Name", for instance, shifts "Email 1" from 2 to 3 and
    // every later case with it.
    static constexpr RecordColumn kColumns[] = {{"First Name", 80},    {"Last Name", 80},
                                                {"Email 1", 100},      {"Business Phone", 100},
                                                {"Mobile Phone", 100}, {"Company", 100}};
    // Column 3 is "Business Phone" in kColumns and so returns BusinessTelephoneNumber. A number
    // outside 0 to 5 gives a null string rather than an error.
    static QString Cell(const OlAddrRec& rec, int column)
    {
        using kind_pages_detail::Text;
        switch (column) {
        case 0:
            return Text(rec.FirstName);
        case 1:
            return Text(rec.LastName);
        case 2:
            return Text(rec.Email1Address);
        case 3:
            return Text(rec.BusinessTelephoneNumber);
        case 4:
            return Text(rec.MobileTelephoneNumber);
        case 5:
            return Text(rec.CompanyName);
        default:
            return QString();
        }
    }

    // The cleaning page.
    static constexpr const char* kCleanHeading = "Deleting contact item ...";
    // Used as a printf format with one int, in a 64-byte buffer in tmStartTimer. The longest of
    // the four texts, the calendar one, needs 46 bytes with a ten-digit count and the terminator;
    // a much longer wording would be cut.
    static constexpr const char* kCleanSummary = "\t%d duplicate contact items deleted.";
    // Logged in this order, whatever the column order is. The labels are separate from the column
    // titles too: "E-mail" here is "Email 1" in the list.
    static constexpr LogField<OlAddrRec> kLogFields[] = {
        {"First Name", [](const OlAddrRec& r) { return std::string(r.FirstName); }},
        {"Last Name", [](const OlAddrRec& r) { return std::string(r.LastName); }},
        {"E-mail", [](const OlAddrRec& r) { return std::string(r.Email1Address); }},
        {"Business Phone", [](const OlAddrRec& r) { return std::string(r.BusinessTelephoneNumber); }},
        {"Mobile Phone", [](const OlAddrRec& r) { return std::string(r.MobileTelephoneNumber); }},
        {"Company", [](const OlAddrRec& r) { return std::string(r.CompanyName); }},
    };
};

template <> struct KindPages<OlDateRec>
{
    using Viewer = TfmDateDetail;
    static constexpr const char* kSourceBox = "cbDate";
    static constexpr const char* kTab = "tDate";

    static constexpr const char* kList = "lvDate";
    static constexpr const char* kAllBox = "cbDateAll";
    static constexpr const char* kCountLabel = "lblDateCount";
    static constexpr const char* kTabCaption = "Calendar";
    static constexpr const char* kCountFormat = "%d Calendar records in total";
    static constexpr const char* kReadingText = "Reading calendar items";
    // Five entries for cases 0 to 4 of Cell; the log fields below have another order, so an index
    // into one table doesn't fit the other.
    static constexpr RecordColumn kColumns[] = {
        {"Subject", 200}, {"Start Time", 80}, {"End Time", 80}, {"All Day Event", 100}, {"Location", 150}};
    static QString Cell(const OlDateRec& rec, int column)
    {
        using kind_pages_detail::Text;
        switch (column) {
        case 0:
            return Text(rec.Subject);
        case 1:
            // Start and End go through OleTimeText both here and in the log, so the list and the
            // log word an appointment's times alike.
            return Text(OleTimeText(rec.Start));
        case 2:
            return Text(OleTimeText(rec.End));
        case 3:
            return Text(YesNoText(rec.AllDayEvent));
        case 4:
            return Text(rec.Location);
        default:
            return QString();
        }
    }

    static constexpr const char* kCleanHeading = "Deleting calendar item ...";
    static constexpr const char* kCleanSummary = "\t%d duplicate calendar items deleted.";
    // Location comes second here but is the last column of the list.
    static constexpr LogField<OlDateRec> kLogFields[] = {
        {"Subject", [](const OlDateRec& r) { return std::string(r.Subject); }},
        {"Location", [](const OlDateRec& r) { return std::string(r.Location); }},
        {"Start Time", [](const OlDateRec& r) { return OleTimeText(r.Start); }},
        {"End Time", [](const OlDateRec& r) { return OleTimeText(r.End); }},
        {"All Day Event", [](const OlDateRec& r) { return std::string(YesNoText(r.AllDayEvent)); }},
    };
};

template <> struct KindPages<OlTaskRec>
{
    using Viewer = TfmTodoDetail;
    static constexpr const char* kSourceBox = "cbTask";
    static constexpr const char* kTab = "tTask";

    static constexpr const char* kList = "lvTask";
    static constexpr const char* kAllBox = "cbTaskAll";
    static constexpr const char* kCountLabel = "lblTaskCount";
    static constexpr const char* kTabCaption = "Tasks";
    static constexpr const char* kCountFormat = "%d Task records in total";
    static constexpr const char* kReadingText = "Reading tasks";
    // Body is a column but has no log field, so a deleted task's body isn't written to the log.
    static constexpr RecordColumn kColumns[] = {
        {"Subject", 200}, {"Importance", 80}, {"Due Date", 80}, {"Body", 240}};
    static QString Cell(const OlTaskRec& rec, int column)
    {
        using kind_pages_detail::Text;
        switch (column) {
        case 0:
            return Text(rec.Subject);
        case 1:
            // ImportanceLabel takes the whole record by pointer, not the importance value.
            return Text(ImportanceLabel(&rec));
        case 2:
            // The date goes straight to OleDateText here; the zero-date test is made only for the
            // log line.
            return Text(OleDateText(rec.DueDate));
        case 3:
            return Text(rec.Body);
        default:
            return QString();
        }
    }

    static constexpr const char* kCleanHeading = "Deleting task item ...";
    static constexpr const char* kCleanSummary = "\t%d duplicate task items deleted.";
    static constexpr LogField<OlTaskRec> kLogFields[] = {
        {"Subject", [](const OlTaskRec& r) { return std::string(r.Subject); }},
        {"Due Date",
         [](const OlTaskRec& r) {
             // A due date that IsZeroDate accepts is logged as "Due Date: N/A". As this text isn't
             // empty, DeleteEntry doesn't turn it into "<empty>".
             return IsZeroDate(r.DueDate) ? std::string("N/A") : OleDateText(r.DueDate);
         }},
        {"Importance", [](const OlTaskRec& r) { return ImportanceLabel(&r); }},
    };
};

template <> struct KindPages<OlNoteRec>
{
    using Viewer = TfmNoteDetail;
    static constexpr const char* kSourceBox = "cbNote";
    static constexpr const char* kTab = "tNote";

    static constexpr const char* kList = "lvNote";
    static constexpr const char* kAllBox = "cbNoteAll";
    static constexpr const char* kCountLabel = "lblNoteCount";
    static constexpr const char* kTabCaption = "Notes";
    static constexpr const char* kCountFormat = "%d Note records in total";
    static constexpr const char* kReadingText = "Reading notes";
    // The column is titled "Notes" although its cells hold the record's Subject, which the log
    // labels "Subject".
    static constexpr RecordColumn kColumns[] = {{"Notes", 600}};
    static QString Cell(const OlNoteRec& rec, int column)
    {
        // With a single column one comparison replaces the switch; other column numbers give a
        // null string as for the other kinds.
        return column == 0 ? kind_pages_detail::Text(rec.Subject) : QString();
    }

    static constexpr const char* kCleanHeading = "Deleting note item ...";
    static constexpr const char* kCleanSummary = "\t%d duplicate note items deleted.";
    static constexpr LogField<OlNoteRec> kLogFields[] = {
        {"Subject", [](const OlNoteRec& r) { return std::string(r.Subject); }},
    };
};
