// The object model as the cleaner walks it: application, namespace, default folders, item and
// folder collections, and the members the adapters read, with their variant types.

#include "tests/platform/outlook/StoreFixture.h"

#include "platform/com/ClassRegistry.h"

#include <sys/stat.h>

namespace {
// A member's name and the variant type its value must have; the name is null-terminated, as the
// failure message relies on that.
struct NamedType
{
    const char16_t* name;
    VARTYPE type;
};

// What the contacts adapter reads of every contact, in its order.
const NamedType kContactReads[] = {
    {u"Account", VT_BSTR},
    {u"Anniversary", VT_DATE},
    {u"AssistantName", VT_BSTR},
    {u"AssistantTelephoneNumber", VT_BSTR},
    {u"Birthday", VT_DATE},
    {u"Business2TelephoneNumber", VT_BSTR},
    {u"BusinessAddressCity", VT_BSTR},
    {u"BusinessAddressCountry", VT_BSTR},
    {u"BusinessAddressPostalCode", VT_BSTR},
    {u"BusinessAddressPostOfficeBox", VT_BSTR},
    {u"BusinessAddressState", VT_BSTR},
    {u"BusinessAddressStreet", VT_BSTR},
    {u"BusinessFaxNumber", VT_BSTR},
    {u"BusinessHomePage", VT_BSTR},
    {u"BusinessTelephoneNumber", VT_BSTR},
    {u"CallbackTelephoneNumber", VT_BSTR},
    {u"CarTelephoneNumber", VT_BSTR},
    {u"CompanyMainTelephoneNumber", VT_BSTR},
    {u"CompanyName", VT_BSTR},
    {u"ComputerNetworkName", VT_BSTR},
    {u"CustomerID", VT_BSTR},
    {u"Department", VT_BSTR},
    {u"Email1Address", VT_BSTR},
    {u"Email1AddressType", VT_BSTR},
    {u"Email1DisplayName", VT_BSTR},
    {u"Email2Address", VT_BSTR},
    {u"Email2AddressType", VT_BSTR},
    {u"Email2DisplayName", VT_BSTR},
    {u"Email3Address", VT_BSTR},
    {u"Email3AddressType", VT_BSTR},
    {u"Email3DisplayName", VT_BSTR},
    {u"FirstName", VT_BSTR},
    {u"FTPSite", VT_BSTR},
    {u"FullName", VT_BSTR},
    {u"Gender", VT_I4},
    {u"Hobby", VT_BSTR},
    {u"Home2TelephoneNumber", VT_BSTR},
    {u"HomeAddressCity", VT_BSTR},
    {u"HomeAddressCountry", VT_BSTR},
    {u"HomeAddressPostalCode", VT_BSTR},
    {u"HomeAddressPostOfficeBox", VT_BSTR},
    {u"HomeAddressState", VT_BSTR},
    {u"HomeAddressStreet", VT_BSTR},
    {u"HomeFaxNumber", VT_BSTR},
    {u"HomeTelephoneNumber", VT_BSTR},
    {u"IMAddress", VT_BSTR},
    {u"Initials", VT_BSTR},
    {u"ISDNNumber", VT_BSTR},
    {u"JobTitle", VT_BSTR},
    {u"Language", VT_BSTR},
    {u"LastName", VT_BSTR},
    {u"MailingAddressCity", VT_BSTR},
    {u"MailingAddressCountry", VT_BSTR},
    {u"MailingAddressPostalCode", VT_BSTR},
    {u"MailingAddressPostOfficeBox", VT_BSTR},
    {u"MailingAddressState", VT_BSTR},
    {u"MailingAddressStreet", VT_BSTR},
    {u"ManagerName", VT_BSTR},
    {u"MiddleName", VT_BSTR},
    {u"MobileTelephoneNumber", VT_BSTR},
    {u"NickName", VT_BSTR},
    {u"OtherAddressCity", VT_BSTR},
    {u"OtherAddressCountry", VT_BSTR},
    {u"OtherAddressPostalCode", VT_BSTR},
    {u"OtherAddressPostOfficeBox", VT_BSTR},
    {u"OtherAddressState", VT_BSTR},
    {u"OtherAddressStreet", VT_BSTR},
    {u"OtherTelephoneNumber", VT_BSTR},
    {u"PagerNumber", VT_BSTR},
    {u"PersonalHomePage", VT_BSTR},
    {u"PrimaryTelephoneNumber", VT_BSTR},
    {u"Profession", VT_BSTR},
    {u"RadioTelephoneNumber", VT_BSTR},
    {u"Spouse", VT_BSTR},
    {u"WebPage", VT_BSTR},
    {u"Body", VT_BSTR},
    {u"CreationTime", VT_DATE},
    {u"LastModificationTime", VT_DATE},
    {u"Categories", VT_BSTR},
};

// Checked against an event that has a start but no end, location or body, so values missing from
// the file must still come with their type.
const NamedType kAppointmentReads[] = {
    {u"AllDayEvent", VT_BOOL},
    {u"Duration", VT_I4},
    {u"End", VT_DATE},
    {u"Start", VT_DATE},
    {u"Subject", VT_BSTR},
    {u"Body", VT_BSTR},
    {u"Location", VT_BSTR},
    {u"Categories", VT_BSTR},
    {u"IsRecurring", VT_BOOL},
    {u"CreationTime", VT_DATE},
    {u"LastModificationTime", VT_DATE},
};

// These belong to the object that GetRecurrencePattern returns, not to the appointment itself.
const NamedType kPatternReads[] = {
    {u"RecurrenceType", VT_I4}, {u"Interval", VT_I4},    {u"DayOfWeekMask", VT_I4},    {u"DayOfMonth", VT_I4},
    {u"Instance", VT_I4},       {u"MonthOfYear", VT_I4}, {u"PatternEndDate", VT_DATE},
};

// The task in the test has only a UID and a summary. Dates, flags and numbers it lacks must still
// answer with the listed type, not with VT_EMPTY.
const NamedType kTaskReads[] = {
    {u"Body", VT_BSTR},
    {u"CardData", VT_BSTR},
    {u"Complete", VT_BOOL},
    {u"DueDate", VT_DATE},
    {u"EntryID", VT_BSTR},
    {u"Importance", VT_I4},
    {u"IsRecurring", VT_BOOL},
    {u"Mileage", VT_BSTR},
    {u"Ordinal", VT_I4},
    {u"PercentComplete", VT_I4},
    {u"ReminderOverrideDefault", VT_BOOL},
    {u"ReminderPlaySound", VT_BOOL},
    {u"ReminderSet", VT_BOOL},
    {u"ReminderSoundFile", VT_BSTR},
    {u"ReminderTime", VT_DATE},
    {u"ResponseState", VT_I4},
    {u"Role", VT_BSTR},
    {u"Sensitivity", VT_I4},
    {u"StartDate", VT_DATE},
    {u"Status", VT_I4},
    {u"Subject", VT_BSTR},
    {u"TeamTask", VT_BOOL},
    {u"TotalWork", VT_I4},
    {u"Categories", VT_BSTR},
    {u"CreationTime", VT_DATE},
    {u"LastModificationTime", VT_DATE},
};

const NamedType kNoteReads[] = {
    {u"EntryID", VT_BSTR},    {u"Subject", VT_BSTR},      {u"Body", VT_BSTR},
    {u"Categories", VT_BSTR}, {u"CreationTime", VT_DATE}, {u"LastModificationTime", VT_DATE},
    {u"Saved", VT_BOOL},      {u"Color", VT_I4},
};

// The array's length is deduced, so a list can grow without a count to keep in step. An unknown
// name or a failed read shows as VT_EMPTY and so fails the comparison, with the member named in
// the message.
template <std::size_t N> void ExpectTypes(const DispatchRef& object, const NamedType (&reads)[N])
{
    for (const NamedType& read : reads)
        EXPECT_EQ(object.Type(read.name), read.type) << QString::fromUtf16(read.name).toStdString();
}

class ObjectModelTest : public StoreFixture
{
};
} // namespace

