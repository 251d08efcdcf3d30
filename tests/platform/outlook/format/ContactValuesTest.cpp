// Contacts as Outlook reports them, from vCard 2.1, 3.0 and 4.0 files written the way Outlook,
// Evolution and RFC 6350 write them, and from real clients' files.

#include "tests/platform/outlook/StoreFixture.h"

#include "platform/outlook/format/OutlookDate.h"

namespace {
// One member and the value it should have, always written as text. ExpectValues decides by the
// member's own type how to compare it, so one list can mix texts, numbers and dates.
struct Expected
{
    const char16_t* member;
    // For a date, "" expects one that formats to nothing, as CreationTime does below when the card
    // gives none. The time of day is not compared and needs a check of its own.
    const char* text; // for dates "YYYY-MM-DD", for longs the number
};

class ContactValuesTest : public StoreFixture
{
protected:
    // The one contact of a fixture file, read through the object model.
    DispatchRef Contact(const std::string& fixture, std::size_t index = 0)
    {
        // Only the part after the last slash names the copy: "real-clients/vcard/outlook-2007.vcf"
        // becomes "Contacts/outlook-2007.vcf". Without a slash rfind gives npos, npos + 1 wraps to
        // 0, and the whole name is kept.
        CopyFixture(fixture, "Contacts/" + fixture.substr(fixture.rfind('/') + 1));
        const std::vector<DispatchRef> items = Items(Folder(10));
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // here and the next line guards the index, handing back an empty reference.
        EXPECT_GT(items.size(), index) << fixture;
        return items.size() > index ? items[index] : DispatchRef();
    }

    // Asks the object for each member's type first and then reads it with the matching getter. A
    // mismatch is recorded and the loop goes on, so one run shows all wrong members of a card,
    // each under its name.
    static void ExpectValues(const DispatchRef& contact, std::initializer_list<Expected> expected)
    {
        for (const Expected& e : expected) {
            const QString name = QString::fromUtf16(e.member);
            switch (contact.Type(e.member)) {
            case VT_BSTR:
                EXPECT_EQ(contact.Text(e.member), QString::fromUtf8(e.text)) << name.toStdString();
                break;
            case VT_I4:
                // atol turns text that is not a number into 0, so an expected long must be written
                // as digits; "" would pass for 0.
                EXPECT_EQ(contact.Long(e.member), std::atol(e.text)) << name.toStdString();
                break;
            case VT_DATE:
                // The first ten characters of "2024-01-02 04:04:05" are "2024-01-02".
                EXPECT_EQ(OutlookDate::Format(contact.Date(e.member)).left(10), QString::fromUtf8(e.text))
                    << name.toStdString();
                break;
            // Reached by a member the object does not know, and also by types without a case
            // above, such as booleans. Those need a direct check in the test.
            default:
                ADD_FAILURE() << "no such member: " << name.toStdString();
            }
        }
    }
};
} // namespace

