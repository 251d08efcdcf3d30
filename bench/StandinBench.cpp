// The Outlook stand-in's costs: reading a vdir of vCards through the object model (every member
// the contacts adapter reads, by name through IDispatch) beside the bare KF5 parse of the same
// files, deleting many items of one multi-item file or of a vdir, and restoring such a run.

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"

#include "bench/BenchHome.h"
#include "platform/outlook/store/RunRestore.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
using bench::BareParse;
using bench::Contact;
using bench::Home;
using bench::WriteFile;
// The 79 contact properties the contacts adapter reads for every contact.
const char16_t* const kContactReads[] = {
    u"Account",
    u"Anniversary",
    u"AssistantName",
    u"AssistantTelephoneNumber",
    u"Birthday",
    u"Business2TelephoneNumber",
    u"BusinessAddressCity",
    u"BusinessAddressCountry",
    u"BusinessAddressPostalCode",
    u"BusinessAddressPostOfficeBox",
    u"BusinessAddressState",
    u"BusinessAddressStreet",
    u"BusinessFaxNumber",
    u"BusinessHomePage",
    u"BusinessTelephoneNumber",
    u"CallbackTelephoneNumber",
    u"CarTelephoneNumber",
    u"CompanyMainTelephoneNumber",
    u"CompanyName",
    u"ComputerNetworkName",
    u"CustomerID",
    u"Department",
    u"Email1Address",
    u"Email1AddressType",
    u"Email1DisplayName",
    u"Email2Address",
    u"Email2AddressType",
    u"Email2DisplayName",
    u"Email3Address",
    u"Email3AddressType",
    u"Email3DisplayName",
    u"FirstName",
    u"FTPSite",
    u"FullName",
    u"Gender",
    u"Hobby",
    u"Home2TelephoneNumber",
    u"HomeAddressCity",
    u"HomeAddressCountry",
    u"HomeAddressPostalCode",
    u"HomeAddressPostOfficeBox",
    u"HomeAddressState",
    u"HomeAddressStreet",
    u"HomeFaxNumber",
    u"HomeTelephoneNumber",
    u"IMAddress",
    u"Initials",
    u"ISDNNumber",
    u"JobTitle",
    u"Language",
    u"LastName",
    u"MailingAddressCity",
    u"MailingAddressCountry",
    u"MailingAddressPostalCode",
    u"MailingAddressPostOfficeBox",
    u"MailingAddressState",
    u"MailingAddressStreet",
    u"ManagerName",
    u"MiddleName",
    u"MobileTelephoneNumber",
    u"NickName",
    u"OtherAddressCity",
    u"OtherAddressCountry",
    u"OtherAddressPostalCode",
    u"OtherAddressPostOfficeBox",
    u"OtherAddressState",
    u"OtherAddressStreet",
    u"OtherTelephoneNumber",
    u"PagerNumber",
    u"PersonalHomePage",
    u"PrimaryTelephoneNumber",
    u"Profession",
    u"RadioTelephoneNumber",
    u"Spouse",
    u"WebPage",
    u"Body",
    u"CreationTime",
    u"LastModificationTime",
    u"Categories",
};

IDispatch* CallForObject(IDispatch* object, const char16_t* name, WORD kind, VARIANT* args = nullptr,
                         UINT count = 0)
{
    std::u16string member(name);
    LPOLESTR names[] = {member.data()};
    DISPID id;
    if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id)))
        return nullptr;
    DISPPARAMS params{args, nullptr, count, 0};
    VARIANT result;
    VariantInit(&result);
    object->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, kind, &params, &result, nullptr, nullptr);
    if (result.vt == VT_DISPATCH && result.pdispVal)
        return result.pdispVal;
    VariantClear(&result);
    return nullptr;
}

// The default Contacts folder of a fresh connection.
IDispatch* ContactsFolder(IDispatch** application, IDispatch** nameSpace)
{
    CLSID clsid;
    CLSIDFromProgID(u"Outlook.Application", &clsid);
    CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_IDispatch, reinterpret_cast<void**>(application));
    VARIANT mapi;
    VariantInit(&mapi);
    VariantSetString(&mapi, u"MAPI");
    *nameSpace = CallForObject(*application, u"GetNameSpace", DISPATCH_METHOD, &mapi, 1);
    VariantClear(&mapi);
    VARIANT number;
    VariantInit(&number);
    VariantSetLong(&number, 10);
    return CallForObject(*nameSpace, u"GetDefaultFolder", DISPATCH_METHOD, &number, 1);
}

