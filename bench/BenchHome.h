#pragma once
// A private home for the benchmarks' stores: HOME and the XDG folders point into a temporary folder
// (removed at exit), the Outlook stand-in is registered and its diagnostics are silenced. The
// default profile's Contacts folder can be filled with a vdir of realistic vCards, its Calendar
// folder with a vdir of events, a tenth of them recurring. The bare KF5 parses of such a vdir are
// here too, the yardstick the object model's reads are measured against.

#include "platform/outlook/automation/OutlookStandin.h"
#include "platform/outlook/base/StandinLog.h"

#include <KCalendarCore/ICalFormat>
#include <KCalendarCore/MemoryCalendar>
#include <KContacts/VCardConverter>

#include <QString>
#include <QTimeZone>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace bench {
namespace fs = std::filesystem;

inline std::string Contact(int i)
{
    const std::string n = std::to_string(i);
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:bench-" + n + "\r\nN:Doe" + n +
           ";John;Q.;Mr.;\r\nFN:John Q. Doe" + n +
           "\r\nORG:Acme Corp;Sales\r\nTITLE:Manager\r\nEMAIL;TYPE=INTERNET,WORK:john.doe" + n +
           "@acme.example\r\nEMAIL;TYPE=INTERNET,HOME:jd" + n +
           "@home.example\r\nTEL;TYPE=WORK,VOICE:+1 555 0100\r\nTEL;TYPE=CELL:+1 555 0101\r\n"
           "TEL;TYPE=HOME:+1 555 0102\r\nADR;TYPE=WORK:;;1 Main St;Springfield;IL;62701;USA\r\n"
           "ADR;TYPE=HOME:;;2 Elm St;Springfield;IL;62702;USA\r\nBDAY:1980-03-22\r\n"
           "NOTE:Met at the conference\\nCall back\r\nCATEGORIES:Business,VIP\r\n"
           "URL;TYPE=WORK:http://acme.example\r\nREV:2020-01-02T03:04:05Z\r\nEND:VCARD\r\n";
}

// One event in a calendar of its own; every tenth recurs (weekly, monthly or yearly in turn).
inline std::string Event(int i)
{
    const std::string n = std::to_string(i);
    const std::string day = std::to_string(10 + i % 18);
    const std::string month = (i % 12 < 9 ? "0" : "") + std::to_string(1 + i % 12);
    std::string rule;
    if (i % 10 == 0) {
        static const char* const kRules[] = {"FREQ=WEEKLY;BYDAY=MO,WE;COUNT=20",
                                             "FREQ=MONTHLY;BYMONTHDAY=15;UNTIL=20261231T000000Z",
                                             "FREQ=YEARLY;INTERVAL=1"};
        rule = std::string("RRULE:") + kRules[(i / 10) % 3] + "\r\n";
    }
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Kestrin//Bench//EN\r\nBEGIN:VEVENT\r\n"
           "UID:bench-event-" + n + "\r\nDTSTAMP:20240101T000000Z\r\nCREATED:20231201T080000Z\r\n"
           "LAST-MODIFIED:20231215T093000Z\r\nSUMMARY:Project review " + n +
           "\r\nLOCATION:Room " + std::to_string(i % 40) + ", Acme Corp\r\n"
           "DESCRIPTION:Agenda: status\\, risks\\, next steps.\\nBring the figures.\r\n"
           "DTSTART:2024" + month + day + "T090000Z\r\nDTEND:2024" + month + day +
           "T103000Z\r\n" + rule + "CATEGORIES:Business\r\nCLASS:PUBLIC\r\nEND:VEVENT\r\n"
           "END:VCALENDAR\r\n";
}

inline void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A private home for the benchmark's stores, removed at exit.
class BenchHome
{
public:
    BenchHome()
    {
        char pattern[] = "/tmp/standin-bench-XXXXXX";
        m_root = ::mkdtemp(pattern);
        ::setenv("HOME", m_root.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_root + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (m_root + "/data").c_str(), 1);
        OutlookStandin::Register();
        StandinLog::SetSink([](const QString&) {});
    }
    ~BenchHome()
    {
        std::error_code error;
        fs::remove_all(m_root, error);
    }
    std::string Store() const { return m_root + "/data/pimstore/Outlook"; }

    // A vdir of `count` vCards in the store's Contacts folder, written once per size.
    std::string Vdir(int count) { return Fill("/Contacts", ".vcf", Contact, count, &m_vdirSize); }
    // A vdir of `count` events in the store's Calendar folder, written once per size.
    std::string EventVdir(int count) { return Fill("/Calendar", ".ics", Event, count, &m_eventVdirSize); }

private:
    std::string Fill(const char* folder, const char* extension, std::string (*item)(int), int count, int* size)
    {
        const std::string path = Store() + folder;
        if (*size != count) {
            std::error_code error;
            fs::remove_all(path, error);
            for (int i = 0; i < count; ++i)
                WriteFile(path + "/" + std::to_string(1000000 + i) + extension, item(i));
            *size = count;
        }
        return path;
    }

    std::string m_root;
    int m_vdirSize = -1;
    int m_eventVdirSize = -1;
};

inline BenchHome& Home()
{
    static BenchHome home;
    return home;
}

inline std::vector<std::string> SortedFiles(const std::string& directory)
{
    std::vector<std::string> files;
    DIR* dir = ::opendir(directory.c_str());
    while (const dirent* entry = ::readdir(dir))
        if (entry->d_name[0] != '.')
            files.push_back(directory + "/" + entry->d_name);
    ::closedir(dir);
    std::sort(files.begin(), files.end());
    return files;
}

inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The bare parse of a vdir of vCards: list it, read each file and parse it with KContacts.
inline std::size_t BareParse(const std::string& vdir)
{
    KContacts::VCardConverter converter;
    std::size_t parsed = 0;
    for (const std::string& path : SortedFiles(vdir))
        parsed += std::size_t(converter.parseVCards(QByteArray::fromStdString(ReadAll(path))).size());
    return parsed;
}

// The bare parse of a vdir of events: list it, read each file and parse it with KCalendarCore into
// a calendar of its own.
inline std::size_t BareCalendarParse(const std::string& vdir)
{
    KCalendarCore::ICalFormat format;
    std::size_t parsed = 0;
    for (const std::string& path : SortedFiles(vdir)) {
        KCalendarCore::MemoryCalendar::Ptr calendar(new KCalendarCore::MemoryCalendar(QTimeZone::systemTimeZone()));
        if (format.fromRawString(calendar, QByteArray::fromStdString(ReadAll(path))))
            parsed += std::size_t(calendar->rawIncidences().size());
    }
    return parsed;
}

} // namespace bench