// Goes through most of the contact members on one card, including some the card leaves empty.
TEST_F(ContactValuesTest, VCard21AsOutlookExportsIt)
{
    // Kept in a variable because two dates are checked again after the list, which compares only
    // the day.
    const DispatchRef contact = Contact("vcard21-outlook.vcf");
    // Members without a value, such as Email3Address, Account and Hobby, must exist and answer
    // with empty text; an unknown member would fail in ExpectValues. Gender uses Outlook's
    // numbers: 0 unspecified, 1 female, 2 male. The "ü" in names and Body shows that the text was
    // decoded with the right character set.
    ExpectValues(contact, {
                              {u"FullName", "Dr. Jürgen Müller"},
                              {u"FirstName", "Jürgen"},
                              {u"LastName", "Müller"},
                              {u"Title", "Dr."},
                              {u"CompanyName", "Acme GmbH"},
                              {u"Department", "Einkauf"},
                              {u"JobTitle", "Buyer"},
                              {u"Profession", "Procurement"},
                              {u"Body", "First line\r\nSecond line with ü and a longcontinuation"},
                              {u"BusinessTelephoneNumber", "+49 30 1111"},
                              {u"Business2TelephoneNumber", "+49 30 2222"},
                              {u"HomeTelephoneNumber", "+49 30 3333"},
                              {u"MobileTelephoneNumber", "+49 170 4444"},
                              {u"BusinessFaxNumber", "+49 30 5555"},
                              {u"PagerNumber", "+49 30 6666"},
                              {u"CarTelephoneNumber", "+49 30 7777"},
                              {u"ISDNNumber", "+49 30 8888"},
                              {u"PrimaryTelephoneNumber", "+49 30 9999"},
                              {u"CallbackTelephoneNumber", "+49 30 1010"},
                              {u"AssistantTelephoneNumber", "+49 30 1212"},
                              {u"CompanyMainTelephoneNumber", "+49 30 1313"},
                              {u"RadioTelephoneNumber", "+49 30 1414"},
                              {u"BusinessAddressStreet", "Hauptstrasse 1"},
                              {u"BusinessAddressCity", "Berlin"},
                              {u"BusinessAddressState", "BE"},
                              {u"BusinessAddressPostalCode", "10115"},
                              {u"BusinessAddressCountry", "Germany"},
                              {u"OfficeLocation", "Room 4"},
                              {u"HomeAddressStreet", "Gartenweg 2"},
                              {u"HomeAddressCity", "Potsdam"},
                              // X-MS-OL-DEFAULT-POSTAL-ADDRESS:1 makes the home address the mailing one
                              {u"MailingAddressStreet", "Gartenweg 2"},
                              {u"MailingAddressCity", "Potsdam"},
                              {u"PersonalHomePage", "http://juergen.example"},
                              {u"BusinessHomePage", "http://acme.example"},
                              {u"Email1Address", "j.mueller@acme.example"},
                              {u"Email1AddressType", "SMTP"},
                              {u"Email1DisplayName", "Dr. Jürgen Müller (j.mueller@acme.example)"},
                              {u"Email2Address", "juergen@home.example"},
                              {u"Email3Address", ""},
                              {u"Email3AddressType", ""},
                              {u"Birthday", "1970-05-21"},
                              {u"Anniversary", "1999-06-12"},
                              {u"ManagerName", "Anna Schmidt"},
                              {u"AssistantName", "Ben Weber"},
                              {u"Spouse", "Clara Mueller"},
                              {u"IMAddress", "juergen@im.example"},
                              {u"Gender", "2"},
                              {u"LastModificationTime", "2024-01-02"},
                              {u"CreationTime", ""},
                              {u"Account", ""},
                              {u"Hobby", ""},
                          });
    // REV 03:04:05 UTC is 04:04:05 in Berlin in January.
    EXPECT_EQ(OutlookDate::Format(contact.Date(u"LastModificationTime")),
              QStringLiteral("2024-01-02 04:04:05"));
    // The list above only shows that the date formats to nothing; this pins the exact value a
    // client receives.
    EXPECT_EQ(contact.Date(u"CreationTime"), OutlookDate::Missing);
}

TEST_F(ContactValuesTest, VCard30AsEvolutionWritesIt)
{
    // The comma in "Example Corp, Inc." belongs to the company name and must not split it;
    // Department is a separate value. MailingAddressStreet stays empty although the card has an
    // "other" address, so that address is not taken as the mailing one by itself. Categories are
    // joined with a comma and a space, and the folded note comes back as one line.
    ExpectValues(Contact("vcard30-evolution.vcf"),
                 {
                     {u"FullName", "Jane Ann Smith"},
                     {u"MiddleName", "Ann"},
                     {u"Suffix", "PhD"},
                     {u"NickName", "Janie"},
                     {u"CompanyName", "Example Corp, Inc."},
                     {u"Department", "Research"},
                     {u"Email1Address", "jane.smith@example.com"},
                     {u"Email2Address", "jane@example.org"},
                     {u"Email3Address", "jj@example.net"},
                     {u"CallbackTelephoneNumber", "555-0101"},
                     {u"AssistantTelephoneNumber", "555-0102"},
                     {u"CompanyMainTelephoneNumber", "555-0103"},
                     {u"RadioTelephoneNumber", "555-0104"},
                     {u"TelexNumber", "555-0105"},
                     {u"TTYTDDTelephoneNumber", "555-0106"},
                     {u"HomeFaxNumber", "555-0107"},
                     {u"HomeTelephoneNumber", "555-0108"},
                     {u"Home2TelephoneNumber", "555-0109"},
                     {u"OtherTelephoneNumber", "555-0110"},
                     {u"OtherFaxNumber", "555-0111"},
                     {u"OtherAddressStreet", "1 Side St"},
                     {u"OtherAddressPostOfficeBox", "PO 12"},
                     {u"OtherAddressCity", "Smallville"},
                     {u"MailingAddressStreet", ""},
                     {u"WebPage", "http://jane.example.com"},
                     {u"FTPSite", "ftp://files.example.com/jane"},
                     {u"ManagerName", "Dr. Boss"},
                     {u"AssistantName", "Al Helper"},
                     {u"Spouse", "John Smith"},
                     {u"Anniversary", "2005-09-10"},
                     {u"IMAddress", "janie77"},
                     {u"Birthday", "1980-03-22"},
                     {u"Categories", "Work, Friends"},
                     {u"Body", "Folded note that goes on and on and on and on and "
                               "on and on and on and on to the next line"},
                     {u"Gender", "0"},
                 });
}

