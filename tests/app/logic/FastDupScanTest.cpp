// The fast duplicate scans against the reference scans: on seeded random collections of every kind,
// under many criteria sets and both case settings, both must leave identical DupMark flags, Owner
// links, duplicate lists and collection cursors; on a collection too large for the reference scan,
// the fast scan's outcome is checked against the rules for sampled groups.

#include "app/logic/FastDupScan.h"
#include "app/logic/Apputil.h"
#include "app/logic/DupCriteria.h"
#include "app/logic/DupRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {
using Rng = std::mt19937_64;

template <class Mgr> struct Current
{
    static inline Mgr* mgr = nullptr;
    static inline CxList* dups = nullptr;
};

// Texts chosen to meet every rule of the text comparison: case variants, a trailing and a leading
// blank, letters outside a to z (UTF-8 and Latin-1 bytes whose low seven bits are letters), the
// neighbours of the letter ranges, empty texts, and lengths around the hash's eight-byte words.
constexpr std::array<std::string_view, 26> kTexts = {
    "",
    "smith",
    "Smith",
    "SMITH",
    "smith ",
    " smith",
    "M\xc3\xbcller",
    "M\xc3\x9cLLER",
    "m\xc3\xbcller",
    "anna-lena",
    "Anna-Lena",
    "x",
    "X",
    "a`{",
    "A@[",
    "\xe1"
    "bc",
    "\xc1"
    "bc",
    "abcdefgh",
    "ABCDEFGH",
    "abcdefghi",
    "abcdefghijklmnop",
    "ABCDEFGHIJKLMNOp",
    "ann@example.org",
    "Ann@Example.ORG",
    "Line one\r\nline TWO",
    "The quick brown fox jumps over the lazy dog, twice: THE QUICK BROWN FOX"};

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Dates: both zeros, a NaN, one second apart, within the zero-date bound on either side, Outlook's
// missing date, a date before 1899-12-30 and an infinity.
const std::array<double, 11> kDates = {
    0.0,    -0.0,  kNaN,     45000.5, 45000.5 + 1.0 / 86400,
    1e-6,   -1e-6, 949998.0, -1.25,   std::numeric_limits<double>::infinity(),
    45000.5};

// Modification and creation times: zero, near-zero, equal times and an occasional NaN.
const std::array<double, 10> kTimes = {0.0,     -0.0,    5e-6,    45000.0,  45000.5,
                                       45000.5, 45001.0, 45001.0, 45002.25, kNaN};

void SetText(char* buf, std::size_t size, std::string_view text)
{
    const std::size_t length = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(buf, text.data(), length);
    buf[length] = '\0';
}

// Fills or varies the compared fields of one record. A prototype gets every field drawn; a copy of
// a prototype redraws a field now and then and flips the case of its letters more often, so that
// records are equal under some criteria sets and not under others.
class FieldDraw
{
public:
    FieldDraw(Rng& rng, double redraw, double caseFlip) : m_rng(rng), m_redraw(redraw), m_caseFlip(caseFlip)
    {
    }

    template <std::size_t N> void Text(char (&buf)[N]) { Text(buf, N); }

