// A server that sends bad things: malformed items among good ones (skipped and reported, the rest
// read), answers that are no multistatus, break off, declare entities, never come or never end,
// and the attacks of a hostile server (addresses outside a collection, tags that split headers,
// redirects, discovery without end). None of them stops the program or turns it against its user.
// Radicale refuses to store or serve such answers, so they come from a scripted server in a
// thread of this process.

#include "tests/platform/outlook/dav/DavFixture.h"

#include "platform/outlook/base/ContentHash.h"
#include "platform/outlook/dav/DavAccount.h"
#include "platform/outlook/automation/OutlookStandin.h"
#include "platform/outlook/dav/DavClient.h"
#include "platform/outlook/dav/DavDeletionJournal.h"
#include "platform/outlook/store/FileOps.h"

#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <zlib.h>

namespace {
// One request as the scripted server received it.
struct Request
{
    QByteArray method;
    QByteArray path;
    QByteArray head; // the request line and headers
};

// What the scripted server does with a request: sends `bytes` and closes, or keeps the
// connection going after them.
struct Reply
{
    enum Stream
    {
        Close,   // `bytes` is the whole answer; empty: none comes (the server stalls)
        Endless, // `bytes` opens a chunked answer whose chunks never end
        Drip,    // `bytes` opens an answer whose body comes one byte every 100 ms, forever
    };
    QByteArray bytes;
    Stream stream = Close;
    Reply(QByteArray answer = QByteArray(), Stream kind = Close) : bytes(std::move(answer)), stream(kind) {}
};

// Answers each request with what the handler gives for it, in a thread of its own: the client
// under test may block its own thread, and pimstore runs as another process. The handler runs in
// the server's thread while the client waits for its answer.
class ScriptedServer
{
public:
    using Handler = std::function<Reply(const Request&)>;

    explicit ScriptedServer(Handler handler) : m_handler(std::move(handler))
    {
        std::promise<quint16> port;
        // A QThread: only one of those has the event dispatcher that sockets need.
        m_thread.reset(QThread::create([this, &port] {
            QTcpServer server;
            server.listen(QHostAddress::LocalHost, 0);
            QObject::connect(&server, &QTcpServer::newConnection, [this, &server] {
                while (QTcpSocket* socket = server.nextPendingConnection())
                    Serve(socket);
            });
            QEventLoop loop;
            m_loop = &loop;
            port.set_value(server.serverPort());
            loop.exec();
        }));
        m_thread->start();
        m_port = port.get_future().get();
    }
    ~ScriptedServer()
    {
        QMetaObject::invokeMethod(m_loop, &QEventLoop::quit, Qt::QueuedConnection);
        m_thread->wait();
    }
    QString Url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(path);
    }
    quint16 Port() const { return m_port; }
    // The requests received so far.
    std::vector<Request> Received() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }

private:
    void Serve(QTcpSocket* socket)
    {
        auto received = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
            received->append(socket->readAll());
            const int headerEnd = received->indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            int length = 0;
            for (const QByteArray& line : received->left(headerEnd).split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toInt();
            if (received->size() < headerEnd + 4 + length)
                return;
            Request request;
            request.head = received->left(headerEnd);
            const QList<QByteArray> words = request.head.left(request.head.indexOf('\r')).split(' ');
            request.method = words.value(0);
            request.path = words.value(1);
            received->remove(0, headerEnd + 4 + length);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_received.push_back(request);
            }
            const Reply reply = m_handler(request);
            if (reply.bytes.isEmpty())
                return;
            socket->write(reply.bytes);
            if (reply.stream == Reply::Endless) {
                // Chunks as fast as the client takes them, with little kept here.
                const QByteArray chunk = "10000\r\n" + QByteArray(0x10000, 'x') + "\r\n";
                auto more = [socket, chunk] {
                    while (socket->state() == QAbstractSocket::ConnectedState &&
                           socket->bytesToWrite() < (1 << 20))
                        socket->write(chunk);
                };
                QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
                more();
            } else if (reply.stream == Reply::Drip) {
                auto* timer = new QTimer(socket);
                QObject::connect(timer, &QTimer::timeout, socket, [socket] { socket->write("x"); });
                timer->start(100);
            } else {
                socket->disconnectFromHost();
            }
        });
    }

    Handler m_handler;
    std::unique_ptr<QThread> m_thread;
    QEventLoop* m_loop = nullptr;
    quint16 m_port = 0;
    mutable std::mutex m_mutex;
    std::vector<Request> m_received;
};

