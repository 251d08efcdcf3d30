// Reading a vdir of contacts through the contacts adapter (79 property reads per contact through
// IDispatch into record pairs), beside the Outlook stand-in's own read of the same store (listing
// the folder and parsing every file into Outlook's values, without the object model).
//
// Counters: "per_contact" time, and "rss_per_contact", the growth of the resident set while the
// records are held, per contact.

#include "common/misc/CxDebugUtil.h"
#include "common/outlook/OlAddr.h"
#include "platform/com/ClassRegistry.h"
#include "platform/outlook/ItemParser.h"
#include "platform/outlook/StoreFolder.h"

#include "bench/BenchHome.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
long ResidentBytes()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

void BM_AdapterLoad(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    bench::Home().Vdir(count);
    // The adapter's own diagnostics stay in the benchmark's home too.
    g_DebugUtil.SetLogFolder((bench::Home().Store() + "/").c_str());
    long grown = 0;
    for (auto _ : state) {
        OlAddrUtil adapter;
        long before = ResidentBytes();
        if (!adapter.Load() || adapter.GetDataMgr()->GetCount() != count) {
            state.SkipWithError("the adapter did not read every contact");
            return;
        }
        grown = std::max(grown, ResidentBytes() - before); // later rounds reuse freed memory
        state.PauseTiming(); // giving the records back is not part of the read
        adapter.Clear();
        state.ResumeTiming();
    }
    state.counters["per_contact"] = benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate |
                                                                  benchmark::Counter::kInvert);
    state.counters["rss_per_contact"] = static_cast<double>(grown) / count;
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
    state.counters["per_contact"] = benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate |
                                                                  benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK(BM_StandinOwnRead)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AdapterLoad)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StandinOwnRead)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AdapterLoad)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
