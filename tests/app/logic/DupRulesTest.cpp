/*
 * Exercises the duplicate scans for contacts, appointments, tasks and notes, along with the
 * equality and newer-than rules they rest on. The fixture owns the collections and duplicate lists
 * and publishes them through namespace-level pointers, which the getters in g_DupScanSources read
 * when a scan asks for them. Scan tests add records, run a scan, then read back the duplicate list
 * and the DupMark flags; rule tests call the comparison functions directly on local records. Which
 * fields count as equal comes from the global g_AppOption, so a test has to set it before it
 * compares or scans.
 */
#include "app/logic/DupRules.h"

#include "app/logic/Apputil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

namespace {
// The getters installed by SetUp capture nothing, so they reach the current fixture's objects
// through these pointers. Setting one to null makes its getter report a missing collection or
// list.
CommAddrMgr* g_addrMgr;
CommDateMgr* g_dateMgr;
CommTaskMgr* g_taskMgr;
CommNoteMgr* g_noteMgr;
CxList* g_addrDups;
CxList* g_dateDups;
CxList* g_taskDups;
CxList* g_noteDups;

// Builds the same criteria set whatever an earlier step left switched on, because the whole
// structure is zeroed first. Tasks and notes are then compared by subject alone.
void SetDefaultCriteria(AppOption& o)
{
    std::memset(&o, 0, sizeof(o));
    o.CaseSensitive = true;
    o.AddrFirstName = o.AddrMiddleName = o.AddrLastName = o.AddrEmail1 = true;
    o.DateDesc = o.DateStartTime = o.DateEndTime = o.DateAllDayEvent = true;
    o.TodoDesc = true;
    o.MemoDesc = true;
}

// Time of day as an OLE date on 2011-05-20.
DATE At(int hour, int minute = 0, int second = 0) { return 40683.0 + (hour * 3600 + minute * 60 + second) / 86400.0; }

// GoogleTest constructs a new fixture for each test, so collections and lists start empty; only
// the globals need setting and resetting by hand.
class DupRulesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDefaultCriteria(g_AppOption);
        g_addrMgr = &m_addrMgr;
        g_dateMgr = &m_dateMgr;
        g_taskMgr = &m_taskMgr;
        g_noteMgr = &m_noteMgr;
        g_addrDups = &m_addrDups;
        g_dateDups = &m_dateDups;
        g_taskDups = &m_taskDups;
        g_noteDups = &m_noteDups;
        // The initializers are positional: four collections, then four duplicate lists, both in
        // the order contacts, appointments, tasks, notes. Each getter reads its pointer when
        // called, so a test can change the pointer after SetUp and the next scan sees it.
        g_DupScanSources = {[] { return g_addrMgr; }, [] { return g_dateMgr; }, [] { return g_taskMgr; },
                            [] { return g_noteMgr; }, [] { return g_addrDups; }, [] { return g_dateDups; },
                            [] { return g_taskDups; }, [] { return g_noteDups; }};
    }
    // The getters would otherwise outlive the fixture and hand out pointers to destroyed members.
    void TearDown() override { g_DupScanSources = {}; }

    // Adds a contact as an adapter does; returns the collection's Outlook item record.
    OlAddrRec* AddContact(const char* first, const char* last, DATE modified, DATE created = 0,
                          void (*fill)(OlAddrRec&) = nullptr)
    {
        // This local only carries the values into Add and dies on return, so tests must use the
        // returned pointer to change or inspect the record.
        OlAddrRec ol{};
        std::strcpy(ol.FirstName, first);
        std::strcpy(ol.LastName, last);
        ol.LastModificationTime = modified;
        ol.CreationTime = created;
        // Runs after the names and times are set, so the callback can override them as well as
        // fill other fields.
        if (fill)
            fill(ol);
        CommAddrRec comm{};
        comm.SrcData = &ol;
        comm.SrcSize = sizeof(ol);
        CommAddrRec* stored = m_addrMgr.Add(&comm);
        return stored ? stored->SrcData : nullptr;
    }

    // Appointments start with no modification time; a test that depends on which one is newer sets
    // it through the callback, which runs last and can replace any default set here.
    OlDateRec* AddAppointment(const char* subject, DATE start, void (*fill)(OlDateRec&) = nullptr)
    {
        auto ol = std::make_unique<OlDateRec>();
        std::memset(ol.get(), 0, sizeof(OlDateRec));
        std::strcpy(ol->Subject, subject);
        ol->Start = start;
        // One hour, as a fraction of a day. Appointments with equal starts thus also have equal
        // ends, and both are compared under the default criteria.
        ol->End = start + 1.0 / 24;
        ol->RecurrenceType = -1;
        if (fill)
            fill(*ol);
        CommDateRec comm{};
        comm.SrcData = ol.get();
        comm.SrcSize = sizeof(OlDateRec);
        return m_dateMgr.Add(&comm)->SrcData;
    }

    // Collects entries in list order up to the first null. It moves the list's own cursor, so it
    // must not be called inside another walk of the same list.
    static std::vector<void*> List(CxList& list)
    {
        std::vector<void*> out;
        for (void* p = list.GetFirst(); p; p = list.GetNext())
            out.push_back(p);
        return out;
    }

    // Tests the DupMark bit alone, so other flags such as Selected do not affect the result. The
    // output follows the argument order, not the collection order.
    template <class Rec>
    static std::vector<bool> Marks(std::initializer_list<Rec*> recs)
    {
        std::vector<bool> out;
        for (Rec* r : recs)
            out.push_back((r->Flags & DupMark) != 0);
        return out;
    }

    CommAddrMgr m_addrMgr;
    CommDateMgr m_dateMgr;
    CommTaskMgr m_taskMgr;
    CommNoteMgr m_noteMgr;
    CxList m_addrDups, m_dateDups, m_taskDups, m_noteDups;
};
} // namespace

