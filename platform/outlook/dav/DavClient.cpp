/*
 * Sends a WebDAV request through libcurl and returns its status, chosen headers and unpacked body,
 * or the problem that stopped it. Send checks the headers and the address of each hop, and follows
 * redirects itself by calling Perform once per hop. Perform runs the transfer in a worker thread,
 * whose callbacks fill a Transfer, while the calling thread keeps its event loop running and then
 * turns the outcome into a DavResponse. The limits and the pinned address are shared by the whole
 * process, and each client registers itself in g_live so that AbortAll can reach it.
 */
#include "platform/outlook/dav/DavClient.h"

#include "platform/outlook/dav/DavChecks.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <mutex>
#include <set>
#include <QHostAddress>
#include <QThread>

#include <curl/curl.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>

namespace {
// 512 MB, or 536870912 bytes. The limit is applied to the bytes received and again to the unpacked
// text.
constexpr qint64 kDefaultMaxAnswerSize = qint64(512) << 20;
constexpr int kDefaultAnswerTimeout = 60000;
// Half an hour for one hop as a whole, however steadily its bytes arrive; the answer timeout above
// measures silence instead.
constexpr int kDefaultRequestDeadline = 30 * 60000;
constexpr int kMaxRedirects = 5;
// How often the transfer loop looks at the abort flag and the clocks.
constexpr int kPollMilliseconds = 50;

std::atomic<qint64> g_maxAnswerSize{kDefaultMaxAnswerSize};
std::atomic<int> g_answerTimeout{kDefaultAnswerTimeout};
std::atomic<int> g_requestDeadline{kDefaultRequestDeadline};
// Guards g_pin, which as a QByteArray cannot be atomic like the three limits.
std::mutex g_pinMutex;
QByteArray g_pin;

// The statuses Send follows when a Location comes with them. Other 3xx answers, such as 304, go
// back to the caller as they are.
bool IsRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The form of an address used in messages: a user name or password written into it is left out.
QString Shown(const QUrl& url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo);
}

QString Seconds(int milliseconds)
{
    return QString::number(milliseconds / 1000.0);
}

// Unpacks a gzip answer, refusing more than `limit` bytes of it unpacked (a small answer can
// unpack to gigabytes).
bool Gunzip(const QByteArray& packed, qint64 limit, QByteArray* text, QString* problem)
{
    // Adding 16 to the window size makes zlib expect a gzip header and checksum rather than its
    // own format.
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        *problem = QStringLiteral("cannot unpack the answer");
        return false;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    stream.avail_in = uInt(packed.size());
    text->clear();
    char buffer[65536];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof(buffer);
        result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END)
            break;
        // What was unpacked is appended before the size is checked, so the text can pass the limit
        // by at most one buffer (64 KB) before it is dropped. An answer cut short makes inflate
        // run out of input and return an error, which ends the loop as broken packing.
        text->append(buffer, int(sizeof(buffer) - stream.avail_out));
        if (text->size() > limit) {
            result = Z_MEM_ERROR;
            *problem = QStringLiteral("the answer is larger than %1 MB").arg(limit >> 20);
            break;
        }
    }
    inflateEnd(&stream);
    if (result == Z_STREAM_END)
        return true;
    if (problem->isEmpty())
        *problem = QStringLiteral("the answer's gzip packing is broken");
    text->clear();
    return false;
}

// What one transfer gathers, shared with libcurl's callbacks in the transfer's thread.
struct Transfer
{
    qint64 limit = 0;
    qint64 received = 0;
    bool tooLarge = false;
    bool plain = false;          // plain HTTP: connections only to loopback addresses
    bool connectRefused = false; // a connection went to some other address
    QByteArray body;
    QByteArray etag;
    QByteArray location;
    QByteArray encoding;
    // Moved forward by Count and compared with the answer timeout in Perform's loop. Both happen
    // in the worker thread, so no lock is needed.
    std::chrono::steady_clock::time_point lastByte;
};

