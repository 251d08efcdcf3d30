// Reading a vdir through an item adapter (every property by name through IDispatch, into record
// pairs) beside the bare KF5 parse of the same files in the same run: contacts through the contacts
// adapter (79 property reads per contact), events through the calendar adapter (a tenth of them
// recurring, which adds the pattern's reads). The Outlook stand-in's own read of the contacts
// (listing the folder and parsing every file into Outlook's values, without the object model) is
// measured too.
//
// Times are wall-clock: the stand-in may read ahead on threads of its own, and the user waits for
// the whole. Counters: "per_item" time, "bare_per_item" for the bare parse, their ratio
// "to_bare", and "rss_per_item", the growth of the resident set while the records are held, beside
// "record_pair", the bytes of one record pair.

#include "common/misc/CxDebugUtil.h"
#include "common/outlook/OlAddr.h"
#include "common/outlook/OlDate.h"
#include "platform/outlook/store/ItemParser.h"
#include "platform/outlook/store/StoreFolder.h"

#include "bench/BenchHome.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <malloc.h>
#include <string>
#include <unistd.h>

namespace {
long ResidentBytes()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Loads the adapter's folder, `vdir`, once per round, then gives the records back and parses the
// same files bare (neither timed as the load).
template <class Adapter>
void MeasureLoad(benchmark::State& state, const std::string& vdir, std::size_t (*bareParse)(const std::string&),
                 std::size_t recordPair)
{
    const int count = static_cast<int>(state.range(0));
    // The adapter's own diagnostics stay in the benchmark's home too.
    g_DebugUtil.SetLogFolder((bench::Home().Store() + "/").c_str());
    long grown = 0;
    double load = 0, bare = 0;
    // What earlier rounds and benchmarks freed goes back to the system before each load, so that
    // the growth counts the pages the load takes, not pages it finds resident already.
    malloc_trim(0);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Adapter adapter;
        long before = ResidentBytes();
        if (!adapter.Load() || adapter.GetDataMgr()->GetCount() != count) {
            state.SkipWithError("the adapter did not read every item");
            return;
        }
        grown = std::max(grown, ResidentBytes() - before); // later rounds reuse freed memory
        load += Seconds(start);
        state.PauseTiming();
        adapter.Clear();
        const auto bareStart = std::chrono::steady_clock::now();
        if (bareParse(vdir) != static_cast<std::size_t>(count)) {
            state.SkipWithError("the bare parse did not read every item");
            return;
        }
        bare += Seconds(bareStart);
        malloc_trim(0);
        state.ResumeTiming();
    }
    const double items = static_cast<double>(state.iterations()) * count;
    state.counters["per_item"] = benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
    state.counters["bare_per_item"] = bare / items;
    state.counters["to_bare"] = load / bare;
    state.counters["rss_per_item"] = static_cast<double>(grown) / count;
    state.counters["record_pair"] = static_cast<double>(recordPair);
}

void BM_AdapterLoad(benchmark::State& state)
{
    MeasureLoad<OlAddrUtil>(state, bench::Home().Vdir(static_cast<int>(state.range(0))), bench::BareParse,
                            sizeof(OlAddrRec) + sizeof(CommAddrRec));
}

void BM_CalendarLoad(benchmark::State& state)
{
    MeasureLoad<OlDateUtil>(state, bench::Home().EventVdir(static_cast<int>(state.range(0))),
                            bench::BareCalendarParse, sizeof(OlDateRec) + sizeof(CommDateRec));
}

void BM_StandinOwnRead(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::string vdir = bench::Home().Vdir(count);
    for (auto _ : state) {
        std::size_t items = 0;
        for (const StoreFolder::ItemFileEntry& entry : StoreFolder(vdir).ItemFiles()) {
            std::vector<ParsedItem> parsed;
            bool shared = false;
            auto file = StoreFile::Open(entry.path, entry.kind);
            if (file && ItemParser::ReadFile(*file, entry.journal, &parsed, &shared))
                items += parsed.size();
        }
        if (items != static_cast<std::size_t>(count)) {
            state.SkipWithError("the stand-in did not read every contact");
            return;
        }
    }
    state.counters["per_item"] = benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK(BM_StandinOwnRead)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_AdapterLoad)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_StandinOwnRead)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_AdapterLoad)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_CalendarLoad)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CalendarLoad)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

BENCHMARK_MAIN();
