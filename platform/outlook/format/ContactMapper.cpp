/*
 * Turns one vCard into the values of an Outlook item, drawing on two readings of the same card:
 * the contact as KContacts parsed it, and the card's own text. ReadExtensions goes over the text
 * first and gathers telephones, web addresses and extension properties into one Extensions record.
 * Map then decides from that record whether the item is a distribution list or a contact, and
 * writes the fields through ItemValues. Telephones, postal addresses, e-mail addresses and web
 * pages each have their own rule for choosing among Outlook's fixed slots. The contact and the
 * text passed to Map must therefore describe the same vCard.
 */
#include "platform/outlook/format/ContactMapper.h"

#include "platform/outlook/format/OutlookDate.h"
#include "platform/outlook/format/RawProperties.h"

#include <KContacts/Addressee>

#include <QTextCodec>

#include <algorithm>
#include <array>

using KContacts::Addressee;

namespace {
// The kinds a telephone number is marked with (TYPE values, vCard 2.1 bare parameters,
// X-MS-TEL parameters), as bits.
enum PhoneKind : unsigned
{
    // Each kind is a bit of its own, because one number may carry several: a work fax is kWork |
    // kFax, 1 + 8 = 9. PlacePhone tests the combination.
    kWork = 1u << 0,
    kHome = 1u << 1,
    kPref = 1u << 2,
    kFax = 1u << 3,
    kCell = 1u << 4,
    kPager = 1u << 5,
    kCar = 1u << 6,
    kIsdn = 1u << 7,
    kCallback = 1u << 8,
    kAssistant = 1u << 9,
    kCompany = 1u << 10,
    kRadio = 1u << 11,
    kTelex = 1u << 12,
    kTextphone = 1u << 13,
};

// Combines the kinds of all recognized type names into one mask. Names missing from the table add
// nothing, so a number marked only "voice" yields 0 and ends up in PlacePhone's last branch, as
// the other telephone number.
unsigned PhoneKinds(std::string_view params)
{
    // Several spellings may share a kind: "iphone" counts as a cell phone and "tlx" as telex. A
    // new spelling needs only a row here; a new kind also needs a bit above and a branch in
    // PlacePhone.
    static const struct
    {
        const char* name;
        unsigned kind;
    } kNames[] = {
        {"work", kWork},
        {"home", kHome},
        {"pref", kPref},
        {"fax", kFax},
        {"cell", kCell},
        {"iphone", kCell},
        {"pager", kPager},
        {"car", kCar},
        {"isdn", kIsdn},
        {"callback", kCallback},
        {"x-evolution-callback", kCallback},
        {"assistant", kAssistant},
        {"x-evolution-assistant", kAssistant},
        {"company", kCompany},
        {"x-evolution-company", kCompany},
        {"radio", kRadio},
        {"x-evolution-radio", kRadio},
        {"telex", kTelex},
        {"tlx", kTelex},
        {"x-evolution-telex", kTelex},
        {"ttytdd", kTextphone},
        {"textphone", kTextphone},
        {"x-evolution-ttytdd", kTextphone},
    };
    std::string_view types[16];
    // The result of TypeViews is capped at the size of the array, so the loop stays within it
    // whatever count comes back. At most 16 types of a number are looked at.
    const std::size_t count = std::min<std::size_t>(RawProperties::TypeViews(params, types, 16), 16);
    unsigned kinds = 0;
    for (std::size_t i = 0; i < count; ++i)
        for (const auto& entry : kNames)
            if (RawProperties::Is(types[i], entry.name))
                kinds |= entry.kind;
    return kinds;
}

struct Phone
{
    QString number;
    unsigned kinds;
};

// The members of one of Outlook's address groups.
struct AddressMembers
{
    // The four tables below fill these by position. All six have the same type, so a swapped pair
    // would still compile and put, say, the city into the state field: keep the order street,
    // city, state, postal code, country, post office box.
    MemberId street, city, state, postalCode, country, postOfficeBox;
};
constexpr AddressMembers kHomeAddress{MemberId::HomeAddressStreet,  MemberId::HomeAddressCity,
                                      MemberId::HomeAddressState,   MemberId::HomeAddressPostalCode,
                                      MemberId::HomeAddressCountry, MemberId::HomeAddressPostOfficeBox};
constexpr AddressMembers kBusiness{MemberId::BusinessAddressStreet,  MemberId::BusinessAddressCity,
                                   MemberId::BusinessAddressState,   MemberId::BusinessAddressPostalCode,
                                   MemberId::BusinessAddressCountry, MemberId::BusinessAddressPostOfficeBox};
constexpr AddressMembers kOther{MemberId::OtherAddressStreet,  MemberId::OtherAddressCity,
                                MemberId::OtherAddressState,   MemberId::OtherAddressPostalCode,
                                MemberId::OtherAddressCountry, MemberId::OtherAddressPostOfficeBox};
constexpr AddressMembers kMailing{MemberId::MailingAddressStreet,  MemberId::MailingAddressCity,
                                  MemberId::MailingAddressState,   MemberId::MailingAddressPostalCode,
                                  MemberId::MailingAddressCountry, MemberId::MailingAddressPostOfficeBox};

void SetAddress(const KContacts::Address& address, const AddressMembers& members, ItemValues* values)
{
    // All six parts are passed on, empty ones included. The vCard terms differ from Outlook's:
    // locality is the city and region is the state. The extended part has no member here; Map uses
    // it for the office location of the work address.
    values->SetText(members.street, address.street());
    values->SetText(members.city, address.locality());
    values->SetText(members.state, address.region());
    values->SetText(members.postalCode, address.postalCode());
    values->SetText(members.country, address.country());
    values->SetText(members.postOfficeBox, address.postOfficeBox());
}

// Converts a property's value to Unicode by its CHARSET parameter. Without one, or when Qt has no
// codec of that name, the bytes are read as UTF-8, in which Qt replaces malformed sequences rather
// than failing.
QString Decode(const RawProperty& property)
{
    const std::string text = RawProperties::TextValue(property);
    // "CHARSET=" alone is 8 characters, so parameters of 8 or fewer cannot name a character set
    // and the lookup is skipped.
    const std::string charset =
        property.params.size() > 8 ? RawProperties::Param(property.params, "CHARSET") : std::string();
    if (!charset.empty()) {
        if (QTextCodec* codec = QTextCodec::codecForName(QByteArray::fromStdString(charset)))
            return codec->toUnicode(text.data(), int(text.size()));
    }
    return QString::fromUtf8(text.data(), int(text.size()));
}

// Dates of extension properties: "20120801", "2012-08-01", or with a time after them.
QDate ParseDate(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Cutting to the length of the pattern drops a time that follows: "2012-08-01T00:00:00" leaves
    // "2012-08-01". The compact form "20120801T000000" fails this first pattern and is read from
    // its first 8 characters instead. If both fail the date is invalid, which callers must check.
    QDate date = QDate::fromString(trimmed.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        date = QDate::fromString(trimmed.left(8), QStringLiteral("yyyyMMdd"));
    return date;
}

// Outlook's telephone slot for a number of these kinds; work and home numbers fill their first
// and second slots in turn.
void PlacePhone(const Phone& phone, int* work, int* home, ItemValues* values)
{
    // The order of the tests decides where a number with several kinds goes. Special kinds come
    // before work and home, so "work,cell" is the mobile number and does not use up a business
    // slot. Fax alone looks at work and home to pick among three slots. The preferred mark counts
    // only when nothing else matched: "home,pref" is a home number, a bare "pref" the primary one.
    const unsigned k = phone.kinds;
    MemberId slot;
    if (k & kPager)
        slot = MemberId::PagerNumber;
    else if (k & kFax)
        slot = (k & kWork)   ? MemberId::BusinessFaxNumber
               : (k & kHome) ? MemberId::HomeFaxNumber
                             : MemberId::OtherFaxNumber;
    else if (k & kCell)
        slot = MemberId::MobileTelephoneNumber;
    else if (k & kCar)
        slot = MemberId::CarTelephoneNumber;
    else if (k & kIsdn)
        slot = MemberId::ISDNNumber;
    else if (k & kCallback)
        slot = MemberId::CallbackTelephoneNumber;
    else if (k & kAssistant)
        slot = MemberId::AssistantTelephoneNumber;
    else if (k & kCompany)
        slot = MemberId::CompanyMainTelephoneNumber;
    else if (k & kRadio)
        slot = MemberId::RadioTelephoneNumber;
    else if (k & kTelex)
        slot = MemberId::TelexNumber;
    else if (k & kTextphone)
        slot = MemberId::TTYTDDTelephoneNumber;
    else if (k & kWork)
        slot = (*work)++ == 0 ? MemberId::BusinessTelephoneNumber : MemberId::Business2TelephoneNumber;
    else if (k & kHome)
        slot = (*home)++ == 0 ? MemberId::HomeTelephoneNumber : MemberId::Home2TelephoneNumber;
    else if (k & kPref)
        slot = MemberId::PrimaryTelephoneNumber;
    else
        slot = MemberId::OtherTelephoneNumber;
    values->SetText(slot, phone.number);
}

// Gives 1 for female, 2 for male and 0 for anything else. Callers take 0 as "not stated" and go on
// to another source.
int GenderCode(const QString& text)
{
    const QString g = text.trimmed().toLower();
    if (g == QLatin1String("f") || g == QLatin1String("female"))
        return 1;
    if (g == QLatin1String("m") || g == QLatin1String("male"))
        return 2;
    return 0;
}

// Name parts from a full name, as Outlook fills them when it is given only the full name: "First
// Middle Last", or "Last, First Middle"; the words between the first and the last are the middle
// name, and a single word is the first name. Different full names give different parts (apart
// from blanks and the comma order), so cards that have only FN (companies, shops) do not all
// compare equal on their empty name parts.
void SplitFullName(const QString& fullName, QString* first, QString* middle, QString* last)
{
    QString given = fullName;
    // Only the first comma counts. "Smith, John Paul" gives last "Smith", first "John", middle
    // "Paul"; everything after the comma is given names, so no last name is taken from its end.
    const int comma = fullName.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        *last = fullName.left(comma).simplified();
        given = fullName.mid(comma + 1);
    }
    QStringList words = given.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString& word : words)
        word = word.trimmed();
    // A word made only of other white space, such as a lone tab, is empty after trimming. It has
    // to go before the words are counted, or it could be taken as a name part.
    words.removeAll(QString());
    // With a single word nothing is taken here, so "Bakery" becomes the first name and the last
    // name keeps what the caller passed.
    if (comma < 0 && words.size() > 1)
        *last = words.takeLast();
    if (!words.isEmpty())
        *first = words.takeFirst();
    *middle = words.join(QLatin1Char(' '));
}

