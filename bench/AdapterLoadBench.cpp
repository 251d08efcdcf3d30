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
#include "platform/outlook/OutlookStandin.h"
#include "platform/outlook/StandinLog.h"
#include "platform/outlook/StoreFolder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
std::string ContactCard(int i)
{
    const std::string n = std::to_string(i);
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:load-" + n + "\r\nN:Miller" + n + ";Anna;M.;;\r\nFN:Anna M. Miller" + n +
           "\r\nORG:Northwind;Sales\r\nTITLE:Buyer\r\nEMAIL;TYPE=INTERNET,WORK:anna" + n +
           "@northwind.example\r\nTEL;TYPE=WORK,VOICE:+1 555 0100\r\nTEL;TYPE=CELL:+1 555 0199\r\n"
           "ADR;TYPE=WORK:;;7 Harbour Rd;Portland;OR;97201;USA\r\nBDAY:1979-11-02\r\n"
           "NOTE:Prefers e-mail\r\nCATEGORIES:Customers\r\nREV:2021-06-01T08:00:00Z\r\nEND:VCARD\r\n";
}

long ResidentBytes()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// A private home whose default profile holds a vdir of `count` contacts.
class LoadHome
{
public:
    LoadHome()
    {
        char pattern[] = "/tmp/adapter-bench-XXXXXX";
        m_root = ::mkdtemp(pattern);
        ::setenv("HOME", m_root.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_root + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (m_root + "/data").c_str(), 1);
        g_DebugUtil.SetLogFolder((m_root + "/").c_str());
        StandinLog::SetSink([](const QString&) {});
        OutlookStandin::Register();
    }
    ~LoadHome()
    {
        std::error_code error;
        fs::remove_all(m_root, error);
    }

    std::string Vdir(int count)
    {
        const std::string path = m_root + "/data/pimstore/Outlook/Contacts";
        if (m_count != count) {
            std::error_code error;
            fs::remove_all(path, error);
            fs::create_directories(path);
            for (int i = 0; i < count; ++i)
                std::ofstream(path + "/" + std::to_string(1000000 + i) + ".vcf", std::ios::binary) << ContactCard(i);
            m_count = count;
        }
        return path;
    }

private:
    std::string m_root;
    int m_count = -1;
};

LoadHome& Home()
{
    static LoadHome home;
    return home;
}

void BM_AdapterLoad(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Home().Vdir(count);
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
    const std::string vdir = Home().Vdir(count);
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