TEST_F(ObjectModelTest, DefaultFoldersAreTheStoreDirectoriesMadePrivateOnlyToBeWritten)
{
    // The number is the argument of GetDefaultFolder; the name is both the folder's Name and its
    // directory in the store.
    const struct
    {
        int number;
        const char* name;
    } folders[] = {{3, "Deleted Items"}, {9, "Calendar"}, {10, "Contacts"}, {12, "Notes"}, {13, "Tasks"}};
    // Reading a store that was never made finds empty folders, and makes none.
    for (const auto& expected : folders) {
        const DispatchRef folder = Folder(expected.number);
        ASSERT_TRUE(folder) << expected.number;
        EXPECT_EQ(folder.Text(u"Name"), QString::fromUtf8(expected.name));
        EXPECT_TRUE(Items(folder).empty());
        // Checked after the folder was opened, named and walked, so none of these steps may create
        // the directory.
        EXPECT_FALSE(Exists(expected.name)) << expected.name;
    }
    // Deleted Items is made, private to the user, when the first item goes there.
    Write("Contacts/a.vcf", VCard("a", "FN:A\r\n"));
    // The deletion has to succeed first, since it is what creates the directory examined next.
    ASSERT_EQ(Items(Folder(10)).at(0).CallMethod(u"Delete"), S_OK);
    struct stat st;
    ASSERT_EQ(::stat((Store() + "/Deleted Items").c_str(), &st), 0);
    // The mask leaves the permission bits only: the owner may do everything, group and others
    // nothing.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(ObjectModelTest, OtherFolderNumbersAndNamespaceTypesAreRefused)
{
    // Starts as success, so the failure checked below must have been written by the call.
    HRESULT hr = S_OK;
    EXPECT_FALSE(NameSpace().CallObject(u"GetDefaultFolder", {DispatchRef::Number(6)}, &hr));
    EXPECT_TRUE(FAILED(hr));

    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID(u"Outlook.Application", &clsid), S_OK);
    IDispatch* raw = nullptr;
    // The application is created here directly because NameSpace() passes "MAPI" and keeps the
    // application to itself.
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_IDispatch, reinterpret_cast<void**>(&raw)),
              S_OK);
    // Takes over the reference in `raw`, which must not be released separately.
    const DispatchRef application(raw);
    // `hr` still holds the earlier failure, but CallObject overwrites it whatever the outcome, so
    // the next check concerns this call.
    EXPECT_FALSE(application.CallObject(u"GetNameSpace", {DispatchRef::Text(QStringLiteral("OTHER"))}, &hr));
    EXPECT_TRUE(FAILED(hr));
}