QByteArray Answer(int status, const QByteArray& body, const char* encoding = nullptr)
{
    return "HTTP/1.1 " + QByteArray::number(status) + " Status\r\nContent-Type: application/xml\r\n" +
           (encoding ? "Content-Encoding: " + QByteArray(encoding) + "\r\n" : QByteArray()) +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

QByteArray Gzip(const QByteArray& text)
{
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray packed(int(deflateBound(&stream, uLong(text.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.constData()));
    stream.avail_in = uInt(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = uInt(packed.size());
    deflate(&stream, Z_FINISH);
    packed.resize(int(stream.total_out));
    deflateEnd(&stream);
    return packed;
}

QByteArray Multistatus(const QByteArray& responses)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<d:multistatus xmlns:d=\"DAV:\" "
           "xmlns:card=\"urn:ietf:params:xml:ns:carddav\">" +
           responses + "</d:multistatus>";
}

QByteArray Item(const QByteArray& name, const std::string& text)
{
    return "<d:response><d:href>/book/" + name + ".vcf</d:href><d:propstat><d:prop><d:getetag>\"" + name +
           "\"</d:getetag><card:address-data>" + QString::fromStdString(text).toHtmlEscaped().toUtf8() +
           "</card:address-data></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
}

// The address book itself, as discovery asks for it.
const QByteArray kBook = Multistatus(
    "<d:response><d:href>/book/</d:href><d:propstat><d:prop><d:resourcetype><d:collection/><card:addressbook/"
    ">"
    "</d:resourcetype><d:displayname>Book</d:displayname></d:prop><d:status>HTTP/1.1 200 OK</d:status>"
    "</d:propstat></d:response>");

const QByteArray kAnn = Item("ann", Contact("ann", "Ann Lee"));
const QByteArray kBob = Item("bob", Contact("bob", "Bob Ray"));

struct BadCase
{
    const char* what;
    QByteArray answer; // to the REPORT; empty: none comes
    HRESULT status;    // of Items.GetFirst
    QStringList read;
    const char* reported;           // a part of a reported line; null: nothing is reported
    const char* encoding = nullptr; // the answer's Content-Encoding
};

class DavBadServerTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        DavClient::SetAnswerTimeout(500);
    }
    void TearDown() override
    {
        DavClient::SetAnswerTimeout(0);
        StoreFixture::TearDown();
    }
    void WriteProfile(const QString& url) const
    {
        std::filesystem::create_directories(Home() + "/config/pimstore");
        std::ofstream(Home() + "/config/pimstore/profiles.ini")
            << "[Work]\nUrl=" << url.toStdString() << "\nUser=ann\n";
    }
    std::string DeletedItems() const { return Home() + "/data/pimstore/Work/Deleted Items"; }
    // The item copies in Deleted Items.
    std::vector<std::string> Copies() const
    {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(DeletedItems(), error))
            if (entry.path().filename().string()[0] != '.')
                names.push_back(entry.path().filename().string());
        return names;
    }
    bool JournalOpen() const { return !DavDeletionJournal(DeletedItems()).Pending().empty(); }
    DispatchRef LogOn(HRESULT* status) const
    {
        const DispatchRef nameSpace = NameSpace();
        *status = nameSpace.CallMethod(u"Logon", {DispatchRef::Text(QStringLiteral("Work")),
                                                  DispatchRef::Text(QStringLiteral("secret"))});
        return nameSpace;
    }
};
} // namespace

