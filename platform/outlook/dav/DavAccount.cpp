/*
 * Connects a profile to a CardDAV or CalDAV server: finds its collections, reads their items and
 * deletes single items, keeping a copy of each in the local Deleted Items. Open checks the
 * addresses, lets Discover fill m_collections, and has Recover finish deletions an earlier run
 * left open before it hands out the account. Read keeps each item's ETag, which Delete sends back
 * so that only the item as read is removed. MayWrite, Put and Exists serve putting deleted items
 * back on the server.
 */
#include "platform/outlook/dav/DavAccount.h"

#include "platform/outlook/base/ContentHash.h"
#include "platform/outlook/base/StandinLog.h"
#include "platform/outlook/dav/DavChecks.h"
#include "platform/outlook/dav/DavDeletionJournal.h"
#include "platform/outlook/dav/DavMultistatus.h"
#include "platform/outlook/store/FileOps.h"
#include "platform/outlook/store/StoreFolder.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QLocale>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <unistd.h>

namespace {
// Every PROPFIND sends this one body, so any answer can be read as a principal, a home or a
// collection, whichever the address turns out to be.
const QByteArray kDiscovery =
    QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                      "<d:propfind xmlns:d=\"DAV:\" xmlns:card=\"urn:ietf:params:xml:ns:carddav\" "
                      "xmlns:cal=\"urn:ietf:params:xml:ns:caldav\"><d:prop><d:resourcetype/><d:displayname/>"
                      "<d:current-user-principal/><card:addressbook-home-set/><cal:calendar-home-set/>"
                      "<cal:supported-calendar-component-set/></d:prop></d:propfind>\n");

// The empty filter matches all cards. The ETag is asked for along with the data because Delete
// cannot work without it.
const QByteArray kAddressQuery = QByteArrayLiteral(
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<card:addressbook-query xmlns:d=\"DAV:\" xmlns:card=\"urn:ietf:params:xml:ns:carddav\">"
    "<d:prop><d:getetag/><d:getlastmodified/><card:address-data/></d:prop><card:filter/>"
    "</card:addressbook-query>\n");

QByteArray CalendarQuery(const char* component)
{
    // The component's name goes into the inner filter, so a calendar that mixes kinds gives only
    // one of them: "VTODO" brings the tasks and leaves the events out.
    return QByteArrayLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<cal:calendar-query xmlns:d=\"DAV:\" xmlns:cal=\"urn:ietf:params:xml:ns:caldav\">"
               "<d:prop><d:getetag/><d:getlastmodified/><cal:calendar-data/></d:prop>"
               "<cal:filter><cal:comp-filter name=\"VCALENDAR\"><cal:comp-filter name=\"") +
           component + QByteArrayLiteral("\"/></cal:comp-filter></cal:filter></cal:calendar-query>\n");
}

const DavClient::Headers kXml{{"Content-Type", "application/xml; charset=utf-8"}};

// Default folders 10, 9, 13, 12 as indexes of the account's collection lists.
int IndexOf(int number)
{
    // Any other number, such as 3 for Deleted Items, gives -1, which callers must test before they
    // index a list with it.
    switch (number) {
    case 10:
        return 0;
    case 9:
        return 1;
    case 13:
        return 2;
    case 12:
        return 3;
    default:
        return -1;
    }
}

constexpr int kNumbers[4] = {10, 9, 13, 12};
// In the order of IndexOf. Entry 0 stands for address books, which are chosen and queried without
// a component; it only keeps the indexes aligned.
constexpr const char* kComponents[4] = {"", "VEVENT", "VTODO", "VJOURNAL"};
constexpr unsigned kComponentBits[4] = {0, DavMultistatus::Event, DavMultistatus::Todo,
                                        DavMultistatus::Journal};
// Collections of collections are followed this deep, and no further than this many collections.
constexpr int kMaxDepth = 4;
constexpr std::size_t kMaxCollections = 1000;

QString Shown(const QUrl& url)
{
    // Messages go to the log, so the user name is left out as well as the password.
    return url.toDisplayString(QUrl::RemoveUserInfo);
}

QString Key(const QUrl& url)
{
    // The form in which addresses are compared: "/dav/work/" and "/dav/x/../work" on one server
    // both end in "/dav/work". It is for comparing only; requests go to the address as the server
    // gave it.
    return url.adjusted(QUrl::StripTrailingSlash | QUrl::NormalizePathSegments).toString(QUrl::FullyEncoded);
}

bool Same(const QUrl& a, const QUrl& b)
{
    return Key(a) == Key(b);
}

// Whether `inner` lies below `outer` (and is not `outer` itself).
bool Below(const QUrl& inner, const QUrl& outer)
{
    // The slash is added so that only whole path parts match: without it "/dav/work2" would count
    // as lying below "/dav/work".
    QString outerKey = Key(outer);
    if (!outerKey.endsWith(QLatin1Char('/')))
        outerKey += QLatin1Char('/');
    const QString innerKey = Key(inner);
    return innerKey.size() > outerKey.size() && innerKey.startsWith(outerKey);
}

// The server's root: the journal's addresses must lie on the account's server.
QUrl Root(const QUrl& url)
{
    QUrl root = url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    root.setPath(QStringLiteral("/"));
    return root;
}

