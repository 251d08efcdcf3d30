// Files as their writers wrote them (tests/data/pimstore/as-written, one small file per way of
// writing): character sets declared per line, per card or not at all, values folded inside a
// character, names only in FN, quoted zone names, and items of one kind in another kind's folder.
// Each item must read as its writer meant it; one that cannot be read is reported, never shown
// with replacement characters that could make it equal to another.

#include "tests/platform/outlook/StoreFixture.h"

#include "platform/outlook/format/OutlookDate.h"

#include <algorithm>
#include <set>

namespace {
struct Contact
{
    const char* subject;
    const char* first;
    const char* middle;
    const char* last;
};

void ExpectNameParts(const DispatchRef& contact, const Contact& want)
{
    EXPECT_EQ(contact.Text(u"FirstName"), QString::fromUtf8(want.first)) << want.subject;
    EXPECT_EQ(contact.Text(u"MiddleName"), QString::fromUtf8(want.middle)) << want.subject;
    EXPECT_EQ(contact.Text(u"LastName"), QString::fromUtf8(want.last)) << want.subject;
}

struct ContactFile
{
    const char* fixture;
    std::vector<Contact> contacts; // in file order
    std::vector<const char*> reports;
};

class AsWrittenTest : public StoreFixture, public ::testing::WithParamInterface<ContactFile>
{
};

class AsWrittenFileTest : public StoreFixture
{
};

TEST_P(AsWrittenTest, ContactsReadAsWritten)
{
    const ContactFile& file = GetParam();
    CopyFixture(std::string("as-written/") + file.fixture, std::string("Contacts/") + file.fixture);
    const std::vector<DispatchRef> items = Items(Folder(10));
    ASSERT_EQ(items.size(), file.contacts.size()) << Reports().join(QLatin1Char('\n')).toStdString();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Contact& want = file.contacts[i];
        EXPECT_EQ(items[i].Text(u"Subject"), QString::fromUtf8(want.subject)) << i;
        ExpectNameParts(items[i], want);
        EXPECT_FALSE(items[i].Text(u"Subject").contains(QChar(0xFFFD))) << want.subject;
    }
    for (const char* report : file.reports)
        EXPECT_TRUE(Reported(QString::fromUtf8(report))) << report;
    if (file.reports.empty()) {
        EXPECT_TRUE(Reports().isEmpty()) << Reports().join(QLatin1Char('\n')).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, AsWrittenTest,
    ::testing::Values(
        // Outlook's vCard 2.1: CHARSET on some lines only; quoted-printable without any CHARSET;
        // CHARSET per line; the card's own character set for its undeclared lines.
        ContactFile{"charsets-21.vcf",
                    {
                        {"Jörg Müller", "Jörg", "", "Müller"},
                        {"Jürg Möller", "Jürg", "", "Möller"},
                        {"René Schäfer", "René", "", "Schäfer"},
                        {"René Schäfer", "René", "", "Schäfer"},
                        {"Jan Łukasiewicz", "Jan", "", "Łukasiewicz"},
                        {"Иван Петров", "Иван", "", "Петров"},
                    },
                    {"not text in its declared character set", "in an unknown character set"}},
        // A UTF-8 character split across a folded line.
        ContactFile{"folded-utf8.vcf", {{"Jörg Bär", "Jörg", "", "Bär"}}, {}}));
} // namespace

// A card with only FN (companies, shops) gets its name parts from it, as Outlook fills them from
// the full name: so that 25 different such cards are 25 different contacts to the default
// contact criteria (first, middle and last name, first e-mail address).
TEST_F(AsWrittenFileTest, NamePartsComeFromFullNameWhenNIsAbsentOrEmpty)
{
    CopyFixture("as-written/fn-only.vcf", "Contacts/fn-only.vcf");
    const std::vector<DispatchRef> items = Items(Folder(10));
    ASSERT_EQ(items.size(), 25u);
    std::set<QStringList> criteria;
    for (const DispatchRef& item : items) {
        criteria.insert({item.Text(u"FirstName"), item.Text(u"MiddleName"), item.Text(u"LastName"),
                         item.Text(u"Email1Address")});
        EXPECT_FALSE(item.Text(u"FirstName").isEmpty() && item.Text(u"LastName").isEmpty())
            << item.Text(u"Subject").toStdString();
    }
    EXPECT_EQ(criteria.size(), items.size());

    const Contact expected[] = {
        {"Purple Goose Bakery", "Purple", "Goose", "Bakery"},
        {"Acme", "Acme", "", ""},
        {"Corner Shop", "Corner", "", "Shop"},
        {"Sunrise Yoga Studio Ltd", "Sunrise", "Yoga Studio", "Ltd"},
        {"Müller, Jörg", "Jörg", "", "Müller"},
        {"Anna Maria van Berg", "Anna", "Maria van", "Berg"},
    };
    for (const Contact& want : expected) {
        const auto found = std::find_if(items.begin(), items.end(), [&](const DispatchRef& item) {
            return item.Text(u"FullName") == QString::fromUtf8(want.subject);
        });
        ASSERT_NE(found, items.end()) << want.subject;
        ExpectNameParts(*found, want);
    }
}