TEST_F(DavBadServerTest, BadItemsAndAnswersAreReportedAndTheRestIsRead)
{
    const std::string huge = Contact("huge", "Huge", "NOTE:" + std::string(17 << 20, 'x') + "\r\n");
    const BadCase cases[] = {
        {"no vCard",
         Multistatus(kAnn + Item("bad", "hello") + kBob),
         S_OK,
         {"Ann Lee", "Bob Ray"},
         "bad.vcf"},
        {"cut short",
         Multistatus(kAnn + Item("bad", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Cut\r\n") + kBob),
         S_OK,
         {"Ann Lee", "Bob Ray"},
         "bad.vcf"},
        {"empty vCard",
         Multistatus(kAnn + Item("bad", "BEGIN:VCARD\r\nEND:VCARD\r\n") + kBob),
         S_OK,
         {"Ann Lee", "Bob Ray"},
         "bad.vcf"},
        {"an event",
         Multistatus(kAnn + Item("bad", Event("e", "Event")) + kBob),
         S_OK,
         {"Ann Lee", "Bob Ray"},
         "bad.vcf"},
        {"too large", Multistatus(kAnn + Item("bad", huge) + kBob), S_OK, {"Ann Lee", "Bob Ray"}, "bad.vcf"},
        {"no data",
         Multistatus(
             kAnn +
             "<d:response><d:href>/book/bad.vcf</d:href><d:propstat><d:prop><card:address-data/></d:prop>"
             "<d:status>HTTP/1.1 404 Not Found</d:status></d:propstat></d:response>" +
             kBob),
         S_OK,
         {"Ann Lee", "Bob Ray"},
         "bad.vcf: the server sent no data for it"},
        {"cut off",
         Multistatus(kAnn + kBob).left(Multistatus(kAnn).size() + 40),
         S_OK,
         {"Ann Lee"},
         "not readable XML"},
        {"text behind",
         Multistatus(kAnn + kBob) + "<d:response>",
         S_OK,
         {"Ann Lee", "Bob Ray"},
         "not readable XML"},
        {"not XML", "{\"items\": []}", S_OK, {}, "not readable XML"},
        {"HTML", "<html><body>Welcome</body></html>", S_OK, {}, "not a WebDAV multistatus"},
        {"entities",
         "<?xml version=\"1.0\"?><!DOCTYPE d:multistatus [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
         "\"&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;\">]><d:multistatus xmlns:d=\"DAV:\">&c;</d:multistatus>",
         S_OK,
         {},
         "declares a DTD"},
        {"packed", Gzip(Multistatus(kAnn + kBob)), S_OK, {"Ann Lee", "Bob Ray"}, nullptr, "gzip"},
        {"broken packing",
         Gzip(Multistatus(kAnn + kBob)).left(100),
         E_FAIL,
         {},
         "the answer's gzip packing is broken",
         "gzip"},
        {"packed as asked not", Multistatus(kAnn + kBob), E_FAIL, {}, "which was not asked for", "br"},
        {"server error", QByteArray(), E_FAIL, {}, "HTTP 500"},
        {"stall", QByteArray(), E_FAIL, {}, "no answer within 0.5 seconds"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        const bool serverError = QByteArray(c.what) == "server error";
        ScriptedServer server([&](const Request& request) -> Reply {
            if (request.method == "PROPFIND")
                return Answer(207, kBook);
            if (serverError)
                return Answer(500, "<error/>");
            return c.answer.isEmpty() ? QByteArray() : Answer(207, c.answer, c.encoding);
        });
        WriteProfile(server.Url(QStringLiteral("book/")));
        ClearReports();
        HRESULT status = E_FAIL;
        const DispatchRef nameSpace = LogOn(&status);
        ASSERT_EQ(status, S_OK) << Reports().join('\n').toStdString();
        const DispatchRef folder = nameSpace.CallObject(u"GetDefaultFolder", {DispatchRef::Number(10)});
        EXPECT_EQ(folder.Text(u"Name"), QStringLiteral("Book"));
        const DispatchRef items = folder.Object(u"Items");
        QStringList read;
        DispatchRef item = items.CallObject(u"GetFirst", {}, &status);
        EXPECT_EQ(status, c.status);
        for (; item; item = items.CallObject(u"GetNext"))
            read << item.Text(u"FullName");
        EXPECT_EQ(read, c.read);
        if (c.reported)
            EXPECT_TRUE(Reported(QString::fromLatin1(c.reported))) << Reports().join('\n').toStdString();
        else
            EXPECT_EQ(Reports(), QStringList());
    }
}

// A server that takes the connection and never answers fails Logon, as one that is down does.
TEST_F(DavBadServerTest, AServerThatNeverAnswersFailsLogon)
{
    ScriptedServer server([](const Request&) { return Reply(); });
    WriteProfile(server.Url(QStringLiteral("book/")));
    HRESULT status = S_OK;
    LogOn(&status);
    EXPECT_EQ(status, E_FAIL);
    EXPECT_TRUE(Reported(QStringLiteral("no answer within 0.5 seconds")))
        << Reports().join('\n').toStdString();
}

// A resource holding two items (which a server should not keep) reads as both, and neither is
// deleted, since deleting the resource would take the other along.
TEST_F(DavBadServerTest, ItemsSharingOneResourceAreReadButNotDeleted)
{
    std::atomic<int> deletes{0};
    ScriptedServer server([&](const Request& request) -> Reply {
        if (request.method == "PROPFIND")
            return Answer(207, kBook);
        if (request.method == "DELETE") {
            ++deletes;
            return Answer(204, QByteArray());
        }
        return Answer(207, Multistatus(Item("pair", Contact("ann", "Ann Lee") + Contact("bob", "Bob Ray"))));
    });
    WriteProfile(server.Url(QStringLiteral("book/")));
    HRESULT status = E_FAIL;
    const DispatchRef nameSpace = LogOn(&status);
    ASSERT_EQ(status, S_OK) << Reports().join('\n').toStdString();
    const std::vector<DispatchRef> items =
        Items(nameSpace.CallObject(u"GetDefaultFolder", {DispatchRef::Number(10)}));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].CallMethod(u"Delete"), E_FAIL);
    EXPECT_EQ(deletes, 0);
    EXPECT_TRUE(Reported(QStringLiteral("the server keeps it together with other items")));
}

namespace {
// This process's resident memory, now and at its peak since ResetPeak (bytes).
qint64 MemoryLine(const char* name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(name, 0) == 0)
            return std::stoll(line.substr(std::strlen(name))) * 1024;
    return -1;
}
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

QByteArray Entry(const QByteArray& href, const QByteArray& etag, const std::string& text)
{
    return "<d:response><d:href>" + href + "</d:href><d:propstat><d:prop><d:getetag>" + etag +
           "</d:getetag><card:address-data>" + QString::fromStdString(text).toHtmlEscaped().toUtf8() +
           "</card:address-data></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
}

int Count(const std::vector<Request>& requests, const QByteArray& method)
{
    return int(std::count_if(requests.begin(), requests.end(),
                             [&](const Request& request) { return request.method == method; }));
}
} // namespace

