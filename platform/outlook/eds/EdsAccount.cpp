// GLib's headers first: Qt's keyword macros would otherwise rename their members.
#include <libebook/libebook.h>
#include <libecal/libecal.h>

#include "platform/outlook/eds/EdsAccount.h"

#include "platform/outlook/base/ContentHash.h"
#include "platform/outlook/base/StandinLog.h"
#include "platform/outlook/dav/DavDeletionJournal.h"
#include "platform/outlook/store/FileOps.h"

#include <map>
#include <set>
#include <unistd.h>

namespace {
// The four default folders in the order of the profile's keys and of EDS's source kinds.
constexpr int kNumbers[4] = {10, 9, 13, 12};
// These tables share one index, which also selects the entries of m_named and of Connection's
// sources and clients. Number 10 is index 0, the address book, which goes through EBookClient;
// indexes 1 to 3 go through ECalClient. A change of order has to be made in the tables together,
// and also in the constructor's list and the switch in Open().
const char* const kExtensions[4] = {E_SOURCE_EXTENSION_ADDRESS_BOOK, E_SOURCE_EXTENSION_CALENDAR,
                                    E_SOURCE_EXTENSION_TASK_LIST, E_SOURCE_EXTENSION_MEMO_LIST};
const char* const kKindNames[4] = {"contacts", "calendar", "tasks", "notes"};
// The entry at index 0 is not used for connecting, because Client() opens an address book there;
// it only keeps the positions aligned with the other tables.
constexpr ECalClientSourceType kCalendarTypes[4] = {E_CAL_CLIENT_SOURCE_TYPE_LAST, E_CAL_CLIENT_SOURCE_TYPE_EVENTS,
                                                    E_CAL_CLIENT_SOURCE_TYPE_TASKS, E_CAL_CLIENT_SOURCE_TYPE_MEMOS};
// A connection returns at once rather than waiting for a back end to go online: the local sources
// are there at once, and without a GLib main loop running the wait would last its whole time.
constexpr guint32 kNoWait = guint32(-1);

// Maps a folder number to the shared index: 10 gives 0, 9 gives 1, 13 gives 2, 12 gives 3. Another
// number gives -1, which has to be checked before it is used as an index; Current() and Remove()
// leave that check to their callers.
int IndexOf(int number)
{
    for (int i = 0; i < 4; ++i)
        if (kNumbers[i] == number)
            return i;
    return -1;
}

// Consumes the error: the message is copied before the error is freed, so the caller's pointer
// must not be used afterwards, nor passed here a second time. A null error gives the fallback
// text.
QString Taken(GError* error)
{
    const QString text = error ? QString::fromUtf8(error->message) : QStringLiteral("no reason given");
    if (error)
        g_error_free(error);
    return text;
}

// A calendar around the components of one item, with the time zones they name, as a file of the
// store would hold it.
std::string CalendarText(ECalClient* client, GSList* components)
{
    // The components are written first because their properties tell which zones are needed,
    // although the zone definitions precede them in the finished text.
    std::string body;
    // A set writes a zone once however many properties name it, and in sorted order. Delete() and
    // Recover() compare these texts, so the order of the zones must not depend on which property
    // happened to name one first.
    std::set<std::string> zones;
    for (GSList* node = components; node; node = node->next) {
        ICalComponent* component = static_cast<ICalComponent*>(node->data);
        gchar* text = i_cal_component_as_ical_string(component);
        body += text;
        g_free(text);
        // The component keeps the position of this iteration itself. Each property comes with a
        // reference of its own, which is dropped before the next one is asked for.
        for (ICalProperty* property = i_cal_component_get_first_property(component, I_CAL_ANY_PROPERTY); property;) {
            if (ICalParameter* tzid = i_cal_property_get_first_parameter(property, I_CAL_TZID_PARAMETER)) {
                zones.insert(i_cal_parameter_get_tzid(tzid));
                g_object_unref(tzid);
            }
            g_object_unref(property);
            property = i_cal_component_get_next_property(component, I_CAL_ANY_PROPERTY);
        }
    }
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Kestrin//pimstore//EN\r\n";
    for (const std::string& tzid : zones) {
        ICalTimezone* zone = nullptr;
        if (!e_cal_client_get_timezone_sync(client, tzid.c_str(), &zone, nullptr, nullptr) || !zone)
            continue; // the item then names a zone the calendar lacks, which reading reports
        if (ICalComponent* definition = i_cal_timezone_get_component(zone)) {
            gchar* zoneText = i_cal_component_as_ical_string(definition);
            text += zoneText;
            g_free(zoneText);
            g_object_unref(definition);
        }
    }
    return text + body + "END:VCALENDAR\r\n";
}

// The value of a vCard's UID line, when it has one on a line of its own (EDS writes it so).
std::string VCardUid(std::string_view text)
{
    // Walks the physical lines without parsing the card. The last line may lack a line feed; its
    // end is then the end of the text, and the next start lies beyond it and ends the loop.
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // A next line that begins with a space or tab continues this one, so the value here would
        // be cut short. Such a UID is passed over, and Read() then asks the library for it.
        const bool folded = end + 1 < text.size() && (text[end + 1] == ' ' || text[end + 1] == '\t');
        if (line.size() > 4 && (line.substr(0, 4) == "UID:" || line.substr(0, 4) == "uid:") && !folded)
            return std::string(line.substr(4));
        start = end + 1;
    }
    return std::string();
}