TEST_F(ObjectModelTest, ItemsComeInFileNameOrderThenInFileOrder)
{
    // Written before a.vcf, so that the order of creation differs from the order of names.
    Write("Contacts/b.vcf", VCard("b", "FN:Third\r\n"));
    Write("Contacts/a.vcf", VCard("a1", "FN:First\r\n") + VCard("a2", "FN:Second\r\n"));
    // Neither a name with a leading dot nor a .txt file may add an item, which leaves three.
    Write("Contacts/.hidden.vcf", VCard("h", "FN:Hidden\r\n"));
    Write("Contacts/readme.txt", "not an item file");
    const std::vector<DispatchRef> items = Items(Folder(10));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].Text(u"FullName"), QStringLiteral("First"));
    EXPECT_EQ(items[1].Text(u"FullName"), QStringLiteral("Second"));
    EXPECT_EQ(items[2].Text(u"FullName"), QStringLiteral("Third"));
}

TEST_F(ObjectModelTest, EachWalkCallGivesANewObjectAndNoneAfterTheLast)
{
    Write("Contacts/a.vcf", VCard("a", "FN:Only\r\n"));
    // One collection is kept for the whole test, so that GetFirst and GetNext share its position.
    const DispatchRef items = Folder(10).Object(u"Items");
    const DispatchRef first = items.CallObject(u"GetFirst");
    ASSERT_TRUE(first);
    EXPECT_FALSE(items.CallObject(u"GetNext"));
    // GetFirst starts over even after the walk has reached its end.
    const DispatchRef again = items.CallObject(u"GetFirst");
    ASSERT_TRUE(again);
    // Both references are still held here, so the second object cannot have been given the address
    // of a freed first one; different pointers do mean different objects.
    EXPECT_NE(first.get(), again.get());
    EXPECT_EQ(again.Text(u"FullName"), QStringLiteral("Only"));
}