// The pass keeps one reference record. a (10:00) is not newer than b (12:00), so a is marked and b
// becomes the reference; b is newer than c (11:00), so c is marked. The list therefore reads a, c.
TEST_F(DupRulesTest, TheNewestOfAGroupStaysAndTheOthersAreListedInMarkingOrder)
{
    OlAddrRec* a = AddContact("Ann", "Smith", At(10));
    OlAddrRec* b = AddContact("Ann", "Smith", At(12));
    OlAddrRec* c = AddContact("Ann", "Smith", At(11));
    ASSERT_TRUE(ScanAddr());
    EXPECT_EQ(List(m_addrDups), (std::vector<void*>{a, c}));
    EXPECT_EQ(Marks({a, b, c}), (std::vector<bool>{true, false, true}));
}

// Here the newer record comes first, so it stays the reference and the later one is marked, the
// reverse of the first step in the previous test.
TEST_F(DupRulesTest, OlderRecordIsTheDuplicateInEitherOrder)
{
    OlAddrRec* newer = AddContact("Ann", "Smith", At(12));
    OlAddrRec* older = AddContact("Ann", "Smith", At(10));
    ASSERT_TRUE(ScanAddr());
    EXPECT_EQ(List(m_addrDups), (std::vector<void*>{older}));
    EXPECT_EQ(Marks({newer, older}), (std::vector<bool>{false, true}));
}

// IsNewer is strict: at equal times the reference is not newer, so it is marked and the record met
// later takes its place.
TEST_F(DupRulesTest, WithEqualTimesTheRecordMetLaterStays)
{
    OlAddrRec* first = AddContact("Ann", "Smith", At(10));
    OlAddrRec* second = AddContact("Ann", "Smith", At(10));
    ASSERT_TRUE(ScanAddr());
    EXPECT_EQ(List(m_addrDups), (std::vector<void*>{first}));
    EXPECT_EQ(Marks({first, second}), (std::vector<bool>{true, false}));
}

// The list is grouped by pass, not by position in the collection. Ann's pass finishes before Bob's
// starts, so ann1 precedes bob2 although ann1 only loses on reaching ann2, which stands after
// bob2.
TEST_F(DupRulesTest, GroupsAreListedInTheOrderOfTheirFirstMember)
{
    OlAddrRec* ann1 = AddContact("Ann", "Smith", At(10));
    OlAddrRec* bob1 = AddContact("Bob", "Jones", At(9));
    OlAddrRec* solo = AddContact("Cy", "Young", At(9));
    OlAddrRec* bob2 = AddContact("Bob", "Jones", At(8));
    OlAddrRec* ann2 = AddContact("Ann", "Smith", At(11));
    OlAddrRec* bob3 = AddContact("Bob", "Jones", At(10));
    ASSERT_TRUE(ScanAddr());
    // Ann's pass: ann1 loses to ann2. Bob's pass: bob2 loses to bob1, then bob1 to bob3.
    EXPECT_EQ(List(m_addrDups), (std::vector<void*>{ann1, bob2, bob1}));
    EXPECT_EQ(Marks({ann1, bob1, solo, bob2, ann2, bob3}),
              (std::vector<bool>{true, true, false, true, false, false}));
    // Every record reached by the walk knows its common record.
    for (OlAddrRec* rec : {ann1, bob1, solo, bob2, ann2, bob3})
        EXPECT_EQ(rec->Owner->SrcData, rec);
}