// Walks the Contacts folder and keeps every item, as the contacts adapter does; with `readAll`
// every item's 79 properties are read by name first.
std::vector<IDispatch*> WalkContacts(bool readAll, IDispatch** application, IDispatch** nameSpace,
                                     IDispatch** folder)
{
    *folder = ContactsFolder(application, nameSpace);
    IDispatch* items = CallForObject(*folder, u"Items", DISPATCH_PROPERTYGET);
    std::vector<IDispatch*> kept;
    for (IDispatch* item = CallForObject(items, u"GetFirst", DISPATCH_METHOD); item;
         item = CallForObject(items, u"GetNext", DISPATCH_METHOD)) {
        if (readAll) {
            for (const char16_t* name : kContactReads) {
                LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
                DISPID id;
                if (FAILED(item->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id)))
                    continue;
                DISPPARAMS none{nullptr, nullptr, 0, 0};
                VARIANT value;
                VariantInit(&value);
                item->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_PROPERTYGET, &none, &value,
                             nullptr, nullptr);
                benchmark::DoNotOptimize(value.vt);
                VariantClear(&value);
            }
        }
        kept.push_back(item);
    }
    items->Release();
    return kept;
}

void ReleaseAll(std::vector<IDispatch*>& objects, IDispatch* folder, IDispatch* nameSpace,
                IDispatch* application)
{
    for (IDispatch* object : objects)
        object->Release();
    objects.clear();
    folder->Release();
    nameSpace->Release();
    application->Release();
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Reading a vdir of contacts through the object model, walking it and reading the 79 members of
// each contact by name and keeping every item as the contacts adapter does, beside the bare
// KContacts parse of the same files in the same run. The time reported is the object model's;
// the counters give both per contact and their ratio.
void BM_ReadContactsVsBareParse(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::string vdir = Home().Vdir(count);
    double bare = 0;
    double objectModel = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (BareParse(vdir) != std::size_t(count))
            state.SkipWithError("the bare parse did not read every contact");
        bare += Seconds(start);

        start = std::chrono::steady_clock::now();
        IDispatch *application, *nameSpace, *folder;
        std::vector<IDispatch*> items = WalkContacts(true, &application, &nameSpace, &folder);
        const double read = Seconds(start);
        objectModel += read;
        state.SetIterationTime(read);
        if (int(items.size()) != count)
            state.SkipWithError("the object model did not give every contact");
        ReleaseAll(items, folder, nameSpace, application);
    }
    const double runs = double(state.iterations()) * count;
    state.counters["bare_us_per_contact"] = bare / runs * 1e6;
    state.counters["object_model_us_per_contact"] = objectModel / runs * 1e6;
    state.counters["ratio"] = objectModel / bare;
}

// Calls "Delete" on each item; false when one fails.
bool DeleteEach(const std::vector<IDispatch*>& items)
{
    for (IDispatch* item : items) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(u"Delete")};
        DISPID id;
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        if (item->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id) != S_OK ||
            item->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr,
                         nullptr) != S_OK)
            return false;
    }
    return true;
}

// `count` of `items`, spread evenly over them.
std::vector<IDispatch*> EvenlySpread(const std::vector<IDispatch*>& items, int count)
{
    std::vector<IDispatch*> chosen;
    const std::size_t step = items.size() / std::size_t(count);
    for (int i = 0; i < count; ++i)
        chosen.push_back(items[std::size_t(i) * step]);
    return chosen;
}

// Deletes `deletes` items, spread evenly, of the Contacts folder as it stands, then lets go of
// every item (which rewrites a multi-item file, once). Reports the time per deleted item, and
// the share of it that the final rewrite took.
void TimeDeletes(benchmark::State& state, int deletes, double* total, double* rewrite)
{
    IDispatch *application, *nameSpace, *folder;
    std::vector<IDispatch*> items = WalkContacts(false, &application, &nameSpace, &folder);
    const std::vector<IDispatch*> chosen = EvenlySpread(items, deletes);
    const auto start = std::chrono::steady_clock::now();
    if (!DeleteEach(chosen))
        state.SkipWithError("a delete failed");
    const auto released = std::chrono::steady_clock::now();
    ReleaseAll(items, folder, nameSpace, application);
    *rewrite += Seconds(released);
    const double elapsed = Seconds(start);
    *total += elapsed;
    state.SetIterationTime(elapsed);
}