// Lists the sources of every kind, since no extension is named. The list holds a reference to each
// source, so these are dropped together with its cells.
bool Running(ESourceRegistry* registry)
{
    GList* sources = e_source_registry_list_sources(registry, nullptr);
    const bool any = sources != nullptr;
    g_list_free_full(sources, g_object_unref);
    return any;
}

// Makes a file name from a UID: bytes outside the plain set become '_', so "a/b:c" of a contact
// gives "a_b_c.vcf" and no separator can lead out of the folder. The stem is cut at 64 bytes, and
// an empty one or one with a leading dot becomes "item". Different UIDs can give the same name, so
// the caller goes on with the name WriteNew() hands back.
std::string CopyName(const std::string& uid, int index)
{
    std::string name;
    for (const char c : uid) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '@' || c == '.';
        name.push_back(plain ? c : '_');
        if (name.size() == 64)
            break;
    }
    if (name.empty() || name[0] == '.')
        name = "item";
    return name + (index == 0 ? ".vcf" : ".ics");
}

// The directory is synced only after a successful unlink, so that the removal of the copy outlasts
// a crash. A copy that cannot be unlinked stays without a report.
void Withdraw(const std::string& folder, const std::string& copy)
{
    if (::unlink(FileOps::Join(folder, copy).c_str()) == 0)
        FileOps::SyncDirectory(folder);
}

// The journal names an item by its folder's number and UID.
QByteArray JournalName(int number, const std::string& uid)
{
    // UID "a/b" in folder 9 gives "9/a/b". Recover() splits at the first slash, which works for
    // UIDs with slashes because the number never holds one.
    return QByteArray::number(number) + '/' + QByteArray::fromStdString(uid);
}
} // namespace

// Owns one reference to each object it holds. Pointers handed out from it are borrowed and are
// valid only as long as the account.
struct EdsAccount::Connection
{
    ESourceRegistry* registry = nullptr;
    // Null where the user has no default source of the kind; FolderName(), Read() and Client()
    // allow for that.
    ESource* sources[4] = {};
    EClient* clients[4] = {}; // opened when first read

    ~Connection()
    {
        // The entries are tested because g_object_unref does not accept null, and both a source
        // and a client can be missing: a client is there only once something has used its folder.
        for (int i = 0; i < 4; ++i) {
            if (clients[i])
                g_object_unref(clients[i]);
            if (sources[i])
                g_object_unref(sources[i]);
        }
        if (registry)
            g_object_unref(registry);
    }
};

