#pragma once
// A private home for the benchmarks' stores: HOME and the XDG folders point into a temporary folder
// (removed at exit), the Outlook stand-in is registered and its diagnostics are silenced. The
// default profile's Contacts folder can be filled with a vdir of realistic vCards.

#include "platform/outlook/OutlookStandin.h"
#include "platform/outlook/StandinLog.h"

#include <QString>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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
    std::string Vdir(int count)
    {
        const std::string path = Store() + "/Contacts";
        if (m_vdirSize != count) {
            std::error_code error;
            fs::remove_all(path, error);
            for (int i = 0; i < count; ++i)
                WriteFile(path + "/" + std::to_string(1000000 + i) + ".vcf", Contact(i));
            m_vdirSize = count;
        }
        return path;
    }

private:
    std::string m_root;
    int m_vdirSize = -1;
};

inline BenchHome& Home()
{
    static BenchHome home;
    return home;
}

} // namespace bench