QString LastPart(const QUrl& url)
{
    // Without stripping the slash first, "/dav/work/" would give an empty name instead of "work".
    const QString path = url.adjusted(QUrl::StripTrailingSlash).path(QUrl::FullyDecoded);
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// An item's text as the server holds it: XML turned its CR LF line breaks into LF, and vCard and
// iCalendar text has CR LF.
std::string ItemText(const QByteArray& data)
{
    std::string text;
    text.reserve(std::size_t(data.size()) + std::size_t(data.size()) / 32);
    for (int i = 0; i < data.size(); ++i) {
        // Only a line feed without a CR before it gets one, so text that kept its CR LF is not
        // changed. The test for i == 0 keeps the look back inside the data.
        if (data[i] == '\n' && (i == 0 || data[i - 1] != '\r'))
            text += '\r';
        text += data[i];
    }
    return text;
}

std::int64_t HttpDate(const QString& text)
{
    if (text.isEmpty())
        return StoreFile::NoTime;
    // The C locale reads the English day and month names whatever the user's language is.
    QDateTime time = QLocale::c().toDateTime(text, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (!time.isValid())
        return StoreFile::NoTime;
    // "GMT" is only literal text in the format above, so the parsed time counts as local until it
    // is marked as UTC here. Milliseconds then become nanoseconds: one second after the epoch is
    // 1000, and the result 1000000000.
    time.setTimeSpec(Qt::UTC);
    return time.toMSecsSinceEpoch() * 1000000;
}

// A file name for an item's copy in Deleted Items: the last part of its address where that is a
// plain name, else one made from its text.
std::string CopyName(const DavResource& resource, FileKind kind)
{
    const char* extension = kind == FileKind::VCard ? ".vcf" : ".ics";
    std::string name;
    for (const QChar c : LastPart(resource.url)) {
        const char16_t u = c.unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                           u == '-' || u == '_' || u == '@' || u == '.';
        name.push_back(plain ? char(u) : '_');
        if (name.size() == 64)
            break;
    }
    // A name that begins with a dot would be a hidden file, or "." or "..", so it is replaced by
    // one made from the text's hash.
    if (name.empty() || name[0] == '.')
        name = "item-" + ContentHash::Hex(ContentHash::Of(resource.text));
    FileKind named;
    // The extension must agree with the item's kind: a card at the address part "ann" is kept as
    // "ann.vcf". It is added after the cut at 64 characters, so it is not lost on a long name.
    if (!StoreFolder::ItemFileKind(name, &named) || named != kind)
        name += extension;
    return name;
}

// Credentials the server refused a moment ago. A program opens the account once per default
// folder, and servers count failed log-ins (some lock the account): one wrong password costs one
// refusal, not four or eight. Only a salted hash of the password is kept, in memory.
constexpr auto kRefusalMemory = std::chrono::seconds(60);

struct Refusal
{
    QByteArray key;
    // A steady clock, so that setting the system time neither shortens nor prolongs the 60
    // seconds.
    std::chrono::steady_clock::time_point when;
};

std::vector<Refusal>& Refusals()
{
    // One list for the process, because each opening of the account makes a new DavAccount that
    // has to see the refusals of the ones before.
    static std::vector<Refusal> refusals;
    return refusals;
}

QByteArray RefusalKey(const Profile& profile, const QString& password)
{
    // Made once per process, so equal credentials give equal keys within it.
    static const QByteArray salt = [] {
        QByteArray bytes(16, '\0');
        for (char& byte : bytes)
            byte = char(QRandomGenerator::system()->generate());
        return bytes;
    }();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salt);
    // The zero byte after each part marks where it ends: without it user "ab" with password "c"
    // and user "a" with password "bc" would give the same key.
    for (const QString& part : {profile.name, profile.url, profile.user, password}) {
        hash.addData(part.toUtf8());
        hash.addData("\0", 1);
    }
    return hash.result();
}

bool RefusedRecently(const QByteArray& key)
{
    const auto now = std::chrono::steady_clock::now();
    std::vector<Refusal>& refusals = Refusals();
    // Old entries are dropped first, so a match found below is at most 60 seconds old and the list
    // does not keep growing.
    refusals.erase(
        std::remove_if(refusals.begin(), refusals.end(),
                       [&](const Refusal& refusal) { return now - refusal.when > kRefusalMemory; }),
        refusals.end());
    return std::any_of(refusals.begin(), refusals.end(),
                       [&](const Refusal& refusal) { return refusal.key == key; });
}

// Whether a DELETE's answer says the item is gone: 200 or 204, or a 207 whose every status is a
// success (a 207 may hold "423 Locked" or any failure).
bool Deleted(const DavResponse& response)
{
    if (response.status == 200 || response.status == 204)
        return true;
    if (response.status != 207)
        return false;
    std::vector<DavEntry> entries;
    QString problem;
    // A 207 that cannot be parsed or lists nothing proves no deletion and counts as a failure. The
    // test for an empty list is needed because all_of is true for one.
    if (!DavMultistatus::Parse(response.body, response.url, &entries, &problem) || entries.empty())
        return false;
    return std::all_of(entries.begin(), entries.end(),
                       [](const DavEntry& entry) { return entry.status >= 200 && entry.status < 300; });
}

void Withdraw(const std::string& folder, const std::string& copy)
{
    // The directory is synced only when the copy was really removed; a failure to remove it is not
    // reported.
    if (::unlink(FileOps::Join(folder, copy).c_str()) == 0)
        FileOps::SyncDirectory(folder);
}
} // namespace