void ReportDeletes(benchmark::State& state, int deletes, double total, double rewrite)
{
    const double runs = double(state.iterations());
    state.counters["us_per_delete"] = total / runs / deletes * 1e6;
    state.counters["rewrite_ms"] = rewrite / runs * 1e3;
}

// Contacts afresh, with an empty Deleted Items: `exported` as one export file when it is not
// empty, else a vdir of `vdirCount` files.
void FreshContacts(const std::string& exported, int vdirCount)
{
    std::error_code error;
    fs::remove_all(Home().Store() + "/Contacts", error);
    fs::remove_all(Home().Store() + "/Deleted Items", error);
    Home().Vdir(-1);
    if (!exported.empty())
        WriteFile(Home().Store() + "/Contacts/export.vcf", exported);
    else
        Home().Vdir(vdirCount);
}

// Deleting `deletes` of `count` items of one exported file.
void BM_DeleteFromMultiItemFile(benchmark::State& state)
{
    const int count = int(state.range(0));
    const int deletes = int(state.range(1));
    std::string text;
    for (int i = 0; i < count; ++i)
        text += Contact(i);
    double total = 0;
    double rewrite = 0;
    for (auto _ : state) {
        FreshContacts(text, 0);
        TimeDeletes(state, deletes, &total, &rewrite);
    }
    ReportDeletes(state, deletes, total, rewrite);
}

// Deleting `deletes` items of a vdir of `count` files: each moves as its own file.
void BM_DeleteFromVdir(benchmark::State& state)
{
    const int count = int(state.range(0));
    const int deletes = int(state.range(1));
    const std::string deleted = Home().Store() + "/Deleted Items";
    double total = 0;
    double rewrite = 0;
    for (auto _ : state) {
        std::error_code error;
        fs::remove_all(deleted, error);
        Home().Vdir(-1);
        Home().Vdir(count);
        TimeDeletes(state, deletes, &total, &rewrite);
    }
    ReportDeletes(state, deletes, total, rewrite);
}
// Restoring a run that deleted `deletes` contacts, spread evenly, of one exported file of `count`
// (range 2: 1) or of a vdir of `count` files (0): the run goes untimed, the restore is timed.
void BM_RestoreRun(benchmark::State& state)
{
    const int count = int(state.range(0));
    const int deletes = int(state.range(1));
    const bool exported = state.range(2) != 0;
    std::string text;
    for (int i = 0; exported && i < count; ++i)
        text += Contact(i);
    Profile profile;
    profile.name = QStringLiteral("Outlook");
    profile.path = Home().Store();
    double total = 0;
    for (auto _ : state) {
        FreshContacts(text, exported ? 0 : count);
        IDispatch *application, *nameSpace, *folder;
        std::vector<IDispatch*> items = WalkContacts(false, &application, &nameSpace, &folder);
        if (!DeleteEach(EvenlySpread(items, deletes)))
            state.SkipWithError("a delete failed");
        ReleaseAll(items, folder, nameSpace, application);

        const auto start = std::chrono::steady_clock::now();
        RestoreReport report;
        QString problem;
        RunRestore restore(std::make_shared<PimStore>(profile), nullptr);
        if (!restore.Restore(RestoreChoice(), &report, &problem) || report.restored != deletes)
            state.SkipWithError("the restore did not put every item back");
        const double elapsed = Seconds(start);
        total += elapsed;
        state.SetIterationTime(elapsed);
    }
    state.counters["us_per_item"] = total / double(state.iterations()) / deletes * 1e6;
}
} // namespace

BENCHMARK(BM_ReadContactsVsBareParse)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_DeleteFromMultiItemFile)
    ->Args({2000, 500})
    ->Args({20000, 5000})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK(BM_DeleteFromVdir)
    ->Args({2000, 1000})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

BENCHMARK(BM_RestoreRun)
    ->Args({20000, 5000, 1})
    ->Args({2000, 1000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

BENCHMARK_MAIN();
