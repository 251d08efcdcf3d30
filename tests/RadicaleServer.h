/*
 * Writes the server's user, rights and configuration files, launches it as a child process and
 * polls its port until a connection succeeds. Start must come first, because it fixes the port,
 * the options and the files that Restart, Url and the seeding calls rely on. The seeding calls all
 * go through Request, which opens a new connection each time and parses the reply into an
 * HttpAnswer. Stop leaves the folder in place, so collections and the log carry over from one run
 * to the next.
 */
#pragma once
// A real CardDAV/CalDAV server for tests and benchmarks: Radicale (Debian package "radicale",
// run with the system's Python so that its modules are found) on 127.0.0.1 at a free port, with
// its storage and a plain htpasswd file in a temporary folder, stopped and removed when the
// object goes. It is seeded over HTTP with the small blocking client below, independent of the
// code under test.

#include "tests/TempFolder.h"

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <arpa/inet.h>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// The parsed reply to one request. The etag keeps any quotes the server sent, as just the white
// space around it is trimmed; it stays empty when the reply has no such header.
struct HttpAnswer
{
    int status = 0;
    QByteArray etag;
    QByteArray body;
};

class RadicaleServer
{
public:
    struct Options
    {
        // User names with their plain-text passwords. Start writes them to the users file, one
        // "name:password" per line, and Request looks up the same map to log in, so "ann" has to
        // be among them for the default seeding calls.
        std::map<std::string, std::string> users{{"ann", "secret"}};
        bool tls = false; // with the certificate of tests/data/pimstore/dav, which no one trusts
    };

    RadicaleServer() = default;
    ~RadicaleServer() { Stop(); }
    RadicaleServer(const RadicaleServer&) = delete;
    RadicaleServer& operator=(const RadicaleServer&) = delete;

    // Starts the server; false, with the reason, when it does not come up.
    bool Start(const Options& options, std::string* problem)
    {
        // Kept for later calls: Url takes the scheme from it and Request the passwords.
        m_options = options;
        if (::access(kPython, X_OK) != 0) {
            *problem = std::string(kPython) + " is missing; scripts/install-deps.sh installs radicale";
            return false;
        }
        // The port is picked once per object, so URLs handed out earlier still hold after a second
        // Start.
        if (m_port == 0)
            m_port = FreePort();
        std::ofstream users(m_folder.File("users"));
        for (const auto& [user, password] : options.users)
            users << user << ":" << password << "\n";
        // Closing flushes the text to disk before the server process reads the file.
        users.close();
        std::ofstream config(m_folder.File("config"));
        config << "[server]\nhosts = 127.0.0.1:" << m_port << "\n";
        if (options.tls)
            config << "ssl = True\ncertificate = " << CertificateFolder()
                   << "/untrusted-cert.pem\nkey = " << CertificateFolder() << "/untrusted-key.pem\n";
        config << "[auth]\ntype = htpasswd\nhtpasswd_filename = " << m_folder.File("users")
               << "\nhtpasswd_encryption = plain\n[rights]\ntype = from_file\nfile = "
               << m_folder.File("rights") << "\n[storage]\nfilesystem_folder = " << Storage()
               << "\n[web]\ntype = none\n[logging]\nlevel = warning\n";
        config.close();
        // Every user may make collections at any depth (Radicale's own rules stop at the second).
        std::ofstream(m_folder.File("rights")) << "[all]\nuser: .+\ncollection: .*\npermissions: RrWw\n";
        return Run(problem);
    }

    // Stops the server; its storage stays for a restart on the same port.
    void Stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        // Waiting for the end, not just asking for it, means the old process has gone before a
        // restart needs its port. The process gets ten seconds to end by itself before it is
        // killed.
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    // Uses the files and port set up by Start. Call Stop first: a QProcess that is still running
    // is not started a second time.
    bool Restart(std::string* problem) { return Run(problem); }