// m_client is built from m_url, so m_url must stay declared before it: members are initialised in
// the order of their declaration. m_explicit holds the four addresses in the order of IndexOf.
DavAccount::DavAccount(const Profile& profile, const QString& password)
    : m_profileName(profile.name),
      m_url(profile.url.trimmed(), QUrl::TolerantMode), m_explicit{profile.contactsUrl, profile.calendarUrl,
                                                                   profile.tasksUrl, profile.notesUrl},
      m_client(m_url, profile.user, password), m_store(std::make_shared<PimStore>(profile))
{
}

// Defaulted here, where DavDeletionJournal is a complete type, as destroying the journal held in
// m_journal requires.
DavAccount::~DavAccount() = default;

void DavAccount::Report(const QString& message) const
{
    StandinLog::Report(QStringLiteral("profile \"%1\": %2").arg(m_profileName, message));
}

// Nothing is sent until the addresses are free of credentials, the transport is accepted and the
// same credentials were not refused within the last minute. The caller's pointer is set only on
// success. Refused and Unsafe become E_ACCESSDENIED, Failed becomes E_FAIL.
HRESULT DavAccount::Open(const Profile& profile, const QString& password,
                         std::shared_ptr<DavAccount>* account)
{
    std::shared_ptr<DavAccount> opened(new DavAccount(profile, password));
    QString problem;
    if (!opened->m_url.userInfo().isEmpty()) {
        opened->Report(QStringLiteral("Url= holds a user name or password; the user name belongs in User=, "
                                      "the password is given at log-on only"));
        return E_ACCESSDENIED;
    }
    // A user name or password in any address would be sent, and written into the deletion
    // journal: the user name belongs in User=, the password is given at log-on only.
    static const char* const kKeys[4] = {"Contacts", "Calendar", "Tasks", "Notes"};
    for (std::size_t index = 0; index < 4; ++index) {
        const QString& value = opened->m_explicit[index];
        if (!value.isEmpty() &&
            (!QUrl(value.trimmed(), QUrl::TolerantMode).userInfo().isEmpty() ||
             !opened->m_url.resolved(QUrl(value.trimmed(), QUrl::TolerantMode)).userInfo().isEmpty())) {
            opened->Report(
                QStringLiteral("%1= holds a user name or password; the user name belongs in User=, "
                               "the password is given at log-on only")
                    .arg(QLatin1String(kKeys[index])));
            return E_ACCESSDENIED;
        }
    }
    if (!DavClient::SafeTransport(opened->m_url, &problem)) {
        opened->Report(problem);
        return E_ACCESSDENIED;
    }
    const QByteArray refusalKey = RefusalKey(profile, password);
    if (RefusedRecently(refusalKey)) {
        opened->Report(QStringLiteral("the server refused this user name and password a moment ago; "
                                      "they are not sent again"));
        return E_ACCESSDENIED;
    }
    switch (opened->Discover(&problem)) {
    case Outcome::Refused:
        opened->Report(problem);
        // Only a refusal is remembered. An unsafe address or a failed connection says nothing
        // about the password, so the next opening may try again at once.
        Refusals().push_back(Refusal{refusalKey, std::chrono::steady_clock::now()});
        return E_ACCESSDENIED;
    case Outcome::Unsafe:
        opened->Report(problem);
        return E_ACCESSDENIED;
    case Outcome::Failed:
        opened->Report(problem);
        return E_FAIL;
    case Outcome::Done:
        break;
    }
    // Runs after Discover, when the server has accepted the credentials, and before the caller
    // gets the account, so that a first Read comes after the unfinished deletions were tried
    // again.
    opened->Recover();
    *account = std::move(opened);
    return S_OK;
}

// Sends one discovery request and sorts its answer. No answer gives Unsafe or Failed, 401 and 403
// give Refused, and only a 207 that arrived without a problem is parsed. The entries are resolved
// against the answer's own address, not the one asked for. In each case but Done the problem text
// is set.
DavAccount::Outcome DavAccount::Propfind(const QUrl& url, const char* depth, std::vector<DavEntry>* entries,
                                         QString* problem)
{
    // Discovery over a share of plain collections could go on for hours, credentials in every
    // request: it stops at a cap on requests in all.
    if (m_discoveryRequests >= MaxDiscoveryRequests) {
        *problem =
            QStringLiteral("stopped looking for collections after %1 requests").arg(MaxDiscoveryRequests);
        // The cap is reported once; later calls fail the same way without another line. The flag
        // set below also ends the loops in ListCollections.
        if (!m_discoveryCapped)
            Report(*problem + QStringLiteral("; the collections found so far are used"));
        m_discoveryCapped = true;
        return Outcome::Failed;
    }
    // Counted before sending, so requests that fail use up the allowance too.
    ++m_discoveryRequests;
    DavClient::Headers headers = kXml;
    headers.emplace_back("Depth", depth);
    const DavResponse response = m_client.Send("PROPFIND", url, kDiscovery, headers);
    if (!response.Answered()) {
        *problem = QStringLiteral("cannot reach %1: %2").arg(Shown(url), response.problem);
        return response.unsafeAddress ? Outcome::Unsafe : Outcome::Failed;
    }
    if (response.status == 401) {
        *problem = QStringLiteral("the server refused the user name or password (HTTP 401)");
        return Outcome::Refused;
    }
    if (response.status == 403) {
        *problem = QStringLiteral("the server refused access to %1 (HTTP 403)").arg(Shown(url));
        return Outcome::Refused;
    }
    if (response.status != 207) {
        *problem = QStringLiteral("%1 answered HTTP %2: no CardDAV or CalDAV collection there")
                       .arg(Shown(url))
                       .arg(response.status);
        return Outcome::Failed;
    }
    if (!response.problem.isEmpty()) {
        *problem = QStringLiteral("%1: %2").arg(Shown(url), response.problem);
        return Outcome::Failed;
    }
    QString why;
    if (!DavMultistatus::Parse(response.body, response.url, entries, &why)) {
        *problem = QStringLiteral("%1: %2").arg(Shown(url), why);
        return Outcome::Failed;
    }
    return Outcome::Done;
}

