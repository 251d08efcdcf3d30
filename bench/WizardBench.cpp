// The cleaner's pages at scale, reading excluded: the review page's scan and fill of 10,000 and
// 100,000 contacts with 10% duplicates (what entering the page costs once the items are read),
// scrolling its list, showing every contact and ticking them all, leaving it with every row ticked,
// and the cleaning page's log and progress per entry with the deletion itself excluded. With
// KESTRIN_BENCH_MILLION=1 the review page's benchmarks run at 1,200,000 contacts too.
//
// The window is the program's own, shown on Qt's offscreen platform; the contacts are built in
// memory into the contacts adapter's collection of a connection to an empty store.

#include "BenchHome.h"

#include "app/logic/Apputil.h"
#include "app/windows/Main.h"
#include "app/windows/Olclean.h"
#include "app/windows/Oldata.h"
#include "app/windows/RecordListModel.h"
#include "common/misc/CxList.h"
#include "common/outlook/OlAddr.h"

#include <benchmark/benchmark.h>

#include "app/windows/LogView.h"
#include <QCheckBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace {

int g_builtCount = -1;

template <std::size_t N> void SetText(char (&buf)[N], const std::string& text)
{
    std::snprintf(buf, N, "%s", text.c_str());
}

// The main window on step 1, connected to an empty store, with `count` contacts in the contacts
// collection (one in ten a copy of an earlier one) and the lists filled.
void OpenReview(int count)
{
    if (!fmMain) {
        bench::Home();
        auto* window = new TfmMain;
        window->show();
        window->SetStep(1);
    }
    if (g_builtCount == count)
        return;
    CommAddrMgr* contacts = g_pAddrUtil->GetDataMgr();
    contacts->Clear();
    std::mt19937 rng(20261216);
    auto ol = std::make_unique<OlAddrRec>();
    for (int i = 0; i < count; ++i) {
        const int base = i > 0 && rng() % 10 == 0 ? static_cast<int>(rng() % i) : i;
        *ol = OlAddrRec{};
        SetText(ol->FirstName, "Anna" + std::to_string(base % 97));
        SetText(ol->LastName, "Becker" + std::to_string(base / 97));
        SetText(ol->Email1Address, "user" + std::to_string(base) + "@example.org");
        SetText(ol->BusinessTelephoneNumber, "+49 30 " + std::to_string(1000000 + base));
        SetText(ol->CompanyName, "Acme");
        ol->CreationTime = 44000.0 + rng() % 1000;
        ol->LastModificationTime = ol->CreationTime + (rng() % 100000) / 100.0;
        CommAddrRec comm{};
        comm.SourceType = SOURCE_OUTLOOK;
        comm.SrcData = ol.get();
        comm.SrcSize = sizeof(OlAddrRec);
        contacts->Add(&comm);
    }
    g_builtCount = count;
    g_AppOption.CaseSensitive = true;
    fmMain->DataPage()->findChild<QPushButton*>(QStringLiteral("btnRefresh"))->click();
}

template <typename T> T* DataControl(const char* name)
{
    return fmMain->DataPage()->findChild<T*>(QString::fromLatin1(name));
}