TEST_F(ObjectModelTest, SubFoldersAtAnyDepthInNameOrder)
{
    // Creates Work as well, as a folder that holds a sub-folder but no item file of its own.
    Write("Contacts/Work/Team/deep.vcf", VCard("d", "FN:Deep\r\n"));
    Write("Contacts/Family/f.vcf", VCard("f", "FN:Family\r\n"));
    Write("Contacts/.cache/c.vcf", VCard("c", "FN:Hidden\r\n"));
    // Gives the direct sub-folders only: Team appears under Work, not here, and the hidden .cache
    // is left out. Work was written first, yet Family comes first by name.
    const std::vector<DispatchRef> top = SubFolders(Folder(10));
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].Text(u"Name"), QStringLiteral("Family"));
    EXPECT_EQ(top[1].Text(u"Name"), QStringLiteral("Work"));
    // An item in Team is not counted among those of its parent folder.
    EXPECT_TRUE(Items(top[1]).empty());
    const std::vector<DispatchRef> team = SubFolders(top[1]);
    ASSERT_EQ(team.size(), 1u);
    EXPECT_EQ(team[0].Text(u"Name"), QStringLiteral("Team"));
    const std::vector<DispatchRef> items = Items(team[0]);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].Text(u"FullName"), QStringLiteral("Deep"));
}

TEST_F(ObjectModelTest, EveryMemberTheAdaptersReadHasItsType)
{
    // The items in this test carry few properties on purpose, as the types must hold for values
    // that the file does not give.
    Write("Contacts/c.vcf", VCard("c", "FN:Ann Example\r\nN:Example;Ann;;;\r\n"));
    // The RRULE is there so that the event has a recurrence pattern to ask for further down.
    Write("Calendar/e.ics",
          Calendar("BEGIN:VEVENT\r\nUID:e\r\nDTSTART:20240301T100000Z\r\nRRULE:FREQ=DAILY\r\n"
                   "SUMMARY:Daily\r\nEND:VEVENT\r\n"));
    Write("Tasks/t.ics", Calendar("BEGIN:VTODO\r\nUID:t\r\nSUMMARY:Do\r\nEND:VTODO\r\n"));
    Write("Notes/n.ics", Calendar("BEGIN:VJOURNAL\r\nUID:n\r\nSUMMARY:Note\r\nEND:VJOURNAL\r\n"));

    const std::vector<DispatchRef> contacts = Items(Folder(10));
    ASSERT_EQ(contacts.size(), 1u);
    ExpectTypes(contacts[0], kContactReads);
    // Guards the list itself: ExpectTypes checks whatever entries it is given, so one lost by
    // accident would go unnoticed.
    EXPECT_EQ(std::size(kContactReads), 79u);

    const std::vector<DispatchRef> events = Items(Folder(9));
    ASSERT_EQ(events.size(), 1u);
    ExpectTypes(events[0], kAppointmentReads);
    const DispatchRef pattern = events[0].CallObject(u"GetRecurrencePattern");
    // Stops here when no pattern comes, since each read from an empty reference would add a
    // failure that says nothing new.
    ASSERT_TRUE(pattern);
    ExpectTypes(pattern, kPatternReads);

    const std::vector<DispatchRef> tasks = Items(Folder(13));
    ASSERT_EQ(tasks.size(), 1u);
    ExpectTypes(tasks[0], kTaskReads);

    const std::vector<DispatchRef> notes = Items(Folder(12));
    ASSERT_EQ(notes.size(), 1u);
    ExpectTypes(notes[0], kNoteReads);
}