// Only sets up members, with the four names in the order of the shared index. Connecting is left
// to Open(), which can report a failure and return null.
EdsAccount::EdsAccount(const Profile& profile)
    : m_profileName(profile.name), m_named{profile.contactsUrl, profile.calendarUrl, profile.tasksUrl, profile.notesUrl},
      m_connection(std::make_unique<Connection>()), m_store(std::make_shared<PimStore>(profile))
{
}

// Defined here and not in the header, because the unique_ptr members can only be destroyed where
// Connection and DavDeletionJournal are complete types.
EdsAccount::~EdsAccount() = default;

void EdsAccount::Report(const QString& message) const
{
    StandinLog::Report(QStringLiteral("profile \"%1\": %2").arg(m_profileName, message));
}

// Returns an account only after the registry has answered and each named source was found; each
// early return releases what was opened through Connection's destructor. The clients are not
// connected here but by Client(), when a folder is first used.
std::shared_ptr<EdsAccount> EdsAccount::Open(const Profile& profile)
{
    // The constructor is private, so make_shared cannot reach it.
    std::shared_ptr<EdsAccount> account(new EdsAccount(profile));
    Connection& connection = *account->m_connection;
    GError* error = nullptr;
    connection.registry = e_source_registry_new_sync(nullptr, &error);
    if (!connection.registry) {
        account->Report(QStringLiteral("the Evolution Data Server cannot be reached: %1").arg(Taken(error)));
        return nullptr;
    }
    // A registry that answers always has its built-in sources; none means no registry service.
    if (!Running(connection.registry)) {
        account->Report(QStringLiteral("the Evolution Data Server is not running (no source registry answers)"));
        return nullptr;
    }
    for (int i = 0; i < 4; ++i) {
        const QString& named = account->m_named[i];
        ESource* source = nullptr;
        if (!named.isEmpty()) {
            source = e_source_registry_ref_source(connection.registry, named.toUtf8().constData());
            // A UID alone is not enough: one that names a calendar under the contacts key exists
            // but lacks the address book extension, and opening it as an address book would fail
            // later.
            if (!source || !e_source_has_extension(source, kExtensions[i])) {
                account->Report(QStringLiteral("the Evolution Data Server has no %1 source \"%2\"")
                                    .arg(QString::fromLatin1(kKindNames[i]), named));
                if (source)
                    g_object_unref(source);
                return nullptr;
            }
        } else {
            switch (i) {
            case 0: source = e_source_registry_ref_default_address_book(connection.registry); break;
            case 1: source = e_source_registry_ref_default_calendar(connection.registry); break;
            case 2: source = e_source_registry_ref_default_task_list(connection.registry); break;
            default: source = e_source_registry_ref_default_memo_list(connection.registry); break;
            }
        }
        connection.sources[i] = source; // a kind without a default source is an empty folder
    }
    // Comes last because finishing a deletion looks up and removes items through the sources
    // resolved above. It returns nothing, so an unfinished deletion does not keep the profile from
    // opening.
    account->Recover();
    return account;
}

// Falls back on the kind's name when the kind has no source. The -1 of an unknown number is
// replaced before the table is read, to stay inside it.
QString EdsAccount::FolderName(int number) const
{
    const int index = IndexOf(number);
    if (index < 0 || !m_connection->sources[index])
        return QString::fromLatin1(kKindNames[index < 0 ? 0 : index]);
    return QString::fromUtf8(e_source_get_display_name(m_connection->sources[index]));
}

namespace {
// Connects on first use and keeps the client, so the pointer returned is borrowed. Null with
// `problem` untouched means the kind has no source; null with `problem` set means that connecting
// failed. A failure is not remembered, so the next call tries again.
EClient* Client(EdsAccount::Connection& connection, int index, QString* problem)
{
    if (connection.clients[index])
        return connection.clients[index];
    ESource* source = connection.sources[index];
    if (!source)
        return nullptr;
    GError* error = nullptr;
    EClient* client = index == 0 ? e_book_client_connect_sync(source, kNoWait, nullptr, &error)
                                 : e_cal_client_connect_sync(source, kCalendarTypes[index], kNoWait, nullptr, &error);
    if (!client) {
        *problem = QStringLiteral("the source \"%1\" (%2) cannot be opened: %3")
                       .arg(QString::fromUtf8(e_source_get_display_name(source)),
                            QString::fromUtf8(e_source_get_uid(source)), Taken(error));
        return nullptr;
    }
    connection.clients[index] = client;
    return client;
}
} // namespace

