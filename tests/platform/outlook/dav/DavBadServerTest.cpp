// A server that sends bad things: malformed items among good ones (skipped and reported, the rest
// read), answers that are no multistatus, break off, declare entities or never come. None of them
// stops the program. Radicale refuses to store or serve malformed items, so these answers come
// from a scripted server in this process, which the stand-in's event loop serves.

#include "tests/platform/outlook/dav/DavFixture.h"

#include "platform/outlook/dav/DavClient.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <zlib.h>

namespace {
// Answers each request with what the handler gives for its method; an empty answer is never
// sent (the server stalls).
class ScriptedServer
{
public:
    using Handler = std::function<QByteArray(const QByteArray& method)>;

    explicit ScriptedServer(Handler handler) : m_handler(std::move(handler))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                Serve(socket);
        });
    }
    QString Url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_server.serverPort()).arg(path);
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
            const QByteArray method = received->left(received->indexOf(' '));
            received->clear();
            const QByteArray answer = m_handler(method);
            if (answer.isEmpty())
                return;
            socket->write(answer);
            socket->disconnectFromHost();
        });
    }

    Handler m_handler;
    QTcpServer m_server;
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
        ScriptedServer server([&](const QByteArray& method) -> QByteArray {
            if (method == "PROPFIND")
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
    ScriptedServer server([](const QByteArray&) { return QByteArray(); });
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
    int deletes = 0;
    ScriptedServer server([&](const QByteArray& method) -> QByteArray {
        if (method == "PROPFIND")
            return Answer(207, kBook);
        if (method == "DELETE") {
            ++deletes;
            return Answer(204, QByteArray());
        }
        return Answer(207, Multistatus(Item("pair", Contact("ann", "Ann Lee") + Contact("bob", "Bob Ray"))));
    });
    WriteProfile(server.Url(QStringLiteral("book/")));
    HRESULT status = E_FAIL;
    const DispatchRef nameSpace = LogOn(&status);
    ASSERT_EQ(status, S_OK);
    const std::vector<DispatchRef> items =
        Items(nameSpace.CallObject(u"GetDefaultFolder", {DispatchRef::Number(10)}));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].CallMethod(u"Delete"), E_FAIL);
    EXPECT_EQ(deletes, 0);
    EXPECT_TRUE(Reported(QStringLiteral("the server keeps it together with other items")));
}