    void Text(char* buf, std::size_t size)
    {
        if (Chance(m_redraw))
            SetText(buf, size, kTexts[Pick(kTexts.size())]);
        if (Chance(m_caseFlip))
            for (char* c = buf; *c; ++c)
                if (((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z')) && Chance(0.5))
                    *c = static_cast<char>(*c ^ 0x20);
    }

    void Date(double& date)
    {
        if (Chance(m_redraw))
            date = kDates[Pick(kDates.size())];
    }

    template <class Integer> void Number(Integer& value, int lo, int hi)
    {
        if (Chance(m_redraw))
            value = static_cast<Integer>(std::uniform_int_distribution<int>(lo, hi)(m_rng));
    }

    std::size_t Pick(std::size_t size)
    {
        return std::uniform_int_distribution<std::size_t>(0, size - 1)(m_rng);
    }
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_rng) < p; }

private:
    Rng& m_rng;
    double m_redraw;
    double m_caseFlip;
};

struct AddrKind
{
    using Ol = OlAddrRec;
    using Comm = CommAddrRec;
    using Mgr = CommAddrMgr;
    static constexpr const char* name = "contacts";
    static constexpr std::uint32_t defaults = 0xf;
    static bool Reference() { return ScanAddr(); }
    static bool Fast() { return FastScanAddr(); }
    static void Hook(bool withMgr, bool withDups)
    {
        g_DupScanSources.AddrMgr = withMgr ? +[] { return Current<Mgr>::mgr; } : nullptr;
        g_DupScanSources.AddrDupList = withDups ? +[] { return Current<Mgr>::dups; } : nullptr;
    }
    static constexpr std::array criteria = {
        &AppOption::AddrFirstName, &AppOption::AddrMiddleName,  &AppOption::AddrLastName,
        &AppOption::AddrEmail1,    &AppOption::AddrEmail2,      &AppOption::AddrEmail3,
        &AppOption::AddrBusiPhone, &AppOption::AddrHomePhone,   &AppOption::AddrBusiAddr,
        &AppOption::AddrHomeAddr,  &AppOption::AddrMobilePhone, &AppOption::AddrCompany,
        &AppOption::AddrTitle,     &AppOption::AddrFax};
    static void Draw(Ol& r, FieldDraw& d)
    {
        for (char* text : {r.FirstName, r.MiddleName, r.LastName, r.Email1Address, r.Email2Address,
                           r.Email3Address, r.CompanyName})
            d.Text(text, 64);
        for (char* text : {r.BusinessTelephoneNumber, r.HomeTelephoneNumber, r.Home2TelephoneNumber,
                           r.BusinessAddressCountry, r.BusinessAddressState, r.BusinessAddressCity,
                           r.HomeAddressCountry, r.HomeAddressState, r.HomeAddressCity,
                           r.MobileTelephoneNumber, r.BusinessFaxNumber, r.HomeFaxNumber})
            d.Text(text, 24);
        for (char* text : {r.BusinessAddressPostalCode, r.BusinessAddressPostOfficeBox,
                           r.HomeAddressPostalCode, r.HomeAddressPostOfficeBox})
            d.Text(text, 12);
        d.Text(r.BusinessAddressStreet);
        d.Text(r.HomeAddressStreet);
        d.Text(r.JobTitle);
        // Not compared.
        d.Text(r.NickName);
    }
};

struct DateKind
{
    using Ol = OlDateRec;
    using Comm = CommDateRec;
    using Mgr = CommDateMgr;
    static constexpr const char* name = "calendar";
    static constexpr std::uint32_t defaults = 0xf;
    static bool Reference() { return ScanDate(); }
    static bool Fast() { return FastScanDate(); }
    static void Hook(bool withMgr, bool withDups)
    {
        g_DupScanSources.DateMgr = withMgr ? +[] { return Current<Mgr>::mgr; } : nullptr;
        g_DupScanSources.DateDupList = withDups ? +[] { return Current<Mgr>::dups; } : nullptr;
    }
    static constexpr std::array criteria = {&AppOption::DateDesc,     &AppOption::DateStartTime,
                                            &AppOption::DateEndTime,  &AppOption::DateAllDayEvent,
                                            &AppOption::DateLocation, &AppOption::DateNotes,
                                            &AppOption::DateRepeat};
    static void Draw(Ol& r, FieldDraw& d)
    {
        d.Text(r.Subject);
        d.Date(r.Start);
        d.Date(r.End);
        d.Number(r.AllDayEvent, 0, 1);
        d.Text(r.Location);
        d.Text(r.Body);
        d.Number(r.RecurrenceType, -1, 1);
        d.Number(r.Interval, 0, 2);
        d.Number(r.DayOfWeekMask, 0, 3);
        d.Number(r.Instance, 0, 1);
        d.Number(r.MonthOfYear, 0, 1);
        d.Date(r.PatternEndDate);
        // Not compared.
        d.Number(r.DayOfMonth, 0, 31);
        d.Number(r.Duration, 0, 90);
    }
};

struct TaskKind
{
    using Ol = OlTaskRec;
    using Comm = CommTaskRec;
    using Mgr = CommTaskMgr;
    static constexpr const char* name = "tasks";
    static constexpr std::uint32_t defaults = 0x1;
    static bool Reference() { return ScanTask(); }
    static bool Fast() { return FastScanTask(); }
    static void Hook(bool withMgr, bool withDups)
    {
        g_DupScanSources.TaskMgr = withMgr ? +[] { return Current<Mgr>::mgr; } : nullptr;
        g_DupScanSources.TaskDupList = withDups ? +[] { return Current<Mgr>::dups; } : nullptr;
    }
    static constexpr std::array criteria = {&AppOption::TodoDesc, &AppOption::TodoPriority,
                                            &AppOption::TodoDueDate, &AppOption::TodoNotes};
    static void Draw(Ol& r, FieldDraw& d)
    {
        d.Text(r.Subject);
        d.Number(r.Importance, 0, 2);
        d.Date(r.DueDate);
        d.Text(r.Body);
        // Not compared.
        d.Date(r.StartDate);
        d.Number(r.Status, 0, 4);
    }
};

struct NoteKind
{
    using Ol = OlNoteRec;
    using Comm = CommNoteRec;
    using Mgr = CommNoteMgr;
    static constexpr const char* name = "notes";
    static constexpr std::uint32_t defaults = 0x1;
    static bool Reference() { return ScanNote(); }
    static bool Fast() { return FastScanNote(); }
    static void Hook(bool withMgr, bool withDups)
    {
        g_DupScanSources.NoteMgr = withMgr ? +[] { return Current<Mgr>::mgr; } : nullptr;
        g_DupScanSources.NoteDupList = withDups ? +[] { return Current<Mgr>::dups; } : nullptr;
    }
    static constexpr std::array criteria = {&AppOption::MemoDesc, &AppOption::MemoNotes};
    static void Draw(Ol& r, FieldDraw& d)
    {
        d.Text(r.Subject);
        d.Text(r.Body);
        // Not compared.
        d.Number(r.Color, 0, 4);
    }
};

// What a scan leaves behind: per common record in collection order its Outlook item record's flags
// and owner (none for a record without one), the duplicate list, and where the cursor stands (the
// record that GetNext returns after the scan).
struct Outcome
{
    std::vector<std::uint32_t> flags;
    std::vector<const void*> owners;
    std::vector<const void*> dups;
    const void* afterCursor = nullptr;
};

template <class Kind> class FastDupScanTest : public ::testing::Test
{
protected:
    using Ol = typename Kind::Ol;
    using Comm = typename Kind::Comm;
    using Mgr = typename Kind::Mgr;

    void SetUp() override
    {
        m_savedOption = g_AppOption;
        m_savedSources = g_DupScanSources;
        Current<Mgr>::mgr = &m_mgr;
        Current<Mgr>::dups = &m_dups;
        Kind::Hook(true, true);
    }

    void TearDown() override
    {
        g_AppOption = m_savedOption;
        g_DupScanSources = m_savedSources;
        Current<Mgr>::mgr = nullptr;
        Current<Mgr>::dups = nullptr;
    }

    // A random collection of `size` records drawn from about size/3 prototypes, with random flags
    // and times, and with one common record without an Outlook item record at `holeAt` (none when
    // it is beyond the end).
    void Build(Rng& rng, std::size_t size, std::size_t holeAt)
    {
        m_mgr.Clear();
        std::vector<std::unique_ptr<Ol>> prototypes;
        const std::size_t prototypeCount = size / 3 + 1;
        for (std::size_t i = 0; i < prototypeCount; ++i) {
            prototypes.push_back(std::make_unique<Ol>());
            FieldDraw draw(rng, 1.0, 0.0);
            Kind::Draw(*prototypes.back(), draw);
        }
        auto rec = std::make_unique<Ol>();
        for (std::size_t i = 0; i <= size; ++i) {
            Comm comm{};
            if (i == holeAt) {
                m_mgr.Add(&comm);
                continue;
            }
            if (i == size)
                break;
            FieldDraw draw(rng, 0.15, 0.3);
            *rec = *prototypes[draw.Pick(prototypes.size())];
            Kind::Draw(*rec, draw);
            rec->LastModificationTime = kTimes[draw.Pick(kTimes.size())];
            rec->CreationTime = kTimes[draw.Pick(kTimes.size())];
            rec->Flags = static_cast<std::uint32_t>(draw.Pick(4));
            rec->Owner = nullptr;
            comm.SrcData = rec.get();
            comm.SrcSize = sizeof(Ol);
            m_mgr.Add(&comm);
        }
    }

    // The duplicate list holds stale entries before every scan, which the scan must drop.
    void FillStaleDups()
    {
        m_dups.RemoveAll(false);
        for (Comm* c = m_mgr.GetFirst(); c; c = m_mgr.GetNext())
            if (c->SrcData && (c->SrcData->Flags & Selected))
                m_dups.Add(c->SrcData);
    }

    Outcome Take()
    {
        Outcome out;
        out.afterCursor = m_mgr.GetNext();
        for (Comm* c = m_mgr.GetFirst(); c; c = m_mgr.GetNext()) {
            out.flags.push_back(c->SrcData ? c->SrcData->Flags : 0);
            out.owners.push_back(c->SrcData ? c->SrcData->Owner : nullptr);
        }
        for (void* e = m_dups.GetFirst(); e; e = m_dups.GetNext())
            out.dups.push_back(e);
        return out;
    }

    void Restore(const Outcome& before)
    {
        std::size_t i = 0;
        for (Comm* c = m_mgr.GetFirst(); c; c = m_mgr.GetNext(), ++i)
            if (c->SrcData) {
                c->SrcData->Flags = before.flags[i];
                c->SrcData->Owner =
                    static_cast<decltype(c->SrcData->Owner)>(const_cast<void*>(before.owners[i]));
            }
    }

    // Runs both scans from the same state and compares what they leave; returns the reference's
    // duplicate count so that the caller can check the data exercised the scans.
    std::size_t Compare(const std::string& what)
    {
        SCOPED_TRACE(what);
        FillStaleDups();
        const Outcome before = Take();
        EXPECT_TRUE(Kind::Reference());
        const Outcome reference = Take();
        Restore(before);
        FillStaleDups();
        EXPECT_TRUE(Kind::Fast());
        const Outcome fast = Take();
        EXPECT_EQ(fast.flags, reference.flags);
        EXPECT_EQ(fast.owners, reference.owners);
        EXPECT_EQ(fast.dups, reference.dups);
        EXPECT_EQ(fast.afterCursor, reference.afterCursor);
        return reference.dups.size();
    }

    static void SetCriteria(std::uint32_t mask)
    {
        for (std::size_t i = 0; i < Kind::criteria.size(); ++i)
            g_AppOption.*Kind::criteria[i] = (mask >> i) & 1;
    }

    // Criteria sets: none, all, each one alone, each one left out, and random ones.
    static std::vector<std::uint32_t> CriteriaSets(Rng& rng, std::size_t randomCount)
    {
        const std::size_t n = Kind::criteria.size();
        const std::uint32_t all = (1u << n) - 1;
        std::vector<std::uint32_t> sets = {0, all};
        for (std::size_t i = 0; i < n; ++i) {
            sets.push_back(1u << i);
            sets.push_back(all & ~(1u << i));
        }
        for (std::size_t i = 0; i < randomCount; ++i)
            sets.push_back(static_cast<std::uint32_t>(rng()) & all);
        return sets;
    }

    Mgr m_mgr;
    CxList m_dups;
    AppOption m_savedOption{};
    DupScanSources m_savedSources{};
};

using Kinds = ::testing::Types<AddrKind, DateKind, TaskKind, NoteKind>;
class KindName
{
public:
    template <class Kind> static std::string GetName(int) { return Kind::name; }
};
TYPED_TEST_SUITE(FastDupScanTest, Kinds, KindName);

TYPED_TEST(FastDupScanTest, MatchesReferenceOnSmallCollectionsUnderEveryCriteriaShape)
{
    Rng rng(0x5eed0001u + TypeParam::criteria.size());
    std::size_t totalDups = 0;
    for (std::size_t size : {0, 1, 2, 3, 5, 8, 17, 40, 120}) {
        for (int round = 0; round < 3; ++round) {
            // The third round ends the walk early, anywhere from the first record to the last.
            const std::size_t holeAt =
                round == 2 ? std::uniform_int_distribution<std::size_t>(0, size)(rng) : size + 1;
            this->Build(rng, size, holeAt);
            for (std::uint32_t mask : this->CriteriaSets(rng, 6)) {
                this->SetCriteria(mask);
                for (bool caseSensitive : {true, false}) {
                    g_AppOption.CaseSensitive = caseSensitive;
                    std::ostringstream what;
                    what << TypeParam::name << " size " << size << " round " << round << " criteria 0x"
                         << std::hex << mask << " case " << caseSensitive;
                    totalDups += this->Compare(what.str());
                }
            }
        }
    }
    EXPECT_GT(totalDups, 0u);
}

TYPED_TEST(FastDupScanTest, MatchesReferenceOnLargeCollections)
{
    Rng rng(0x5eed0002u + TypeParam::criteria.size());
    for (std::size_t size : {1000, 2500}) {
        // The larger collection's walk ends at a record without an Outlook item record.
        this->Build(rng, size, size == 2500 ? 2000 : size + 1);
        // The default criteria case sensitive, then a random set ignoring case.
        const std::uint32_t defaults = TypeParam::defaults;
        const std::uint32_t random =
            static_cast<std::uint32_t>(rng()) & ((1u << TypeParam::criteria.size()) - 1);
        for (auto [mask, caseSensitive] : {std::pair{defaults, true}, std::pair{random, false}}) {
            this->SetCriteria(mask);
            g_AppOption.CaseSensitive = caseSensitive;
            std::ostringstream what;
            what << TypeParam::name << " size " << size << " criteria 0x" << std::hex << mask;
            EXPECT_GT(this->Compare(what.str()), 0u);
        }
    }
}

// A collection too large for the quadratic reference scan, checked against the rules by sampling:
// each sampled record's group (every record equal to it) is found by comparing it with the whole
// collection, and the group's pass is replayed as the rules run it. The fast scan must have marked
// exactly the records the pass marks and listed them together, in the pass's order; every record
// is walked, and the list holds the marked records, each once.
TYPED_TEST(FastDupScanTest, MatchesTheRulesOnALargeCollectionBySampling)
{
    using Ol = typename TypeParam::Ol;
    using Comm = typename TypeParam::Comm;
    constexpr std::size_t kSize = 20000;
    constexpr int kSamples = 150;
    Rng rng(0x5eed0005u + TypeParam::criteria.size());
    this->Build(rng, kSize, kSize + 1);
    this->SetCriteria(TypeParam::defaults);
    for (bool caseSensitive : {true, false}) {
        SCOPED_TRACE(caseSensitive ? "case sensitive" : "ignoring case");
        g_AppOption.CaseSensitive = caseSensitive;
        const CriteriaSnapshot<Ol> criteria;
        this->FillStaleDups();
        ASSERT_TRUE(TypeParam::Fast());

        std::vector<Ol*> records;
        for (Comm* c = this->m_mgr.GetFirst(); c; c = this->m_mgr.GetNext()) {
            EXPECT_EQ(c->SrcData->Owner, c);
            records.push_back(c->SrcData);
        }
        std::unordered_map<const void*, std::size_t> listedAt;
        for (void* entry = this->m_dups.GetFirst(); entry; entry = this->m_dups.GetNext())
            EXPECT_TRUE(listedAt.emplace(entry, listedAt.size()).second) << "an entry listed twice";
        const auto marked = std::count_if(records.begin(), records.end(),
                                          [](const Ol* rec) { return (rec->Flags & DupMark) != 0; });
        EXPECT_EQ(static_cast<std::size_t>(marked), listedAt.size());

        std::size_t groupsWithDuplicates = 0;
        for (int sample = 0; sample < kSamples; ++sample) {
            Ol* const picked = records[std::uniform_int_distribution<std::size_t>(0, kSize - 1)(rng)];
            std::vector<Ol*> group;
            for (Ol* rec : records)
                if (ReferenceScan<Ol>::Equal(picked, rec, criteria))
                    group.push_back(rec);
            if (group.empty()) // a record that equals nothing, not even itself
                group.push_back(picked);
            std::vector<Ol*> passMarks;
            Ol* reference = group.front();
            for (std::size_t i = 1; i < group.size(); ++i) {
                Ol* q = group[i];
                if (IsNewer(reference, q)) {
                    passMarks.push_back(q);
                } else {
                    passMarks.push_back(reference);
                    reference = q;
                }
            }
            for (const Ol* rec : group)
                EXPECT_EQ((rec->Flags & DupMark) != 0,
                          std::find(passMarks.begin(), passMarks.end(), rec) != passMarks.end());
            if (passMarks.empty())
                continue;
            ++groupsWithDuplicates;
            const auto first = listedAt.find(passMarks.front());
            ASSERT_NE(first, listedAt.end());
            for (std::size_t i = 1; i < passMarks.size(); ++i) {
                const auto at = listedAt.find(passMarks[i]);
                ASSERT_NE(at, listedAt.end());
                EXPECT_EQ(at->second, first->second + i);
            }
        }
        EXPECT_GT(groupsWithDuplicates, 0u);
    }
}

TYPED_TEST(FastDupScanTest, AllCriteriaClearedListsEveryRecordButOne)
{
    Rng rng(0x5eed0003u);
    this->Build(rng, 50, 51);
    this->SetCriteria(0);
    this->Compare("all cleared");
    EXPECT_TRUE(TypeParam::Fast());
    EXPECT_EQ(this->m_dups.GetCount(), 49u);
}

TYPED_TEST(FastDupScanTest, MissingCollectionOrDuplicateListChangesNothing)
{
    Rng rng(0x5eed0004u);
    this->Build(rng, 20, 21);
    this->SetCriteria(0);
    for (auto [withMgr, withDups] :
         {std::pair{false, true}, std::pair{true, false}, std::pair{false, false}}) {
        TypeParam::Hook(withMgr, withDups);
        this->FillStaleDups();
        const Outcome before = this->Take();
        EXPECT_FALSE(TypeParam::Fast());
        const Outcome after = this->Take();
        EXPECT_EQ(after.flags, before.flags);
        EXPECT_EQ(after.owners, before.owners);
        EXPECT_EQ(after.dups, before.dups);
    }
}

// The rules' worked example, on the fast scan alone: A, B, C equal, modified at 10:00, 12:00 and
// 11:00; B stays and the list is [A, C].
TEST(FastDupScanExample, NewestOfThreeStaysAndTheOthersAreListedInMarkingOrder)
{
    const AppOption savedOption = g_AppOption;
    const DupScanSources savedSources = g_DupScanSources;
    CommAddrMgr mgr;
    CxList dups;
    Current<CommAddrMgr>::mgr = &mgr;
    Current<CommAddrMgr>::dups = &dups;
    AddrKind::Hook(true, true);
    g_AppOption = AppOption{};
    g_AppOption.CaseSensitive = true;
    g_AppOption.AddrLastName = true;

    std::vector<OlAddrRec*> recs;
    for (double hour : {10.0, 12.0, 11.0}) {
        auto ol = std::make_unique<OlAddrRec>();
        SetText(ol->LastName, sizeof(ol->LastName), "Smith");
        ol->LastModificationTime = 45000 + hour / 24;
        CommAddrRec comm{};
        comm.SrcData = ol.get();
        comm.SrcSize = sizeof(OlAddrRec);
        recs.push_back(mgr.Add(&comm)->SrcData);
    }
    EXPECT_TRUE(FastScanAddr());
    std::vector<void*> listed;
    for (void* e = dups.GetFirst(); e; e = dups.GetNext())
        listed.push_back(e);
    EXPECT_EQ(listed, (std::vector<void*>{recs[0], recs[2]}));
    EXPECT_EQ(recs[1]->Flags & DupMark, 0u);

    g_AppOption = savedOption;
    g_DupScanSources = savedSources;
    Current<CommAddrMgr>::mgr = nullptr;
    Current<CommAddrMgr>::dups = nullptr;
}
} // namespace