// Answers that never end, whatever their framing, fail the read within the answer bound and the
// request's deadline, and the memory they take stays a small multiple of the bound.
TEST_F(DavBadServerTest, AnswersThatNeverEndFailWithinTheirBounds)
{
    const qint64 bound = qint64(16) << 20;
    DavClient::SetMaxAnswerSize(bound);
    DavClient::SetRequestDeadline(3000);
    const struct
    {
        const char* what;
        Reply reply;
        const char* reported;
    } cases[] = {
        {"endless chunks",
         Reply("HTTP/1.1 207 Multi\r\nContent-Type: application/xml\r\nTransfer-Encoding: chunked\r\n\r\n",
               Reply::Endless),
         "larger than"},
        {"a byte at a time", Reply("HTTP/1.1 207 Multi\r\nContent-Length: 100000\r\n\r\n<", Reply::Drip),
         "did not finish within 3 seconds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer server([&](const Request& request) -> Reply {
            return request.method == "PROPFIND" ? Reply(Answer(207, kBook)) : c.reply;
        });
        WriteProfile(server.Url(QStringLiteral("book/")));
        HRESULT status = E_FAIL;
        const DispatchRef nameSpace = LogOn(&status);
        ASSERT_EQ(status, S_OK) << Reports().join('\n').toStdString();
        const DispatchRef items =
            nameSpace.CallObject(u"GetDefaultFolder", {DispatchRef::Number(10)}).Object(u"Items");
        const qint64 before = MemoryLine("VmRSS:");
        ResetPeak();
        items.CallObject(u"GetFirst", {}, &status);
        const qint64 peak = MemoryLine("VmHWM:");
        RecordProperty(std::string(c.what) + " peak growth (MiB)", int((peak - before) >> 20));
        EXPECT_EQ(status, E_FAIL);
        EXPECT_TRUE(Reported(QString::fromLatin1(c.reported))) << Reports().join('\n').toStdString();
        EXPECT_LT(peak - before, 8 * bound) << "peak " << (peak >> 20) << " MiB";
    }
    DavClient::SetMaxAnswerSize(0);
    DavClient::SetRequestDeadline(0);
}