// A modification time close enough to zero counts as absent, and the creation time stands in for
// it on that side only. In the sixth row p has only a creation time of 12:00, which beats q's
// modification time of 11:00. In the last row 0.00002 counts as a real time, so p loses to 11:00
// although it was created at 12:00.
TEST_F(DupRulesTest, ZeroModificationTimesFallBackToCreationTimes)
{
    struct Case
    {
        DATE pModified, pCreated, qModified, qCreated;
        bool pIsNewer;
    } cases[] = {
        {At(11), 0, At(10), 0, true},
        {At(10), 0, At(11), 0, false},
        {At(10), 0, At(10), 0, false},        // equal: not newer
        {0, At(9), 0, At(8), true},           // both without modification time: creation decides
        {0, At(8), 0, At(9), false},
        {0, At(12), At(11), At(1), true},     // created after the other's modification
        {0, At(10), At(11), At(1), false},
        {0.000009, At(12), At(11), 0, true},  // below the zero bound counts as no time
        {-0.000009, At(12), 0.000009, At(11), true},
        {0.00002, At(12), At(11), 0, false},
    };
    for (const Case& c : cases) {
        OlAddrRec p{}, q{};
        p.LastModificationTime = c.pModified;
        p.CreationTime = c.pCreated;
        q.LastModificationTime = c.qModified;
        q.CreationTime = c.qCreated;
        EXPECT_EQ(IsNewer(&p, &q), c.pIsNewer) << c.pModified << " " << c.pCreated << " / " << c.qModified;
    }
    // The bound itself is excluded: 0.00001 is a real date, while 0.0000099 and both signed zeros
    // are not.
    EXPECT_TRUE(IsZeroDate(0.0));
    EXPECT_TRUE(IsZeroDate(-0.0));
    EXPECT_FALSE(IsZeroDate(0.00001));
    EXPECT_TRUE(IsZeroDate(0.0000099));
}

// Only LastName differs between the records; the other compared fields are empty on both sides.
// The last bytes of ü and Ü, 0xBC and 0x9C, differ by 0x20 just as "[" and "{" do, so folding by
// that bit without checking for A to Z would wrongly make these pairs equal.
TEST_F(DupRulesTest, TextComparisonFoldsOnlyAToZAndNeverTrims)
{
    struct Case
    {
        const char *a, *b;
        bool equalWithCase, equalWithoutCase;
    } cases[] = {
        {"Smith", "Smith", true, true},
        {"smith", "Smith", false, true},
        {"M\xC3\xBCller", "M\xC3\x9CLLER", false, false}, // Müller / MÜLLER: ü is not folded
        {"MUELLER", "mueller", false, true},
        {"Smith ", "Smith", false, false},
        {"", "", true, true},
        {"[", "{", false, false}, // folding is not a bit trick on punctuation
    };
    for (bool caseSensitive : {true, false}) {
        g_AppOption.CaseSensitive = caseSensitive;
        for (const Case& c : cases) {
            OlAddrRec p{}, q{};
            std::strcpy(p.LastName, c.a);
            std::strcpy(q.LastName, c.b);
            bool expected = caseSensitive ? c.equalWithCase : c.equalWithoutCase;
            EXPECT_EQ(EqualAddr(&p, &q), expected) << c.a << " / " << c.b << " case " << caseSensitive;
        }
    }
}