    int Port() const { return m_port; }
    QString Url(const QString& path = QString()) const
    {
        return QStringLiteral("%1://127.0.0.1:%2/%3")
            .arg(m_options.tls ? QStringLiteral("https") : QStringLiteral("http"))
            .arg(m_port)
            .arg(path);
    }
    std::string Storage() const { return m_folder.File("storage"); }
    // What the server logged (warnings and errors, such as each failed log-in).
    std::string Log() const
    {
        std::ifstream log(m_folder.File("log"));
        return std::string(std::istreambuf_iterator<char>(log), {});
    }
    // How often a log-in failed.
    int FailedLogins() const
    {
        // The log is appended to across restarts, so the count covers all runs of this object, not
        // just the latest; compare it with an earlier count to see what one step added.
        const std::string log = Log();
        int count = 0;
        for (std::size_t at = log.find("Failed login attempt"); at != std::string::npos;
             at = log.find("Failed login attempt", at + 1))
            ++count;
        return count;
    }
    // Where an item of user `user` in collection `collection` lies in the storage.
    std::string ItemFile(const std::string& collection, const std::string& name) const
    {
        // `collection` includes the user's own folder: "ann/contacts" with "a.vcf" gives
        // "collection-root/ann/contacts/a.vcf" under the storage folder.
        return Storage() + "/collection-root/" + collection + "/" + name;
    }

    // Seeding, over plain HTTP as user "ann" unless told otherwise.
    int MakeAddressBook(const std::string& path, const std::string& name = std::string()) const
    {
        return Request("MKCOL", path,
                       "<?xml version=\"1.0\"?><d:mkcol xmlns:d=\"DAV:\" "
                       "xmlns:c=\"urn:ietf:params:xml:ns:carddav\">"
                       "<d:set><d:prop><d:resourcetype><d:collection/><c:addressbook/></d:resourcetype>" +
                           DisplayName(name) + "</d:prop></d:set></d:mkcol>",
                       "application/xml")
            .status;
    }
    // A calendar offering `components` ("VEVENT,VTODO"); all three when empty.
    int MakeCalendar(const std::string& path, const std::string& name = std::string(),
                     const std::string& components = std::string()) const
    {
        std::string offered;
        // Splits the list at its commas. For "VEVENT,VTODO" the first round takes 0 to 6 and moves
        // start to 7; the second finds no comma, takes 7 to 12 and sets start to 13, past the size
        // of 12, which ends the loop.
        std::size_t start = 0;
        while (!components.empty() && start <= components.size()) {
            const std::size_t comma = components.find(',', start);
            const std::size_t end = comma == std::string::npos ? components.size() : comma;
            offered += "<c:comp name=\"" + components.substr(start, end - start) + "\"/>";
            start = end + 1;
        }
        return Request("MKCOL", path,
                       "<?xml version=\"1.0\"?><d:mkcol xmlns:d=\"DAV:\" "
                       "xmlns:c=\"urn:ietf:params:xml:ns:caldav\">"
                       "<d:set><d:prop><d:resourcetype><d:collection/><c:calendar/></d:resourcetype>" +
                           DisplayName(name) +
                           (offered.empty() ? std::string()
                                            : "<c:supported-calendar-component-set>" + offered +
                                                  "</c:supported-calendar-component-set>") +
                           "</d:prop></d:set></d:mkcol>",
                       "application/xml")
            .status;
    }
    int MakeCollection(const std::string& path) const { return Request("MKCOL", path).status; }
    HttpAnswer Put(const std::string& path, const std::string& text) const
    {
        // Text without a vCard's opening line is sent as calendar data.
        const bool card = text.find("BEGIN:VCARD") != std::string::npos;
        return Request("PUT", path, text,
                       card ? "text/vcard; charset=utf-8" : "text/calendar; charset=utf-8");
    }
    HttpAnswer Get(const std::string& path) const { return Request("GET", path); }