TEST_F(ContactValuesTest, VCard40WithItsOwnProperties)
{
    // Kept for the two date checks after the list, which compare against Missing itself.
    const DispatchRef contact = Contact("vcard40.vcf");
    // Several suffixes stay in one text with the bare comma between them, "ing. jr,M.Sc.", unlike
    // Categories, which get a space. The ";ext=102" remains part of the telephone number.
    ExpectValues(contact, {
                              {u"FullName", "Simon Perreault"},
                              {u"Suffix", "ing. jr,M.Sc."},
                              {u"Gender", "2"},
                              {u"Language", "fr"},
                              {u"Anniversary", "2009-08-08"},
                              {u"BusinessTelephoneNumber", "+1-418-656-9254;ext=102"},
                              {u"MobileTelephoneNumber", "+1-418-262-6501"},
                              {u"IMAddress", "simon@example.com"},
                              {u"Spouse", "Marie Perreault"},
                              {u"PersonalHomePage", "http://nomis80.org"},
                          });
    // A birthday without a year has no Outlook form.
    EXPECT_EQ(contact.Date(u"Birthday"), OutlookDate::Missing);
    // No REV: the file's modification time stands in.
    EXPECT_NE(contact.Date(u"LastModificationTime"), OutlookDate::Missing);
}

// Groups appear in the contacts folder beside ordinary contacts, so a client tells them apart by
// MessageClass and by the members they have.
TEST_F(ContactValuesTest, GroupVCardsAreDistributionLists)
{
    CopyFixture("group.vcf", "Contacts/group.vcf");
    const std::vector<DispatchRef> items = Items(Folder(10));
    // Both groups come from the one file and are expected in the order they have there.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].Text(u"DLName"), QStringLiteral("Book club"));
    EXPECT_EQ(items[0].Long(u"MemberCount"), 3);
    EXPECT_EQ(items[0].Text(u"MessageClass"), QStringLiteral("IPM.DistList"));
    EXPECT_EQ(items[1].Text(u"DLName"), QStringLiteral("Family"));
    EXPECT_EQ(items[1].Long(u"MemberCount"), 1);
    // A list must not pass for a contact with an empty name: asking for FirstName fails at the
    // lookup.
    EXPECT_EQ(items[1].Lookup(u"FirstName"), DISP_E_UNKNOWNNAME);
}

