// Reading 10,000 contacts of an Evolution Data Server address book (a private EDS on its own
// D-Bus session, seeded once) in one run:
// - BM_EdsGetContacts: EDS's own e_book_client_get_contacts_sync of the whole book, the yardstick;
// - BM_EdsRead: Logon and a walk of the Contacts folder through the object model, one member read
//   per contact (the stand-in's read includes the same call, the vCard texts and their mapping).
// Times are wall-clock times (the work is shared with the factory process); counter "per_contact".

// The server's GLib headers first: Qt's keyword macros would otherwise rename their members.
#include "tests/EdsServer.h"

#include "bench/BenchHome.h"
#include "bench/ObjectModelWalk.h"

#include <benchmark/benchmark.h>

#include <fstream>

namespace {
constexpr int kContacts = 10000;

struct Server
{
    std::unique_ptr<EdsServer> eds;
    EBookClient* book = nullptr;
    std::string problem;
};

Server& TheServer()
{
    static Server server = [] {
        Server started;
        const std::string home = std::getenv("HOME");
        ::setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
        started.eds = std::make_unique<EdsServer>();
        if (!started.eds->Start(home + "/run", &started.problem))
            return started;
        started.book = started.eds->Book("system-address-book");
        if (!started.book) {
            started.problem = "the address book cannot be opened";
            return started;
        }
        // In batches, as one D-Bus message per contact would make seeding the slow part.
        for (int first = 0; first < kContacts && started.problem.empty(); first += 1000) {
            GSList* contacts = nullptr;
            for (int i = first; i < first + 1000 && i < kContacts; ++i)
                contacts = g_slist_prepend(contacts, e_contact_new_from_vcard(bench::Contact(i).c_str()));
            if (!e_book_client_add_contacts_sync(started.book, contacts, E_BOOK_OPERATION_FLAG_NONE, nullptr,
                                                 nullptr, nullptr))
                started.problem = "could not seed the address book";
            g_slist_free_full(contacts, g_object_unref);
        }
        const std::string config = std::string(std::getenv("XDG_CONFIG_HOME")) + "/pimstore";
        std::filesystem::create_directories(config);
        std::ofstream(config + "/profiles.ini", std::ios::trunc) << "[Gnome]\nEds=1\n";
        return started;
    }();
    return server;
}

bool ServerReady(benchmark::State& state)
{
    bench::Home();
    if (!TheServer().problem.empty()) {
        state.SkipWithError(TheServer().problem.c_str());
        return false;
    }
    return true;
}

void BM_EdsGetContacts(benchmark::State& state)
{
    if (!ServerReady(state))
        return;
    for (auto _ : state) {
        EBookQuery* query = e_book_query_any_field_contains("");
        gchar* sexp = e_book_query_to_string(query);
        e_book_query_unref(query);
        GSList* contacts = nullptr;
        const gboolean ok = e_book_client_get_contacts_sync(TheServer().book, sexp, &contacts, nullptr, nullptr);
        g_free(sexp);
        const int read = int(g_slist_length(contacts));
        g_slist_free_full(contacts, g_object_unref);
        if (!ok || read != kContacts) {
            state.SkipWithError("EDS did not give every contact");
            return;
        }
    }
    state.counters["per_contact"] = benchmark::Counter(
        kContacts, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_EdsRead(benchmark::State& state)
{
    if (!ServerReady(state))
        return;
    for (auto _ : state) {
        std::string problem;
        if (bench::ReadContactsThroughObjectModel(u"Gnome", u"", &problem) != kContacts) {
            state.SkipWithError(problem.empty() ? "the stand-in did not read every contact" : problem.c_str());
            return;
        }
    }
    state.counters["per_contact"] = benchmark::Counter(
        kContacts, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK(BM_EdsGetContacts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_EdsRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_MAIN();