// Fetches the whole source in one call and turns it into texts of the same form that Current()
// produces, which is what makes the later comparison possible. An unknown number or a kind without
// a source is an empty folder and succeeds with no items.
bool EdsAccount::Read(int number, std::vector<EdsItem>* items)
{
    items->clear();
    const int index = IndexOf(number);
    if (index < 0 || !m_connection->sources[index])
        return true;
    QString problem;
    EClient* client = Client(*m_connection, index, &problem);
    if (!client) {
        Report(problem);
        return false;
    }
    GError* error = nullptr;
    if (index == 0) {
        // A search for the empty string in any field matches every contact; the library turns the
        // query into the expression text that the call needs.
        EBookQuery* query = e_book_query_any_field_contains("");
        gchar* sexp = e_book_query_to_string(query);
        e_book_query_unref(query);
        GSList* contacts = nullptr;
        const gboolean ok = e_book_client_get_contacts_sync(E_BOOK_CLIENT(client), sexp, &contacts, nullptr, &error);
        g_free(sexp);
        if (!ok) {
            Report(QStringLiteral("cannot read the contacts: %1").arg(Taken(error)));
            return false;
        }
        for (GSList* node = contacts; node; node = node->next) {
            EContact* contact = E_CONTACT(node->data);
            // The text first: a contact not parsed yet gives the text EDS sent as it is, where
            // asking for a field would make the library parse every contact once more.
            gchar* text = e_vcard_to_string(E_VCARD(contact), EVC_FORMAT_VCARD_30);
            EdsItem item{VCardUid(text ? text : ""), text ? text : ""};
            g_free(text);
            // Only reached for a card whose UID line is missing, folded or written in another
            // form. The string belongs to the contact and is copied before the list is released
            // below.
            if (item.uid.empty())
                if (const auto* uid = static_cast<const gchar*>(e_contact_get_const(contact, E_CONTACT_UID)))
                    item.uid = uid;
            items->push_back(std::move(item));
        }
        g_slist_free_full(contacts, g_object_unref);
        return true;
    }
    GSList* components = nullptr;
    // "#t" is the expression for true and selects every object of the source.
    if (!e_cal_client_get_object_list_sync(E_CAL_CLIENT(client), "#t", &components, nullptr, &error)) {
        Report(QStringLiteral("cannot read the %1: %2").arg(QString::fromLatin1(kKindNames[index]), Taken(error)));
        return false;
    }
    // An item is all the components of one UID: a recurring event with its exceptions.
    std::vector<std::string> order;
    std::map<std::string, GSList*> byUid;
    for (GSList* node = components; node; node = node->next) {
        ICalComponent* component = static_cast<ICalComponent*>(node->data);
        const char* uid = i_cal_component_get_uid(component);
        // Components without a UID gather under the empty key and form one item, which Delete()
        // refuses because it cannot be named to EDS.
        const std::string key = uid ? uid : "";
        auto [place, added] = byUid.emplace(key, nullptr);
        if (added)
            order.push_back(key);
        // Appending returns the head of the list, which is new for the first component, so it has
        // to be stored back. These lists only borrow the components: their cells are freed one
        // list at a time below, and the components once, with the list EDS returned.
        place->second = g_slist_append(place->second, component);
    }
    for (const std::string& uid : order) {
        GSList* parts = byUid[uid];
        items->push_back(EdsItem{uid, CalendarText(E_CAL_CLIENT(client), parts)});
        g_slist_free(parts);
    }
    g_slist_free_full(components, g_object_unref);
    return true;
}