// Several criteria cover more than one field and so have more than one row, such as the two fax
// numbers. Each row changes a single field, which proves that a difference in that field alone is
// enough to separate two contacts.
TEST_F(DupRulesTest, EachContactCriterionComparesItsFields)
{
    using Fill = void (*)(OlAddrRec&);
    struct Case
    {
        bool AppOption::*criterion;
        Fill differ;
    } cases[] = {
        {&AppOption::AddrFirstName, [](OlAddrRec& r) { std::strcpy(r.FirstName, "x"); }},
        {&AppOption::AddrMiddleName, [](OlAddrRec& r) { std::strcpy(r.MiddleName, "x"); }},
        {&AppOption::AddrLastName, [](OlAddrRec& r) { std::strcpy(r.LastName, "x"); }},
        {&AppOption::AddrEmail1, [](OlAddrRec& r) { std::strcpy(r.Email1Address, "x"); }},
        {&AppOption::AddrEmail2, [](OlAddrRec& r) { std::strcpy(r.Email2Address, "x"); }},
        {&AppOption::AddrEmail3, [](OlAddrRec& r) { std::strcpy(r.Email3Address, "x"); }},
        {&AppOption::AddrBusiPhone, [](OlAddrRec& r) { std::strcpy(r.BusinessTelephoneNumber, "x"); }},
        {&AppOption::AddrHomePhone, [](OlAddrRec& r) { std::strcpy(r.HomeTelephoneNumber, "x"); }},
        {&AppOption::AddrHomePhone, [](OlAddrRec& r) { std::strcpy(r.Home2TelephoneNumber, "x"); }},
        {&AppOption::AddrBusiAddr, [](OlAddrRec& r) { std::strcpy(r.BusinessAddressCountry, "x"); }},
        {&AppOption::AddrBusiAddr, [](OlAddrRec& r) { std::strcpy(r.BusinessAddressPostOfficeBox, "x"); }},
        {&AppOption::AddrHomeAddr, [](OlAddrRec& r) { std::strcpy(r.HomeAddressStreet, "x"); }},
        {&AppOption::AddrHomeAddr, [](OlAddrRec& r) { std::strcpy(r.HomeAddressPostalCode, "x"); }},
        {&AppOption::AddrMobilePhone, [](OlAddrRec& r) { std::strcpy(r.MobileTelephoneNumber, "x"); }},
        {&AppOption::AddrCompany, [](OlAddrRec& r) { std::strcpy(r.CompanyName, "x"); }},
        {&AppOption::AddrTitle, [](OlAddrRec& r) { std::strcpy(r.JobTitle, "x"); }},
        {&AppOption::AddrFax, [](OlAddrRec& r) { std::strcpy(r.BusinessFaxNumber, "x"); }},
        {&AppOption::AddrFax, [](OlAddrRec& r) { std::strcpy(r.HomeFaxNumber, "x"); }},
    };
    for (const Case& c : cases) {
        // Clears the criterion of the previous row, so the one under test is the only one on.
        std::memset(&g_AppOption, 0, sizeof(g_AppOption));
        OlAddrRec p{}, q{};
        c.differ(q);
        EXPECT_TRUE(EqualAddr(&p, &q)); // the field is not a criterion yet
        g_AppOption.*c.criterion = true;
        EXPECT_FALSE(EqualAddr(&p, &q));
        // Giving p the same value restores equality, which shows that the mismatch came from this
        // field and not from the criterion being on.
        c.differ(p);
        EXPECT_TRUE(EqualAddr(&p, &q));
    }
    OlAddrRec r{};
    // A null record on either side is unequal, whatever the criteria.
    EXPECT_FALSE(EqualAddr(&r, nullptr));
    EXPECT_FALSE(EqualAddr(nullptr, &r));
}