// Each TEL line gets a card and a file of its own. On a shared card, lines of the same kind would
// compete for one slot and hide which line filled it.
TEST_F(ContactValuesTest, TelephoneKindsFillOutlooksSlots)
{
    // The rows also fix which type wins when there are several: WORK with CELL is a mobile number,
    // not a business one, and FAX is refined by WORK or HOME but goes to the "other" fax when
    // alone. PREF without a place fills the primary number, with or without VOICE. The same types
    // must work in the 2.1 form (TEL;WORK;VOICE), as a quoted list and in lower case, and a "tel:"
    // prefix is dropped from the value.
    const struct
    {
        const char* line;
        // The one slot that is checked; whether the number also shows in another slot is not
        // tested.
        const char16_t* member;
    } cases[] = {
        {"TEL;TYPE=WORK,VOICE:1", u"BusinessTelephoneNumber"},
        {"TEL;TYPE=HOME:1", u"HomeTelephoneNumber"},
        {"TEL;TYPE=CELL:1", u"MobileTelephoneNumber"},
        {"TEL;TYPE=IPHONE:1", u"MobileTelephoneNumber"},
        {"TEL;TYPE=WORK,CELL:1", u"MobileTelephoneNumber"},
        {"TEL;TYPE=WORK,FAX:1", u"BusinessFaxNumber"},
        {"TEL;TYPE=HOME,FAX:1", u"HomeFaxNumber"},
        {"TEL;TYPE=FAX:1", u"OtherFaxNumber"},
        {"TEL;TYPE=PAGER:1", u"PagerNumber"},
        {"TEL;TYPE=CAR:1", u"CarTelephoneNumber"},
        {"TEL;TYPE=ISDN:1", u"ISDNNumber"},
        {"TEL;TYPE=PREF:1", u"PrimaryTelephoneNumber"},
        {"TEL;TYPE=PREF,VOICE:1", u"PrimaryTelephoneNumber"},
        {"TEL:1", u"OtherTelephoneNumber"},
        {"TEL;TYPE=OTHER:1", u"OtherTelephoneNumber"},
        {"TEL;TYPE=\"work,voice\":1", u"BusinessTelephoneNumber"},
        {"TEL;WORK;VOICE:1", u"BusinessTelephoneNumber"},
        {"X-MS-TEL;VOICE;CALLBACK:1", u"CallbackTelephoneNumber"},
        {"TEL;VALUE=uri;TYPE=cell:tel:1", u"MobileTelephoneNumber"},
    };
    // Starting at 100 keeps all file names at three digits, 100 to 118, so that their order as
    // text is also their order as numbers. From 0, "10" would sort before "2", and items[i] below
    // would no longer belong to cases[i].
    for (std::size_t i = 0; i < std::size(cases); ++i)
        Write("Contacts/" + std::to_string(100 + i) + ".vcf",
              VCard("t" + std::to_string(i),
                    "FN:Phone " + std::to_string(i) + "\r\n" + cases[i].line + "\r\n"));
    const std::vector<DispatchRef> items = Items(Folder(10));
    // With a card missing, the pairs below would shift and blame the wrong lines, so the test
    // stops here.
    ASSERT_EQ(items.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(items[i].Text(cases[i].member), QStringLiteral("1")) << cases[i].line;
}

// Takes one sample at a time through the sub-folder "Real" and removes it at the end of the pass,
// so the count and the first item belong to that sample alone.
TEST_F(ContactValuesTest, RealClientsFilesAreReadWithoutSkipping)
{
    const struct
    {
        const char* file;
        // The number of contacts the whole file must give, so a card dropped from a file with
        // several is noticed even when the first one reads well.
        int contacts;
        // The full name as the card writes it: the Evolution and Outlook samples of the same
        // person differ by a comma, and both forms must be kept.
        const char* firstFullName;
    } samples[] = {
        {"John_Doe_EVOLUTION.vcf", 1, "Mr. John Richter, James Doe Sr."},
        {"John_Doe_MS_OUTLOOK.vcf", 1, "Mr. John Richter James Doe Sr."},
        {"outlook-2007.vcf", 1, "Mr. Michael Angstadt Jr."},
        {"rfc6350-example.vcf", 1, "Simon Perreault"},
        {"rfc2426-example.vcf", 2, "Frank Dawson"},
        {"John_Doe_IPHONE.vcf", 1, "Mr. John Richter James Doe Sr."}, // CR CR LF line breaks
        {"gmail-list.vcf", 3, "Arnold Smith"},
    };
    for (const auto& sample : samples) {
        // Reports of an earlier sample would otherwise make the check at the end of this pass fail
        // under the wrong file name.
        ClearReports();
        CopyFixture(std::string("real-clients/vcard/") + sample.file,
                    std::string("Contacts/Real/") + sample.file);
        // "Real" exists only once a file has been copied into it, so it is looked up after the
        // copy. It is the only sub-folder here, and at(0) throws if there is none.
        const DispatchRef real = SubFolders(Folder(10)).at(0);
        const std::vector<DispatchRef> items = Items(real);
        // Leaves the whole test on a wrong count, since items[0] may not exist; the samples after
        // it are then not tried.
        ASSERT_EQ(int(items.size()), sample.contacts) << sample.file;
        EXPECT_EQ(items[0].Text(u"FullName"), QString::fromUtf8(sample.firstFullName)) << sample.file;
        // A card can be left out or a value dropped while the name still matches; an empty report
        // list shows that nothing was complained about.
        EXPECT_TRUE(Reports().isEmpty())
            << sample.file << ": " << Reports().join(QLatin1Char('\n')).toStdString();
        ::unlink((Store() + "/Contacts/Real/" + sample.file).c_str());
    }
}

// The loop over real files checks only the count and first name of this card; here its single
// values are checked, above all those that vCard itself has no standard property for, such as
// manager, assistant and spouse.
TEST_F(ContactValuesTest, OutlookExtensionsOfARealExport)
{
    // The directories in the fixture path are dropped by Contact, so the card lies directly in the
    // contacts folder and not in a sub-folder.
    ExpectValues(Contact("real-clients/vcard/outlook-2007.vcf"),
                 {
                     {u"ManagerName", "TheManagerName"},
                     {u"AssistantName", "TheAssistantName"},
                     {u"Spouse", "TheSpouse"},
                     {u"Anniversary", "2012-08-01"},
                     {u"Birthday", "1922-03-10"},
                     {u"IMAddress", "im@aim.com"},
                     {u"CallbackTelephoneNumber", "(111) 555-4444"},
                     {u"BusinessFaxNumber", "(111) 555-3333"},
                     {u"OfficeLocation", "TheOffice"},
                     {u"MailingAddressStreet", "222 Broadway"},
                     {u"Profession", "TheProfession"},
                     {u"NickName", "Mike"},
                 });
}