// Has three outcomes: true with text for an item that is there, true with empty text for one that
// is gone, and false with `problem` set when EDS could not be asked. `number` must be one of the
// four known ones.
bool EdsAccount::Current(int number, const std::string& uid, std::string* text, QString* problem)
{
    text->clear();
    const int index = IndexOf(number);
    EClient* client = Client(*m_connection, index, problem);
    if (!client)
        return false;
    GError* error = nullptr;
    if (index == 0) {
        EContact* contact = nullptr;
        if (!e_book_client_get_contact_sync(E_BOOK_CLIENT(client), uid.c_str(), &contact, nullptr, &error)) {
            // Not found is an answer and not a failure. Delete() turns the empty text into a
            // refusal of its own, while other errors leave the state of the item unknown.
            if (g_error_matches(error, E_BOOK_CLIENT_ERROR, E_BOOK_CLIENT_ERROR_CONTACT_NOT_FOUND)) {
                g_error_free(error);
                return true;
            }
            *problem = Taken(error);
            return false;
        }
        // The same call and format as in Read(), since the two texts are compared byte for byte.
        gchar* current = e_vcard_to_string(E_VCARD(contact), EVC_FORMAT_VCARD_30);
        *text = current ? current : "";
        g_free(current);
        g_object_unref(contact);
        return true;
    }
    GSList* found = nullptr;
    if (!e_cal_client_get_objects_for_uid_sync(E_CAL_CLIENT(client), uid.c_str(), &found, nullptr, &error)) {
        if (g_error_matches(error, E_CAL_CLIENT_ERROR, E_CAL_CLIENT_ERROR_OBJECT_NOT_FOUND)) {
            g_error_free(error);
            return true;
        }
        *problem = Taken(error);
        return false;
    }
    GSList* components = nullptr;
    // The inner components still belong to the ECalComponents in `found`. The text is therefore
    // made before `found` is released, and of the second list only the cells are freed.
    for (GSList* node = found; node; node = node->next)
        components = g_slist_append(components, e_cal_component_get_icalcomponent(E_CAL_COMPONENT(node->data)));
    *text = CalendarText(E_CAL_CLIENT(client), components);
    g_slist_free(components);
    g_slist_free_full(found, g_object_unref);
    return true;
}

// Removes by UID without looking at the content, so the callers compare the text first. Both check
// the number before they get here.
bool EdsAccount::Remove(int number, const std::string& uid, QString* problem)
{
    const int index = IndexOf(number);
    EClient* client = Client(*m_connection, index, problem);
    if (!client)
        return false;
    GError* error = nullptr;
    // No recurrence is named and the mode is ALL, so a recurring event goes with its exceptions.
    // That matches Read(), which makes one item of the components that share a UID.
    const gboolean removed =
        index == 0 ? e_book_client_remove_contact_by_uid_sync(E_BOOK_CLIENT(client), uid.c_str(),
                                                              E_BOOK_OPERATION_FLAG_NONE, nullptr, &error)
                   : e_cal_client_remove_object_sync(E_CAL_CLIENT(client), uid.c_str(), nullptr, E_CAL_OBJ_MOD_ALL,
                                                     E_CAL_OPERATION_FLAG_NONE, nullptr, &error);
    if (!removed)
        *problem = Taken(error);
    return removed;
}

// Made on first use and then kept. It also sets m_deletedItems, so that member may be read only
// after a successful call. Without a folder it returns null and stores no journal, and a later
// call tries again.
DavDeletionJournal* EdsAccount::Journal(QString* problem)
{
    if (m_journal)
        return m_journal.get();
    m_deletedItems = m_store->DeletedItems(problem);
    if (m_deletedItems.empty())
        return nullptr;
    m_journal = std::make_unique<DavDeletionJournal>(m_deletedItems);
    return m_journal.get();
}

