#pragma once
// What each item kind's duplicate scan works on: where it finds its collection and duplicate list,
// and which fields its set criteria compare. The reference scan's equality tests and the fast
// scan's hashing both walk the same criteria, so they can never disagree on what is compared.
//
// VisitCriteria hands the compared fields of two records, pair by pair and in the order the
// criteria are tested, to a visitor with
//     bool Text(const char* p, const char* q), bool Date(DATE p, DATE q), bool Number(int p, int q)
// and stops at the first pair for which the visitor returns false; it returns false then.

#include "app/logic/Apputil.h"
#include "app/logic/DupRules.h"

template <class OlRec>
struct DupKind;

template <>
struct DupKind<OlAddrRec>
{
    static CommAddrMgr* DataMgr() { return g_DupScanSources.AddrMgr ? g_DupScanSources.AddrMgr() : nullptr; }
    static CxList* DupList() { return g_DupScanSources.AddrDupList ? g_DupScanSources.AddrDupList() : nullptr; }

    template <class Visitor>
    static bool VisitCriteria(const OlAddrRec& p, const OlAddrRec& q, Visitor& v)
    {
        const AppOption& o = g_AppOption;
        return (!o.AddrFirstName || v.Text(p.FirstName, q.FirstName)) &&
               (!o.AddrMiddleName || v.Text(p.MiddleName, q.MiddleName)) &&
               (!o.AddrLastName || v.Text(p.LastName, q.LastName)) &&
               (!o.AddrEmail1 || v.Text(p.Email1Address, q.Email1Address)) &&
               (!o.AddrEmail2 || v.Text(p.Email2Address, q.Email2Address)) &&
               (!o.AddrEmail3 || v.Text(p.Email3Address, q.Email3Address)) &&
               (!o.AddrBusiPhone || v.Text(p.BusinessTelephoneNumber, q.BusinessTelephoneNumber)) &&
               (!o.AddrHomePhone || (v.Text(p.HomeTelephoneNumber, q.HomeTelephoneNumber) &&
                                     v.Text(p.Home2TelephoneNumber, q.Home2TelephoneNumber))) &&
               (!o.AddrBusiAddr || (v.Text(p.BusinessAddressCountry, q.BusinessAddressCountry) &&
                                    v.Text(p.BusinessAddressState, q.BusinessAddressState) &&
                                    v.Text(p.BusinessAddressCity, q.BusinessAddressCity) &&
                                    v.Text(p.BusinessAddressStreet, q.BusinessAddressStreet) &&
                                    v.Text(p.BusinessAddressPostalCode, q.BusinessAddressPostalCode) &&
                                    v.Text(p.BusinessAddressPostOfficeBox, q.BusinessAddressPostOfficeBox))) &&
               (!o.AddrHomeAddr || (v.Text(p.HomeAddressCountry, q.HomeAddressCountry) &&
                                    v.Text(p.HomeAddressState, q.HomeAddressState) &&
                                    v.Text(p.HomeAddressCity, q.HomeAddressCity) &&
                                    v.Text(p.HomeAddressStreet, q.HomeAddressStreet) &&
                                    v.Text(p.HomeAddressPostalCode, q.HomeAddressPostalCode) &&
                                    v.Text(p.HomeAddressPostOfficeBox, q.HomeAddressPostOfficeBox))) &&
               (!o.AddrMobilePhone || v.Text(p.MobileTelephoneNumber, q.MobileTelephoneNumber)) &&
               (!o.AddrCompany || v.Text(p.CompanyName, q.CompanyName)) &&
               (!o.AddrTitle || v.Text(p.JobTitle, q.JobTitle)) &&
               (!o.AddrFax ||
                (v.Text(p.BusinessFaxNumber, q.BusinessFaxNumber) && v.Text(p.HomeFaxNumber, q.HomeFaxNumber)));
    }
};

template <>
struct DupKind<OlDateRec>
{
    static CommDateMgr* DataMgr() { return g_DupScanSources.DateMgr ? g_DupScanSources.DateMgr() : nullptr; }
    static CxList* DupList() { return g_DupScanSources.DateDupList ? g_DupScanSources.DateDupList() : nullptr; }

    template <class Visitor>
    static bool VisitCriteria(const OlDateRec& p, const OlDateRec& q, Visitor& v)
    {
        const AppOption& o = g_AppOption;
        return (!o.DateDesc || v.Text(p.Subject, q.Subject)) && (!o.DateStartTime || v.Date(p.Start, q.Start)) &&
               (!o.DateEndTime || v.Date(p.End, q.End)) &&
               (!o.DateAllDayEvent || v.Number(p.AllDayEvent, q.AllDayEvent)) &&
               (!o.DateLocation || v.Text(p.Location, q.Location)) && (!o.DateNotes || v.Text(p.Body, q.Body)) &&
               // The day of the month is not part of the repeat rule's comparison.
               (!o.DateRepeat ||
                (v.Number(p.RecurrenceType, q.RecurrenceType) && v.Number(p.Interval, q.Interval) &&
                 v.Number(p.DayOfWeekMask, q.DayOfWeekMask) && v.Number(p.Instance, q.Instance) &&
                 v.Number(p.MonthOfYear, q.MonthOfYear) && v.Date(p.PatternEndDate, q.PatternEndDate)));
    }
};

template <>
struct DupKind<OlTaskRec>
{
    static CommTaskMgr* DataMgr() { return g_DupScanSources.TaskMgr ? g_DupScanSources.TaskMgr() : nullptr; }
    static CxList* DupList() { return g_DupScanSources.TaskDupList ? g_DupScanSources.TaskDupList() : nullptr; }

    template <class Visitor>
    static bool VisitCriteria(const OlTaskRec& p, const OlTaskRec& q, Visitor& v)
    {
        const AppOption& o = g_AppOption;
        return (!o.TodoDesc || v.Text(p.Subject, q.Subject)) &&
               (!o.TodoPriority || v.Number(p.Importance, q.Importance)) &&
               (!o.TodoDueDate || v.Date(p.DueDate, q.DueDate)) && (!o.TodoNotes || v.Text(p.Body, q.Body));
    }
};

template <>
struct DupKind<OlNoteRec>
{
    static CommNoteMgr* DataMgr() { return g_DupScanSources.NoteMgr ? g_DupScanSources.NoteMgr() : nullptr; }
    static CxList* DupList() { return g_DupScanSources.NoteDupList ? g_DupScanSources.NoteDupList() : nullptr; }

    template <class Visitor>
    static bool VisitCriteria(const OlNoteRec& p, const OlNoteRec& q, Visitor& v)
    {
        const AppOption& o = g_AppOption;
        return (!o.MemoDesc || v.Text(p.Subject, q.Subject)) && (!o.MemoNotes || v.Text(p.Body, q.Body));
    }
};