// Counts header and body bytes alike, so endless headers reach the limit as well. The total is not
// reset when a second answer follows a 401. On false the callbacks return 0 instead of the byte
// count, which libcurl takes as an error and ends the transfer.
bool Count(Transfer* transfer, std::size_t bytes)
{
    transfer->lastByte = std::chrono::steady_clock::now();
    transfer->received += qint64(bytes);
    if (transfer->received > transfer->limit) {
        transfer->tooLarge = true;
        return false;
    }
    return true;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    if (!Count(transfer, bytes))
        return 0; // ends the transfer
    transfer->body.append(data, int(bytes));
    return bytes;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    if (!Count(transfer, bytes))
        return 0;
    const QByteArray line = QByteArray(data, int(bytes)).trimmed();
    // A new status line starts another answer (after a 401 challenge or a 100): only the last
    // one's headers count.
    if (line.startsWith("HTTP/")) {
        transfer->etag.clear();
        transfer->location.clear();
        transfer->encoding.clear();
        return bytes;
    }
    const int colon = line.indexOf(':');
    // The blank line that ends the headers has no colon and is passed over here, as is a line with
    // an empty name.
    if (colon <= 0)
        return bytes;
    const QByteArray name = line.left(colon).trimmed().toLower();
    const QByteArray value = line.mid(colon + 1).trimmed();
    if (name == "etag")
        transfer->etag = value;
    else if (name == "location")
        transfer->location = value;
    else if (name == "content-encoding")
        transfer->encoding = value.toLower();
    return bytes;
}

bool LoopbackAddress(const sockaddr* address)
{
    if (address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        return (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
    }
    if (address->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        return IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr);
    }
    return false;
}

// Plain HTTP connects only to loopback addresses, whatever a name resolved to.
curl_socket_t OnOpenSocket(void* user, curlsocktype, curl_sockaddr* address)
{
    auto* transfer = static_cast<Transfer*>(user);
    // This runs once libcurl has resolved the name, so a "localhost" that SafeTransport let
    // through is judged by the address it really led to. The flag lets Perform give this reason
    // instead of a general connection error.
    if (transfer->plain && !LoopbackAddress(&address->addr)) {
        transfer->connectRefused = true;
        return CURL_SOCKET_BAD;
    }
    // SOCK_CLOEXEC keeps the connection from being inherited by programs this process starts.
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

bool CertificateError(CURLcode code)
{
    return code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CACERT_BADFILE ||
           code == CURLE_SSL_CERTPROBLEM || code == CURLE_SSL_CONNECT_ERROR ||
           code == CURLE_SSL_ISSUER_ERROR || code == CURLE_SSL_PINNEDPUBKEYNOTMATCH;
}
} // namespace

namespace {
// Every client alive in the process, so that one call can stop them all (the window's Cancel).
std::mutex g_liveLock;
// Holds plain pointers without owning them: the constructor adds a client and the destructor takes
// it out, both under g_liveLock.
std::set<DavClient*> g_live;
} // namespace

DavClient::DavClient(QUrl home, QString user, QString password)
    : m_home(std::move(home)), m_user(std::move(user)), m_password(std::move(password))
{
    // libcurl's global setup has to come before its first handle and must not run twice at once,
    // so whichever client is made first does it for the process.
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    const std::lock_guard<std::mutex> lock(g_liveLock);
    g_live.insert(this);
}

DavClient::~DavClient()
{
    // Waits for a running AbortAll to finish, so that it never calls a client that is already
    // gone.
    const std::lock_guard<std::mutex> lock(g_liveLock);
    g_live.erase(this);
}

void DavClient::AbortAll()
{
    // The lock is held during the calls and is not recursive, so Abort must not create or destroy
    // a client.
    const std::lock_guard<std::mutex> lock(g_liveLock);
    for (DavClient* client : g_live)
        client->Abort();
}

qint64 DavClient::MaxAnswerSize()
{
    return g_maxAnswerSize;
}

void DavClient::SetMaxAnswerSize(qint64 bytes)
{
    // Zero or a negative value restores the default, as in the two setters below. Perform copies
    // the limits when it starts, so a change applies from the next hop on and not to a transfer
    // under way.
    g_maxAnswerSize = bytes > 0 ? bytes : kDefaultMaxAnswerSize;
}