QString WithoutScheme(const QString& uri)
{
    // "xmpp:name@host" loses "xmpp:", while "name@host:5222" has an @ before its colon and stays
    // whole. Text with no colon, or with one at the very start, is returned unchanged.
    const int colon = uri.indexOf(QLatin1Char(':'));
    // "aim:name" loses its scheme; a bare address keeps everything.
    if (colon > 0 && !uri.left(colon).contains(QLatin1Char('@')))
        return uri.mid(colon + 1);
    return uri;
}
} // namespace

namespace {
// What the vCard's own text says beyond what KContacts reads, gathered in one pass over it.
struct Url
{
    QString address;
    bool home;
    bool work;
};

// Empty strings, an invalid date and zero mean "not found". The reading code relies on these
// defaults to see whether an earlier property has already filled a field.
struct Extensions
{
    std::vector<Phone> phones;
    std::vector<Url> urls;
    QString manager, assistant, spouse, profession, imAddress, nickName;
    QDate anniversary;
    int gender = 0;
    int postal = 0; // X-MS-OL-DEFAULT-POSTAL-ADDRESS
    int members = 0;
    bool group = false;
};

bool IsAny(std::string_view name, std::initializer_list<std::string_view> names)
{
    for (const std::string_view wanted : names)
        if (RawProperties::Is(name, wanted))
            return true;
    return false;
}

// The first property with a readable value wins. A blank one leaves the field empty, so a later
// spelling of the same property can still fill it.
void SetOnce(QString* field, const RawProperty& property)
{
    if (field->isEmpty())
        *field = Decode(property).trimmed();
}

Extensions ReadExtensions(std::string_view text)
{
    Extensions found;
    RawProperties::ForEach(text, [&](const RawProperty& property) {
        const std::string_view name = property.name;
        // Most lines are standard properties KContacts reads as Outlook needs them: pass them by
        // their first letter.
        switch (name.empty() ? '\0' : char(name[0] & ~0x20)) {
        // Clearing bit 0x20 turns a lower-case ASCII letter into its capital, so "tel" and "TEL"
        // both arrive here. These are the initials of the names handled below: a new standard
        // property needs its initial here and its name in the list that follows the telephone
        // branch, or it is passed over.
        case 'T':
        case 'U':
        case 'N':
        case 'R':
        case 'M':
        case 'K':
        case 'A':
        case 'X':
            break;
        default:
            return true;
        }
        // Numbers are kept in the order they are met, since PlacePhone gives the first work or
        // home number the first slot.
        if (IsAny(name, {"TEL", "X-MS-TEL"})) {
            QString number = Decode(property).trimmed();
            // A number may be written as a URI; the 4 characters of "tel:" go. A value that holds
            // nothing more is then empty and is dropped.
            if (number.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
                number = number.mid(4);
            if (!number.isEmpty())
                found.phones.push_back(Phone{number, PhoneKinds(property.params)});
        } else if (name.size() < 2 ||
                   (name[0] != 'X' && name[0] != 'x' &&
                    !IsAny(name, {"RELATED", "MEMBER", "KIND", "ANNIVERSARY", "NICKNAME", "URL"}))) {
            // A standard property KContacts reads as Outlook needs it.
        } else if (RawProperties::Is(name, "URL")) {
            // Read here for its kind, which KContacts misses in some spellings ("TYPE=home").
            const QString address = Decode(property).trimmed();
            std::string_view types[16];
            const std::size_t count =
                std::min<std::size_t>(RawProperties::TypeViews(property.params, types, 16), 16);
            // Both marks may be set on one address, or neither; Map settles which page it becomes.
            Url url{address, false, false};
            for (std::size_t i = 0; i < count; ++i) {
                url.home = url.home || RawProperties::Is(types[i], "home");
                url.work = url.work || RawProperties::Is(types[i], "work");
            }
            if (!address.isEmpty())
                found.urls.push_back(url);
        } else if (RawProperties::Is(name, "NICKNAME")) {
            // A list of nicknames: Outlook has one.
            if (found.nickName.isEmpty())
                found.nickName = QString::fromStdString(RawProperties::FirstListValue(property)).trimmed();
        } else if (IsAny(name, {"X-MANAGER", "X-EVOLUTION-MANAGER", "X-KADDRESSBOOK-X-ManagersName",
                                "X-MS-MANAGER"})) {
            SetOnce(&found.manager, property);
        } else if (IsAny(name, {"X-ASSISTANT", "X-EVOLUTION-ASSISTANT", "X-KADDRESSBOOK-X-AssistantsName",
                                "X-MS-ASSISTANT"})) {
            SetOnce(&found.assistant, property);
        } else if (IsAny(name,
                         {"X-SPOUSE", "X-EVOLUTION-SPOUSE", "X-KADDRESSBOOK-X-SpousesName", "X-MS-SPOUSE"})) {
            SetOnce(&found.spouse, property);
        } else if (RawProperties::Is(name, "RELATED")) {
            // A spouse given by name; one given as a reference (a URI) names no one readable.
            const std::vector<std::string> types = RawProperties::Types(property.params);
            // In vCard 4.0 a RELATED value is a URI unless VALUE says otherwise, so a name is
            // accepted only where the parameter states "text".
            const bool text = RawProperties::Is(RawProperties::Param(property.params, "VALUE"), "text");
            if (found.spouse.isEmpty() && std::find(types.begin(), types.end(), "spouse") != types.end() &&
                text)
                found.spouse = Decode(property).trimmed();
        } else if (IsAny(name, {"ANNIVERSARY", "X-ANNIVERSARY", "X-EVOLUTION-ANNIVERSARY",
                                "X-KADDRESSBOOK-X-Anniversary", "X-MS-ANNIVERSARY"})) {
            // Validity is tested rather than presence: a date that could not be read does not keep
            // a later anniversary property from being used.
            if (!found.anniversary.isValid())
                found.anniversary = ParseDate(Decode(property));
        } else if (RawProperties::Is(name, "X-KADDRESSBOOK-X-Profession")) {
            SetOnce(&found.profession, property);
        } else if (RawProperties::Is(name, "X-MS-IMADDRESS")) {
            SetOnce(&found.imAddress, property);
        } else if (RawProperties::Is(name, "X-GENDER")) {
            if (found.gender == 0)
                found.gender = GenderCode(Decode(property));
        } else if (RawProperties::Is(name, "X-WAB-GENDER")) {
            // This property holds a number, where X-GENDER holds a word; 1 and 2 match
            // GenderCode's results. Other values leave 0, so a later gender property may still
            // decide.
            const QString wab = Decode(property).trimmed();
            if (found.gender == 0)
                found.gender = wab == QLatin1String("1") ? 1 : wab == QLatin1String("2") ? 2 : 0;
        } else if (RawProperties::Is(name, "X-MS-OL-DEFAULT-POSTAL-ADDRESS")) {
            // Text that is not a number becomes 0, which selects no address in Map.
            found.postal = Decode(property).trimmed().toInt();
        } else if (IsAny(name, {"MEMBER", "X-ADDRESSBOOKSERVER-MEMBER"})) {
            // Members are counted whether or not the card is known to be a group, because the KIND
            // line may come after them. Map uses the count only for a group.
            ++found.members;
        } else if (IsAny(name, {"KIND", "X-ADDRESSBOOKSERVER-KIND"})) {
            found.group =
                Decode(property).trimmed().compare(QLatin1String("group"), Qt::CaseInsensitive) == 0;
        }
        return true;
    });
    return found;
}
} // namespace

ItemClass ContactMapper::Map(const Addressee& contact, std::string_view text, ItemValues* values)
{
    // Read before anything is written, since the group mark found here decides the item's class.
    const Extensions found = ReadExtensions(text);

    // A card without a usable FN gets a name assembled from its name parts. This one string serves
    // as subject, list name, full name and part of the e-mail display names.
    QString fullName = contact.formattedName().trimmed();
    if (fullName.isEmpty())
        fullName = contact.assembledName().trimmed();
    values->SetText(MemberId::Subject, fullName);
    values->SetText(MemberId::Body, contact.note());
    values->SetText(MemberId::Categories, contact.categories().join(QStringLiteral(", ")));
    if (contact.revision().isValid())
        values->SetDate(MemberId::LastModificationTime, OutlookDate::FromDateTime(contact.revision()));

    // A group ends here: besides the common fields above it gets only its name and member count,
    // and none of the personal fields below.
    if (found.group) {
        values->SetText(MemberId::DLName, fullName);
        values->SetLong(MemberId::MemberCount, found.members);
        return ItemClass::DistList;
    }

    values->SetText(MemberId::FullName, fullName);
    QString first = contact.givenName();
    QString middle = contact.additionalName();
    QString last = contact.familyName();
    // Splitting happens only when all three parts are blank. A card that gives even one of them
    // keeps its parts as they are, with the rest empty.
    if (first.trimmed().isEmpty() && middle.trimmed().isEmpty() && last.trimmed().isEmpty())
        SplitFullName(fullName, &first, &middle, &last);
    values->SetText(MemberId::FirstName, first);
    values->SetText(MemberId::LastName, last);
    values->SetText(MemberId::MiddleName, middle);
    values->SetText(MemberId::Title, contact.prefix());
    values->SetText(MemberId::Suffix, contact.suffix());
    values->SetText(MemberId::NickName, found.nickName);
    values->SetText(MemberId::CompanyName, contact.organization());
    values->SetText(MemberId::Department, contact.department());
    values->SetText(MemberId::JobTitle, contact.title());
    values->SetText(MemberId::Profession, contact.role());
    values->SetText(MemberId::Profession, found.profession);
    values->SetText(MemberId::ManagerName, found.manager);
    values->SetText(MemberId::AssistantName, found.assistant);
    values->SetText(MemberId::Spouse, found.spouse);

    const QDateTime birthday = contact.birthday();
    // QDate also accepts years before 1, so a valid date can still lack a usable year; such dates
    // are left out here and for the anniversary.
    if (birthday.isValid() && birthday.date().year() > 0)
        values->SetDate(MemberId::Birthday, OutlookDate::FromDate(birthday.date()));
    if (found.anniversary.isValid() && found.anniversary.year() > 0)
        values->SetDate(MemberId::Anniversary, OutlookDate::FromDate(found.anniversary));

    int gender = GenderCode(contact.gender().gender());
    // The standard gender property comes first; the extension value is used when that gives 0. The
    // field is written in either case, with 0 when neither source states a gender.
    values->SetLong(MemberId::Gender, gender ? gender : found.gender);

    const KContacts::Lang::List languages = contact.langs();
    if (!languages.isEmpty())
        values->SetText(MemberId::Language, languages.first().language());
    values->SetText(MemberId::IMAddress, found.imAddress);
    const KContacts::Impp::List messengers = contact.imppList();
    if (!messengers.isEmpty())
        values->SetText(MemberId::IMAddress, WithoutScheme(messengers.first().address().toString()));

    static constexpr std::array<std::array<MemberId, 3>, 3> kEmail{{
        {MemberId::Email1Address, MemberId::Email1AddressType, MemberId::Email1DisplayName},
        {MemberId::Email2Address, MemberId::Email2AddressType, MemberId::Email2DisplayName},
        {MemberId::Email3Address, MemberId::Email3AddressType, MemberId::Email3DisplayName},
    }};
    // Counts the slots filled, not the addresses seen: a blank address is skipped without using up
    // a slot. With addresses A, blank, B and C, the three slots get A, B and C; a fourth usable
    // address ends the loop.
    std::size_t email = 0;
    for (const KContacts::Email& address : contact.emailList()) {
        const QString mail = address.mail().trimmed();
        if (mail.isEmpty())
            continue;
        if (email == kEmail.size())
            break;
        values->SetText(kEmail[email][0], mail);
        values->SetText(kEmail[email][1], QStringLiteral("SMTP"));
        // The display name is the full name followed by the address in parentheses, or the bare
        // address for a card without a name.
        values->SetText(kEmail[email][2], fullName.isEmpty()
                                              ? mail
                                              : fullName + QStringLiteral(" (") + mail + QLatin1Char(')'));
        ++email;
    }

    for (const Url& url : found.urls) {
        // The scheme outranks the marks: an FTP address goes to the FTP site even when marked as
        // work. An address marked both work and home counts as work.
        if (url.address.startsWith(QLatin1String("ftp:"), Qt::CaseInsensitive))
            values->SetText(MemberId::FTPSite, url.address);
        else if (url.work)
            values->SetText(MemberId::BusinessHomePage, url.address);
        else if (url.home)
            values->SetText(MemberId::PersonalHomePage, url.address);
        else
            values->SetText(MemberId::WebPage, url.address);
    }

    // The pointers below point into this list, so it has to stay alive and unchanged until the
    // last SetAddress.
    const KContacts::Address::List addresses = contact.addresses();
    const KContacts::Address* home = nullptr;
    const KContacts::Address* work = nullptr;
    const KContacts::Address* other = nullptr;
    const KContacts::Address* mailing = nullptr;
    for (const KContacts::Address& address : addresses) {
        const auto type = address.type();
        // The first address of each sort is taken. One marked both home and work counts as home
        // only, and one with neither mark is the other address.
        if (type & KContacts::Address::Home) {
            if (!home)
                home = &address;
        } else if (type & KContacts::Address::Work) {
            if (!work)
                work = &address;
        } else if (!other) {
            other = &address;
        }
        // A provisional choice: the first address marked preferred or postal, whichever sort it
        // is.
        if (!mailing && (type & (KContacts::Address::Pref | KContacts::Address::Postal)))
            mailing = &address;
    }
    // Outlook's own setting, 1 for home, 2 for work, 3 for other, overrides that choice, but only
    // if the card has such an address. With 2 and no work address the provisional choice stands.
    // The chosen address is then written twice, to its own group and to the mailing group.
    if (found.postal == 1 && home)
        mailing = home;
    else if (found.postal == 2 && work)
        mailing = work;
    else if (found.postal == 3 && other)
        mailing = other;
    if (home)
        SetAddress(*home, kHomeAddress, values);
    if (work) {
        SetAddress(*work, kBusiness, values);
        values->SetText(MemberId::OfficeLocation, work->extended());
    }
    if (other)
        SetAddress(*other, kOther, values);
    if (mailing)
        SetAddress(*mailing, kMailing, values);

    // These count only the numbers that reach the plain work and home branches. A work fax
    // followed by two work numbers fills the business fax, business and second business slots.
    int workPhones = 0;
    int homePhones = 0;
    for (const Phone& phone : found.phones)
        PlacePhone(phone, &workPhones, &homePhones, values);
    return ItemClass::Contact;
}
