// The wait after Next on a large address book, through the cleaner's own road: ConnectOutlook with
// sub-folders on, the contacts adapter's Load (BM_AdapterLoad) and the contact scan FastScanAddr
// (BM_ScanAddr), on demo stores that `pimstore demo` writes (a fifth of the contacts copies, one
// export file under Imported/).
//
// Sizes: 100,000 contacts always; 1,200,000 too when KESTRIN_BENCH_MILLION=1 (its store takes about
// 4.3 GB on disk and its records about 17 GB of memory, and a round takes minutes).
//
// The stores are made once and kept between runs under KESTRIN_BENCH_STORES, else
// $XDG_CACHE_HOME/kestrin-bench, else ~/.cache/kestrin-bench (one folder per size; a store whose
// making did not finish is made again). Before each load every file of the store is read once, so
// that the load finds it in the page cache; with KESTRIN_BENCH_COLD=1 the store's files are dropped
// from the page cache instead.
//
// Counters: "per_item" (seconds per contact), "ratio" (per_item over the same benchmark's per_item
// at 100,000, in the same run), "cpu_per_item" and "cpu_ratio" the same for the processor time of
// every thread of the process (steadier than the wall-clock time on a busy machine), "peak_rss" (the
// process's peak resident bytes so far, from getrusage), "peak_rss_per_item", and for the load
// "budget_per_item": the record pair plus 2 KB, what a contact may cost at most.

#include "app/logic/Apputil.h"
#include "app/logic/DupCriteria.h"
#include "app/logic/FastDupScan.h"
#include "common/outlook/OlAddr.h"

#include "bench/BenchHome.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {
namespace fs = std::filesystem;

constexpr int kSmall = 100000;
constexpr int kLarge = 1200000;

bool EnvSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value && std::string(value) != "0";
}

// Read before BenchHome points HOME and the XDG folders at its temporary home.
const std::string& StoresFolder()
{
    static const std::string folder = [] {
        if (const char* set = std::getenv("KESTRIN_BENCH_STORES"); set && *set)
            return std::string(set);
        if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache)
            return std::string(cache) + "/kestrin-bench";
        const char* home = std::getenv("HOME");
        return std::string(home ? home : "/tmp") + "/.cache/kestrin-bench";
    }();
    return folder;
}

std::string ProfileName(int count)
{
    return "Contacts" + std::to_string(count);
}

// The store of `count` contacts, made with the pimstore tool built beside this program when it is
// not there yet; empty on failure.
std::string DemoStore(int count)
{
    const std::string home = StoresFolder() + "/contacts-" + std::to_string(count);
    const std::string store = home + "/data/pimstore/Outlook";
    const std::string done = home + "/made";
    if (fs::exists(done))
        return store;
    std::error_code error;
    fs::remove_all(home, error);
    fs::create_directories(home, error);
    const std::string tool = fs::read_symlink("/proc/self/exe").parent_path().string() + "/pimstore";
    const std::string env =
        "HOME='" + home + "' XDG_DATA_HOME='" + home + "/data' XDG_CONFIG_HOME='" + home + "/config' ";
    const std::string make = env + "'" + tool + "' init Outlook >/dev/null && " + env + "'" + tool +
                             "' demo Outlook --contacts " + std::to_string(count) +
                             " --events 0 --tasks 0 --notes 0 >/dev/null";
    std::fprintf(stderr, "Making the demo store of %d contacts in %s ...\n", count, home.c_str());
    if (std::system(make.c_str()) != 0)
        return {};
    std::ofstream(done) << count << "\n";
    return store;
}

// Reads every file of the store once (warm), or asks the system to drop it from the page cache.
void PrepareCache(const std::string& store, bool cold)
{
    std::vector<char> buffer(1 << 20);
    for (const auto& entry : fs::recursive_directory_iterator(store)) {
        if (!entry.is_regular_file())
            continue;
        const int fd = ::open(entry.path().c_str(), O_RDONLY);
        if (fd < 0)
            continue;
        if (cold)
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        else
            while (::read(fd, buffer.data(), buffer.size()) > 0) {
            }
        ::close(fd);
    }
}

// Seconds of processor time the whole process (every thread) has used so far.
double ProcessSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

long PeakResidentBytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024L;
}

// The profiles of the stores, for ConnectOutlook to log on to.
void WriteProfiles(const std::map<int, std::string>& stores)
{
    std::string text = "[General]\nDefaultProfile=Outlook\n";
    for (const auto& [count, store] : stores)
        text += "[" + ProfileName(count) + "]\nPath=" + store + "\n";
    bench::WriteFile(std::string(std::getenv("XDG_CONFIG_HOME")) + "/pimstore/profiles.ini", text);
}

int g_loadedCount = -1;