// Lists one level below an address and goes into plain collections depth first. The starting
// address must answer, or its outcome is returned; a nested one that fails is only reported, and
// its siblings are still visited. With kMaxDepth 4, a start at depth 0 lists addresses down to
// depth 4 and opens nothing inside those.
DavAccount::Outcome DavAccount::ListCollections(const QUrl& url, int depth, std::vector<DavEntry>* found,
                                                QString* problem)
{
    std::vector<DavEntry> entries;
    const Outcome outcome = Propfind(url, "1", &entries, problem);
    if (outcome != Outcome::Done)
        return outcome;
    for (const DavEntry& entry : entries) {
        // All levels add to the same list, so the limit of 1000 counts what the whole recursion
        // has found so far.
        if (found->size() >= kMaxCollections || m_discoveryCapped)
            break;
        // A listing with depth 1 also contains the address itself. It may be taken as a result,
        // but the branch below must not follow it, or the recursion would ask for the same address
        // again. Entries that lie elsewhere are ignored.
        if (entry.addressBook || entry.calendar) {
            if (Same(entry.url, url) || Below(entry.url, url))
                found->push_back(entry);
        } else if (entry.collection && Below(entry.url, url) && depth < kMaxDepth) {
            // A collection of collections inside: what it holds counts as well.
            QString why;
            if (ListCollections(entry.url, depth + 1, found, &why) != Outcome::Done && !m_discoveryCapped)
                Report(why);
        }
    }
    return Outcome::Done;
}

// Looks for collections from the nearest clue to the farthest: the profile's address itself, the
// homes it names, the homes its principal names, the well-known addresses, and last the address as
// a plain container. Addresses set in the profile then replace what was found for their folder.
DavAccount::Outcome DavAccount::Discover(QString* problem)
{
    std::vector<DavEntry> top;
    Outcome outcome = Propfind(m_url, "0", &top, problem);
    if (outcome != Outcome::Done)
        return outcome;
    DavEntry self;
    if (top.empty())
        self.url = m_url;
    else
        self = top.front();

    std::vector<DavEntry> found;
    // The address is itself an address book or calendar, so it is the only one found and no home
    // is searched.
    if (self.addressBook || self.calendar) {
        found.push_back(self);
    } else {
        QList<QUrl> homes = self.addressBookHomes + self.calendarHomes;
        if (homes.isEmpty()) {
            QList<QUrl> principals = self.principal;
            const QString path = m_url.path();
            // The well-known addresses are tried only when the profile names just the server. A
            // failure there is dropped without a report, since the server need not have them and
            // the search can go on without.
            if (principals.isEmpty() && (path.isEmpty() || path == QLatin1String("/"))) {
                for (const char* wellKnown : {"/.well-known/carddav", "/.well-known/caldav"}) {
                    std::vector<DavEntry> entries;
                    QString why;
                    if (Propfind(m_url.resolved(QUrl(QLatin1String(wellKnown))), "0", &entries, &why) ==
                            Outcome::Done &&
                        !entries.empty())
                        principals << entries.front().principal;
                }
            }
            for (const QUrl& principal : principals) {
                // This address was already asked above and named no homes, so asking again would
                // bring nothing new.
                if (Same(principal, self.url))
                    continue;
                std::vector<DavEntry> entries;
                outcome = Propfind(principal, "0", &entries, problem);
                if (outcome != Outcome::Done)
                    return outcome;
                if (!entries.empty())
                    homes << entries.front().addressBookHomes << entries.front().calendarHomes;
                break; // the user's own principal is the first
            }
        }
        if (homes.isEmpty())
            homes << self.url; // the address holds the collections itself
        QList<QUrl> listed;
        for (const QUrl& home : homes) {
            // Cards and calendars often share one home. Listing it twice would double the requests
            // and find its collections twice.
            if (std::any_of(listed.begin(), listed.end(), [&](const QUrl& seen) { return Same(seen, home); }))
                continue;
            listed << home;
            outcome = ListCollections(home, 0, &found, problem);
            if (outcome != Outcome::Done)
                return outcome;
        }
    }

    for (int index = 0; index < 4; ++index) {
        // Without an address of its own, a folder takes what fits from the general search.
        if (m_explicit[std::size_t(index)].isEmpty()) {
            Assign(found, index);
            continue;
        }
        const QUrl url = m_url.resolved(QUrl(m_explicit[std::size_t(index)].trimmed(), QUrl::TolerantMode));
        // A collection itself is asked for alone: listing an address book would list its items.
        std::vector<DavEntry> named;
        outcome = Propfind(url, "0", &named, problem);
        // One entry that is a collection means the address names it directly. Anything else is
        // treated as a container and listed, with the first answer cleared so that the container
        // itself is not taken for a result.
        if (outcome == Outcome::Done && !(named.size() == 1 && (named[0].addressBook || named[0].calendar))) {
            named.clear();
            outcome = ListCollections(url, 0, &named, problem);
        }
        if (outcome != Outcome::Done)
            return outcome;
        Assign(named, index);
        if (m_collections[std::size_t(index)].empty())
            Report(QStringLiteral("%1 holds no %2 collection")
                       .arg(Shown(url),
                            index == 0 ? QStringLiteral("address book") : QStringLiteral("calendar")));
    }
    // Finding nothing is reported but is no failure: the account still opens, with four empty
    // lists.
    if (std::all_of(m_collections.begin(), m_collections.end(),
                    [](const auto& list) { return list.empty(); }))
        Report(QStringLiteral("found no address book or calendar at %1").arg(Shown(m_url)));
    return Outcome::Done;
}