// Outlook quotes zone names with commas, parentheses and spaces; each names the calendar's
// VTIMEZONE. A name that names no zone is reported, never read silently as floating local time.
TEST_F(AsWrittenFileTest, QuotedZoneNamesResolveToTheirTimeZone)
{
    CopyFixture("as-written/zone-quoted.ics", "Calendar/zone-quoted.ics");
    const std::vector<DispatchRef> items = Items(Folder(9));
    ASSERT_EQ(items.size(), 3u);
    // 09:00 in Sydney's summer (UTC+11) is 23:00 the day before in Berlin (UTC+1).
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(OutlookDate::Format(items[i].Date(u"Start")), QStringLiteral("2024-01-14 23:00:00"))
            << items[i].Text(u"Subject").toStdString();
        EXPECT_EQ(OutlookDate::Format(items[i].Date(u"End")), QStringLiteral("2024-01-15 00:00:00"))
            << items[i].Text(u"Subject").toStdString();
    }
    EXPECT_TRUE(Reported(QStringLiteral("No Such Zone"))) << Reports().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(Reported(QStringLiteral("Canberra"))) << Reports().join(QLatin1Char('\n')).toStdString();
}

namespace {
class KindsTest : public StoreFixture
{
protected:
    static QStringList Subjects(const DispatchRef& folder, long itemClass)
    {
        QStringList subjects;
        for (const DispatchRef& item : Items(folder)) {
            subjects << item.Text(u"Subject");
            EXPECT_EQ(item.Long(u"Class"), itemClass) << item.Text(u"Subject").toStdString();
        }
        return subjects;
    }
};

// Calendar collections hold to-dos and journals too (vdirsyncer, khal), task collections events:
// each item shows once, in the folder of its kind, so that only the criteria of its kind judge it.
TEST_F(KindsTest, EachItemShowsInTheFolderOfItsKind)
{
    CopyFixture("as-written/mixed-calendar.ics", "Calendar/mixed-calendar.ics");
    CopyFixture("as-written/event-in-tasks.ics", "Tasks/event-in-tasks.ics");
    CopyFixture("as-written/mixed-calendar.ics", "Calendar/Work/mixed-calendar.ics");
    EXPECT_EQ(Subjects(Folder(9), 26), (QStringList{"Dentist", "Review meeting"}));
    EXPECT_EQ(Subjects(Folder(13), 48), (QStringList{"Prepare review", "Call the dentist", "Pay the dentist"}));
    EXPECT_EQ(Subjects(Folder(12), 44), QStringList{"Dentist notes"});

    // Below the folders, by the same rule: the sub-folder "Work" of Tasks holds the to-dos of
    // Calendar/Work.
    const std::vector<DispatchRef> taskFolders = SubFolders(Folder(13));
    ASSERT_EQ(taskFolders.size(), 1u);
    EXPECT_EQ(taskFolders[0].Text(u"Name"), QStringLiteral("Work"));
    EXPECT_EQ(Subjects(taskFolders[0], 48), (QStringList{"Call the dentist", "Pay the dentist"}));
    const std::vector<DispatchRef> calendarFolders = SubFolders(Folder(9));
    ASSERT_EQ(calendarFolders.size(), 1u);
    EXPECT_EQ(Subjects(calendarFolders[0], 26), QStringList{"Dentist"});

    // A task deleted from its calendar file leaves the file's other items where they were.
    for (const DispatchRef& task : Items(Folder(13))) {
        if (task.Text(u"Subject") == QLatin1String("Pay the dentist")) {
            EXPECT_EQ(task.CallMethod(u"Delete"), S_OK);
        }
    }
    EXPECT_EQ(Subjects(Folder(13), 48), (QStringList{"Prepare review", "Call the dentist"}));
    EXPECT_EQ(Subjects(Folder(9), 26), (QStringList{"Dentist", "Review meeting"}));
}
} // namespace
