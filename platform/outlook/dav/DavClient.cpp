#include "platform/outlook/dav/DavClient.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QStringList>
#include <QThread>

#include <zlib.h>

namespace {
int g_answerTimeout = 60000;
constexpr int kMaxRedirects = 5;

bool IsRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

QString Shown(const QUrl& url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo);
}

// Unpacks a gzip answer, refusing more than `limit` bytes of it unpacked (a small answer can
// unpack to gigabytes).
bool Gunzip(const QByteArray& packed, qint64 limit, QByteArray* text, QString* problem)
{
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
} // namespace

DavClient::DavClient(QUrl home, QString user, QString password)
    : m_home(std::move(home)), m_user(std::move(user)), m_password(std::move(password))
{
}

DavClient::~DavClient() = default;

int DavClient::AnswerTimeout()
{
    return g_answerTimeout;
}

void DavClient::SetAnswerTimeout(int milliseconds)
{
    g_answerTimeout = milliseconds > 0 ? milliseconds : 60000;
}

bool DavClient::IsLoopback(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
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
        if (IsLoopback(url.host()))
            return true;
        *why = QStringLiteral("%1 is not encrypted: a server account's password goes only over https, "
                              "or over http to this computer")
                   .arg(Shown(url));
        return false;
    }
    *why = QStringLiteral("%1 is neither an https nor an http address").arg(Shown(url));
    return false;
}

bool DavClient::SameHost(const QUrl& url) const
{
    return url.host().compare(m_home.host(), Qt::CaseInsensitive) == 0;
}

DavResponse DavClient::Send(const QByteArray& method, const QUrl& url, const QByteArray& body,
                            const Headers& headers)
{
    DavResponse response;
    if (!QCoreApplication::instance()) {
        response.problem = QStringLiteral("a server account needs the program's Qt application object");
        return response;
    }
    // The manager belongs to the thread that uses it; its event loop runs here.
    if (!m_network || m_network->thread() != QThread::currentThread())
        m_network = std::make_unique<QNetworkAccessManager>();

    QUrl target = url;
    for (int hop = 0;; ++hop) {
        if (!SafeTransport(target, &response.problem))
            return response;
        if (!SameHost(target)) {
            response.problem =
                QStringLiteral("%1 is not on the account's server %2").arg(Shown(target), m_home.host());
            return response;
        }
        QNetworkRequest request(target);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        request.setTransferTimeout(g_answerTimeout);
        request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Kestrin-pimstore"));
        // Answers are unpacked here, with a bound on their unpacked size, rather than by Qt.
        request.setRawHeader("Accept-Encoding", "gzip");
        for (const auto& [name, value] : headers)
            request.setRawHeader(name, value);

        QNetworkReply* reply = m_network->sendCustomRequest(request, method, body);
        bool credentialsGiven = false;
        bool tooLarge = false;
        QStringList certificateProblems;
        QEventLoop loop;
        // The credentials answer the server's challenge once; a second challenge means they were
        // refused, and the request ends with the server's 401.
        QObject::connect(m_network.get(), &QNetworkAccessManager::authenticationRequired, &loop,
                         [&](QNetworkReply* asking, QAuthenticator* authenticator) {
                             if (asking != reply || credentialsGiven || m_user.isEmpty())
                                 return;
                             credentialsGiven = true;
                             authenticator->setUser(m_user);
                             authenticator->setPassword(m_password);
                         });
        QObject::connect(reply, &QNetworkReply::sslErrors, &loop, [&](const QList<QSslError>& errors) {
            for (const QSslError& error : errors)
                certificateProblems << error.errorString();
        });
        QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
            if (received > MaxAnswerSize && !tooLarge) {
                tooLarge = true;
                reply->abort();
            }
        });
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);

        response = DavResponse();
        response.url = target;
        response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (tooLarge) {
            response.status = 0;
            response.problem = QStringLiteral("the answer is larger than %1 MB").arg(MaxAnswerSize >> 20);
        } else if (!certificateProblems.isEmpty()) {
            response.status = 0;
            response.problem = QStringLiteral("the server's certificate is not trusted: %1")
                                   .arg(certificateProblems.join(QStringLiteral("; ")));
        } else if (response.status <= 0) {
            response.status = 0;
            response.problem =
                reply->error() == QNetworkReply::OperationCanceledError ||
                        reply->error() == QNetworkReply::TimeoutError
                    ? QStringLiteral("no answer within %1 seconds").arg(g_answerTimeout / 1000.0)
                    : reply->errorString();
        } else {
            response.body = reply->readAll();
            response.etag = reply->rawHeader("ETag");
            const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
            QByteArray text;
            if (encoding == "gzip" || encoding == "x-gzip") {
                if (Gunzip(response.body, MaxAnswerSize, &text, &response.problem))
                    response.body = text;
                else
                    response.body.clear();
            } else if (!encoding.isEmpty() && encoding != "identity") {
                response.body.clear();
                response.problem = QStringLiteral("the answer is packed as \"%1\", which was not asked for")
                                       .arg(QString::fromLatin1(encoding));
            }
        }
        const QByteArray location = reply->rawHeader("Location");
        delete reply;

        if (!IsRedirect(response.status) || location.isEmpty())
            return response;
        if (hop == kMaxRedirects) {
            response.problem = QStringLiteral("too many redirects");
            return response;
        }
        target = target.resolved(QUrl::fromEncoded(location));
    }
}