void BM_EnterReviewScanAndFill(benchmark::State& state)
{
    OpenReview(static_cast<int>(state.range(0)));
    auto* refresh = DataControl<QPushButton>("btnRefresh");
    for (auto _ : state) {
        refresh->click(); // scan every kind again and fill its list with the duplicates
        QCoreApplication::processEvents();
    }
    state.counters["duplicates"] = g_pAddrDupList->GetCount();
}
BENCHMARK(BM_EnterReviewScanAndFill)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One step of scrolling through every contact, painted.
void BM_ScrollAllContacts(benchmark::State& state)
{
    OpenReview(static_cast<int>(state.range(0)));
    auto* all = DataControl<QCheckBox>("cbAddrAll");
    all->click();
    auto* list = DataControl<QTreeView>("lvAddr");
    QScrollBar* bar = list->verticalScrollBar();
    std::mt19937 rng(1);
    for (auto _ : state) {
        bar->setValue(static_cast<int>(rng() % static_cast<unsigned>(bar->maximum() + 1)));
        list->viewport()->repaint();
    }
    state.counters["rows"] = list->model()->rowCount();
    all->click();
}
BENCHMARK(BM_ScrollAllContacts)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Showing every contact (Display All), then ticking them all with Select All Dups.
void BM_ShowAllAndSelectAll(benchmark::State& state)
{
    OpenReview(static_cast<int>(state.range(0)));
    auto* all = DataControl<QCheckBox>("cbAddrAll");
    auto* selectAll = DataControl<QPushButton>("btnSelAll");
    double selecting = 0;
    for (auto _ : state) {
        all->click();
        QCoreApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        selectAll->click();
        QCoreApplication::processEvents();
        selecting += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        all->click();
        state.ResumeTiming();
    }
    state.counters["rows"] = state.range(0);
    state.counters["select_all_s"] = selecting / state.iterations();
}
BENCHMARK(BM_ShowAllAndSelectAll)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Leaving the review page with every contact listed and ticked: each row is marked Selected and
// the rows the duplicate list does not hold yet are added to it.
void BM_LeaveReviewAllTicked(benchmark::State& state)
{
    OpenReview(static_cast<int>(state.range(0)));
    auto* all = DataControl<QCheckBox>("cbAddrAll");
    for (auto _ : state) {
        state.PauseTiming();
        DataControl<QPushButton>("btnRefresh")->click(); // the scan's duplicate list again
        all->click();                                    // every contact, unticked
        DataControl<QPushButton>("btnSelAll")->click();  // ... and ticked
        state.ResumeTiming();
        fmMain->DataPage()->UpdateData(true);
        state.PauseTiming();
        all->click();
        state.ResumeTiming();
    }
    state.counters["rows"] = state.range(0);
    state.counters["ns_per_row"] =
        benchmark::Counter(static_cast<double>(state.range(0)) * 1e-9,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LeaveReviewAllTicked)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The cleaning run's log and progress per entry: every entry is ticked, and the deletion is left
// out by running without the contacts adapter, so each entry is logged and "Deletion failed.".
void BM_CleanLogPerEntry(benchmark::State& state)
{
    const int entries = static_cast<int>(state.range(0));
    OpenReview(100000);
    // Entries from the collection, as many as asked for.
    CxList entriesList;
    CommAddrMgr* contacts = g_pAddrUtil->GetDataMgr();
    int n = 0;
    for (CommAddrRec* comm = contacts->GetFirst(); comm && n < entries; comm = contacts->GetNext(), ++n) {
        auto* rec = static_cast<OlAddrRec*>(comm->SrcData);
        rec->Flags |= Selected;
        rec->Owner = comm;
        entriesList.Add(rec);
    }
    CxList* const dupList = g_pAddrDupList;
    OlAddrUtil* const adapter = g_pAddrUtil;
    const int flags = g_AppOption.AppFlag;
    g_pAddrDupList = &entriesList;
    g_pAddrUtil = nullptr;
    g_AppOption.AppFlag = APP_CONTACTS;
    TfmOLClean* clean = fmMain->CleanPage();
    auto* timer = clean->findChild<QTimer*>(QStringLiteral("tmStart"));
    auto* log = clean->findChild<LogView*>(QStringLiteral("memLog"));
    for (auto _ : state) {
        state.PauseTiming();
        log->Clear(); // the last run's log; a run starts with an empty one
        state.ResumeTiming();
        clean->UpdateData(false);
        QMetaObject::invokeMethod(timer, "timeout"); // the run, at once
    }
    g_pAddrDupList = dupList;
    g_pAddrUtil = adapter;
    g_AppOption.AppFlag = flags;
    entriesList.RemoveAll(false);
    state.counters["us_per_entry"] =
        benchmark::Counter(static_cast<double>(entries) * 1e-6,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CleanLogPerEntry)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    CleanerApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The review page at 1,200,000 contacts, on request: its records take about 14 GB.
    const char* million = std::getenv("KESTRIN_BENCH_MILLION");
    if (million && *million && std::string(million) != "0") {
        constexpr int kMillion = 1200000;
        auto atMillion = [](const char* name, void (*run)(benchmark::State&), benchmark::TimeUnit unit,
                            int iterations) {
            auto* b = benchmark::RegisterBenchmark(name, run)->Arg(kMillion)->Unit(unit);
            if (iterations > 0)
                b->Iterations(iterations);
        };
        atMillion("BM_EnterReviewScanAndFill", BM_EnterReviewScanAndFill, benchmark::kMillisecond, 3);
        atMillion("BM_ScrollAllContacts", BM_ScrollAllContacts, benchmark::kMicrosecond, 0);
        atMillion("BM_ShowAllAndSelectAll", BM_ShowAllAndSelectAll, benchmark::kMillisecond, 3);
        atMillion("BM_LeaveReviewAllTicked", BM_LeaveReviewAllTicked, benchmark::kMillisecond, 3);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete fmMain;
    return 0;
}