void DavAccount::Assign(const std::vector<DavEntry>& found, int index)
{
    std::vector<std::pair<QString, DavCollection>> chosen;
    for (const DavEntry& entry : found) {
        // A calendar that does not say what it holds has components 0 and fits Calendar, Tasks and
        // Notes alike. One that names events and tasks goes into the lists of Calendar and Tasks
        // but not of Notes.
        const bool fits = index == 0 ? entry.addressBook
                                     : entry.calendar && (entry.components == 0 ||
                                                          (entry.components & kComponentBits[index]) != 0);
        if (!fits)
            continue;
        const QString key = Key(entry.url);
        // Explicit and nested listings may name a collection twice, with or without a slash at its
        // end; the first one is kept.
        if (std::any_of(chosen.begin(), chosen.end(), [&](const auto& c) { return c.first == key; }))
            continue;
        chosen.emplace_back(key, DavCollection{entry.url, entry.displayName.isEmpty() ? LastPart(entry.url)
                                                                                      : entry.displayName});
    }
    // Sorting by address gives the collections the same order whatever order the server lists them
    // in.
    std::sort(chosen.begin(), chosen.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<DavCollection>& list = m_collections[std::size_t(index)];
    list.clear();
    for (auto& [key, collection] : chosen)
        list.push_back(std::move(collection));
}

const std::vector<DavCollection>& DavAccount::Collections(int number) const
{
    // Static, because the caller gets a reference that must stay valid after the return.
    static const std::vector<DavCollection> kNone;
    const int index = IndexOf(number);
    return index < 0 ? kNone : m_collections[std::size_t(index)];
}

QString DavAccount::EmptyFolderName(int number)
{
    switch (number) {
    case 10:
        return QStringLiteral("Contacts");
    case 9:
        return QStringLiteral("Calendar");
    case 13:
        return QStringLiteral("Tasks");
    default:
        return QStringLiteral("Notes");
    }
}

// Reads a whole collection with one REPORT. False means that no usable answer came. If the answer
// breaks off while it is parsed, the entries before the break are still used and the result is
// true, so true does not promise a complete list.
bool DavAccount::Read(const DavCollection& collection, int number, std::vector<DavResource>* resources)
{
    resources->clear();
    const int index = IndexOf(number);
    if (index < 0)
        return false;
    DavClient::Headers headers = kXml;
    headers.emplace_back("Depth", "1");
    DavResponse response = m_client.Send(
        "REPORT", collection.url, index == 0 ? kAddressQuery : CalendarQuery(kComponents[index]), headers);
    if (!response.Answered()) {
        Report(QStringLiteral("cannot read %1: %2").arg(Shown(collection.url), response.problem));
        return false;
    }
    if (response.status != 207) {
        Report(QStringLiteral("cannot read %1: the server answered HTTP %2")
                   .arg(Shown(collection.url))
                   .arg(response.status));
        return false;
    }
    // Even a 207 is not used when it came with a problem of its own.
    if (!response.problem.isEmpty()) {
        Report(QStringLiteral("cannot read %1: %2").arg(Shown(collection.url), response.problem));
        return false;
    }
    std::vector<DavEntry> entries;
    QString problem;
    // Addresses are resolved against the collection, the only base they may lie below.
    if (!DavMultistatus::Parse(std::move(response.body), collection.url, &entries, &problem))
        Report(QStringLiteral("%1: %2; read the %3 items before it")
                   .arg(Shown(collection.url), problem)
                   .arg(entries.size()));

    // Pairs an address with an index into entries, so that sorting and erasing below move these
    // small pairs and not the items' data.
    std::vector<std::pair<QString, std::size_t>> order;
    order.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        DavEntry& entry = entries[i];
        // A server may list the collection among its own items; it is no item.
        if (Same(entry.url, collection.url))
            continue;
        QString why;
        if (!DavChecks::InsideCollection(collection.url, entry.url, &why)) {
            // Read and judged a duplicate, it would be deleted at an address the user never saw.
            Report(QStringLiteral("skipped %1: it lies outside its collection %2 (%3)")
                       .arg(Shown(entry.url), Shown(collection.url), why));
            continue;
        }
        if (entry.tooLarge) {
            Report(QStringLiteral("skipped %1: its data is larger than %2 MB")
                       .arg(Shown(entry.url))
                       .arg(DavMultistatus::MaxItemSize >> 20));
            continue;
        }
        if (!entry.hasData) {
            Report(QStringLiteral("skipped %1: the server sent no data for it%2")
                       .arg(Shown(entry.url),
                            entry.status ? QStringLiteral(" (HTTP %1)").arg(entry.status) : QString()));
            continue;
        }
        if (!entry.etag.isEmpty() && !DavChecks::EntityTag(entry.etag)) {
            // A tag is sent back in If-Match: one that is no entity tag could end the header.
            Report(
                QStringLiteral("%1 has no valid ETag; it is read but never deleted").arg(Shown(entry.url)));
            entry.etag.clear();
        }
        order.emplace_back(entry.url.toString(QUrl::FullyEncoded), i);
    }
    // Equal addresses must stand side by side for the loop below, which compares only neighbours.
    // The same sort gives the walk its order by address.
    std::sort(order.begin(), order.end());
    // An address listed twice with other texts: which one a deletion would take is the server's
    // choice, so neither is read.
    for (std::size_t i = 0; i + 1 < order.size();) {
        // From i to next is one run of equal addresses. With equal texts and ETags the first is
        // kept: a, a, b becomes a, b and i moves on to b. If they differ the whole run goes: only
        // b is left, and i stays because b has moved to its place.
        std::size_t next = i + 1;
        bool differ = false;
        while (next < order.size() && order[next].first == order[i].first) {
            differ = differ || entries[order[next].second].data != entries[order[i].second].data ||
                     entries[order[next].second].etag != entries[order[i].second].etag;
            ++next;
        }
        if (differ)
            Report(QStringLiteral("skipped %1: it is listed twice with different texts")
                       .arg(Shown(entries[order[i].second].url)));
        order.erase(order.begin() + std::ptrdiff_t(i) + (differ ? 0 : 1),
                    order.begin() + std::ptrdiff_t(next));
        i += differ ? 0 : 1;
    }
    resources->reserve(order.size());
    for (const auto& [key, i] : order) {
        DavEntry& entry = entries[i];
        resources->push_back(
            DavResource{entry.url, entry.etag, ItemText(entry.data), HttpDate(entry.lastModified)});
        // The text was copied into the resource just above. Freeing the raw data at once avoids
        // holding the whole collection twice.
        entry.data.clear();
    }
    return true;
}

