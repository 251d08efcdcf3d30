// The history of runs on its own: records survive the round trip through their lines, a line a
// crash cut short or one that breaks the format is no record, VOID takes a record back, and a
// PUTBACK stays pending until its BACK.

#include "platform/outlook/store/RunHistory.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {
// Exercises the history file through both of its ends: tests either append lines with RunHistory
// or write raw text to the same file, then read it back and check which records, runs and pending
// entries come out. The folder is the only state the helpers share, and each test gets a new one.
// A record needs an id from NewRecordId, or one set by hand, before its line is built.
class RunHistoryTest : public ::testing::Test
{
protected:
    std::string Path() const { return m_folder.File(RunHistory::FileName()); }
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the next Load. Earlier content is replaced, not appended to.
    void WriteRaw(const std::string& text) const { std::ofstream(Path(), std::ios::binary) << text; }
    // Reads through a new RunHistory each time, so the result comes from the file and not from the
    // object that appended. A failed load is reported without ending the test, since a function
    // that returns a value cannot use ASSERT_TRUE.
    RunHistory::Contents Load() const
    {
        RunHistory::Contents contents;
        QString problem;
        EXPECT_TRUE(RunHistory(m_folder.Path().string()).Load(&contents, &problem)) << problem.toStdString();
        return contents;
    }

    TempFolder m_folder;
};

// The id stays empty, and callers must fill it in. The space and the percent sign in the copy's
// name, and the space in the path, would break a line of space-separated words unless they are
// escaped.
HistoryRecord Part()
{
    HistoryRecord record;
    record.origin = HistoryRecord::Origin::Part;
    record.kind = "calendar";
    record.copy = "weekly 50%.ics";
    record.copyHash = 0x1234;
    record.path = "/home/ann/My Calendar/export.ics";
    record.baseSize = 900;
    record.baseHash = 0xfeed;
    // Each entry starts with its offset and ends with its gap: 100 and 2 for the first, 300 and 0
    // for the second.
    record.components = {{100, 40, 0xaa, 80, 0xbb, 0xcc, 2}, {300, 60, 0xdd, 120, 0, 0, 0}};
    return record;
}
} // namespace

TEST_F(RunHistoryTest, RecordsComeBackAsWritten)
{
    RunHistory history(m_folder.Path().string());
    QString problem;
    HistoryRecord part = Part();
    ASSERT_TRUE(history.NewRecordId(&part.id, &problem));
    EXPECT_EQ(part.id, history.RunId() + ".1");
    HistoryRecord server;
    server.origin = HistoryRecord::Origin::Server;
    server.kind = "contact";
    server.copy = "ann.vcf";
    server.copyHash = 7;
    server.path = "https://dav.example.org/ann/contacts/";
    // This already holds a %20, which must come back as those three characters and not as a space.
    server.href = "https://dav.example.org/ann/contacts/ann%20lee.vcf";
    server.etag = "\"e 1\"";
    ASSERT_TRUE(history.NewRecordId(&server.id, &problem));
    // The PUTBACK has no BACK yet, so the load below must list it as pending.
    ASSERT_TRUE(history.Append({RunHistory::RecordLine(part), RunHistory::RecordLine(server),
                                RunHistory::PutBackLine({part.id, part.path, 960, 0x99})},
                               &problem));

    const RunHistory::Contents contents = Load();
    ASSERT_EQ(contents.runs.size(), 1u);
    EXPECT_EQ(contents.runs[0].id, history.RunId());
    ASSERT_EQ(contents.records.size(), 2u);
    const HistoryRecord& read = contents.records[0];
    EXPECT_EQ(read.id, part.id);
    EXPECT_EQ(read.Run(), history.RunId());
    EXPECT_EQ(read.copy, part.copy);
    EXPECT_EQ(read.path, part.path);
    EXPECT_EQ(read.baseSize, 900);
    EXPECT_EQ(read.baseHash, 0xfeedu);
    ASSERT_EQ(read.components.size(), 2u);
    EXPECT_EQ(read.components[0].gap, 2);
    EXPECT_EQ(read.components[1].offset, 300);
    EXPECT_EQ(contents.records[1].href, server.href);
    EXPECT_EQ(contents.records[1].etag, server.etag);
    ASSERT_EQ(contents.pending.size(), 1u);
    EXPECT_EQ(contents.pending[0].hash, 0x99u);

    // BACK ends the pending entry and notes the id as back, but the record itself stays. VOID
    // removes its record, so two records become one.
    ASSERT_TRUE(history.Append(
        {RunHistory::BackLine(part.id, part.path, ""), RunHistory::VoidLine(server.id)}, &problem));
    const RunHistory::Contents after = Load();
    EXPECT_TRUE(after.pending.empty());
    EXPECT_EQ(after.back.count(part.id), 1u);
    ASSERT_EQ(after.records.size(), 1u); // the voided one is gone
}