// The cleaner's road up to the records: connect with sub-folders on, then the contacts adapter's
// Clear and Load; false when not every contact was read.
bool ConnectAndLoad(int count, double* seconds, double* processorSeconds = nullptr)
{
    std::snprintf(g_AppOption.ProfileName, sizeof g_AppOption.ProfileName, "%s", ProfileName(count).c_str());
    g_AppOption.SubFolder = true;
    g_loadedCount = -1;
    if (!ConnectOutlook())
        return false;
    const auto start = std::chrono::steady_clock::now();
    const double processorStart = ProcessSeconds();
    g_pAddrUtil->Clear();
    const bool loaded = g_pAddrUtil->Load();
    *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (processorSeconds)
        *processorSeconds = ProcessSeconds() - processorStart;
    if (!loaded || g_pAddrUtil->GetDataMgr()->GetCount() != count)
        return false;
    g_loadedCount = count;
    return true;
}

// Per-item seconds of each benchmark at the small size, for the ratio.
std::map<std::string, double> g_smallPerItem;

void ReportPerItem(benchmark::State& state, const std::string& name, int count, double perItem,
                   double processorPerItem)
{
    state.counters["per_item"] = perItem;
    state.counters["cpu_per_item"] = processorPerItem;
    if (count == kSmall) {
        g_smallPerItem[name] = perItem;
        g_smallPerItem[name + "_cpu"] = processorPerItem;
    } else if (g_smallPerItem.count(name)) {
        state.counters["ratio"] = perItem / g_smallPerItem[name];
        state.counters["cpu_ratio"] = processorPerItem / g_smallPerItem[name + "_cpu"];
    }
    const long peak = PeakResidentBytes();
    state.counters["peak_rss"] = static_cast<double>(peak);
    state.counters["peak_rss_per_item"] = static_cast<double>(peak) / count;
}

std::map<int, std::string> g_stores;

void BM_AdapterLoad(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const bool cold = EnvSet("KESTRIN_BENCH_COLD");
    double total = 0, processorTotal = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ReleaseOutlook(); // the previous records go before the cache is prepared
        PrepareCache(g_stores.at(count), cold);
        state.ResumeTiming();
        double seconds = 0, processorSeconds = 0;
        if (!ConnectAndLoad(count, &seconds, &processorSeconds)) {
            state.SkipWithError("the adapter did not read every contact");
            return;
        }
        total += seconds;
        processorTotal += processorSeconds;
        state.SetIterationTime(seconds);
    }
    const double rounds = static_cast<double>(state.iterations()) * count;
    ReportPerItem(state, cold ? "load_cold" : "load", count, total / rounds, processorTotal / rounds);
    state.counters["budget_per_item"] = static_cast<double>(sizeof(OlAddrRec) + sizeof(CommAddrRec) + 2048);
}

void BM_ScanAddr(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    double seconds = 0;
    if (g_loadedCount != count && !ConnectAndLoad(count, &seconds)) {
        state.SkipWithError("the adapter did not read every contact");
        return;
    }
    g_AppOption.CaseSensitive = true;
    double total = 0, processorTotal = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double processorStart = ProcessSeconds();
        benchmark::DoNotOptimize(FastScanAddr());
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        processorTotal += ProcessSeconds() - processorStart;
        total += took;
        state.SetIterationTime(took);
    }
    const double rounds = static_cast<double>(state.iterations()) * count;
    ReportPerItem(state, "scan", count, total / rounds, processorTotal / rounds);
    state.counters["duplicates"] = g_pAddrDupList->GetCount();
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::vector<int> sizes{kSmall};
    if (EnvSet("KESTRIN_BENCH_MILLION"))
        sizes.push_back(kLarge);
    for (int count : sizes) {
        const std::string store = DemoStore(count);
        if (store.empty()) {
            std::fprintf(stderr, "Could not make the demo store of %d contacts under %s\n", count,
                         StoresFolder().c_str());
            return 1;
        }
        g_stores[count] = store;
    }
    bench::Home(); // from here on HOME and the XDG folders are the benchmark's own
    WriteProfiles(g_stores);
    // The default contact criteria, as a first run of the program has them.
    for (const Criterion<OlAddrRec>& criterion : KindCriteria<OlAddrRec>::kRows)
        g_AppOption.*criterion.option = criterion.defaultOn;
    g_AppOption.AppFlag = APP_CONTACTS;

    // Each size is loaded, then scanned while its records are still there.
    for (int count : sizes) {
        benchmark::RegisterBenchmark("BM_AdapterLoad", BM_AdapterLoad)
            ->Arg(count)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
        benchmark::RegisterBenchmark("BM_ScanAddr", BM_ScanAddr)
            ->Arg(count)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(5);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ReleaseOutlook();
    return 0;
}
