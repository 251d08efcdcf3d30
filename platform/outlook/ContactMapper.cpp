/*
 * Turns a vCard into the values of an Outlook contact or distribution list. Map first walks the
 * raw text for telephone types, a related spouse, the member count and the group mark, and takes
 * the rest from the parsed Addressee. A group returns early with few values; a contact goes on
 * through names, dates, e-mail, links and addresses, and the gathered telephones are placed last.
 * Where several sources feed one member, the order of the statements ranks them or hands them to
 * ItemValues in turn, so it must be kept when lines are moved.
 */
#include "platform/outlook/ContactMapper.h"

#include "platform/outlook/OleDate.h"
#include "platform/outlook/RawProperties.h"

#include <KContacts/Addressee>

#include <QTextCodec>

#include <algorithm>
#include <array>

using KContacts::Addressee;

namespace {
struct Phone
{
    QString number;
    // Has compares these exactly with lower-case words, so an upper-case type would match none of
    // them.
    std::vector<std::string> types;
};

// The members of one of Outlook's address groups.
struct AddressMembers
{
    // The tables below fill these by position, and all six have the same type, so a swapped pair
    // would compile without notice.
    MemberId street, city, state, postalCode, country, postOfficeBox;
};
constexpr AddressMembers kHome{MemberId::HomeAddressStreet,     MemberId::HomeAddressCity,
                               MemberId::HomeAddressState,      MemberId::HomeAddressPostalCode,
                               MemberId::HomeAddressCountry,    MemberId::HomeAddressPostOfficeBox};
constexpr AddressMembers kBusiness{MemberId::BusinessAddressStreet,  MemberId::BusinessAddressCity,
                                   MemberId::BusinessAddressState,   MemberId::BusinessAddressPostalCode,
                                   MemberId::BusinessAddressCountry, MemberId::BusinessAddressPostOfficeBox};
constexpr AddressMembers kOther{MemberId::OtherAddressStreet,     MemberId::OtherAddressCity,
                                MemberId::OtherAddressState,      MemberId::OtherAddressPostalCode,
                                MemberId::OtherAddressCountry,    MemberId::OtherAddressPostOfficeBox};
constexpr AddressMembers kMailing{MemberId::MailingAddressStreet,     MemberId::MailingAddressCity,
                                  MemberId::MailingAddressState,      MemberId::MailingAddressPostalCode,
                                  MemberId::MailingAddressCountry,    MemberId::MailingAddressPostOfficeBox};

void SetAddress(const KContacts::Address& address, const AddressMembers& members, ItemValues* values)
{
    values->SetText(members.street, address.street());
    values->SetText(members.city, address.locality());
    values->SetText(members.state, address.region());
    values->SetText(members.postalCode, address.postalCode());
    values->SetText(members.country, address.country());
    values->SetText(members.postOfficeBox, address.postOfficeBox());
}

// The property's own CHARSET picks the codec. Without one, or with a name that Qt does not know,
// the bytes are read as UTF-8.
QString Decode(const RawProperty& property)
{
    const std::string text = RawProperties::TextValue(property);
    const std::string charset = RawProperties::Param(property.params, "CHARSET");
    if (!charset.empty()) {
        if (QTextCodec* codec = QTextCodec::codecForName(QByteArray::fromStdString(charset)))
            return codec->toUnicode(text.data(), int(text.size()));
    }
    return QString::fromUtf8(text.data(), int(text.size()));
}

// Dates of extension properties: "20120801", "2012-08-01", or with a time after them.
QDate ParseDate(const QString& text)
{
    // The dashed form is tried on ten characters and the compact form on eight, so a time after
    // the date does no harm: "20120801T000000" fails as "20120801T0" and then succeeds as
    // "20120801". If neither form fits, the returned date is invalid, and the caller must test it.
    const QString trimmed = text.trimmed();
    QDate date = QDate::fromString(trimmed.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        date = QDate::fromString(trimmed.left(8), QStringLiteral("yyyyMMdd"));
    return date;
}

// True as soon as one type equals one of the wanted words; no types or no match gives false.
bool Has(const std::vector<std::string>& types, std::initializer_list<const char*> wanted)
{
    for (const std::string& type : types)
        for (const char* w : wanted)
            if (type == w)
                return true;
    return false;
}

// Outlook's telephone slot for a number of these kinds; work and home numbers fill their first
// and second slots in turn.
void PlacePhone(const Phone& phone, int* work, int* home, ItemValues* values)
{
    // The order of the tests is the rule: a special kind is tested before the plain place. A
    // number typed "work" and "cell" becomes the mobile number and leaves the work counter alone,
    // and "pref" counts only when nothing more specific matched.
    const std::vector<std::string>& t = phone.types;
    // The counters advance only for plain work and home numbers. Three work numbers go to the
    // business slot, the second business slot and the second business slot again. A number marked
    // both work and home counts as work.
    MemberId slot;
    if (Has(t, {"pager"}))
        slot = MemberId::PagerNumber;
    else if (Has(t, {"fax"}))
        slot = Has(t, {"work"}) ? MemberId::BusinessFaxNumber
                                : Has(t, {"home"}) ? MemberId::HomeFaxNumber : MemberId::OtherFaxNumber;
    else if (Has(t, {"cell", "iphone"}))
        slot = MemberId::MobileTelephoneNumber;
    else if (Has(t, {"car"}))
        slot = MemberId::CarTelephoneNumber;
    else if (Has(t, {"isdn"}))
        slot = MemberId::ISDNNumber;
    else if (Has(t, {"callback", "x-evolution-callback"}))
        slot = MemberId::CallbackTelephoneNumber;
    else if (Has(t, {"assistant", "x-evolution-assistant"}))
        slot = MemberId::AssistantTelephoneNumber;
    else if (Has(t, {"company", "x-evolution-company"}))
        slot = MemberId::CompanyMainTelephoneNumber;
    else if (Has(t, {"radio", "x-evolution-radio"}))
        slot = MemberId::RadioTelephoneNumber;
    else if (Has(t, {"telex", "tlx", "x-evolution-telex"}))
        slot = MemberId::TelexNumber;
    else if (Has(t, {"ttytdd", "textphone", "x-evolution-ttytdd"}))
        slot = MemberId::TTYTDDTelephoneNumber;
    else if (Has(t, {"work"}))
        slot = (*work)++ == 0 ? MemberId::BusinessTelephoneNumber : MemberId::Business2TelephoneNumber;
    else if (Has(t, {"home"}))
        slot = (*home)++ == 0 ? MemberId::HomeTelephoneNumber : MemberId::Home2TelephoneNumber;
    else if (Has(t, {"pref"}))
        slot = MemberId::PrimaryTelephoneNumber;
    else
        slot = MemberId::OtherTelephoneNumber;
    values->SetText(slot, phone.number);
}

// Gives 1 for female and 2 for male, as Outlook numbers them. For empty or other text it gives 0,
// which makes Map try its next source.
int GenderCode(const QString& text)
{
    const QString g = text.trimmed().toLower();
    if (g == QLatin1String("f") || g == QLatin1String("female"))
        return 1;
    if (g == QLatin1String("m") || g == QLatin1String("male"))
        return 2;
    return 0;
}

QString WithoutScheme(const QString& uri)
{
    // A colon after an "@", such as one before a port, belongs to the address, so nothing is cut
    // there. Text without a colon, or with one at the very start, is returned whole as well.
    const int colon = uri.indexOf(QLatin1Char(':'));
    // "aim:name" loses its scheme; a bare address keeps everything.
    if (colon > 0 && !uri.left(colon).contains(QLatin1Char('@')))
        return uri.mid(colon + 1);
    return uri;
}
} // namespace

ItemClass ContactMapper::Map(const Addressee& contact, std::string_view text, ItemValues* values)
{
    // Filled by the walk over the text and used only at the end of the contact path.
    std::vector<Phone> phones;
    QString relatedSpouse;
    int members = 0;
    bool group = false;
    RawProperties::ForEach(text, [&](const RawProperty& property) {
        if (RawProperties::Is(property.name, "TEL") || RawProperties::Is(property.name, "X-MS-TEL")) {
            QString number = Decode(property).trimmed();
            // A telephone given as a URI loses its scheme, so "tel:123" becomes "123".
            if (number.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
                number = number.mid(4);
            // A blank number is dropped here, so it cannot use up the first work or home slot
            // later.
            if (!number.isEmpty())
                phones.push_back(Phone{number, RawProperties::Types(property.params)});
        } else if (RawProperties::Is(property.name, "RELATED")) {
            // The first spouse with a usable value wins; one that decodes to nothing leaves the
            // place free for a later RELATED line.
            if (Has(RawProperties::Types(property.params), {"spouse"}) && relatedSpouse.isEmpty())
                relatedSpouse = WithoutScheme(Decode(property).trimmed());
        } else if (RawProperties::Is(property.name, "MEMBER") ||
                   RawProperties::Is(property.name, "X-ADDRESSBOOKSERVER-MEMBER")) {
            ++members;
        } else if (RawProperties::Is(property.name, "KIND") ||
                   RawProperties::Is(property.name, "X-ADDRESSBOOKSERVER-KIND")) {
            // Each KIND line overwrites the last result, so the final one in the text decides,
            // whatever its position among the MEMBER lines.
            group = Decode(property).trimmed().compare(QLatin1String("group"), Qt::CaseInsensitive) == 0;
        }
        return true;
    });

    // The formatted name comes first, and the name put together from its parts is used only when
    // that is blank. The result also serves as the list name and in the e-mail display names, so
    // it may still be empty there.
    QString fullName = contact.formattedName().trimmed();
    if (fullName.isEmpty())
        fullName = contact.assembledName().trimmed();
    values->SetText(MemberId::Subject, fullName);
    values->SetText(MemberId::Body, contact.note());
    values->SetText(MemberId::Categories, contact.categories().join(QStringLiteral(", ")));
    if (contact.revision().isValid())
        values->SetDate(MemberId::LastModificationTime, OleDate::FromDateTime(contact.revision()));

    // The values set above are shared by both item classes. A list ends here: telephones gathered
    // from it are not placed, and its count is the number of MEMBER lines, repeated ones included.
    if (group) {
        values->SetText(MemberId::DLName, fullName);
        values->SetLong(MemberId::MemberCount, members);
        return ItemClass::DistList;
    }

    values->SetText(MemberId::FullName, fullName);
    values->SetText(MemberId::FirstName, contact.givenName());
    values->SetText(MemberId::LastName, contact.familyName());
    values->SetText(MemberId::MiddleName, contact.additionalName());
    values->SetText(MemberId::Title, contact.prefix());
    values->SetText(MemberId::Suffix, contact.suffix());
    values->SetText(MemberId::NickName, contact.nickName());
    values->SetText(MemberId::CompanyName, contact.organization());
    values->SetText(MemberId::Department, contact.department());
    values->SetText(MemberId::JobTitle, contact.title());
    values->SetText(MemberId::Profession, contact.role());
    // Role and profession go to the same member in turn without a test for empty text, so the
    // result rests on how SetText treats an empty or a second value.
    values->SetText(MemberId::Profession, contact.profession());

    // Extension properties: KContacts maps those of Evolution and KAddressBook (and plain X-NAME)
    // itself; Outlook's own arrive as custom fields.
    values->SetText(MemberId::ManagerName, contact.managersName());
    // Outlook's field follows the KContacts value for the manager, the assistant and the spouse;
    // for the spouse the RELATED line comes third.
    values->SetText(MemberId::ManagerName, contact.custom(QStringLiteral("MS"), QStringLiteral("MANAGER")));
    values->SetText(MemberId::AssistantName, contact.assistantsName());
    values->SetText(MemberId::AssistantName, contact.custom(QStringLiteral("MS"), QStringLiteral("ASSISTANT")));
    values->SetText(MemberId::Spouse, contact.spousesName());
    values->SetText(MemberId::Spouse, contact.custom(QStringLiteral("MS"), QStringLiteral("SPOUSE")));
    values->SetText(MemberId::Spouse, relatedSpouse);

    const QDateTime birthday = contact.birthday();
    // An OLE date is a count of days and so needs a full year; a birthday whose year is not
    // positive is left out.
    if (birthday.isValid() && birthday.date().year() > 0)
        values->SetDate(MemberId::Birthday, OleDate::FromDate(birthday.date()));
    QDate anniversary = contact.anniversary();
    // The extension field is read only when KContacts has no valid anniversary, and it may turn
    // out invalid too, hence the second test below.
    if (!anniversary.isValid())
        anniversary = ParseDate(contact.custom(QStringLiteral("MS"), QStringLiteral("ANNIVERSARY")));
    if (anniversary.isValid() && anniversary.year() > 0)
        values->SetDate(MemberId::Anniversary, OleDate::FromDate(anniversary));

    int gender = GenderCode(contact.gender().gender());
    // Three sources are tried in turn, each only while the code is still 0. The last holds digits
    // instead of words, with the same 1 and 2 as GenderCode. If all fail, 0 is stored.
    if (gender == 0)
        gender = GenderCode(contact.custom(QStringLiteral("GENDER"), QStringLiteral("GENDER")));
    if (gender == 0) {
        const QString wab = contact.custom(QStringLiteral("WAB"), QStringLiteral("GENDER")).trimmed();
        gender = wab == QLatin1String("1") ? 1 : wab == QLatin1String("2") ? 2 : 0;
    }
    values->SetLong(MemberId::Gender, gender);

    if (!contact.langs().isEmpty())
        values->SetText(MemberId::Language, contact.langs().first().language());
    values->SetText(MemberId::IMAddress, contact.custom(QStringLiteral("MS"), QStringLiteral("IMADDRESS")));
    // Only the first messaging address is used, without its scheme, and it is stored after
    // Outlook's own field.
    if (!contact.imppList().isEmpty())
        values->SetText(MemberId::IMAddress, WithoutScheme(contact.imppList().first().address().toString()));

    // One row for each of Outlook's three e-mail slots: address, address type, display name. The
    // loop below uses these columns by number, so their order must stay.
    static constexpr std::array<std::array<MemberId, 3>, 3> kEmail{{
        {MemberId::Email1Address, MemberId::Email1AddressType, MemberId::Email1DisplayName},
        {MemberId::Email2Address, MemberId::Email2AddressType, MemberId::Email2DisplayName},
        {MemberId::Email3Address, MemberId::Email3AddressType, MemberId::Email3DisplayName},
    }};
    std::size_t email = 0;
    for (const KContacts::Email& address : contact.emailList()) {
        const QString mail = address.mail().trimmed();
        if (mail.isEmpty())
            continue;
        // Blank addresses were skipped above, so they take no slot; the fourth usable address ends
        // the loop before the table is read past its last row.
        if (email == kEmail.size())
            break;
        values->SetText(kEmail[email][0], mail);
        values->SetText(kEmail[email][1], QStringLiteral("SMTP"));
        // With the full name "Board" and the address m, the display name is "Board (m)"; without a
        // full name it is just m.
        values->SetText(kEmail[email][2], fullName.isEmpty() ? mail : fullName + QStringLiteral(" (") + mail + QLatin1Char(')'));
        ++email;
    }

    for (const KContacts::ResourceLocatorUrl& url : contact.extraUrlList()) {
        const QUrl address = url.url();
        const QString shown = address.toString();
        if (shown.isEmpty())
            continue;
        // The scheme is tested before the kind, so an FTP link marked as work still goes to the
        // FTP member, not to the business page.
        if (address.scheme().compare(QLatin1String("ftp"), Qt::CaseInsensitive) == 0)
            values->SetText(MemberId::FTPSite, shown);
        else if (url.type() & KContacts::ResourceLocatorUrl::Work)
            values->SetText(MemberId::BusinessHomePage, shown);
        else if (url.type() & KContacts::ResourceLocatorUrl::Home)
            values->SetText(MemberId::PersonalHomePage, shown);
        else
            values->SetText(MemberId::WebPage, shown);
    }

    // The four pointers below point into this list, so it must stay alive and unchanged until the
    // last SetAddress.
    const KContacts::Address::List addresses = contact.addresses();
    const KContacts::Address* home = nullptr;
    const KContacts::Address* work = nullptr;
    const KContacts::Address* other = nullptr;
    const KContacts::Address* mailing = nullptr;
    for (const KContacts::Address& address : addresses) {
        const auto type = address.type();
        // The first address of each kind wins. One marked both home and work counts as home, and a
        // second home address is not moved to the other group.
        if (type & KContacts::Address::Home) {
            if (!home)
                home = &address;
        } else if (type & KContacts::Address::Work) {
            if (!work)
                work = &address;
        } else if (!other) {
            other = &address;
        }
        // This test stands apart from the kinds, so the mailing address may be a second home or
        // work address that fills no group of its own.
        if (!mailing && (type & (KContacts::Address::Pref | KContacts::Address::Postal)))
            mailing = &address;
    }
    // Outlook's own choice, 1 for home, 2 for work and 3 for other, overrides the flags, but only
    // if such an address was found. With "2" and no work address, the one chosen by the flags
    // stays.
    const QString postal = contact.custom(QStringLiteral("MS"), QStringLiteral("OL-DEFAULT-POSTAL-ADDRESS")).trimmed();
    if (postal == QLatin1String("1") && home)
        mailing = home;
    else if (postal == QLatin1String("2") && work)
        mailing = work;
    else if (postal == QLatin1String("3") && other)
        mailing = other;
    if (home)
        SetAddress(*home, kHome, values);
    if (work) {
        SetAddress(*work, kBusiness, values);
        // The extended address line has no place in the address groups; only the work address
        // passes it on, as the office location.
        values->SetText(MemberId::OfficeLocation, work->extended());
    }
    if (other)
        SetAddress(*other, kOther, values);
    // The mailing group is filled in addition to the address's own group, so one address may be
    // stored twice.
    if (mailing)
        SetAddress(*mailing, kMailing, values);

    // The counters live across the whole loop, so numbers take the first and second slots in the
    // order of their lines in the text.
    int workPhones = 0;
    int homePhones = 0;
    for (const Phone& phone : phones)
        PlacePhone(phone, &workPhones, &homePhones, values);
    return ItemClass::Contact;
}
