// The criteria tables (KindCriteria): each criterion is stored under its own key, compares each of
// its fields, and a scan's snapshot keeps the criteria of its start.

#include "app/logic/Apputil.h"
#include "app/logic/DupCriteria.h"
#include "app/logic/DupRules.h"
#include "app/logic/KindTraits.h"

#include "TempFolder.h"
#include "common/misc/CxIniUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Gives each test a settings file of its own in a new temporary folder. The settings path and the
// options are global, so both are put back afterwards.
class CriteriaTableTest : public ::testing::Test
{
protected:
    CriteriaTableTest()
    {
        std::strcpy(m_savedIniPath, g_IniUtil.GetIniPath());
        g_IniUtil.SetIniPath(m_folder.File("quorvel.ini").c_str());
    }
    ~CriteriaTableTest() override
    {
        g_IniUtil.SetIniPath(m_savedIniPath);
        g_AppOption = AppOption{};
    }

    // Returns the raw text, so a test can check how a key is spelled in the file without relying
    // on the loader. A missing file gives an empty string.
    std::string IniText() const
    {
        std::ifstream in(m_folder.File("quorvel.ini"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TempFolder m_folder;
    char m_savedIniPath[MAX_PATH];
};

// Writes a value into a record's field that differs from the zero a fresh record holds.
template <class OlRec> void Change(OlRec& rec, const ComparedField<OlRec>& field)
{
    // The table hands out read-only addresses. Writing through one is allowed here because the
    // record itself was passed as changeable.
    void* at = const_cast<void*>(field.at(rec));
    switch (field.type) {
    case FieldType::Text:
        std::strcpy(static_cast<char*>(at), "x");
        break;
    case FieldType::Date:
        *static_cast<DATE*>(at) = 1.5;
        break;
    case FieldType::Number:
        *static_cast<int*>(at) = 1;
        break;
    case FieldType::Flag:
        *static_cast<FlagByte*>(at) = 1;
        break;
    }
}

} // namespace

TEST_F(CriteriaTableTest, NoTwoCriteriaShareAKeyABoxOrAField)
{
    // The sets are shared by all kinds, so a key or box used by two different kinds is caught as
    // well. The kinds store their keys in one section, where equal keys would overwrite each
    // other.
    std::set<std::string> keys;
    std::set<std::string> boxes;
    std::vector<bool AppOption::*> options;
    ForEachKind([&]<class OlRec>() {
        for (const Criterion<OlRec>& criterion : KindCriteria<OlRec>::kRows) {
            EXPECT_TRUE(keys.insert(criterion.key).second) << criterion.key;
            EXPECT_TRUE(boxes.insert(criterion.box).second) << criterion.box;
            // Pointers to members can be compared for equality but have no order, so they are kept
            // in a vector and counted instead of going into a set.
            EXPECT_EQ(std::count(options.begin(), options.end(), criterion.option), 0) << criterion.key;
            options.push_back(criterion.option);
        }
    });
}

TEST_F(CriteriaTableTest, EachCriterionStartsAtItsDefaultAndIsStoredUnderItsKey)
{
    LoadAppOption();
    ForEachKind([&]<class OlRec>() {
        for (const Criterion<OlRec>& criterion : KindCriteria<OlRec>::kRows) {
            EXPECT_EQ(g_AppOption.*criterion.option, criterion.defaultOn) << criterion.key;
            // Each option is turned to the opposite of its default, so a key that is not stored or
            // not read back shows up as the default.
            g_AppOption.*criterion.option = !criterion.defaultOn;
        }
    });
    SaveAppOption();

    // The text is taken before loading again, so the checks below cover both what was written and
    // what was read.
    const std::string ini = IniText();
    LoadAppOption();
    ForEachKind([&]<class OlRec>() {
        for (const Criterion<OlRec>& criterion : KindCriteria<OlRec>::kRows) {
            // The line ends as the platform writes it: LF here, CR LF on Windows.
            const std::string line =
                std::string("\n") + criterion.key + "=" + (criterion.defaultOn ? "0" : "1");
            // The line break in front keeps a key from matching the tail of a longer one, and the
            // check after it makes sure that the value is a single digit.
            const std::size_t at = ini.find(line);
            ASSERT_NE(at, std::string::npos) << criterion.key;
            EXPECT_TRUE(ini[at + line.size()] == '\n' || ini[at + line.size()] == '\r') << criterion.key;
            EXPECT_EQ(g_AppOption.*criterion.option, !criterion.defaultOn) << criterion.key;
        }
    });
}

TEST_F(CriteriaTableTest, EachComparedFieldOfASetCriterionTellsRecordsApart)
{
    ForEachKind([&]<class OlRec>() {
        for (const Criterion<OlRec>& criterion : KindCriteria<OlRec>::kRows) {
            // All other criteria are off, so a difference can only be noticed through the one
            // under test.
            AppOption option{};
            option.CaseSensitive = true;
            option.*criterion.option = true;
            const CriteriaSnapshot<OlRec> only(option);
            for (const ComparedField<OlRec>& field : criterion.fields) {
                SCOPED_TRACE(criterion.key);
                // Fresh records for each field, so a change made for one field cannot hide that
                // the next is not compared.
                OlRec p{};
                OlRec q{};
                // Two zeroed records must be equal first; otherwise the inequality after the
                // change would prove nothing.
                EXPECT_TRUE(ReferenceScan<OlRec>::Equal(&p, &q, only));
                Change(q, field);
                EXPECT_FALSE(ReferenceScan<OlRec>::Equal(&p, &q, only));
                // The same change is not compared when the criterion is not set.
                EXPECT_TRUE(ReferenceScan<OlRec>::Equal(&p, &q, CriteriaSnapshot<OlRec>(AppOption{})));
            }
        }
    });
}

TEST_F(CriteriaTableTest, ASnapshotKeepsTheCriteriaSetWhenItWasTaken)
{
    OlAddrRec p{};
    OlAddrRec q{};
    std::strcpy(p.FirstName, "Ann");
    std::strcpy(q.FirstName, "ANN");
    std::strcpy(q.LastName, "Lee");
    g_AppOption.CaseSensitive = true;
    g_AppOption.AddrFirstName = true;
    g_AppOption.AddrLastName = true;
    // Made without an argument, the snapshot takes the criteria from g_AppOption as they are at
    // this point.
    const CriteriaSnapshot<OlAddrRec> atStart;

    g_AppOption.CaseSensitive = false;
    g_AppOption.AddrLastName = false;
    // Under the old criteria "Ann" and "ANN" differ by case, and the empty last name differs from
    // "Lee". With case ignored and the last name dropped, only "Ann" against "ANN" is left, and
    // they match.
    EXPECT_FALSE(ReferenceScan<OlAddrRec>::Equal(&p, &q, atStart));
    EXPECT_TRUE(EqualAddr(&p, &q)); // under the criteria set now
}