// One item far larger than any real one, in an answer under the answer bound: it is reported and
// skipped, the rest is read, and it is never held whole (nor copied over and over as it once was).
TEST_F(DavBadServerTest, AnItemLargerThanItsBoundIsNeverHeldWhole)
{
    const qint64 size = qint64(48) << 20;
    const QByteArray answer = Answer(
        207,
        Multistatus(kAnn + Item("huge", Contact("huge", "Huge", "NOTE:" + std::string(size, 'x') + "\r\n")) +
                    kBob));
    ScriptedServer server([&](const Request& request) -> Reply {
        return request.method == "PROPFIND" ? Reply(Answer(207, kBook)) : Reply(answer);
    });
    WriteProfile(server.Url(QStringLiteral("book/")));
    HRESULT status = E_FAIL;
    const DispatchRef nameSpace = LogOn(&status);
    ASSERT_EQ(status, S_OK) << Reports().join('\n').toStdString();
    const DispatchRef folder = nameSpace.CallObject(u"GetDefaultFolder", {DispatchRef::Number(10)});
    const qint64 before = MemoryLine("VmRSS:");
    ResetPeak();
    QStringList read;
    for (const DispatchRef& item : Items(folder))
        read << item.Text(u"FullName");
    const qint64 peak = MemoryLine("VmHWM:");
    RecordProperty("peak growth (MiB)", int((peak - before) >> 20));
    EXPECT_EQ(read, (QStringList{"Ann Lee", "Bob Ray"}));
    EXPECT_TRUE(Reported(QStringLiteral("huge.vcf: its data is larger than")))
        << Reports().join('\n').toStdString();
    // The server's copy in its socket and the client's one of the answer, with room to spare.
    EXPECT_LT(peak - before, 4 * size) << "peak " << ((peak - before) >> 20) << " MiB";
}

// The window's Cancel, from another thread: the request in flight stops, and so does every later
// one until the abort is cleared.
TEST_F(DavBadServerTest, AbortStopsARequestFromAnotherThread)
{
    ScriptedServer server([](const Request&) { return Reply(); });
    DavClient::SetAnswerTimeout(60000);
    const QUrl url(server.Url(QStringLiteral("book/")));
    DavClient client(url, QStringLiteral("ann"), QStringLiteral("secret"));
    std::thread cancel([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        client.Abort();
    });
    const DavResponse stopped = client.Send("PROPFIND", url);
    cancel.join();
    EXPECT_FALSE(stopped.Answered());
    EXPECT_EQ(stopped.problem, QStringLiteral("cancelled"));
    const DavResponse later = client.Send("PROPFIND", url);
    EXPECT_TRUE(later.refused);
    EXPECT_EQ(server.Received().size(), 1u);
}

// What the program calls when the user leaves during a long wait: every server request in flight
// stops, and the account's later requests are refused.
TEST_F(DavBadServerTest, AbortRequestsStopsTheAccountsRequestInFlight)
{
    ScriptedServer server([](const Request&) { return Reply(); }); // never answers
    DavClient::SetAnswerTimeout(60000);
    const QUrl url(server.Url(QStringLiteral("book/")));
    DavClient client(url, QStringLiteral("ann"), QStringLiteral("secret"));
    std::thread cancel([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        OutlookStandin::AbortRequests();
    });
    const DavResponse stopped = client.Send("PROPFIND", url);
    cancel.join();
    EXPECT_FALSE(stopped.Answered());
    EXPECT_EQ(stopped.problem, QStringLiteral("cancelled"));
    EXPECT_TRUE(client.Send("PROPFIND", url).refused);
}