// Everything that can undo or finish the deletion is on disk before EDS is asked to remove
// anything. Each failure on the way takes back what was written before it.
DeleteOutcome EdsAccount::Delete(int number, const EdsItem& item)
{
    const QString shown = QStringLiteral("%1 %2").arg(FolderName(number), QString::fromStdString(item.uid));
    const int index = IndexOf(number);
    if (index < 0 || item.uid.empty()) {
        Report(QStringLiteral("did not delete an item of %1: it has no UID to name it by").arg(FolderName(number)));
        return DeleteOutcome::Failed;
    }
    QString problem;
    DavDeletionJournal* journal = Journal(&problem);
    // Journal() has to run first, because it fills in the m_deletedItems that is tested here.
    if (!journal || !FileOps::Writable(m_deletedItems)) {
        Report(QStringLiteral("did not delete %1: Deleted Items cannot be written %2").arg(shown, problem));
        return DeleteOutcome::NotWritable;
    }
    std::string copy;
    if (!FileOps::WriteNew(m_deletedItems, CopyName(item.uid, index), item.text, &copy, &problem)) {
        Report(QStringLiteral("did not delete %1: cannot keep its copy in Deleted Items: %2").arg(shown, problem));
        return DeleteOutcome::Failed;
    }
    DavPendingDeletion deletion;
    deletion.url = JournalName(number, item.uid);
    // The hash is that of the text as read and not of what EDS holds now. Recover() uses it twice:
    // to see that the copy is complete, and that the item is still the one meant.
    deletion.hash = ContentHash::Of(item.text);
    deletion.etag = QByteArray::fromStdString(ContentHash::Hex(deletion.hash));
    deletion.copy = copy;
    // The entry has to be written before the removal; otherwise a crash between the two would
    // leave nothing to tell what the copy belongs to. If that fails, EDS is still untouched and
    // only the copy has to go.
    if (!journal->Begin(&deletion, &problem)) {
        Withdraw(m_deletedItems, copy);
        Report(QStringLiteral("did not delete %1: cannot write the deletion journal: %2").arg(shown, problem));
        return DeleteOutcome::Failed;
    }
    // The history counts the item with its run; EDS items are not put back by a restore.
    HistoryRecord record;
    record.origin = HistoryRecord::Origin::Eds;
    record.kind = number == 10 ? std::string("contact") : RunHistory::KindOfText(item.text);
    record.copy = copy;
    record.copyHash = deletion.hash;
    record.path = deletion.url.toStdString();
    // Kept apart from `problem`: a history that cannot be written neither stops the deletion nor
    // replaces the reason reported for it.
    QString unrecorded;
    const std::shared_ptr<RunHistory> history = m_store->History(&unrecorded);
    // True only when the record got its number and was appended, so that a refusal below voids a
    // record only if there is one.
    const bool recorded = history && history->NewRecordId(&record.id, &unrecorded) &&
                          history->Append({RunHistory::RecordLine(record)}, &unrecorded);
    std::string current;
    DeleteOutcome outcome = DeleteOutcome::Done;
    // The order decides the outcome. Without an answer from EDS nothing is removed; a text that
    // differs from the one read, including the empty text of a vanished item, gives Stale; only an
    // equal text leads to Remove().
    if (!Current(number, item.uid, &current, &problem)) {
        outcome = DeleteOutcome::Failed;
    } else if (current != item.text) {
        problem = current.empty() ? QStringLiteral("it is gone") : QStringLiteral("it changed since it was read");
        outcome = DeleteOutcome::Stale;
    } else if (!Remove(number, item.uid, &problem)) {
        outcome = DeleteOutcome::Failed;
    }
    if (outcome != DeleteOutcome::Done) {
        if (recorded)
            history->Append({RunHistory::VoidLine(record.id)}, &unrecorded);
        Withdraw(m_deletedItems, copy);
        Report(QStringLiteral("did not delete %1: %2").arg(shown, problem));
    }
    // The entry is ended after a refusal too, so that the next opening does not take the deletion
    // up again. A failure here is only reported: the outcome already stands, and for an item that
    // was removed Recover() will find it gone and end the entry.
    QString endProblem;
    if (!journal->End(deletion.id, &endProblem))
        Report(QStringLiteral("could not end the journal entry of %1: %2").arg(shown, endProblem));
    return outcome;
}

