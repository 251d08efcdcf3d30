// The contact duplicate scan at scale: the reference scan and the fast scan side by side at 1,000,
// 10,000 and 20,000 contacts with 10% duplicates, the fast scan alone at 100,000 and 200,000.
//
// Every operator new of the program is counted, so each run reports the bytes a scan allocates
// beyond the duplicate list's own nodes (which both scans need alike), per record:
// "extra_bytes_per_record" is the peak of those bytes during a scan divided by the contact count.
// A contact's record pair is about 18 KB: 200,000 contacts hold about 3.7 GB.

#include "app/logic/Apputil.h"
#include "app/logic/DupRules.h"
#include "app/logic/FastDupScan.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <string>

namespace {
// Live and peak bytes of operator new; the benchmarks run on one thread.
std::size_t g_liveBytes = 0;
std::size_t g_peakBytes = 0;

// Each block carries its size in front, so that every form of delete can count it back.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* CountedAlloc(std::size_t size) noexcept
{
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (!block)
        return nullptr;
    std::memcpy(block, &size, sizeof size);
    g_liveBytes += size;
    if (g_liveBytes > g_peakBytes)
        g_peakBytes = g_liveBytes;
    return block + kHeader;
}

void CountedFree(void* p) noexcept
{
    if (!p)
        return;
    auto* block = static_cast<unsigned char*>(p) - kHeader;
    std::size_t size;
    std::memcpy(&size, block, sizeof size);
    g_liveBytes -= size;
    std::free(block);
}

void* CountedAllocOrThrow(std::size_t size)
{
    if (void* p = CountedAlloc(size))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size)
{
    return CountedAllocOrThrow(size);
}
void* operator new[](std::size_t size)
{
    return CountedAllocOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return CountedAlloc(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return CountedAlloc(size);
}
void operator delete(void* p) noexcept
{
    CountedFree(p);
}
void operator delete[](void* p) noexcept
{
    CountedFree(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    CountedFree(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    CountedFree(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    CountedFree(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    CountedFree(p);
}

namespace {
CommAddrMgr* g_contacts = nullptr;
CxList* g_dups = nullptr;
int g_builtCount = -1;

template <std::size_t N> void SetText(char (&buf)[N], const std::string& text)
{
    std::snprintf(buf, N, "%s", text.c_str());
}

// Contacts with the default criteria's fields filled like an address book: first and last names
// from short lists (so names repeat), a unique mail address, and one contact in ten a copy of an
// earlier one with its own modification time.
void BuildContacts(int count)
{
    if (g_builtCount == count)
        return;
    g_contacts->Clear();
    g_dups->RemoveAll(false);
    static const char* const firsts[] = {"Anna", "Ben",   "Carla", "David", "Eva", "Felix", "Greta", "Hugo",
                                         "Ida",  "Jonas", "Karin", "Lukas", "Mia", "Noah",  "Olga",  "Paul"};
    static const char* const lasts[] = {"Adler",   "Becker",  "Fischer", "Hoffmann", "Koch",  "Meyer",
                                        "Neumann", "Richter", "Schmidt", "Wagner",   "Weber", "Zimmermann"};
    std::mt19937 rng(20261216);
    auto ol = std::make_unique<OlAddrRec>();
    std::vector<int> uniques;
    for (int i = 0; i < count; ++i) {
        const bool duplicate = !uniques.empty() && rng() % 10 == 0;
        const int base = duplicate ? uniques[rng() % uniques.size()] : i;
        if (!duplicate)
            uniques.push_back(i);
        *ol = OlAddrRec{};
        SetText(ol->FirstName, firsts[base % 16]);
        SetText(ol->MiddleName, base % 7 == 0 ? "J." : "");
        SetText(ol->LastName, lasts[(base / 16) % 12]);
        SetText(ol->Email1Address, "user" + std::to_string(base) + "@example.org");
        SetText(ol->FullName, std::string(ol->FirstName) + " " + ol->LastName);
        SetText(ol->BusinessTelephoneNumber, "+49 30 " + std::to_string(1000000 + base));
        SetText(ol->BusinessAddressCity, "Berlin");
        SetText(ol->BusinessAddressStreet, "Hauptstrasse " + std::to_string(base % 200));
        SetText(ol->Body, "Met at the trade fair.");
        ol->CreationTime = 44000.0 + rng() % 1000;
        ol->LastModificationTime = ol->CreationTime + (rng() % 100000) / 100.0;
        CommAddrRec comm{};
        std::memcpy(comm.FirstName, ol->FirstName, sizeof comm.FirstName - 1);
        std::memcpy(comm.LastName, ol->LastName, sizeof comm.LastName - 1);
        comm.SourceType = SOURCE_OUTLOOK;
        comm.SrcData = ol.get();
        comm.SrcSize = sizeof(OlAddrRec);
        g_contacts->Add(&comm);
    }
    g_builtCount = count;
}

void RunScan(benchmark::State& state, bool (*scan)(), bool caseSensitive)
{
    const int count = static_cast<int>(state.range(0));
    BuildContacts(count);
    g_AppOption.CaseSensitive = caseSensitive;
    std::size_t extraPeak = 0;
    for (auto _ : state) {
        // The scan first frees the previous list's nodes, then allocates its own working memory
        // and the new list's nodes; only the working memory counts as extra.
        const std::size_t oldNodes = g_dups->GetCount() * sizeof(CxList::Node);
        const std::size_t start = g_liveBytes - oldNodes;
        g_peakBytes = g_liveBytes;
        benchmark::DoNotOptimize(scan());
        const std::size_t newNodes = g_dups->GetCount() * sizeof(CxList::Node);
        const std::size_t peak = g_peakBytes > start + newNodes ? g_peakBytes - start - newNodes : 0;
        extraPeak = peak > extraPeak ? peak : extraPeak;
    }
    state.counters["records"] = count;
    state.counters["dup_list_entries"] = g_dups->GetCount();
    state.counters["extra_bytes_per_record"] = count ? static_cast<double>(extraPeak) / count : 0.0;
}

void Register(const char* name, bool (*scan)(), bool caseSensitive, int count, int iterations)
{
    auto* b = benchmark::RegisterBenchmark(
        name, [=](benchmark::State& state) { RunScan(state, scan, caseSensitive); });
    b->Arg(count)->Unit(benchmark::kMillisecond);
    if (iterations > 0)
        b->Iterations(iterations);
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    CommAddrMgr contacts;
    CxList dups;
    g_contacts = &contacts;
    g_dups = &dups;
    g_DupScanSources.AddrMgr = [] { return g_contacts; };
    g_DupScanSources.AddrDupList = [] { return g_dups; };
    // The default contact criteria: first, middle and last name and the first mail address.
    g_AppOption.AddrFirstName = g_AppOption.AddrMiddleName = g_AppOption.AddrLastName = true;
    g_AppOption.AddrEmail1 = true;

    // Sizes in ascending order, so that each collection is built once for the runs that share it.
    // The quadratic reference runs once at the larger sizes.
    Register("ReferenceScanAddr", ScanAddr, true, 1000, 0);
    Register("FastScanAddr", FastScanAddr, true, 1000, 0);
    Register("ReferenceScanAddr", ScanAddr, true, 10000, 1);
    Register("FastScanAddr", FastScanAddr, true, 10000, 0);
    Register("ReferenceScanAddr", ScanAddr, true, 20000, 1);
    Register("FastScanAddr", FastScanAddr, true, 20000, 0);
    Register("FastScanAddrIgnoringCase", FastScanAddr, false, 20000, 0);
    Register("FastScanAddr", FastScanAddr, true, 100000, 0);
    Register("FastScanAddr", FastScanAddr, true, 200000, 0);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_DupScanSources = DupScanSources{};
    contacts.Clear();
    dups.RemoveAll(false);
    return 0;
}