// The two records are changed step by step, so each check relies on the values and criteria left
// by the one before. Keep the order, or undo each difference before adding the next.
TEST_F(DupRulesTest, CalendarRepeatIgnoresDayOfMonthAndDatesMatchExactly)
{
    g_AppOption.DateRepeat = true;
    OlDateRec p{}, q{};
    p.RecurrenceType = q.RecurrenceType = 2;
    p.DayOfMonth = 3;
    q.DayOfMonth = 4;
    EXPECT_TRUE(EqualDate(&p, &q));
    for (int OlDateRec::*field : {&OlDateRec::RecurrenceType, &OlDateRec::Interval, &OlDateRec::DayOfWeekMask,
                                  &OlDateRec::Instance, &OlDateRec::MonthOfYear}) {
        // A fresh copy of q for each field keeps the differences from adding up, so each
        // recurrence field is shown to matter by itself.
        OlDateRec r = q;
        r.*field += 1;
        EXPECT_FALSE(EqualDate(&p, &r));
    }
    OlDateRec later = q;
    later.PatternEndDate = 1.0;
    EXPECT_FALSE(EqualDate(&p, &later));

    // One second is about 0.0000116 of a day. Dates are compared without any tolerance, so even
    // this separates the records.
    q.Start = At(10, 0, 1);
    p.Start = At(10, 0, 0);
    EXPECT_FALSE(EqualDate(&p, &q)); // one second apart
    q.Start = p.Start;
    // The two zeros have different bit patterns but compare equal as numbers, so a bytewise
    // comparison of dates would fail here.
    p.End = -0.0;
    q.End = 0.0;
    EXPECT_TRUE(EqualDate(&p, &q));
    p.End = q.End = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(EqualDate(&p, &q)); // a date that is not a number equals nothing
    // Removes the NaN, so that the all-day flag is the only compared difference left.
    p.End = q.End = 0;
    p.AllDayEvent = 1;
    EXPECT_FALSE(EqualDate(&p, &q));
    g_AppOption.DateAllDayEvent = false;
    std::strcpy(p.Location, "Here");
    std::strcpy(p.Body, "Notes");
    EXPECT_TRUE(EqualDate(&p, &q));
    g_AppOption.DateLocation = true;
    EXPECT_FALSE(EqualDate(&p, &q));
    // Switched off again so that the next mismatch can only come from the body.
    g_AppOption.DateLocation = false;
    g_AppOption.DateNotes = true;
    EXPECT_FALSE(EqualDate(&p, &q));
}

TEST_F(DupRulesTest, TaskAndNoteCriteria)
{
    OlTaskRec p{}, q{};
    std::strcpy(p.Subject, "Rent");
    std::strcpy(q.Subject, "Rent");
    // q now differs from p in importance, due date and body, yet the two stay equal until one of
    // those criteria is switched on.
    q.Importance = 2;
    q.DueDate = 5;
    std::strcpy(q.Body, "monthly");
    EXPECT_TRUE(EqualTask(&p, &q));
    for (bool AppOption::*criterion : {&AppOption::TodoPriority, &AppOption::TodoDueDate, &AppOption::TodoNotes}) {
        // Resetting on each turn means one added criterion at a time has to produce the mismatch.
        SetDefaultCriteria(g_AppOption);
        g_AppOption.*criterion = true;
        EXPECT_FALSE(EqualTask(&p, &q));
    }
    // Differs from "Rent" in case only, which counts because the default criteria are case
    // sensitive.
    std::strcpy(q.Subject, "rent");
    SetDefaultCriteria(g_AppOption);
    EXPECT_FALSE(EqualTask(&p, &q));

    OlNoteRec n{}, m{};
    std::strcpy(m.Body, "text");
    EXPECT_TRUE(EqualNote(&n, &m));
    g_AppOption.MemoNotes = true;
    EXPECT_FALSE(EqualNote(&n, &m));
    std::strcpy(m.Subject, "x");
    // With the body no longer compared, the new subject alone has to separate the notes.
    g_AppOption.MemoNotes = false;
    EXPECT_FALSE(EqualNote(&n, &m));
}

// With nothing to compare, any two records are equal. The pass marks a (10:00) against b (12:00),
// then c (11:00) against b, leaving b alone unmarked.
TEST_F(DupRulesTest, WithAllCriteriaClearedEveryRecordIsInOneGroup)
{
    std::memset(&g_AppOption, 0, sizeof(g_AppOption));
    OlAddrRec* a = AddContact("Ann", "Smith", At(10));
    OlAddrRec* b = AddContact("Bob", "Jones", At(12));
    OlAddrRec* c = AddContact("Cy", "Young", At(11));
    ASSERT_TRUE(ScanAddr());
    EXPECT_EQ(List(m_addrDups), (std::vector<void*>{a, c}));
    EXPECT_FALSE(b->Flags & DupMark);

    // Two contacts whose compared fields are all empty are duplicates under any criteria.
    SetDefaultCriteria(g_AppOption);
    // Leaves the two empty contacts as the only records. The next scan must also drop a and c from
    // the list, since e1 is expected there alone.
    m_addrMgr.Clear();
    OlAddrRec* e1 = AddContact("", "", At(1));
    OlAddrRec* e2 = AddContact("", "", At(2));
    ASSERT_TRUE(ScanAddr());
    EXPECT_EQ(List(m_addrDups), (std::vector<void*>{e1}));
    EXPECT_FALSE(e2->Flags & DupMark);
}