    // One request over plain HTTP/1.0, blocking; status 0 when no answer came.
    HttpAnswer Request(const std::string& method, const std::string& path,
                       const std::string& body = std::string(),
                       const std::string& contentType = std::string(), const std::string& user = "ann") const
    {
        HttpAnswer answer;
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0)
            return answer;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(std::uint16_t(m_port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            ::close(fd);
            return answer;
        }
        // A user missing from the options is sent with an empty password rather than refused here,
        // so the server decides on the log-in.
        const auto password = m_options.users.find(user);
        const QByteArray credentials =
            QByteArray::fromStdString(user + ":" +
                                      (password == m_options.users.end() ? "" : password->second))
                .toBase64();
        // The slash before the path is added here, so callers pass "ann/contacts/" without one.
        // HTTP/1.0 lets the reply end when the server closes the connection, which is what the
        // receive loop below waits for.
        std::string request = method + " /" + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\nAuthorization: Basic " +
                              credentials.toStdString() +
                              "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
        if (!contentType.empty())
            request += "Content-Type: " + contentType + "\r\n";
        request += "\r\n" + body;
        std::size_t sent = 0;
        // A single send may take just part of the request, so the loop goes on from what was
        // accepted. MSG_NOSIGNAL turns a connection closed by the server into an error instead of
        // a SIGPIPE that would end the test program.
        while (sent < request.size()) {
            const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += std::size_t(n);
        }
        QByteArray reply;
        char buffer[65536];
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof(buffer), 0)) > 0;)
            reply.append(buffer, int(n));
        ::close(fd);
        const int headerEnd = reply.indexOf("\r\n\r\n");
        const QList<QByteArray> lines = reply.left(headerEnd).split('\n');
        if (lines.isEmpty())
            return answer;
        // "HTTP/1.0 201 Created" splits at its spaces, and the second piece gives 201. A line with
        // no second piece, or one that is not a number, gives 0.
        const QList<QByteArray> statusLine = lines.front().split(' ');
        answer.status = statusLine.size() > 1 ? statusLine[1].toInt() : 0;
        // Header names are compared in lower case because HTTP ignores their case. Five characters
        // are skipped for "etag:", and trimming also removes the carriage return left by splitting
        // at line feeds.
        for (const QByteArray& line : lines)
            if (line.toLower().startsWith("etag:"))
                answer.etag = line.mid(5).trimmed();
        answer.body = headerEnd < 0 ? QByteArray() : reply.mid(headerEnd + 4);
        return answer;
    }

private:
    static constexpr const char* kPython = "/usr/bin/python3";

    static std::string CertificateFolder()
    {
#ifdef KESTRIN_TEST_DATA
        // Joins two string literals at compile time, so the macro must be defined as a quoted
        // string.
        return KESTRIN_TEST_DATA "/pimstore/dav";
#else
        return std::string(); // outside the tests (benchmarks) there is no TLS server
#endif
    }

    static std::string DisplayName(const std::string& name)
    {
        // The name goes into the XML unescaped, so it must not contain characters such as "&" or
        // "<".
        return name.empty() ? std::string() : "<d:displayname>" + name + "</d:displayname>";
    }

    // Binds to port 0, which makes the system choose a free port, and reads the choice back with
    // getsockname. The socket is closed again so that the server can bind the port itself. Returns
    // 0 when a step fails.
    static int FreePort()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        int port = 0;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        if (fd >= 0)
            ::close(fd);
        return port;
    }

    // Tests for a listener by connecting and closing at once, without sending a request.
    bool Listening() const
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(std::uint16_t(m_port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool up = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        if (fd >= 0)
            ::close(fd);
        return up;
    }

    bool Run(std::string* problem)
    {
        m_process.setProgram(QString::fromLatin1(kPython));
        m_process.setArguments({QStringLiteral("-m"), QStringLiteral("radicale"), QStringLiteral("--config"),
                                QString::fromStdString(m_folder.File("config"))});
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // Appending keeps the output of earlier runs, and the merged channels put error output in
        // the same file, where Log reads it.
        m_process.setStandardOutputFile(QString::fromStdString(m_folder.File("log")), QIODevice::Append);
        m_process.start();
        if (!m_process.waitForStarted(10000)) {
            *problem = "radicale did not start: " + m_process.errorString().toStdString();
            return false;
        }
        // Up within a generous bound; this only keeps a broken set-up from waiting forever.
        for (int attempt = 0; attempt < 600; ++attempt) {
            if (Listening())
                return true;
            // The wait doubles as the pause between attempts: 600 attempts of up to 50 ms give
            // about 30 seconds. The state is checked first because waitForFinished returns false
            // for a process that has already ended.
            if (m_process.state() == QProcess::NotRunning || m_process.waitForFinished(50)) {
                std::ifstream log(m_folder.File("log"));
                *problem = "radicale ended: " + std::string(std::istreambuf_iterator<char>(log), {});
                return false;
            }
        }
        *problem = "radicale did not listen on port " + std::to_string(m_port);
        return false;
    }

    // Declared before m_process and so destroyed after it: the folder outlives the process that
    // writes to it.
    TempFolder m_folder;
    Options m_options;
    // 0 until Start has picked a port.
    int m_port = 0;
    QProcess m_process;
};