DavDeletionJournal* DavAccount::Journal(QString* problem)
{
    // Opened on first use and kept. The folder is looked up only when m_deletedItems is still
    // empty; Recover sets it beforehand. A null result means that the folder could not be had.
    if (m_journal)
        return m_journal.get();
    if (m_deletedItems.empty())
        m_deletedItems = m_store->DeletedItems(problem);
    if (m_deletedItems.empty())
        return nullptr;
    m_journal = std::make_unique<DavDeletionJournal>(m_deletedItems);
    return m_journal.get();
}

// Keeps a copy, opens a journal entry, writes the history record and only then sends the request,
// so that a crash in between leaves the item on the server or its copy here. When the server keeps
// the item these steps are taken back; when it gives no answer they stay for Recover.
DeleteOutcome DavAccount::Delete(const DavResource& resource, FileKind kind)
{
    const QString shown = Shown(resource.url);
    // Without a valid tag the request could not be tied to the version that was read, and a
    // changed item might be deleted.
    if (!DavChecks::EntityTag(resource.etag)) {
        Report(QStringLiteral(
                   "did not delete %1: the server gave no valid ETag for it, so the deletion cannot be "
                   "made on the item as read only")
                   .arg(shown));
        return DeleteOutcome::Failed;
    }
    QString problem;
    DavDeletionJournal* journal = Journal(&problem);
    if (!journal) {
        Report(QStringLiteral("did not delete %1: %2").arg(shown, problem));
        return DeleteOutcome::NotWritable;
    }
    if (!FileOps::Writable(m_deletedItems)) {
        Report(QStringLiteral("did not delete %1: %2 cannot be written")
                   .arg(shown, FileOps::Display(m_deletedItems)));
        return DeleteOutcome::NotWritable;
    }
    std::string copy;
    // WriteNew returns the name it used in copy; the journal, the history and any withdrawal go by
    // that name.
    if (!FileOps::WriteNew(m_deletedItems, CopyName(resource, kind), resource.text, &copy, &problem)) {
        Report(QStringLiteral("did not delete %1: cannot keep its copy in Deleted Items: %2")
                   .arg(shown, problem));
        return DeleteOutcome::Failed;
    }
    DavPendingDeletion deletion;
    deletion.url = resource.url.toEncoded();
    deletion.etag = resource.etag;
    deletion.copy = copy;
    // Recover compares this hash with the copy's content before it deletes anything on the server.
    deletion.hash = ContentHash::Of(resource.text);
    // Begin also sets the entry's id, which End needs later. If it fails nothing has been sent
    // yet, so the copy is removed again.
    if (!journal->Begin(&deletion, &problem)) {
        Withdraw(m_deletedItems, copy);
        Report(
            QStringLiteral("did not delete %1: cannot write the deletion journal: %2").arg(shown, problem));
        return DeleteOutcome::Failed;
    }

    std::string recordId;
    // A record that cannot be written does not stop the deletion: recordId stays empty, and Void
    // then does nothing.
    Record(resource, kind, copy, &recordId);

    // If-Match makes the deletion conditional: a server that holds another version by now answers
    // 412 and keeps the item.
    const DavResponse response =
        m_client.Send("DELETE", resource.url, QByteArray(), {{"If-Match", resource.etag}});
    if (response.refused) {
        // Nothing went out: the item is on the server as it was.
        Void(recordId);
        Withdraw(m_deletedItems, copy);
        if (!journal->End(deletion.id, &problem))
            Report(QStringLiteral("could not end the journal entry of %1: %2").arg(shown, problem));
        Report(QStringLiteral("did not delete %1: %2").arg(shown, response.problem));
        return response.unsafeAddress ? DeleteOutcome::NotWritable : DeleteOutcome::Failed;
    }
    if (!response.Answered()) {
        // The server may or may not have deleted it: the journal entry stays open, and the next
        // opening of the account finds out. The copy stays meanwhile.
        Report(QStringLiteral("did not finish deleting %1: %2; its copy stays in Deleted Items, and the "
                              "deletion is finished the next time the profile opens")
                   .arg(shown, response.problem));
        return DeleteOutcome::Failed;
    }
    const bool done = Deleted(response);
    // The item counts as still on the server, so its record and copy go. They go before the
    // journal entry ends: after a crash in between, Recover finds no matching copy and drops the
    // entry without sending anything.
    if (!done) {
        Void(recordId);
        Withdraw(m_deletedItems, copy);
    }
    // A failure here is only reported; the outcome still follows the server's answer.
    if (!journal->End(deletion.id, &problem))
        Report(QStringLiteral("could not end the journal entry of %1: %2").arg(shown, problem));
    if (done)
        return DeleteOutcome::Done;
    // 404 and 412 mean that the item read is no longer there as it was. A 207 with a failed part
    // comes here with status 207 and ends as Failed.
    switch (response.status) {
    case 404:
    case 412:
        Report(QStringLiteral("did not delete %1: it changed on the server since it was read (HTTP %2)")
                   .arg(shown)
                   .arg(response.status));
        return DeleteOutcome::Stale;
    case 401:
    case 403:
        Report(QStringLiteral("did not delete %1: the server refused (HTTP %2)")
                   .arg(shown)
                   .arg(response.status));
        return DeleteOutcome::NotWritable;
    default:
        Report(QStringLiteral("did not delete %1: the server answered HTTP %2%3")
                   .arg(shown)
                   .arg(response.status)
                   .arg(response.problem.isEmpty() ? QString() : QStringLiteral(": ") + response.problem));
        return DeleteOutcome::Failed;
    }
}

