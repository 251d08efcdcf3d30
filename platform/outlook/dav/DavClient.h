#pragma once
// The HTTP side of a CardDAV/CalDAV account: one request at a time, answered before the call
// returns. Requests run on Qt Network in a local event loop of the calling thread that leaves
// user input waiting, as the cleaner's own busy state does; the program therefore needs its Qt
// application object, and a call without one fails with a clear reason.
//
// Every request keeps these rules:
// - The user name and password travel only over TLS, or to a loopback address (127.0.0.0/8,
//   ::1, "localhost"); a request anywhere else is refused before anything is sent.
// - A TLS certificate is checked against the system's trusted authorities, and one that fails
//   is never accepted.
// - Requests stay on the account's own host: a redirect to another host, or from TLS to plain
//   HTTP elsewhere than loopback, is not followed.
// - An answer may be silent for at most AnswerTimeout() and hold at most MaxAnswerSize bytes,
//   unpacked (answers packed with gzip are unpacked here): a server that stalls or floods fails
//   the request rather than the program.
// The password lives in this object's memory only: it is never logged, shown or written, and the
// failures it reports carry the HTTP status or the network's reason, never the password.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <memory>
#include <utility>
#include <vector>

class QNetworkAccessManager;

struct DavResponse
{
    int status = 0;  // the HTTP status; 0 when no answer came
    QByteArray body; // up to MaxAnswerSize bytes
    QByteArray etag; // the ETag header, as sent
    QUrl url;        // the address that answered, after redirects
    // Why no answer came (refused, unreachable, certificate, timeout), or why the body of one that
    // came cannot be used (its packing is broken).
    QString problem;
    bool Answered() const { return status > 0; }
};

class DavClient
{
public:
    using Headers = std::vector<std::pair<QByteArray, QByteArray>>;

    // Larger answers are cut off: far beyond any real address book or calendar.
    static constexpr qint64 MaxAnswerSize = qint64(512) << 20;

    // `home` is the account's address: requests stay on its host.
    DavClient(QUrl home, QString user, QString password);
    ~DavClient();
    DavClient(const DavClient&) = delete;
    DavClient& operator=(const DavClient&) = delete;

    // Sends one request and waits for its answer, following up to five redirects that keep to
    // the rules above.
    DavResponse Send(const QByteArray& method, const QUrl& url, const QByteArray& body = QByteArray(),
                     const Headers& headers = Headers());

    // Whether an account's requests may go to `url`: http or https, and over plain HTTP only to a
    // loopback address. `why` says what is wrong otherwise.
    static bool SafeTransport(const QUrl& url, QString* why);
    static bool IsLoopback(const QString& host);

    // How long an answer may be silent before the request fails (milliseconds; 60 seconds unless
    // set, as tests of stalled servers do).
    static int AnswerTimeout();
    static void SetAnswerTimeout(int milliseconds);

private:
    bool SameHost(const QUrl& url) const;

    QUrl m_home;
    QString m_user;
    QString m_password;
    std::unique_ptr<QNetworkAccessManager> m_network;
};
