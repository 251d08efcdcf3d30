// A CardDAV/CalDAV server's answers as a hostile server may shape them: a multistatus body, and
// the href and ETag of an item. Whatever the bytes, reading never crashes, an item the checks let
// through lies below its collection on the same server, and an ETag they let through is one
// entity tag that no request header can be split at.
//
// Input: a short string (an href, resolved against the collection), a short string (an ETag),
// then the multistatus body.

#include "FuzzInput.h"

#include "platform/outlook/dav/DavChecks.h"
#include "platform/outlook/dav/DavMultistatus.h"

namespace {
const QUrl kCollection(QStringLiteral("https://dav.example.org:8443/ann/book/"));

void CheckItem(const QUrl& url)
{
    QString why;
    if (!DavChecks::InsideCollection(kCollection, url, &why)) {
        FUZZ_CHECK(!why.isEmpty());
        return;
    }
    FUZZ_CHECK(url.host() == kCollection.host() && url.port() == 8443 &&
               url.scheme() == QLatin1String("https"));
    const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    FUZZ_CHECK(path.startsWith("/ann/book/") && path.size() > 10);
    FUZZ_CHECK(!path.contains("/../") && !path.contains("/./") && !path.endsWith("/..") &&
               !path.contains('\\'));
}

void CheckTag(const QByteArray& tag)
{
    if (!DavChecks::EntityTag(tag))
        return;
    FUZZ_CHECK(DavChecks::Header("If-Match", tag));
    FUZZ_CHECK(tag.endsWith('"') && (tag.startsWith('"') || tag.startsWith("W/\"")));
    for (const char c : tag)
        FUZZ_CHECK(static_cast<unsigned char>(c) > 0x20 && c != 0x7f);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const std::string href = input.Short();
    const std::string tag = input.Short();
    const std::string body = input.Rest();

    CheckItem(
        kCollection.resolved(QUrl(QString::fromUtf8(href.data(), int(href.size())), QUrl::TolerantMode)));
    CheckTag(QByteArray(tag.data(), int(tag.size())));

    std::vector<DavEntry> entries;
    QString problem;
    const bool read =
        DavMultistatus::Parse(QByteArray(body.data(), int(body.size())), kCollection, &entries, &problem);
    FUZZ_CHECK(read || !problem.isEmpty());
    for (const DavEntry& entry : entries) {
        CheckItem(entry.url);
        CheckTag(entry.etag);
    }
    return 0;
}
