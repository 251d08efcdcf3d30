/*
 * Keeps a text record of deleted byte ranges beside a store file. Load reads it from disk on its
 * own, while Append opens it when first needed and holds the descriptor until Close, Remove, a
 * failed write or destruction. While the descriptor is open, Append ignores `carryOn` and the base
 * values, so Close or Remove must come before a journal for other content is started.
 */
#include "platform/outlook/store/DeletionJournal.h"

#include "platform/outlook/base/ContentHash.h"
#include "platform/outlook/base/JournalLines.h"
#include "platform/outlook/store/FileOps.h"
#include "platform/posix/FileReplace.h"

#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr std::string_view kMagic = "PIMSTORE-JOURNAL 1";

bool ToNumber(std::string_view text, std::int64_t* value)
{
    return JournalLines::ToNumber(text, value);
}
} // namespace

// m_path is built from m_folder, so m_folder has to stay declared first in the class.
DeletionJournal::DeletionJournal(const std::string& filePath)
    : m_folder(FileOps::DirectoryOf(filePath)),
      m_path(FileOps::Join(m_folder, NameFor(FileOps::NameOf(filePath))))
{
}

DeletionJournal::~DeletionJournal()
{
    Close();
}

// "team.ics" gives ".team.ics.pimstore-journal". FileBackend recovers the file name by taking off
// the leading dot and the suffix, so the two must change together.
std::string DeletionJournal::NameFor(const std::string& fileName)
{
    return "." + fileName + ".pimstore-journal";
}

DeletionJournal::State DeletionJournal::Load(std::int64_t size, std::uint64_t hash,
                                             std::vector<Entry>* entries) const
{
    entries->clear();
    std::string text;
    QString problem;
    if (!FileOps::ReadFile(m_path, &text, nullptr, &problem))
        return State::Missing;
    // The first line names the format, the second the content the journal applies to; a line cut
    // short by a crash ends the reading, as its deletion never completed.
    JournalLines lines(text);
    std::string_view line;
    std::vector<std::string_view> words;
    std::int64_t baseSize = 0;
    std::uint64_t baseHash = 0;
    // The word count is tested before any word is read. Size and hash must both agree: offsets
    // applied to other content would cut out the wrong bytes.
    const bool matches = lines.Opens(kMagic) && lines.Next(&line, &words) && words.size() == 3 &&
                         words[0] == "BASE" && ToNumber(words[1], &baseSize) &&
                         ContentHash::FromFullHex(words[2], &baseHash) && baseSize == size &&
                         baseHash == hash;
    while (matches && lines.Next(&line, &words)) {
        std::int64_t offset = 0;
        std::int64_t length = 0;
        std::uint64_t blockHash = 0;
        // A deletion for good has 4 words, a move to Deleted Items 6. A line with 5, or with an
        // unreadable number or hash, is passed over and the lines after it still count.
        if ((words.size() != 4 && words.size() != 6) || words[0] != "DEL" || !ToNumber(words[1], &offset) ||
            !ToNumber(words[2], &length) || !ContentHash::FromFullHex(words[3], &blockHash))
            continue;
        Entry entry{BlockRef{offset, std::uint32_t(length), blockHash}, std::string(), 0};
        // An entry whose copy cannot be decoded is dropped whole; kept without its copy, it would
        // read as deleted for good.
        if (words.size() == 6 &&
            (!ToNumber(words[4], &entry.copyOffset) || !JournalLines::Decoded(words[5], &entry.copy)))
            continue;
        entries->push_back(std::move(entry));
    }
    if (!matches) {
        entries->clear();
        return State::Mismatch;
    }
    return State::Matches;
}

bool DeletionJournal::Append(const std::vector<Entry>& deletions, bool carryOn, std::int64_t baseSize,
                             std::uint64_t baseHash, QString* problem)
{
    std::string text;
    bool created = false;
    if (m_fd < 0) {
        if (carryOn) {
            // A last line that a crash cut short stays a line of its own, which no reader takes
            // for a deletion.
            m_fd = ::open(m_path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
            struct stat st;
            char last = '\n';
            if (m_fd >= 0 && ::fstat(m_fd, &st) == 0 && st.st_size > 0 &&
                ::pread(m_fd, &last, 1, st.st_size - 1) == 1 && last != '\n')
                text = "\n";
        } else {
            ::unlink(m_path.c_str()); // a leftover that describes another content
            // O_EXCL makes the open fail if something still stands at this path, so the header is
            // never appended to another file's content.
            m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
            created = true;
            text = std::string(kMagic) + "\nBASE " + std::to_string(baseSize) + " " +
                   ContentHash::Hex(baseHash) + "\n";
        }
        if (m_fd < 0) {
            *problem = FileOps::ErrorText(errno);
            return false;
        }
    }
    for (const Entry& deletion : deletions) {
        const BlockRef& block = deletion.block;
        text += "DEL " + std::to_string(block.offset) + " " + std::to_string(block.length) + " " +
                ContentHash::Hex(block.hash);
        // The copy's offset is written only together with its path, which keeps the line at 4 or 6
        // words as Load expects.
        if (!deletion.copy.empty())
            text += " " + std::to_string(deletion.copyOffset) + " " + JournalLines::Encoded(deletion.copy);
        text += "\n";
    }
    // Set before the write, because even a failed one may have left lines in the journal.
    m_written = true;
    // One sync covers the whole batch. A new journal also needs its folder synced, or its name
    // could be lost in a crash although its content was written.
    if (!WriteAll(m_fd, text) || ::fsync(m_fd) != 0 || (created && !FileOps::SyncDirectory(m_folder))) {
        *problem = FileOps::ErrorText(errno);
        // Opened afresh for the next line, which then starts behind whatever this one left.
        Close();
        return false;
    }
    return true;
}

void DeletionJournal::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Makes a second Close harmless: the number may by then belong to another open file.
    m_fd = -1;
}

void DeletionJournal::Remove()
{
    // Closed first, as a descriptor left open would let a later Append write into the unlinked
    // file and lose its deletions.
    Close();
    if (::unlink(m_path.c_str()) == 0)
        FileOps::SyncDirectory(m_folder);
    m_written = false;
}
