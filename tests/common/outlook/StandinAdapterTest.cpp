// The adapters against the Outlook stand-in over real vCard and iCalendar files.

#include "common/outlook/OlAddr.h"
#include "common/outlook/OlDate.h"
#include "common/outlook/OlNote.h"

#include "platform/com/ClassRegistry.h"
#include "platform/outlook/automation/OutlookStandin.h"

#include "DebugLogCapture.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {
class StandinAdapterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClassRegistry::Reset();
        ASSERT_TRUE(SUCCEEDED(OutlookStandin::Register()));
    }
    void TearDown() override { ClassRegistry::Reset(); }

    // Writes a file into the default profile's store, creating its folders.
    void Write(const std::string& relativePath, const std::string& text)
    {
        // The directories of the path act as Outlook folders: "Contacts/Work/wim.vcf" puts a
        // contact into the folder "Work" below "Contacts".
        std::filesystem::path path = m_store / relativePath;
        std::filesystem::create_directories(path.parent_path());
        WriteWholeFile(path.string(), text);
    }

    // The N line takes the family name first, FN the given name. The extra text goes in just
    // before the end line, so it must consist of whole lines with their CRLF.
    static std::string VCard(const std::string& uid, const std::string& given, const std::string& family,
                             const std::string& extra = "")
    {
        return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nN:" + family + ";" + given + ";;;\r\nFN:" + given +
               " " + family + "\r\n" + extra + "END:VCARD\r\n";
    }

    // Walks with GetFirst and GetNext, whose position is kept in the data manager. Calling this
    // inside another walk over the same adapter would move that walk too.
    static std::vector<std::string> LastNames(OlAddrUtil& adapter)
    {
        std::vector<std::string> names;
        for (CommAddrRec* rec = adapter.GetDataMgr()->GetFirst(); rec; rec = adapter.GetDataMgr()->GetNext())
            names.push_back(rec->LastName);
        return names;
    }

    // Must stay the first member: the ones below build their paths from it, and it is destroyed
    // after them, so the environment stops pointing at the folder before the folder goes.
    TempFolder m_home;
    ScopedEnv m_homeEnv{"HOME", m_home.Path().c_str()};
    ScopedEnv m_dataEnv{"XDG_DATA_HOME", (m_home.Path() / "data").c_str()};
    ScopedEnv m_configEnv{"XDG_CONFIG_HOME", (m_home.Path() / "config").c_str()};
    std::filesystem::path m_store = m_home.Path() / "data" / "pimstore" / "Outlook";
    DebugLogCapture m_log;
};
} // namespace

TEST_F(StandinAdapterTest, SubFoldersAreReadWithTheirOwnFolderNames)
{
    // The 300 category characters exceed what the source record holds; 255 are expected further
    // down.
    Write("Contacts/ann.vcf", VCard("ann", "Ann", "Root", "CATEGORIES:" + std::string(300, 'c') + "\r\n"));
    Write("Contacts/Work/wim.vcf", VCard("wim", "Wim", "Work"));
    Write("Contacts/Work/Old/olaf.vcf", VCard("olaf", "Olaf", "Old"));

    OlAddrUtil adapter;
    ASSERT_TRUE(adapter.IsConnected());
    ASSERT_TRUE(adapter.Load());
    // Subfolders are off until asked for, so only the contact directly in "Contacts" is read.
    EXPECT_EQ(LastNames(adapter), (std::vector<std::string>{"Root"}));
    CommAddrRec* ann = adapter.GetDataMgr()->GetFirst();
    EXPECT_EQ(std::strlen(ann->SrcData->Categories), 255u);
    EXPECT_STREQ(ann->SrcData->FirstName, "Ann");
    EXPECT_STREQ(ann->SrcData->FolderName, "Contacts");

    adapter.SetIncludeSubFolders(1);
    ASSERT_TRUE(adapter.Load());
    // The second Load replaces the first result, otherwise "Root" would appear twice. "Old" lies
    // two levels down, so the reading has to descend more than one folder.
    EXPECT_EQ(LastNames(adapter), (std::vector<std::string>{"Root", "Work", "Old"}));
    std::vector<std::string> folders;
    for (CommAddrRec* rec = adapter.GetDataMgr()->GetFirst(); rec; rec = adapter.GetDataMgr()->GetNext())
        folders.push_back(rec->SrcData->FolderName);
    // Each record carries the name of its own folder alone, not the path: "Old", not
    // "Contacts/Work/Old".
    EXPECT_EQ(folders, (std::vector<std::string>{"Contacts", "Work", "Old"}));
}