void DavAccount::Recover()
{
    QString problem;
    const std::string deletedItems = m_store->DefaultFolder(PimStore::DeletedItemsNumber, &problem);
    // Without a journal file nothing was left unfinished, so an ordinary opening stops here and
    // creates no journal.
    if (deletedItems.empty() ||
        ::access(FileOps::Join(deletedItems, DavDeletionJournal::FileName()).c_str(), F_OK) != 0)
        return;
    // Journal then uses the folder whose file was just found and does not look it up again.
    m_deletedItems = deletedItems;
    DavDeletionJournal* journal = Journal(&problem);
    if (!journal)
        return;
    for (const DavPendingDeletion& deletion : journal->Pending()) {
        const QUrl url = QUrl::fromEncoded(deletion.url);
        const QString shown = Shown(url);
        std::string copy;
        QString why;
        if (!DavChecks::EntityTag(deletion.etag) || !DavChecks::InsideCollection(Root(m_url), url, &why)) {
            // The journal is a file: what it asks for is checked as a server's answer is.
            Report(QStringLiteral("dropped an unfinished deletion of %1: its address or ETag is not one this "
                                  "account could have read, so nothing is sent")
                       .arg(shown));
        } else if (!FileOps::ReadFile(FileOps::Join(deletedItems, deletion.copy), &copy, nullptr, &problem) ||
                   ContentHash::Of(copy) != deletion.hash) {
            // The copy never got there as written (or was withdrawn): the item stays on the server.
            Report(QStringLiteral("dropped an unfinished deletion of %1: its copy is not in Deleted Items as "
                                  "written, so the item stays on the server")
                       .arg(shown));
        } else {
            const DavResponse response =
                m_client.Send("DELETE", url, QByteArray(), {{"If-Match", deletion.etag}});
            if (!response.Answered()) {
                Report(QStringLiteral("could not finish deleting %1, left unfinished by an earlier run: %2")
                           .arg(shown, response.problem));
                // Skips End, so the entry stays pending and is tried again at the next opening.
                continue;
            }
            // Whatever the answer, the copy stays: if the item is still on the server, it shows
            // twice rather than getting lost.
            Report(QStringLiteral("finished a deletion of %1 left unfinished by an earlier run (HTTP %2)")
                       .arg(shown)
                       .arg(response.status));
        }
        // Both dropped and answered entries end here. If the item had changed since, the server
        // answers 412: the changed item stays there, the older copy stays in Deleted Items, and
        // the entry is not tried again.
        if (!journal->End(deletion.id, &problem))
            Report(QStringLiteral("could not end the journal entry of %1: %2").arg(shown, problem));
    }
    journal->RemoveIfDone();
}