// Items whose address lies outside their collection (or on another port or host), whose ETag is
// no entity tag, or whose address is listed twice with different texts, are reported and never
// deleted; the good item beside them is.
TEST_F(DavBadServerTest, HostileAddressesAndTagsAreNeverDeleted)
{
    const std::string vic = Contact("vic", "Vic Tim");
    const struct
    {
        const char* what;
        QByteArray entries; // beside Ann's, with `PORT` standing for the server's port
        const char* reported;
    } cases[] = {
        {"dot segments", Entry("../other/victim.vcf", "\"v\"", vic), "outside"},
        {"encoded dot segments", Entry("/book/%2e%2e/other/enc.vcf", "\"v\"", vic), "outside"},
        {"encoded slash", Entry("/book/..%2Fother/enc.vcf", "\"v\"", vic), "outside"},
        {"another port", Entry("http://127.0.0.1:1/book/vic.vcf", "\"v\"", vic), "outside"},
        {"another host", Entry("http://127.0.0.2:PORT/book/vic.vcf", "\"v\"", vic), "outside"},
        {"another scheme", Entry("https://127.0.0.1:PORT/book/vic.vcf", "\"v\"", vic), "outside"},
        {"CR LF in the ETag",
         Entry("/book/vic.vcf", "\"x\"&#13;&#10;X-Injected: yes&#13;&#10;If-Match: *", vic), "no valid ETag"},
        {"unquoted ETag", Entry("/book/vic.vcf", "vic", vic), "no valid ETag"},
        {"listed twice",
         Entry("/book/vic.vcf", "\"a\"", vic) + Entry("/book/vic.vcf", "\"b\"", Contact("vic", "Vic Other")),
         "listed twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray entries = c.entries;
        ScriptedServer server([&](const Request& request) -> Reply {
            if (request.method == "PROPFIND")
                return Answer(207, kBook);
            if (request.method == "DELETE")
                return Answer(204, QByteArray());
            return Answer(207, Multistatus(kAnn + entries));
        });
        entries.replace("PORT", QByteArray::number(server.Port()));
        WriteProfile(server.Url(QStringLiteral("book/")));
        ClearReports();
        HRESULT status = E_FAIL;
        const DispatchRef nameSpace = LogOn(&status);
        ASSERT_EQ(status, S_OK) << Reports().join('\n').toStdString();
        for (const DispatchRef& item :
             Items(nameSpace.CallObject(u"GetDefaultFolder", {DispatchRef::Number(10)}))) {
            const HRESULT deleted = item.CallMethod(u"Delete");
            EXPECT_EQ(SUCCEEDED(deleted), item.Text(u"FullName") == QStringLiteral("Ann Lee"))
                << item.Text(u"FullName").toStdString();
        }
        QByteArrayList deletes;
        for (const Request& request : server.Received()) {
            EXPECT_FALSE(request.head.contains("X-Injected")) << request.head.toStdString();
            if (request.method == "DELETE")
                deletes << request.path;
        }
        EXPECT_EQ(deletes, QByteArrayList{"/book/ann.vcf"});
        EXPECT_TRUE(Reported(QString::fromLatin1(c.reported))) << Reports().join('\n').toStdString();
    }
}

// Only 200, 204, or a 207 whose only status is a success, delete an item; a redirect is not
// followed. Any other answer withdraws the copy and closes the journal entry.
TEST_F(DavBadServerTest, OnlyASuccessDeletes)
{
    const QByteArray locked =
        Multistatus("<d:response><d:href>/book/ann.vcf</d:href><d:status>HTTP/1.1 423 Locked"
                    "</d:status></d:response>");
    const QByteArray gone = Multistatus("<d:response><d:href>/book/ann.vcf</d:href><d:status>HTTP/1.1 200 OK"
                                        "</d:status></d:response>");
    const QByteArray see = "HTTP/1.1 303 See Other\r\nLocation: /book/bob.vcf\r\nContent-Length: 0\r\n\r\n";
    const QByteArray again = "HTTP/1.1 307 Again\r\nLocation: /book/ann.vcf\r\nContent-Length: 0\r\n\r\n";
    const struct
    {
        const char* what;
        QByteArray answer;
        bool done;
    } cases[] = {
        {"204", Answer(204, QByteArray()), true},
        {"200", Answer(200, QByteArray()), true},
        {"202", Answer(202, QByteArray()), false},
        {"207 holding 423", Answer(207, locked), false},
        {"207 holding 200", Answer(207, gone), true},
        {"303", see, false},
        {"307", again, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(DeletedItems());
        ScriptedServer server([&](const Request& request) -> Reply {
            if (request.method == "PROPFIND")
                return Answer(207, kBook);
            if (request.method == "DELETE")
                return c.answer;
            return Answer(207, Multistatus(kAnn));
        });
        WriteProfile(server.Url(QStringLiteral("book/")));
        HRESULT status = E_FAIL;
        const DispatchRef nameSpace = LogOn(&status);
        ASSERT_EQ(status, S_OK) << Reports().join('\n').toStdString();
        const std::vector<DispatchRef> items =
            Items(nameSpace.CallObject(u"GetDefaultFolder", {DispatchRef::Number(10)}));
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(SUCCEEDED(items[0].CallMethod(u"Delete")), c.done);
        EXPECT_EQ(Count(server.Received(), "DELETE"), 1);
        EXPECT_EQ(Copies().size(), c.done ? 1u : 0u);
        EXPECT_FALSE(JournalOpen());
    }
}

// "localhost" counts as this computer only where it connects: led elsewhere, nothing is sent,
// and a DELETE the client refuses to send withdraws the copy and closes its journal entry.
TEST_F(DavBadServerTest, LocalhostCountsOnlyWhereItConnects)
{
    ScriptedServer server([&](const Request& request) -> Reply {
        if (request.method == "PROPFIND")
            return Answer(207, kBook);
        if (request.method == "DELETE")
            return Answer(204, QByteArray());
        return Answer(207, Multistatus(kAnn));
    });
    const QByteArray elsewhere = "localhost:" + QByteArray::number(server.Port()) + ":192.0.2.1";
    WriteProfile(QStringLiteral("http://localhost:%1/book/").arg(server.Port()));
    DavClient::PinAddress(elsewhere);
    HRESULT status = S_OK;
    LogOn(&status);
    EXPECT_EQ(status, E_ACCESSDENIED);
    EXPECT_TRUE(server.Received().empty());
    EXPECT_TRUE(Reported(QStringLiteral("not a loopback address"))) << Reports().join('\n').toStdString();

    DavClient::PinAddress(QByteArray());
    const DispatchRef nameSpace = LogOn(&status);
    ASSERT_EQ(status, S_OK) << Reports().join('\n').toStdString();
    const std::vector<DispatchRef> items =
        Items(nameSpace.CallObject(u"GetDefaultFolder", {DispatchRef::Number(10)}));
    ASSERT_EQ(items.size(), 1u);
    DavClient::PinAddress(elsewhere);
    EXPECT_TRUE(FAILED(items[0].CallMethod(u"Delete")));
    DavClient::PinAddress(QByteArray());
    EXPECT_EQ(Count(server.Received(), "DELETE"), 0);
    EXPECT_TRUE(Copies().empty());
    EXPECT_FALSE(JournalOpen());
}

// No key of a profile may hold credentials: the profile is refused before anything is sent, and
// the password shows nowhere.
TEST_F(DavBadServerTest, CredentialsInAnyProfileKeyAreRefused)
{
    ScriptedServer server([](const Request& request) -> Reply {
        return request.method == "PROPFIND" ? Reply(Answer(207, kBook))
                                            : Reply(Answer(207, Multistatus(kAnn)));
    });
    const QString credentialed = server.Url(QStringLiteral("book/")).replace("://", "://ann:hunter2@");
    for (const char* key : {"Contacts", "Calendar", "Tasks", "Notes"}) {
        for (const QString& value : {credentialed, credentialed.mid(5)}) {
            SCOPED_TRACE(std::string(key) + "=" + value.toStdString());
            std::filesystem::create_directories(Home() + "/config/pimstore");
            std::ofstream(Home() + "/config/pimstore/profiles.ini")
                << "[Work]\nUrl=" << server.Url(QStringLiteral("book/")).toStdString() << "\nUser=ann\n"
                << key << "=" << value.toStdString() << "\n";
            ClearReports();
            HRESULT status = S_OK;
            LogOn(&status);
            EXPECT_EQ(status, E_ACCESSDENIED);
            EXPECT_TRUE(
                Reported(QString::fromLatin1(key) + QStringLiteral("= holds a user name or password")))
                << Reports().join('\n').toStdString();
            EXPECT_FALSE(Reports().join('\n').contains("hunter2"));
        }
    }
    EXPECT_TRUE(server.Received().empty());
}

// Discovery over a share of plain collections, each holding more, stops at its cap on requests
// and says so.
TEST_F(DavBadServerTest, DiscoveryStopsAtItsRequestCap)
{
    ScriptedServer server([](const Request& request) -> Reply {
        QByteArray responses = "<d:response><d:href>" + request.path +
                               "</d:href><d:propstat><d:prop><d:resourcetype>"
                               "<d:collection/></d:resourcetype></d:prop><d:status>HTTP/1.1 200 OK</d:status>"
                               "</d:propstat></d:response>";
        for (int i = 0; i < 8 && request.head.contains("Depth: 1"); ++i)
            responses += "<d:response><d:href>" + request.path + "c" + QByteArray::number(i) +
                         "/</d:href><d:propstat><d:prop><d:resourcetype><d:collection/></d:resourcetype>"
                         "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
        return Answer(207, Multistatus(responses));
    });
    WriteProfile(server.Url(QStringLiteral("share/")));
    HRESULT status = E_FAIL;
    LogOn(&status);
    EXPECT_LE(Count(server.Received(), "PROPFIND"), DavAccount::MaxDiscoveryRequests);
    EXPECT_TRUE(Reported(QStringLiteral("stopped looking for collections after")))
        << Reports().join('\n').toStdString();
}

// A journal entry is checked as a server's answer is before Logon replays it: an ETag that could
// split the header, or an address off the account's server, drops the entry with nothing sent.
TEST_F(DavBadServerTest, AJournalEntryIsReplayedOnlyAsAServerAnswerWouldBeSent)
{
    ScriptedServer server([](const Request& request) -> Reply {
        if (request.method == "PROPFIND")
            return Answer(207, kBook);
        return Answer(204, QByteArray());
    });
    const std::pair<QByteArray, QByteArray> entries[] = {
        {server.Url(QStringLiteral("book/ann.vcf")).toUtf8(), "\"x\"\r\nX-Injected: yes\r\nIf-Match: *"},
        {"http://127.0.0.1:1/book/ann.vcf", "\"x\""},
    };
    for (const auto& [url, etag] : entries) {
        SCOPED_TRACE(url.toStdString() + " " + etag.toStdString());
        std::filesystem::remove_all(DeletedItems());
        std::filesystem::create_directories(DeletedItems());
        const std::string text = Contact("ann", "Ann Lee");
        std::string copy;
        QString problem;
        ASSERT_TRUE(FileOps::WriteNew(DeletedItems(), "ann.vcf", text, &copy, &problem));
        DavPendingDeletion deletion;
        deletion.url = url;
        deletion.etag = etag;
        deletion.copy = copy;
        deletion.hash = ContentHash::Of(text);
        {
            DavDeletionJournal journal(DeletedItems());
            ASSERT_TRUE(journal.Begin(&deletion, &problem)) << problem.toStdString();
        }
        WriteProfile(server.Url(QStringLiteral("book/")));
        ClearReports();
        HRESULT status = E_FAIL;
        LogOn(&status);
        ASSERT_EQ(status, S_OK) << Reports().join('\n').toStdString();
        EXPECT_EQ(Count(server.Received(), "DELETE"), 0);
        EXPECT_FALSE(JournalOpen());
        EXPECT_EQ(Copies(), std::vector<std::string>{"ann.vcf"}); // the copy stays
        EXPECT_TRUE(Reported(QStringLiteral("dropped an unfinished deletion of")))
            << Reports().join('\n').toStdString();
    }
}

// pimstore dump fails (exit status 1) when a folder cannot be read.
TEST_F(DavBadServerTest, PimstoreFailsWhenAFolderCannotBeRead)
{
    const QByteArray elsewhere =
        "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/book/\r\nContent-Length: 0\r\n\r\n";
    for (const QByteArray& answer : {Answer(401, QByteArray()), elsewhere}) {
        ScriptedServer server([&](const Request& request) -> Reply {
            return request.method == "PROPFIND" ? Reply(Answer(207, kBook)) : Reply(answer);
        });
        WriteProfile(server.Url(QStringLiteral("book/")));
        const ToolRun dump = Pimstore({"dump", "Work", "contacts", "--password-stdin"}, "secret\n");
        EXPECT_EQ(dump.status, 1) << answer.toStdString() << dump.err.toStdString();
        EXPECT_TRUE(dump.err.contains("contacts")) << dump.err.toStdString();
    }
}