// The items go in an order unlike the order they were read in, so a deletion that relied on
// positions would hit a neighbour once an earlier one had gone.
TEST_F(StandinAdapterTest, DeletingThreeRecordsInAnyOrderDeletesExactlyThoseItems)
{
    const char* names[] = {"Able", "Baker", "Charlie", "Dog", "Easy"};
    for (const char* name : names)
        Write(std::string("Contacts/") + name + ".vcf", VCard(name, "X", name));
    OlAddrUtil adapter;
    ASSERT_TRUE(adapter.Load());
    // The record pointers are collected once and used for all three deletions, so deleting one
    // record must leave the others valid.
    std::map<std::string, CommAddrRec*> byName;
    for (CommAddrRec* rec = adapter.GetDataMgr()->GetFirst(); rec; rec = adapter.GetDataMgr()->GetNext())
        byName[rec->LastName] = rec;
    // Stops here if a contact is missing, since looking up an absent name in the map would yield a
    // null pointer.
    ASSERT_EQ(byName.size(), 5u);

    EXPECT_TRUE(adapter.DeleteItem(byName["Easy"]));
    EXPECT_TRUE(adapter.DeleteItem(byName["Able"]));
    EXPECT_TRUE(adapter.DeleteItem(byName["Charlie"]));
    EXPECT_EQ(LastNames(adapter), (std::vector<std::string>{"Baker", "Dog"}));

    // A new read finds only what is left; the deleted contacts went to Deleted Items.
    ASSERT_TRUE(adapter.Load());
    EXPECT_EQ(LastNames(adapter), (std::vector<std::string>{"Baker", "Dog"}));
    std::size_t deletedFiles = 0;
    // Counts regular files at any depth and skips those whose name starts with a dot, as they are
    // no contacts.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_store / "Deleted Items"))
        deletedFiles += entry.is_regular_file() && entry.path().filename().string()[0] != '.';
    EXPECT_EQ(deletedFiles, 3u);
}

TEST_F(StandinAdapterTest, CalendarAndNotesKeepTheirLimitsAndPatterns)
{
    std::string body(30000, 'b');
    // An all-day event of one day: the end date in iCalendar is exclusive, so 17 to 18 August
    // covers the 17th only.
    Write("Calendar/birthday.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Kestrin//Test//EN\r\n"
                                   "BEGIN:VEVENT\r\nUID:bday\r\nDTSTAMP:20110101T000000Z\r\n"
                                   "SUMMARY:Birthday\r\nDTSTART;VALUE=DATE:20110817\r\n"
                                   "DTEND;VALUE=DATE:20110818\r\n"
                                   "RRULE:FREQ=YEARLY;INTERVAL=2;BYMONTH=8;BYMONTHDAY=17\r\n"
                                   "DESCRIPTION:" + body + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    // The note text is 20480 characters, one more than the 20479 that are expected to survive.
    Write("Notes/memo.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Kestrin//Test//EN\r\n"
                            "BEGIN:VJOURNAL\r\nUID:memo\r\nDTSTAMP:20110101T000000Z\r\nSUMMARY:Memo\r\n"
                            "DESCRIPTION:" + std::string(20480, 'n') + "\r\nEND:VJOURNAL\r\nEND:VCALENDAR\r\n");

    OlDateUtil calendar;
    ASSERT_TRUE(calendar.Load());
    CommDateRec* event = calendar.GetDataMgr()->GetFirst();
    ASSERT_NE(event, nullptr);
    const OlDateRec* ol = event->SrcData;
    EXPECT_STREQ(ol->Subject, "Birthday");
    // The 30000-character description is cut to 20478, one less than the limit for notes below.
    EXPECT_EQ(std::strlen(ol->Body), 20478u);
    EXPECT_EQ(ol->AllDayEvent, 1);
    EXPECT_EQ(ol->IsRecurring, 1);
    EXPECT_EQ(ol->RecurrenceType, 5);
    // The source record keeps the file's interval of 2, while the common record below shows 1,
    // because a yearly pattern is stored there as every year.
    EXPECT_EQ(ol->Interval, 2);
    EXPECT_EQ(ol->DayOfMonth, 17);
    EXPECT_EQ(ol->MonthOfYear, 8);
    EXPECT_EQ(ol->PatternEndDate, 949998.0); // no end
    EXPECT_EQ(event->RepeatKind, 6);
    EXPECT_EQ(event->Interval, 1);
    EXPECT_EQ(event->HasEndDate, 1);
    EXPECT_EQ(event->Start.wYear, 2011);
    EXPECT_EQ(event->Start.wMonth, 8);
    EXPECT_EQ(event->Start.wDay, 17);
    // An event without a time of day starts at midnight.
    EXPECT_EQ(event->Start.wHour, 0);

    OlNoteUtil notes;
    ASSERT_TRUE(notes.IsConnected());
    ASSERT_TRUE(notes.Load());
    CommNoteRec* memo = notes.GetDataMgr()->GetFirst();
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(std::strlen(memo->SrcData->Body), 20479u);
    EXPECT_STREQ(memo->Subject, "Memo");
}