// Finishes deletions whose journal entry was written but not ended. It compares hashes where
// Delete() compares texts, because the text as read is no longer at hand.
void EdsAccount::Recover()
{
    QString problem;
    // The journal file is looked for by its path first, so a profile that has none leaves before a
    // journal object is made.
    const std::string deletedItems = m_store->DefaultFolder(PimStore::DeletedItemsNumber, &problem);
    if (deletedItems.empty() ||
        ::access(FileOps::Join(deletedItems, DavDeletionJournal::FileName()).c_str(), F_OK) != 0)
        return;
    DavDeletionJournal* journal = Journal(&problem);
    if (!journal)
        return;
    for (const DavPendingDeletion& pending : journal->Pending()) {
        // An item whose copy is in Deleted Items as written and which EDS still holds unchanged is
        // removed now; otherwise there is nothing left to finish.
        const int slash = pending.url.indexOf('/');
        const int number = pending.url.left(slash).toInt();
        const std::string uid = pending.url.mid(slash + 1).toStdString();
        std::string copyText;
        QString readProblem;
        // A matching hash shows that the copy was written in full and has not been changed since,
        // so the item can go without losing its content.
        const bool copyHolds = FileOps::ReadFile(FileOps::Join(m_deletedItems, pending.copy), &copyText, nullptr,
                                                 &readProblem) &&
                               ContentHash::Of(copyText) == pending.hash;
        std::string current;
        // The order matters: the number is checked before Current() uses it as an index, and
        // Remove() stands last, so it runs only when both the copy and the item match the hash. A
        // successful removal makes the condition false and goes on to end the entry.
        if (IndexOf(number) >= 0 && copyHolds && Current(number, uid, &current, &problem) && !current.empty() &&
            ContentHash::Of(current) == pending.hash && !Remove(number, uid, &problem)) {
            Report(QStringLiteral("could not finish deleting %1: %2").arg(QString::fromStdString(uid), problem));
            continue; // stays open for the next opening
        }
        journal->End(pending.id, &problem);
    }
    journal->RemoveIfDone();
}

// Works without a profile, through a registry of its own that is released on each way out. Entries
// are added to `sources`, which is not cleared first.
bool EdsAccount::ListSources(std::vector<Source>* sources, QString* problem)
{
    GError* error = nullptr;
    ESourceRegistry* registry = e_source_registry_new_sync(nullptr, &error);
    if (!registry) {
        *problem = QStringLiteral("the Evolution Data Server cannot be reached: %1").arg(Taken(error));
        return false;
    }
    if (!Running(registry)) {
        g_object_unref(registry);
        *problem = QStringLiteral("the Evolution Data Server is not running (no source registry answers)");
        return false;
    }
    // Goes by kind, so a source that carries two of the extensions is listed once under each.
    for (int i = 0; i < 4; ++i) {
        GList* listed = e_source_registry_list_sources(registry, kExtensions[i]);
        for (GList* node = listed; node; node = node->next) {
            ESource* source = E_SOURCE(node->data);
            Source entry;
            entry.uid = QString::fromUtf8(e_source_get_uid(source));
            entry.kind = QString::fromLatin1(kKindNames[i]);
            entry.name = QString::fromUtf8(e_source_get_display_name(source));
            // The parent is known only by its UID. Its display name is shown when the registry can
            // find it, else the UID itself. The lookup returns a reference of its own, which is
            // dropped after the name is copied.
            if (const gchar* parent = e_source_get_parent(source)) {
                ESource* account = e_source_registry_ref_source(registry, parent);
                entry.account = account ? QString::fromUtf8(e_source_get_display_name(account)) : QString::fromUtf8(parent);
                if (account)
                    g_object_unref(account);
            }
            entry.enabled = e_source_get_enabled(source);
            sources->push_back(entry);
        }
        g_list_free_full(listed, g_object_unref);
    }
    g_object_unref(registry);
    return true;
}