TEST_F(DupRulesTest, EmptyAndSingleRecordKindsGiveEmptyLists)
{
    // The list's own address serves as an arbitrary non-null entry. It is not a task record, so
    // the scan has to discard it without reading it as one.
    m_taskDups.Add(&m_taskDups); // a stale entry from an earlier scan goes
    // True means that the scan ran, not that it found duplicates; an empty collection also gives
    // true.
    EXPECT_TRUE(ScanTask());
    EXPECT_EQ(m_taskDups.GetCount(), 0u);
    AddContact("Ann", "Smith", At(10));
    EXPECT_TRUE(ScanAddr());
    EXPECT_EQ(m_addrDups.GetCount(), 0u);
    EXPECT_TRUE(ScanNote());
}

// c equals a and is newer, so a would be marked if the walk got past the bare record between them.
// It stops there, and the scan still returns true.
TEST_F(DupRulesTest, ARecordWithoutSrcDataEndsTheWalk)
{
    OlAddrRec* a = AddContact("Ann", "Smith", At(10));
    CommAddrRec bare{}; // its copy could not be made
    m_addrMgr.Add(&bare);
    OlAddrRec* c = AddContact("Ann", "Smith", At(11));
    ASSERT_TRUE(ScanAddr());
    EXPECT_EQ(m_addrDups.GetCount(), 0u);
    EXPECT_FALSE(a->Flags & DupMark);
    EXPECT_FALSE(c->Flags & DupMark);
}

TEST_F(DupRulesTest, RescanResetsMarksButKeepsSelection)
{
    OlAddrRec* a = AddContact("Ann", "Smith", At(10));
    OlAddrRec* b = AddContact("Ann", "Smith", At(12));
    ASSERT_TRUE(ScanAddr());
    // Set between the scans: the first one marked a, and the second must clear that mark without
    // touching this bit.
    a->Flags |= Selected;
    std::strcpy(b->FirstName, "Anna"); // the records no longer match
    ASSERT_TRUE(ScanAddr());
    EXPECT_EQ(m_addrDups.GetCount(), 0u);
    // Compares the whole flag word, so a leftover DupMark or any stray bit would fail the test.
    EXPECT_EQ(a->Flags, static_cast<std::uint32_t>(Selected));
}

TEST_F(DupRulesTest, AMissingAdapterOrListMakesTheScanANoOp)
{
    OlAddrRec* a = AddContact("Ann", "Smith", At(10));
    AddContact("Ann", "Smith", At(12));
    // Set by hand as a probe: a scan that began resetting marks before it checked for the list
    // would clear it.
    a->Flags = DupMark;
    g_addrDups = nullptr;
    EXPECT_FALSE(ScanAddr());
    EXPECT_EQ(a->Flags, static_cast<std::uint32_t>(DupMark));
    g_addrDups = &m_addrDups;
    g_addrMgr = nullptr;
    EXPECT_FALSE(ScanAddr());
    EXPECT_EQ(FirstAddr(), nullptr);
    SeekAddr(a); // nothing to seek in
    // Covers the other way a source can be missing: the getter itself is null, rather than a
    // getter that returns null.
    g_DupScanSources.DateMgr = nullptr;
    EXPECT_FALSE(ScanDate());
    // The cast selects the note version of MarkGroup, as a plain nullptr names no record type.
    EXPECT_FALSE(MarkGroup(static_cast<OlNoteRec*>(nullptr)));
}

// first and second share subject, start and end, while other starts an hour later and stays out of
// their group even though it lies between them. first was modified at 8:00 and second at 7:00, so
// second is the duplicate.
TEST_F(DupRulesTest, CalendarItemsScanWithTheirOwnList)
{
    OlDateRec* first = AddAppointment("Dentist", At(9), [](OlDateRec& r) { r.LastModificationTime = At(8); });
    OlDateRec* other = AddAppointment("Dentist", At(10));
    OlDateRec* second = AddAppointment("Dentist", At(9), [](OlDateRec& r) { r.LastModificationTime = At(7); });
    ASSERT_TRUE(ScanDate());
    EXPECT_EQ(List(m_dateDups), (std::vector<void*>{second}));
    EXPECT_EQ(Marks({first, other, second}), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(m_addrDups.GetCount(), 0u);
}
