#include "app/logic/FastDupScan.h"

#include "platform/portable/HashAvalanche.h"

#include "app/logic/Apputil.h"
#include "app/logic/DupCriteria.h"
#include "app/logic/DupRules.h"
#include "app/logic/KindTraits.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <utility>

namespace {
// A hash of the compared fields that agrees with the equality test: texts by their bytes (a to z
// folded to upper case when the comparison ignores case), dates by value with both zeros alike,
// numbers by value. A NaN date equals nothing, not even itself, so such a record is left ungrouped.
class CriteriaHash
{
public:
    explicit CriteriaHash(bool foldCase) : m_foldCase(foldCase) {}

    bool Text(const char* text, const char*)
    {
        const std::size_t length = std::strlen(text);
        std::size_t at = 0;
        for (; at + 8 <= length; at += 8)
            Mix(Word(text + at, 8));
        if (at < length)
            Mix(Word(text + at, length - at));
        Mix(length);
        return true;
    }

    bool Date(DATE date, DATE)
    {
        if (std::isnan(date))
            m_ungrouped = true;
        else
            Mix(date == 0 ? 0 : std::bit_cast<std::uint64_t>(date));
        return true;
    }

    bool Number(int value, int)
    {
        Mix(static_cast<std::uint64_t>(static_cast<std::int64_t>(value)));
        return true;
    }

    bool Ungrouped() const { return m_ungrouped; }

    std::uint64_t Value() const
    {
        // Final avalanche, so that the 32 bits kept of it depend on every input bit.
        return HashAvalanche(m_hash);
    }

private:
    std::uint64_t Word(const char* bytes, std::size_t count) const
    {
        std::uint64_t w = 0;
        std::memcpy(&w, bytes, count);
        return m_foldCase ? FoldAtoZ(w) : w;
    }

    // Upper-cases the bytes a to z of eight bytes at once and leaves every other byte alone.
    static std::uint64_t FoldAtoZ(std::uint64_t w)
    {
        constexpr std::uint64_t ones = 0x0101010101010101ULL;
        constexpr std::uint64_t highs = 0x8080808080808080ULL;
        const std::uint64_t low7 = w & ~highs;
        const std::uint64_t atLeastA = low7 + ones * (0x80 - 'a');
        const std::uint64_t aboveZ = low7 + ones * (0x80 - 'z' - 1);
        const std::uint64_t isLower = atLeastA & ~aboveZ & ~w & highs;
        return w - (isLower >> 2);
    }

    void Mix(std::uint64_t value)
    {
        m_hash = (m_hash ^ value) * 0x9e3779b97f4a7c15ULL;
        m_hash ^= m_hash >> 29;
    }

    bool m_foldCase;
    bool m_ungrouped = false;
    std::uint64_t m_hash = 0x243f6a8885a308d3ULL;
};

// The records of a large collection lie kilobytes apart, so nearly every first touch of one misses
// the caches. The walk therefore runs as a pipeline (see Walk) in which each record's memory is
// asked for kAhead steps before it is read: the common record, the compared fields, the hash's
// table slot and the fields of the record it is likely to be compared with.
constexpr std::size_t kAhead = 8;

// next[] first holds each record's 32-bit hash (0 for a record that equals nothing), then the walk
// index of the next record of its group, with the first record of every group marked.
constexpr std::uint32_t kNone = 0x7fffffffu;
constexpr std::uint32_t kGroupStart = 0x80000000u;
constexpr std::uint32_t kUngrouped = 0;

// A slot of the open-addressing table: the walk index of the latest record of one group and the
// group's hash, so that slots of other groups are passed over without reading a record.
struct Slot
{
    std::uint32_t last;
    std::uint32_t hash;
};
constexpr std::uint32_t kEmptySlot = 0xffffffffu;

template <class T> std::unique_ptr<T[]> TryAllocate(std::size_t count)
{
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]);
}

