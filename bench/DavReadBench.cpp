// Reading 10,000 contacts of a CardDAV address book on a Radicale server on this computer, beside
// `vdirsyncer sync` of the same address book into an empty folder, in one run:
// - BM_DavRead: Logon (discovery) and a walk of the Contacts folder through the object model,
//   one member read per contact;
// - BM_DavAdapterLoad: the cleaner's contacts adapter reading the same folder (79 property reads
//   per contact into record pairs);
// - BM_VdirsyncerSync: the Debian vdirsyncer fetching the address book into an empty folder (with
//   a fresh status, as a first sync).
// The server's storage lies on /dev/shm when there is one: Radicale syncs every file it writes,
// which would make seeding 10,000 contacts take minutes. Seeding is no part of any figure.
//
// Times are wall-clock times (the work is shared with the server and, for vdirsyncer, done in
// another process); counter "per_contact".

#include "common/misc/CxDebugUtil.h"
#include "common/outlook/OlAddr.h"
#include "platform/com/ClassRegistry.h"

#include "bench/BenchHome.h"
#include "bench/ObjectModelWalk.h"
#include "tests/RadicaleServer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {
constexpr int kContacts = 10000;
constexpr const char* kVdirsyncer = "/usr/bin/vdirsyncer";

struct Server
{
    std::unique_ptr<RadicaleServer> radicale;
    std::string problem;
};

// The server with kContacts contacts in "ann/contacts/", started and seeded once.
Server& TheServer()
{
    static Server server = [] {
        Server started;
        const char* oldTemp = std::getenv("TMPDIR");
        const std::string restore = oldTemp ? oldTemp : "";
        if (fs::is_directory("/dev/shm"))
            ::setenv("TMPDIR", "/dev/shm", 1);
        started.radicale = std::make_unique<RadicaleServer>();
        if (oldTemp)
            ::setenv("TMPDIR", restore.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        if (!started.radicale->Start(RadicaleServer::Options(), &started.problem))
            return started;
        std::string all;
        for (int i = 0; i < kContacts; ++i)
            all += bench::Contact(i);
        // The whole address book in one request; the server keeps each contact as an item.
        if (started.radicale->MakeAddressBook("ann/contacts/", "Contacts") != 201 ||
            started.radicale->Put("ann/contacts/", all).status != 201)
            started.problem = "could not seed the server";
        return started;
    }();
    return server;
}

bool ServerReady(benchmark::State& state)
{
    bench::Home();
    Server& server = TheServer();
    if (!server.problem.empty()) {
        state.SkipWithError(server.problem.c_str());
        return false;
    }
    const std::string config = std::string(std::getenv("XDG_CONFIG_HOME")) + "/pimstore";
    fs::create_directories(config);
    std::ofstream(config + "/profiles.ini", std::ios::trunc)
        << "[Work]\nUrl=" << server.radicale->Url().toStdString() << "\nUser=ann\n";
    return true;
}

void BM_DavRead(benchmark::State& state)
{
    if (!ServerReady(state))
        return;
    for (auto _ : state) {
        std::string problem;
        if (bench::ReadContactsThroughObjectModel(u"Work", u"secret", &problem) != kContacts) {
            state.SkipWithError(problem.empty() ? "the stand-in did not read every contact" : problem.c_str());
            return;
        }
    }
    state.counters["per_contact"] = benchmark::Counter(
        kContacts, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_DavAdapterLoad(benchmark::State& state)
{
    if (!ServerReady(state))
        return;
    g_DebugUtil.SetLogFolder((bench::Home().Store() + "/").c_str());
    OlBaseUtil::SetProfile("Work");
    OlBaseUtil::SetPassword("secret");
    for (auto _ : state) {
        OlAddrUtil adapter;
        if (!adapter.Load() || adapter.GetDataMgr()->GetCount() != kContacts) {
            state.SkipWithError("the adapter did not read every contact");
            break;
        }
        state.PauseTiming(); // giving the records back is not part of the read
        adapter.Clear();
        state.ResumeTiming();
    }
    OlBaseUtil::SetProfile(nullptr);
    OlBaseUtil::SetPassword(nullptr);
    state.counters["per_contact"] = benchmark::Counter(
        kContacts, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_VdirsyncerSync(benchmark::State& state)
{
    if (!ServerReady(state))
        return;
    if (::access(kVdirsyncer, X_OK) != 0) {
        state.SkipWithError("vdirsyncer is not installed (scripts/install-deps.sh installs it)");
        return;
    }
    const std::string root = std::string(std::getenv("HOME")) + "/vdirsyncer";
    const std::string target = root + "/contacts";
    const std::string status = root + "/status";
    fs::create_directories(target);
    const std::string config = root + "/config";
    std::ofstream(config, std::ios::trunc)
        << "[general]\nstatus_path = \"" << status << "/\"\n\n[pair bench]\na = \"server\"\nb = \"local\"\n"
        << "collections = null\n\n[storage server]\ntype = \"carddav\"\nurl = \""
        << TheServer().radicale->Url(QStringLiteral("ann/contacts/")).toStdString()
        << "\"\nusername = \"ann\"\npassword = \"secret\"\n\n[storage local]\ntype = \"filesystem\"\npath = "
           "\""
        << target << "/\"\nfileext = \".vcf\"\n";
    const std::string run = "VDIRSYNCER_CONFIG='" + config + "' " + kVdirsyncer;
    if (std::system((run + " discover bench > '" + root + "/discover.log' 2>&1").c_str()) != 0) {
        state.SkipWithError("vdirsyncer discover failed");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming(); // a first sync: an empty folder and no status of earlier syncs
        fs::remove_all(target);
        fs::create_directories(target);
        for (const auto& entry : fs::directory_iterator(status))
            if (entry.path().extension() != ".collections")
                fs::remove_all(entry.path());
        state.ResumeTiming();
        if (std::system((run + " sync > '" + root + "/sync.log' 2>&1").c_str()) != 0) {
            state.SkipWithError("vdirsyncer sync failed");
            return;
        }
        state.PauseTiming();
        int files = 0;
        for (const auto& entry : fs::directory_iterator(target))
            files += entry.path().extension() == ".vcf";
        state.ResumeTiming();
        if (files != kContacts) {
            state.SkipWithError("vdirsyncer did not fetch every contact");
            return;
        }
    }
    state.counters["per_contact"] = benchmark::Counter(
        kContacts, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK(BM_DavRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_DavAdapterLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_VdirsyncerSync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv)
{
    // The stand-in's server accounts run on Qt Network, which needs the application object.
    QCoreApplication application(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    TheServer().radicale.reset();
    return 0;
}