TEST_F(ObjectModelTest, AnItemOfAnotherClassHasOnlyItsOwnMembers)
{
    // An event lying in the contacts folder is still listed there, but as an appointment: the
    // component decides the class, not the folder.
    Write("Contacts/event.ics",
          Calendar("BEGIN:VEVENT\r\nUID:e\r\nDTSTART:20240301T100000Z\r\nSUMMARY:Lost\r\n"
                   "END:VEVENT\r\n"));
    Write("Contacts/group.vcf", "BEGIN:VCARD\r\nVERSION:4.0\r\nKIND:group\r\nFN:Team\r\n"
                                "MEMBER:urn:uuid:1\r\nMEMBER:urn:uuid:2\r\nEND:VCARD\r\n");
    // event.ics sorts before group.vcf, which fixes the indices used below.
    const std::vector<DispatchRef> items = Items(Folder(10));
    ASSERT_EQ(items.size(), 2u);
    const DispatchRef& event = items[0];
    // A contact's member is unknown to the event, so the lookup itself fails instead of giving an
    // empty value.
    EXPECT_EQ(event.Lookup(u"FullName"), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(event.Lookup(u"Start"), S_OK);
    EXPECT_EQ(event.Text(u"Subject"), QStringLiteral("Lost"));
    EXPECT_EQ(event.Long(u"Class"), 26);

    const DispatchRef& group = items[1];
    // KIND:group makes the card a different class from a contact; it has DLName and MemberCount
    // but no e-mail address members.
    EXPECT_EQ(group.Long(u"Class"), 69);
    EXPECT_EQ(group.Lookup(u"Email1Address"), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(group.Text(u"DLName"), QStringLiteral("Team"));
    // One for each MEMBER line in the card.
    EXPECT_EQ(group.Long(u"MemberCount"), 2);
    // Only looks the name up; nothing is deleted.
    EXPECT_EQ(group.Lookup(u"Delete"), S_OK);
}

TEST_F(ObjectModelTest, MembersAreFoundInAnyLetterCaseAndOnlyAsWhatTheyAre)
{
    Write("Contacts/c.vcf", VCard("c", "FN:Case Test\r\n"));
    const std::vector<DispatchRef> items = Items(Folder(10));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].Text(u"fullname"), QStringLiteral("Case Test"));
    VARIANT result;
    VariantInit(&result);
    // The name is known, so the refusal comes from the invocation: DISP_E_MEMBERNOTFOUND, not
    // DISP_E_UNKNOWNNAME. A property cannot be called, and below a method cannot be read.
    EXPECT_EQ(items[0].Invoke(u"FullName", DISPATCH_METHOD, {}, &result), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(items[0].Invoke(u"Delete", DISPATCH_PROPERTYGET, {}, &result), DISP_E_MEMBERNOTFOUND);
    VariantClear(&result);
}

TEST_F(ObjectModelTest, AFolderIsListedOnceForItsItemsAndItsSubFolders)
{
    Write("Contacts/a.vcf", VCard("a", "FN:A\r\n"));
    Write("Contacts/Work/w.vcf", VCard("w", "FN:W\r\n"));
    // A link that names nothing is reported each time the folder is listed.
    ASSERT_EQ(::symlink("nowhere.vcf", (Store() + "/Contacts/gone.vcf").c_str()), 0);
    // Counts anew at each call, because the reports pile up over the test. The number of lines
    // naming the link shows how often the folder was listed.
    auto reportsOfTheLink = [this] { return Reports().filter(QStringLiteral("gone.vcf")).size(); };
    // The same reference serves both reads; a new one from Folder(10) would not show that the
    // listing is shared between the two collections.
    const DispatchRef contacts = Folder(10);
    // One read of the folder, as the cleaner's adapters make it: its items, then its sub-folders.
    EXPECT_EQ(Items(contacts).size(), 1u);
    // Must be answered from the listing already made for the items, or the link would be reported
    // a second time.
    EXPECT_EQ(SubFolders(contacts).size(), 1u);
    // Two walks, one listing. The broken link gives a report but no item, which is why one item
    // was counted above.
    EXPECT_EQ(reportsOfTheLink(), 1);
    // A second read lists the folder again and sees what changed meanwhile.
    Write("Contacts/b.vcf", VCard("b", "FN:B\r\n"));
    // Adds a sub-folder as well as an item, so that the second read has to show both kinds of
    // change.
    Write("Contacts/Home/h.vcf", VCard("h", "FN:H\r\n"));
    // Asking for the items again begins a new listing, which finds a.vcf and b.vcf.
    EXPECT_EQ(Items(contacts).size(), 2u);
    // Home is seen beside Work because the sub-folders come from that new listing, not from the
    // first one.
    EXPECT_EQ(SubFolders(contacts).size(), 2u);
    // The count goes from 1 to 2 and not to 3: the second pair of walks also listed the folder
    // once.
    EXPECT_EQ(reportsOfTheLink(), 2);
}
