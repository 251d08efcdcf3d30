#pragma once
// The HTTP side of a CardDAV/CalDAV account: one request at a time, answered before the call
// returns. Requests run on libcurl in a thread of their own; a calling thread that has a Qt event
// loop keeps serving it meanwhile, leaving user input waiting, as the cleaner's own busy state
// does.
//
// Every request keeps these rules:
// - The user name and password travel only over TLS, or to a loopback address: a literal one
//   (127.0.0.0/8, ::1), or "localhost" when the address it connects to is one (checked at the
//   connection, whatever the resolver said). A request anywhere else is refused before anything
//   is sent.
// - A TLS certificate is checked against the system's trusted authorities, and one that fails
//   is never accepted.
// - Requests stay on the account's origin: same scheme, host and port. A redirect elsewhere is not
//   followed, and a DELETE is never redirected.
// - Header values hold no control characters: a request that would carry one is not sent.
// - An answer's bytes are counted as they arrive, and the request fails as soon as they pass
//   MaxAnswerSize() (headers included; answers packed with gzip are unpacked here within the
//   same bound), so the memory an answer takes stays about twice the bound whatever its framing.
// - An answer may be silent for at most AnswerTimeout(), and the whole request may take at most
//   RequestDeadline(): a server that stalls, floods or drips fails the request, not the program.
// - Abort(), from any thread, stops the request in flight within a tenth of a second and
//   refuses every later one until ClearAbort().
// The password lives in this object's memory only: it is never logged, shown or written, and the
// failures it reports carry the HTTP status or the network's reason, never the password.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <atomic>
#include <utility>
#include <vector>

struct DavResponse
{
    int status = 0;      // the HTTP status; 0 when no answer came
    QByteArray body;     // up to MaxAnswerSize() bytes
    QByteArray etag;     // the ETag header, as sent
    QByteArray location; // the Location header of a redirect not followed
    QUrl url;            // the address that answered, after redirects
    // Why no answer came (refused, unreachable, certificate, timeout), or why the body of one that
    // came cannot be used (its packing is broken).
    QString problem;
    // The client refused to send the request: nothing of it reached any server.
    bool refused = false;
    // Refused because the password may not go to that address (not encrypted, not this computer,
    // not the account's server).
    bool unsafeAddress = false;
    bool Answered() const { return status > 0; }
};

class DavClient
{
public:
    using Headers = std::vector<std::pair<QByteArray, QByteArray>>;

    // `home` is the account's address: requests stay on its origin.
    DavClient(QUrl home, QString user, QString password);
    ~DavClient();
    DavClient(const DavClient&) = delete;
    DavClient& operator=(const DavClient&) = delete;

    // Sends one request and waits for its answer, following up to five redirects that keep to
    // the rules above.
    DavResponse Send(const QByteArray& method, const QUrl& url, const QByteArray& body = QByteArray(),
                     const Headers& headers = Headers());

    // Stops the request in flight and refuses later ones until ClearAbort(); callable from any
    // thread (the window's Cancel).
    void Abort() { m_aborted = true; }
    void ClearAbort() { m_aborted = false; }
    // Abort() of every client alive in the process.
    static void AbortAll();

    // Whether an account's requests may go to `url`: http or https, and over plain HTTP only to a
    // loopback address or "localhost". `why` says what is wrong otherwise.
    static bool SafeTransport(const QUrl& url, QString* why);
    // Whether `host` is a literal loopback address.
    static bool IsLoopback(const QString& host);

    // Larger answers fail: 512 MiB unless set, far beyond any real address book or calendar.
    static qint64 MaxAnswerSize();
    static void SetMaxAnswerSize(qint64 bytes); // 0: back to the default
    // How long an answer may be silent before the request fails (milliseconds; 60 seconds unless
    // set, as tests of stalled servers do).
    static int AnswerTimeout();
    static void SetAnswerTimeout(int milliseconds);
    // How long one request may take in all, however steadily its answer trickles in
    // (milliseconds; 30 minutes unless set: the largest answer allowed over a slow line).
    static int RequestDeadline();
    static void SetRequestDeadline(int milliseconds);
    // Connects "host:port" to an address of the caller's choosing ("host:port:address", libcurl's
    // resolve entry; empty: none), as a resolver might: how tests lead a name elsewhere.
    static void PinAddress(const QByteArray& entry);

private:
    DavResponse Perform(const QByteArray& method, const QUrl& url, const QByteArray& body,
                        const Headers& headers);
    bool SameOrigin(const QUrl& url) const;

    QUrl m_home;
    QString m_user;
    QString m_password;
    std::atomic<bool> m_aborted{false};
};
