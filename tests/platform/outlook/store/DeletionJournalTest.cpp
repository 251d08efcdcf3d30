// The deletion journal on its own: it describes one content of its file, a line a crash cut short
// is no deletion, and carrying a journal on starts behind such a line.

#include "platform/outlook/store/DeletionJournal.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {
// Drives DeletionJournal through Append, Load and Remove, and reads or damages the journal's bytes
// directly. The tests pass the size and hash of the described content as plain numbers and never
// write export.vcf itself. One object writes while a separate reader loads, so what is compared
// has been through the disk.
class DeletionJournalTest : public ::testing::Test
{
protected:
    std::string File() const { return m_folder.File("export.vcf"); }
    // Must equal the path DeletionJournal derives from File(), since the tests open the journal
    // here themselves.
    std::string JournalPath() const { return m_folder.File(".export.vcf.pimstore-journal"); }

    TempFolder m_folder;
};

using Entries = std::vector<DeletionJournal::Entry>;

// The empty path and zero leave a DEL line with only offset, length and hash.
DeletionJournal::Entry Deleted(std::int64_t offset, std::uint32_t length, std::uint64_t hash)
{
    return DeletionJournal::Entry{BlockRef{offset, length, hash}, std::string(), 0};
}
} // namespace

TEST_F(DeletionJournalTest, AJournalDescribesOneContentOfItsFile)
{
    DeletionJournal journal(File());
    // Filled beforehand to show that Load empties the list even when there is no journal.
    Entries entries{Deleted(7, 0, 0)};
    EXPECT_EQ(journal.Load(100, 0xabc, &entries), DeletionJournal::State::Missing);
    EXPECT_TRUE(entries.empty());

    QString problem;
    const Entries first{Deleted(0, 40, 0x1111), Deleted(80, 20, 0x2222)};
    ASSERT_TRUE(journal.Append(first, false, 100, 0xabc, &problem)) << problem.toStdString();
    // With true the line goes behind the existing ones, under the same BASE. Fields are separated
    // by spaces, so a space in the path becomes %20 and the percent sign itself %25.
    ASSERT_TRUE(journal.Append({{BlockRef{40, 40, 0x3333}, "/store/Deleted Items/50%.vcf", 120}}, true, 100,
                               0xabc, &problem));
    EXPECT_TRUE(journal.Written());
    EXPECT_EQ(ReadWholeFile(JournalPath()),
              "PIMSTORE-JOURNAL 1\nBASE 100 0000000000000abc\n"
              "DEL 0 40 0000000000001111\nDEL 80 20 0000000000002222\n"
              "DEL 40 40 0000000000003333 120 /store/Deleted%20Items/50%25.vcf\n");

    const DeletionJournal reader(File());
    EXPECT_EQ(reader.Load(100, 0xabc, &entries), DeletionJournal::State::Matches);
    EXPECT_EQ(entries, (Entries{Deleted(0, 40, 0x1111),
                                Deleted(80, 20, 0x2222),
                                {BlockRef{40, 40, 0x3333}, "/store/Deleted Items/50%.vcf", 120}}));
    // Against another content (another size, another hash) it holds nothing.
    EXPECT_EQ(reader.Load(101, 0xabc, &entries), DeletionJournal::State::Mismatch);
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(reader.Load(100, 0xabd, &entries), DeletionJournal::State::Mismatch);

    // Starting afresh replaces what described another content.
    DeletionJournal next(File());
    // With false the three earlier deletions and their BASE are gone, leaving one entry for size
    // 60.
    ASSERT_TRUE(next.Append({Deleted(5, 5, 0x5)}, false, 60, 0x60, &problem));
    EXPECT_EQ(reader.Load(60, 0x60, &entries), DeletionJournal::State::Matches);
    EXPECT_EQ(entries, (Entries{Deleted(5, 5, 0x5)}));

    next.Remove();
    EXPECT_FALSE(next.Written());
    EXPECT_EQ(reader.Load(60, 0x60, &entries), DeletionJournal::State::Missing);
}

TEST_F(DeletionJournalTest, ALineCutShortIsNoDeletionAndCarryingOnStartsBehindIt)
{
    QString problem;
    {
        DeletionJournal crashed(File());
        ASSERT_TRUE(crashed.Append({Deleted(0, 40, 0x1111)}, false, 100, 0xabc, &problem));
    }
    // Eight of the sixteen hash digits and no newline; the temporary stream closes at the end of
    // the statement, so Load sees the text.
    std::ofstream(JournalPath(), std::ios::binary | std::ios::app) << "DEL 40 40 00000000";
    Entries entries;
    const DeletionJournal reader(File());
    EXPECT_EQ(reader.Load(100, 0xabc, &entries), DeletionJournal::State::Matches);
    EXPECT_EQ(entries, (Entries{Deleted(0, 40, 0x1111)}));

    DeletionJournal carried(File());
    // Written straight after the fragment, this entry would merge into "DEL 40 40 00000000DEL 80
    // 20 ..." and be lost.
    ASSERT_TRUE(carried.Append({Deleted(80, 20, 0x2222)}, true, 100, 0xabc, &problem));
    EXPECT_EQ(reader.Load(100, 0xabc, &entries), DeletionJournal::State::Matches);
    EXPECT_EQ(entries, (Entries{Deleted(0, 40, 0x1111), Deleted(80, 20, 0x2222)}));
}