// Writes where the item came from into the history, so that a restore knows where to put it. The
// id is set only after the line was appended; an empty id tells Void that there is nothing to
// cancel.
void DavAccount::Record(const DavResource& resource, FileKind kind, const std::string& copy, std::string* id)
{
    id->clear();
    QString problem;
    const std::shared_ptr<RunHistory> history = m_store->History(&problem);
    HistoryRecord record;
    record.origin = HistoryRecord::Origin::Server;
    record.kind = kind == FileKind::VCard ? std::string("contact") : RunHistory::KindOfText(resource.text);
    record.copy = copy;
    record.copyHash = ContentHash::Of(resource.text);
    record.href = resource.url.toString(QUrl::FullyEncoded).toStdString();
    record.etag = resource.etag.toStdString();
    QString why;
    // The first collection that holds the address wins, since later ones are skipped once path is
    // set. A calendar that serves events and tasks stands in two lists with the same address.
    for (const std::vector<DavCollection>& collections : m_collections)
        for (const DavCollection& collection : collections)
            if (record.path.empty() && DavChecks::InsideCollection(collection.url, resource.url, &why))
                record.path = collection.url.toString(QUrl::FullyEncoded).toStdString();
    // When no known collection holds the item, its address without the last part is taken:
    // "/dav/work/a.ics" gives "/dav/work/".
    if (record.path.empty())
        record.path = resource.url.adjusted(QUrl::RemoveFilename).toString(QUrl::FullyEncoded).toStdString();
    // The order matters: each step runs only if the one before succeeded, and the line cannot be
    // built before the record has its id.
    if (!history || !history->NewRecordId(&record.id, &problem) ||
        !history->Append({RunHistory::RecordLine(record)}, &problem)) {
        Report(QStringLiteral("could not record where %1 came from in the history of deletions: %2")
                   .arg(Shown(resource.url), problem));
        return;
    }
    *id = record.id;
}

void DavAccount::Void(const std::string& id)
{
    QString problem;
    // Cancels a record by appending a line about it, not by removing the record. An empty id does
    // nothing, and a failure is not reported.
    if (const std::shared_ptr<RunHistory> history = id.empty() ? nullptr : m_store->History(&problem))
        history->Append({RunHistory::VoidLine(id)}, &problem);
}

bool DavAccount::MayWrite(const std::string& collection, const std::string& href, QString* why)
{
    // Checks an address taken from the history before anything is sent to it. Put and Exists do
    // not repeat these tests. A slash at the end makes no difference when the collection is
    // compared with the account's own.
    const QUrl collectionUrl = QUrl::fromEncoded(QByteArray::fromStdString(collection), QUrl::StrictMode);
    const QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(href), QUrl::StrictMode);
    // The history is a file: the collection must be one this account has, and the address one
    // inside it, as for an address a server sends.
    bool known = false;
    for (const std::vector<DavCollection>& collections : m_collections)
        for (const DavCollection& one : collections)
            known = known || one.url.adjusted(QUrl::StripTrailingSlash) ==
                                 collectionUrl.adjusted(QUrl::StripTrailingSlash);
    if (!known) {
        *why = QStringLiteral("its collection %1 is not one of this account's").arg(Shown(collectionUrl));
        return false;
    }
    QString inside;
    if (!url.isValid() || !DavChecks::InsideCollection(collectionUrl, url, &inside)) {
        *why = QStringLiteral("its address %1 lies outside its collection").arg(Shown(url));
        return false;
    }
    return true;
}

ServerItemRestorer::PutOutcome DavAccount::Put(const std::string& href, const std::string& text,
                                               std::string* etag, QString* problem)
{
    const QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(href), QUrl::StrictMode);
    // The type follows from the text itself, because the caller passes no kind: iCalendar text
    // holds "BEGIN:VCALENDAR", and all other text is sent as a vCard.
    const QByteArray type = text.find("BEGIN:VCALENDAR") != std::string::npos ? "text/calendar; charset=utf-8"
                                                                              : "text/vcard; charset=utf-8";
    // "If-None-Match: *" lets the server create the item but not replace one. If something is at
    // the address already, the answer is 412 and the outcome Taken.
    const DavResponse response = m_client.Send("PUT", url, QByteArray::fromStdString(text),
                                               {{"If-None-Match", "*"}, {"Content-Type", type}});
    // The new item's ETag comes from the answer and is empty when the server sent none.
    if (response.status == 200 || response.status == 201 || response.status == 204) {
        *etag = response.etag.toStdString();
        return PutOutcome::Done;
    }
    if (response.status == 412)
        return PutOutcome::Taken;
    *problem = response.Answered() ? QStringLiteral("the server answered HTTP %1").arg(response.status)
                                   : response.problem;
    return PutOutcome::Failed;
}

// Tells by a GET whether an item is at the address. Only 200, 404 and 410 settle the question.
// After a 401, a 500 or no answer the result is also false, but answered is false too, so a caller
// must look at answered before it takes the item for gone.
bool DavAccount::Exists(const std::string& href, std::string* etag, bool* answered)
{
    const QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(href), QUrl::StrictMode);
    const DavResponse response = m_client.Send("GET", url);
    *answered = response.status == 200 || response.status == 404 || response.status == 410;
    *etag = response.etag.toStdString();
    return response.status == 200;
}