int DavClient::AnswerTimeout()
{
    return g_answerTimeout;
}

void DavClient::SetAnswerTimeout(int milliseconds)
{
    g_answerTimeout = milliseconds > 0 ? milliseconds : kDefaultAnswerTimeout;
}

int DavClient::RequestDeadline()
{
    return g_requestDeadline;
}

void DavClient::SetRequestDeadline(int milliseconds)
{
    g_requestDeadline = milliseconds > 0 ? milliseconds : kDefaultRequestDeadline;
}

void DavClient::PinAddress(const QByteArray& entry)
{
    // The entry is handed to CURLOPT_RESOLVE as it stands, so it must have libcurl's form
    // host:port:address. An empty entry ends the pinning.
    std::lock_guard<std::mutex> lock(g_pinMutex);
    g_pin = entry;
}

bool DavClient::IsLoopback(const QString& host)
{
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool DavClient::SafeTransport(const QUrl& url, QString* why)
{
    if (!url.isValid() || url.host().isEmpty()) {
        *why = QStringLiteral("\"%1\" is not a server address").arg(Shown(url));
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme == QLatin1String("http")) {
        // "localhost" only provisionally: the connection checks where it really leads.
        if (IsLoopback(url.host()) ||
            url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
            return true;
        *why = QStringLiteral("%1 is not encrypted: a server account's password goes only over https, "
                              "or over http to this computer")
                   .arg(Shown(url));
        return false;
    }
    *why = QStringLiteral("%1 is neither an https nor an http address").arg(Shown(url));
    return false;
}

bool DavClient::SameOrigin(const QUrl& url) const
{
    // A missing port is replaced by the scheme's default on both sides, so an https address
    // without a port matches a home that names 443, and one naming 8443 does not.
    const int defaultPort = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
    const int homeDefault =
        m_home.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
    return url.scheme().compare(m_home.scheme(), Qt::CaseInsensitive) == 0 &&
           url.host().compare(m_home.host(), Qt::CaseInsensitive) == 0 &&
           url.port(defaultPort) == m_home.port(homeDefault);
}

DavResponse DavClient::Send(const QByteArray& method, const QUrl& url, const QByteArray& body,
                            const Headers& headers)
{
    DavResponse response;
    response.url = url;
    // `refused` tells the caller that nothing reached the server. It stays set on the returns
    // before the first Perform, whose own response then replaces it.
    response.refused = true; // until a request goes out
    for (const auto& [name, value] : headers) {
        if (!DavChecks::Header(name, value)) {
            response.problem =
                QStringLiteral("a header of the request to %1 holds a control character").arg(Shown(url));
            return response;
        }
    }
    QUrl target = url;
    for (int hop = 0;; ++hop) {
        if (m_aborted) {
            response.problem = QStringLiteral("cancelled");
            return response;
        }
        // Set ahead of the two checks so that either return carries it, and cleared once both have
        // passed.
        response.unsafeAddress = true;
        if (!SafeTransport(target, &response.problem))
            return response;
        if (!SameOrigin(target)) {
            response.problem = QStringLiteral("%1 is not on the account's server %2")
                                   .arg(Shown(target), Shown(m_home.adjusted(QUrl::RemovePath)));
            return response;
        }
        response.unsafeAddress = false;
        const bool earlierHop = hop > 0;
        // The whole response is replaced, so after redirects its url is the address that answered
        // last, not the one the caller gave.
        response = Perform(method, target, body, headers);
        // A refusal on a redirect still follows a request that went out.
        response.refused = response.refused && !earlierHop;
        if (!IsRedirect(response.status) || response.location.isEmpty())
            return response;
        // A DELETE goes where it was meant or nowhere: a redirect would delete something else.
        if (method == "DELETE") {
            response.problem =
                QStringLiteral("the server redirected the deletion to %1, which is not followed")
                    .arg(QString::fromLatin1(response.location));
            return response;
        }
        // Checked before following, so with a limit of 5 the hops 0 to 5 make at most six
        // requests; a redirect answering the sixth ends here.
        if (hop == kMaxRedirects) {
            response.problem = QStringLiteral("too many redirects");
            return response;
        }
        // A relative Location is resolved against the hop just asked: from /a/b, "../c/" leads to
        // /c/.
        const QUrl next = target.resolved(QUrl::fromEncoded(response.location));
        if (!SafeTransport(next, &response.problem) || !SameOrigin(next)) {
            if (response.problem.isEmpty())
                response.problem = QStringLiteral("%1 redirected to %2, which is not on the account's server")
                                       .arg(Shown(target), Shown(next));
            // The redirect's own status is dropped so that it is not taken for an answer to the
            // request. `refused` stays as Perform left it, since a request did go out.
            response.status = 0;
            return response;
        }
        // The next hop repeats the same method, body and headers, also after a 303, so a PROPFIND
        // or REPORT does not turn into a GET.
        target = next;
    }
}

DavResponse DavClient::Perform(const QByteArray& method, const QUrl& url, const QByteArray& body,
                               const Headers& headers)
{
    DavResponse response;
    response.url = url;
    Transfer transfer;
    transfer.limit = g_maxAnswerSize;
    transfer.plain = url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0;
    const int silence = g_answerTimeout;
    const int deadline = g_requestDeadline;

    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    if (!easy || !multi) {
        curl_easy_cleanup(easy);
        curl_multi_cleanup(multi);
        response.problem = QStringLiteral("cannot start a request");
        response.refused = true;
        return response;
    }
    const QByteArray address = url.toEncoded();
    const QByteArray user = m_user.toUtf8();
    const QByteArray password = m_password.toUtf8();
    char error[CURL_ERROR_SIZE] = {};
    curl_slist* list = nullptr;
    for (const auto& [name, value] : headers)
        list = curl_slist_append(list, (name + ": " + value).constData());
    // Answers are unpacked here, with a bound on their unpacked size, rather than by libcurl.
    list = curl_slist_append(list, "Accept-Encoding: gzip");
    // An empty Expect takes out the header libcurl may add for larger bodies, which would make it
    // wait for the server's 100 before sending them.
    list = curl_slist_append(list, "Expect:");
    curl_slist* pinned = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_pinMutex);
        if (!g_pin.isEmpty())
            pinned = curl_slist_append(nullptr, g_pin.constData());
    }

    curl_easy_setopt(easy, CURLOPT_URL, address.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L); // each hop is checked in Send
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.constData());
    if (!body.isEmpty()) {
        // libcurl keeps this pointer rather than a copy; the caller's body outlives the transfer
        // because Perform joins the worker before it returns. CUSTOMREQUEST above replaces the
        // POST this option would otherwise send.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.constData());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Kestrin-pimstore");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for its timeouts, which would not suit a process with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(silence));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(deadline));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, OnOpenSocket);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, &transfer);
    if (pinned)
        curl_easy_setopt(easy, CURLOPT_RESOLVE, pinned);
    if (!m_user.isEmpty()) {
        // Sent only in answer to the server's challenge, once: a refusal ends with its 401.
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC | CURLAUTH_DIGEST));
        curl_easy_setopt(easy, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, password.constData());
    }
    curl_multi_add_handle(multi, easy);

    // The transfer runs in a thread of its own; this one keeps its event loop going meanwhile.
    enum class End
    {
        Finished,
        Aborted,
        Silent,
        Late,
    };
    End end = End::Finished;
    CURLcode code = CURLE_OK;
    std::atomic<bool> done{false};
    QEventLoop* loop = nullptr;
    std::unique_ptr<QEventLoop> ownLoop;
    // Without a Qt application there are no events to serve, and the caller simply waits in join.
    if (QCoreApplication::instance()) {
        ownLoop = std::make_unique<QEventLoop>();
        loop = ownLoop.get();
    }
    std::thread worker([&] {
        const auto start = std::chrono::steady_clock::now();
        // Silence is counted from the start, so a server that never sends a byte runs into the
        // timeout too.
        transfer.lastByte = start;
        int running = 1;
        while (running) {
            curl_multi_perform(multi, &running);
            if (!running)
                break;
            const auto now = std::chrono::steady_clock::now();
            if (m_aborted) {
                end = End::Aborted;
                break;
            }
            if (now - transfer.lastByte > std::chrono::milliseconds(silence)) {
                end = End::Silent;
                break;
            }
            if (now - start > std::chrono::milliseconds(deadline)) {
                end = End::Late;
                break;
            }
            // Returns early when the connection has something to do, otherwise after 50 ms, which
            // bounds how long an abort goes unnoticed here.
            curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr);
        }
        int left = 0;
        // A loop left early has no finished message, so `code` keeps CURLE_OK; that is why
        // `finished` below looks at `end` as well.
        while (CURLMsg* message = curl_multi_info_read(multi, &left))
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
                code = message->data.result;
        // Set before the quit is queued. If the caller already sees it, exec is skipped; if the
        // worker ends between that check and exec, the queued quit is still delivered once the
        // loop runs, where a direct call would be lost.
        done = true;
        if (loop)
            QMetaObject::invokeMethod(loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // The window stays live meanwhile: its busy state drops every input but Cancel and the close
    // box, which abort the request (AbortAll).
    if (loop && !done)
        loop->exec();
    // The worker writes `end`, `code` and `transfer` without a lock, so they may be read only
    // after this join. It also keeps the event loop alive until the worker has stopped using it.
    worker.join();

    long status = 0;
    // Read before the handle is freed; it stays 0 when no status line came. The header lists are
    // freed last because the handle refers to them.
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
    curl_slist_free_all(list);
    curl_slist_free_all(pinned);

    const bool finished = end == End::Finished && code == CURLE_OK;
    // The callbacks' own reasons come first, since libcurl reports those cases only as a general
    // write or connection error.
    if (transfer.tooLarge) {
        response.problem = QStringLiteral("the answer is larger than %1 MB").arg(transfer.limit >> 20);
    } else if (transfer.connectRefused) {
        response.refused = true;
        response.unsafeAddress = true;
        response.problem = QStringLiteral("%1 is not encrypted and %2 is not a loopback address here: the "
                                          "password goes over http only to this computer")
                               .arg(Shown(url), url.host());
    } else if (end == End::Aborted) {
        response.problem = QStringLiteral("cancelled");
    } else if (end == End::Silent || code == CURLE_OPERATION_TIMEDOUT) {
        response.problem = QStringLiteral("no answer within %1 seconds").arg(Seconds(silence));
        // libcurl uses one code for its connect and total timeouts. With a status already
        // received, connecting had succeeded, so it was the total time that ran out.
        if (end != End::Silent && status > 0)
            response.problem = QStringLiteral("did not finish within %1 seconds").arg(Seconds(deadline));
    } else if (end == End::Late) {
        response.problem = QStringLiteral("did not finish within %1 seconds").arg(Seconds(deadline));
    } else if (CertificateError(code)) {
        // The handshake fails before the request is sent, so this counts as refused.
        response.refused = true;
        response.problem = QStringLiteral("the server's certificate is not trusted: %1")
                               .arg(QString::fromUtf8(error[0] ? error : curl_easy_strerror(code)));
    } else if (!finished) {
        response.problem = QString::fromUtf8(error[0] ? error : curl_easy_strerror(code));
    }
    // The partial body and headers are dropped and status stays 0, so a status other than 0 means
    // the answer arrived in full.
    if (!finished || transfer.tooLarge)
        return response;

    response.status = int(status);
    response.etag = transfer.etag;
    response.location = transfer.location;
    response.body = std::move(transfer.body);
    // The received size has already been held to the limit; Gunzip applies it again to the
    // unpacked text. If unpacking fails, the status is kept with an empty body and a problem, so
    // callers have to look at both.
    if (transfer.encoding == "gzip" || transfer.encoding == "x-gzip") {
        QByteArray text;
        if (Gunzip(response.body, transfer.limit, &text, &response.problem))
            response.body = std::move(text);
        else
            response.body.clear();
    } else if (!transfer.encoding.isEmpty() && transfer.encoding != "identity") {
        response.body.clear();
        response.problem = QStringLiteral("the answer is packed as \"%1\", which was not asked for")
                               .arg(QString::fromLatin1(transfer.encoding));
    }
    return response;
}