TEST_F(RunHistoryTest, BrokenAndCutLinesAreNoRecords)
{
    HistoryRecord good = Part();
    good.id = "0000abcd.1";
    const std::string line = RunHistory::RecordLine(good);
    const std::string broken[] = {
        "PART 0000abcd.2 calendar",                                     // too few words
        "FILE 0000abcd.3 calendar .hidden.ics 0000000000000001 /x.ics", // a hidden copy
        "FILE 0000abcd.4 calendar a/b.ics 0000000000000001 /x.ics",     // a copy in a sub-folder
        "FILE 0000abcd.5 meeting a.ics 0000000000000001 /x.ics",        // no such kind
        "FILE abcd.6 calendar a.ics 0000000000000001 /x.ics",           // no run id
        "FILE 0000abcd.7 calendar a.ics 1 /x.ics",                      // a hash cut short
        "FILE 0000abcd.8 calendar a.ics 0000000000000001 /x%2.ics",     // a broken escape
    };
    std::string text = "PIMSTORE-HISTORY 1\nRUN 0000abcd 1700000000\n";
    for (const std::string& bad : broken)
        text += bad + "\n";
    // The cut copy has no newline either, so a record appended later must not run on from it.
    text += line + "\n" + line.substr(0, line.size() - 3); // the last line cut by a crash
    WriteRaw(text);
    const RunHistory::Contents contents = Load();
    ASSERT_EQ(contents.records.size(), 1u);
    EXPECT_EQ(contents.records[0].id, "0000abcd.1");

    // Carrying on starts behind the cut line.
    RunHistory history(m_folder.Path().string());
    QString problem;
    HistoryRecord next = Part();
    ASSERT_TRUE(history.NewRecordId(&next.id, &problem));
    ASSERT_TRUE(history.Append({RunHistory::RecordLine(next)}, &problem));
    // The whole record from before and the appended one; the fragment between them still counts
    // for nothing.
    EXPECT_EQ(Load().records.size(), 2u);
}

TEST_F(RunHistoryTest, AFileThatIsNoHistoryIsRefused)
{
    WriteRaw("PIMSTORE-JOURNAL 1\n");
    RunHistory::Contents contents;
    QString problem;
    EXPECT_FALSE(RunHistory(m_folder.Path().string()).Load(&contents, &problem));
    EXPECT_FALSE(problem.isEmpty());
}

TEST_F(RunHistoryTest, AHistoryWhoseFirstLineWasCutShortIsEmptyAndStartsAfresh)
{
    // The last of these has the full header text and lacks only its newline, which still counts as
    // cut short.
    for (const std::string cut : {"", "PIMSTORE-HIS", "PIMSTORE-HISTORY 1"}) {
        WriteRaw(cut);
        EXPECT_TRUE(Load().records.empty()) << cut;
        RunHistory history(m_folder.Path().string());
        QString problem;
        HistoryRecord record = Part();
        ASSERT_TRUE(history.NewRecordId(&record.id, &problem));
        ASSERT_TRUE(history.Append({RunHistory::RecordLine(record)}, &problem));
        // The appended record can be read back only if the append also left a valid first line in
        // place of the cut one.
        EXPECT_EQ(Load().records.size(), 1u) << cut;
    }
}