template <class OlRec> class FastScanner
{
public:
    using Mgr = typename KindTraits<OlRec>::DataMgr;
    using CommRec = typename KindTraits<OlRec>::CommRec;

    explicit FastScanner(const CriteriaSnapshot<OlRec>& criteria) : m_criteria(criteria) {}

    // Sizes everything for the whole collection before anything changes; false when the memory is
    // not there.
    bool Prepare(Mgr* mgr)
    {
        m_mgr = mgr;
        m_records = mgr->Records();
        const auto count = m_records.size();
        if (count >= kNone)
            return false;
        m_tableBits = 4;
        while ((std::size_t{1} << m_tableBits) < 2 * count)
            ++m_tableBits;
        m_entries = TryAllocate<void*>(count);
        m_next = TryAllocate<std::uint32_t>(count);
        m_table = TryAllocate<Slot>(std::size_t{1} << m_tableBits);
        return m_entries && m_next && m_table;
    }

    // The walk, the grouping and the replay; the duplicate list is already empty.
    void Run(CxList* dups)
    {
        Walk();
        m_table.reset();
        Replay(dups);
    }

private:
    CommRec* Comm(std::size_t i) const { return static_cast<CommRec*>(m_entries[i]); }
    OlRec* Rec(std::size_t i) const { return static_cast<OlRec*>(m_entries[i]); }

    // Reaches the Outlook item record of the i-th common record, as the reference walk does, and
    // replaces the common record by it in m_entries; false at a common record without one.
    bool Reach(std::size_t i)
    {
        CommRec* comm = Comm(i);
        OlRec* rec = comm->SrcData;
        if (!rec)
            return false;
        rec->Owner = comm;
        m_entries[i] = rec;
        m_criteria.Prefetch(*rec);
        __builtin_prefetch(&rec->Flags, 1);
        return true;
    }

    void Hash(std::size_t i, bool foldCase)
    {
        OlRec* rec = Rec(i);
        rec->Flags &= ~static_cast<std::uint32_t>(DupMark);
        CriteriaHash hash(foldCase);
        m_criteria.Visit(*rec, *rec, hash);
        if (hash.Ungrouped()) {
            m_next[i] = kUngrouped;
            return;
        }
        const auto h = static_cast<std::uint32_t>(hash.Value() >> 32) | 1u;
        m_next[i] = h;
        __builtin_prefetch(&m_table[SlotOf(h)]);
    }

    std::size_t SlotOf(std::uint32_t hash) const { return hash >> (32 - m_tableBits); }

    // A record that likely joins a group is compared with the group's latest record: fetch that
    // record's compared fields ahead of the comparison.
    void Peek(std::size_t i) const
    {
        const std::uint32_t h = m_next[i];
        if (h == kUngrouped)
            return;
        const Slot& slot = m_table[SlotOf(h)];
        if (slot.last != kEmptySlot && slot.hash == h)
            m_criteria.Prefetch(*Rec(slot.last));
    }

    // Puts the i-th record into its group: the group of an equal record seen before, else a new one.
    void Insert(std::size_t i)
    {
        const std::uint32_t h = m_next[i];
        const auto index = static_cast<std::uint32_t>(i);
        if (h == kUngrouped) {
            m_next[i] = kGroupStart | kNone;
            return;
        }
        const std::size_t mask = (std::size_t{1} << m_tableBits) - 1;
        for (std::size_t at = SlotOf(h);; at = (at + 1) & mask) {
            Slot& slot = m_table[at];
            if (slot.last == kEmptySlot) {
                slot = Slot{index, h};
                m_next[i] = kGroupStart | kNone;
                return;
            }
            if (slot.hash == h && ReferenceScan<OlRec>::Equal(Rec(slot.last), Rec(i), m_criteria)) {
                m_next[slot.last] = (m_next[slot.last] & kGroupStart) | index;
                m_next[i] = kNone;
                slot.last = index;
                return;
            }
        }
    }

    // Takes the next common record from the collection's array of records and asks for the line
    // that holds its Outlook item record's address.
    void Take(std::size_t i)
    {
        CommRec* comm = m_records[i];
        m_entries[i] = comm;
        __builtin_prefetch(&comm->SrcData);
    }

    // The walk and the grouping, as a pipeline over the collection's records in order: record t
    // is taken at step t, reached kAhead steps later, hashed after kAhead more, its likely group
    // peeked at after kAhead more and grouped after kAhead more. The walk ends at the first common
    // record without an Outlook item record; the collection's cursor is left there, where the
    // reference walk leaves it, else on the last record.
    void Walk()
    {
        const std::size_t tableSize = std::size_t{1} << m_tableBits;
        for (std::size_t i = 0; i < tableSize; ++i)
            m_table[i] = Slot{kEmptySlot, 0};
        const bool foldCase = !m_criteria.CaseSensitive();

        m_walked = m_records.size();
        bool ended = false;
        for (std::size_t t = 0; t < m_walked + 4 * kAhead; ++t) {
            if (t < m_walked)
                Take(t);
            if (t >= kAhead && t - kAhead < m_walked && !Reach(t - kAhead)) {
                m_mgr->Seek(Comm(t - kAhead));
                m_walked = t - kAhead;
                ended = true;
            }
            if (t >= 2 * kAhead && t - 2 * kAhead < m_walked)
                Hash(t - 2 * kAhead, foldCase);
            if (t >= 3 * kAhead && t - 3 * kAhead < m_walked)
                Peek(t - 3 * kAhead);
            if (t >= 4 * kAhead && t - 4 * kAhead < m_walked)
                Insert(t - 4 * kAhead);
        }
        if (!ended && m_walked > 0)
            m_mgr->SeekLast();
    }

    bool HasDuplicates(std::size_t i) const
    {
        return (m_next[i] & kGroupStart) && (m_next[i] & kNone) != kNone;
    }

    // The times and flags of a group's records, which the pass reads in a chain of decisions.
    void PrefetchGroup(std::size_t first) const
    {
        for (std::uint32_t j = static_cast<std::uint32_t>(first); j != kNone; j = m_next[j] & kNone) {
            __builtin_prefetch(&Rec(j)->LastModificationTime, 1);
            __builtin_prefetch(&Rec(j)->Flags, 1);
        }
    }

    // Each group's pass as the reference runs it: groups in the order of their first record, the
    // running reference compared with each later record of its group in walk order. The records
    // of the next kAhead groups are fetched while one group is decided.
    void Replay(CxList* dups)
    {
        std::size_t ahead = 0;
        std::size_t fetched = 0;
        for (std::size_t i = 0; i < m_walked; ++i) {
            if (!HasDuplicates(i))
                continue;
            for (; fetched < kAhead && ahead < m_walked; ++ahead)
                if (HasDuplicates(ahead)) {
                    PrefetchGroup(ahead);
                    ++fetched;
                }
            --fetched;
            OlRec* r = Rec(i);
            for (std::uint32_t j = m_next[i] & kNone; j != kNone; j = m_next[j] & kNone) {
                OlRec* q = Rec(j);
                if (IsNewer(r, q)) {
                    q->Flags |= DupMark;
                    dups->Add(q);
                } else {
                    r->Flags |= DupMark;
                    dups->Add(r);
                    r = q;
                }
            }
        }
    }

    const CriteriaSnapshot<OlRec>& m_criteria;
    Mgr* m_mgr = nullptr;
    std::span<CommRec* const> m_records;
    // Per common record in walk order: the common record, then, once reached, its Outlook item record.
    std::unique_ptr<void*[]> m_entries;
    std::unique_ptr<std::uint32_t[]> m_next;
    std::unique_ptr<Slot[]> m_table;
    int m_tableBits = 0;
    std::size_t m_walked = 0;
};

} // namespace

template <class OlRec> bool FastScan()
{
    auto* mgr = ScanDataMgr<OlRec>();
    CxList* dups = ScanDupList<OlRec>();
    if (!mgr || !dups)
        return false;
    const CriteriaSnapshot<OlRec> criteria;
    FastScanner<OlRec> scanner(criteria);
    if (!scanner.Prepare(mgr))
        return ReferenceScan<OlRec>::Scan(criteria);
    dups->RemoveAll(false);
    scanner.Run(dups);
    return true;
}

template bool FastScan<OlAddrRec>();
template bool FastScan<OlDateRec>();
template bool FastScan<OlTaskRec>();
template bool FastScan<OlNoteRec>();

bool FastScanAddr()
{
    return FastScan<OlAddrRec>();
}
bool FastScanDate()
{
    return FastScan<OlDateRec>();
}
bool FastScanTask()
{
    return FastScan<OlTaskRec>();
}
bool FastScanNote()
{
    return FastScan<OlNoteRec>();
}
