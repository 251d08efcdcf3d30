// Profiles: profiles.ini, Logon to a named profile, folders kept elsewhere, password-protected
// profiles (a wrong password is refused and never reported), and the file kept intact on update.

#include "tests/platform/outlook/StoreFixture.h"

#include "platform/outlook/store/PasswordHash.h"
#include "platform/outlook/store/ProfileList.h"
#include "platform/win32/PrivateProfile.h"

#include <filesystem>
#include <fstream>

namespace {
// These tests lay out a profiles.ini and some contact files under the fixture's home directory,
// then look at the result from two sides. Some load, search or save a ProfileList directly; others
// log a name space on to a profile and ask it for default folders, comparing item names, HRESULTs
// and reports. A test that needs the ini file writes it before it takes a name space or loads a
// list. Password hashes are checked on their own as well as through a logon.
class ProfileTest : public StoreFixture
{
protected:
    // The text goes out in binary, so line ends, a byte order mark and trailing blanks reach the
    // disk exactly as a test spells them. Each call replaces the whole file, and the temporary
    // stream is closed before the function returns, so the next reader sees all of it.
    void WriteProfiles(const std::string& text) const
    {
        std::filesystem::create_directories(Home() + "/config/pimstore");
        std::ofstream(Home() + "/config/pimstore/profiles.ini", std::ios::binary | std::ios::trunc) << text;
    }
    // Gives the raw bytes, so a test can compare the whole file; a missing file gives an empty
    // string.
    std::string ReadProfiles() const
    {
        std::ifstream in(Home() + "/config/pimstore/profiles.ini", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Takes a full path, for stores that lie outside the one the fixture's Write fills, and makes
    // the parent directories first because ofstream does not.
    static void WriteAt(const std::string& path, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    // Both arguments are passed every time, an empty one standing for no password; the HRESULT
    // goes back unchecked because some tests expect a refusal.
    HRESULT Logon(const DispatchRef& nameSpace, const QString& profile, const QString& password) const
    {
        return nameSpace.CallMethod(u"Logon", {DispatchRef::Text(profile), DispatchRef::Text(password)});
    }
    // The Subject of a contact is its FN text here, so a test can tell by one string which store a
    // folder was read from.
    static QStringList Names(const DispatchRef& folder)
    {
        QStringList names;
        for (const DispatchRef& item : Items(folder))
            names << item.Text(u"Subject");
        return names;
    }
};

// A cheap hash, so that the tests do not spend seconds on key stretching.
QString TestHash(const QString& password)
{
    // The second argument is the round count. It becomes part of the text, as in
    // "pbkdf2-sha256$1000$...", so Verify needs only the password and that text.
    return PasswordHash::Make(password, 1000);
}
} // namespace

TEST_F(ProfileTest, WithoutTheFileThereIsOneProfileOutlook)
{
    ProfileList profiles;
    QString problem;
    // A missing profiles.ini is not an error: Load succeeds and supplies one profile itself.
    ASSERT_TRUE(profiles.Load(&problem));
    ASSERT_EQ(profiles.Profiles().size(), 1u);
    EXPECT_EQ(profiles.DefaultProfile(), QStringLiteral("Outlook"));
    // Find with an empty name gives the default profile.
    EXPECT_EQ(profiles.Find(QString())->path, Home() + "/data/pimstore/Outlook");

    Write("Contacts/a.vcf", VCard("a", "FN:In the default store\r\n"));
    const DispatchRef nameSpace = NameSpace();
    EXPECT_EQ(Names(nameSpace.CallObject(u"GetDefaultFolder", {DispatchRef::Number(10)})),
              QStringList{QStringLiteral("In the default store")});
    // No Logon was called: the name space opened the default profile by itself.
    EXPECT_EQ(nameSpace.Text(u"CurrentProfileName"), QStringLiteral("Outlook"));
}

TEST_F(ProfileTest, LogonOpensTheNamedProfileInAnyLetterCase)
{
    // The leading "~" of the second Path stands for the home directory; the work card is written
    // below under Home() and must be found through it.
    WriteProfiles("; two stores\n[General]\nDefaultProfile=Outlook\n[Outlook]\nPath=" + Home() +
                  "/default\n[Work]\nPath=~/stores/work\n");
    WriteAt(Home() + "/default/Contacts/d.vcf", VCard("d", "FN:Home contact\r\n"));
    WriteAt(Home() + "/stores/work/Contacts/w.vcf", VCard("w", "FN:Work contact\r\n"));

    const DispatchRef defaultSpace = NameSpace();
    EXPECT_EQ(Names(defaultSpace.CallObject(u"GetDefaultFolder", {DispatchRef::Number(10)})),
              QStringList{QStringLiteral("Home contact")});

    const DispatchRef workSpace = NameSpace();
    ASSERT_EQ(Logon(workSpace, QStringLiteral("WORK"), QString()), S_OK);
    // The name comes back as the section spells it, "Work", not as the caller typed it.
    EXPECT_EQ(workSpace.Text(u"CurrentProfileName"), QStringLiteral("Work"));
    EXPECT_EQ(Names(workSpace.CallObject(u"GetDefaultFolder", {DispatchRef::Number(10)})),
              QStringList{QStringLiteral("Work contact")});
}

TEST_F(ProfileTest, AnUnknownProfileFailsLogon)
{
    WriteProfiles("[Outlook]\nPath=" + Home() + "/default\n");
    const DispatchRef nameSpace = NameSpace();
    EXPECT_TRUE(FAILED(Logon(nameSpace, QStringLiteral("Nobody"), QString())));
    EXPECT_TRUE(Reported(QStringLiteral("no profile named \"Nobody\"")));
}

TEST_F(ProfileTest, DefaultFoldersCanLieElsewhere)
{
    const std::string vdir = Home() + "/.contacts/personal";
    WriteProfiles("[Outlook]\nPath=" + Home() + "/store\nContacts=" + vdir + "\n");
    WriteAt(vdir + "/c.vcf", VCard("c", "FN:In a vdir\r\n"));
    // The store directory itself has to exist, since a profile whose Path is missing gives an
    // error instead of folders.
    std::filesystem::create_directories(Home() + "/store"); // as pimstore init makes it
    const DispatchRef contacts = Folder(10);
    // A folder kept elsewhere takes its name from the last part of its path, not from the key
    // "Contacts".
    EXPECT_EQ(contacts.Text(u"Name"), QStringLiteral("personal"));
    const std::vector<DispatchRef> items = Items(contacts);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].CallMethod(u"Delete"), S_OK);
    // Deleted Items stays in the store.
    EXPECT_TRUE(std::filesystem::exists(Home() + "/store/Deleted Items/c.vcf"));
    EXPECT_FALSE(std::filesystem::exists(vdir + "/c.vcf"));
    // Only Contacts was given a place of its own, so the calendar still comes from the store under
    // Path.
    EXPECT_EQ(Folder(9).Text(u"Name"), QStringLiteral("Calendar"));
}

TEST_F(ProfileTest, APasswordProtectedProfileRefusesAWrongPassword)
{
    const QString secret = QStringLiteral("correct horse");
    WriteProfiles("[General]\nDefaultProfile=Private\n[Private]\nPath=" + Home() +
                  "/private\nPasswordHash=" + TestHash(secret).toStdString() + "\n");
    WriteAt(Home() + "/private/Contacts/p.vcf", VCard("p", "FN:Secret contact\r\n"));

    const DispatchRef nameSpace = NameSpace();
    EXPECT_EQ(Logon(nameSpace, QStringLiteral("Private"), QStringLiteral("wrong guess")), E_ACCESSDENIED);
    HRESULT hr = S_OK;
    EXPECT_FALSE(nameSpace.CallObject(u"GetDefaultFolder", {DispatchRef::Number(10)}, &hr));
    EXPECT_EQ(hr, E_ACCESSDENIED); // no silent fallback to the default profile: it is this one
    // A refused logon does not spoil the name space: the same object can try again with the right
    // password.
    EXPECT_EQ(Logon(nameSpace, QStringLiteral("Private"), secret), S_OK);
    EXPECT_EQ(Names(nameSpace.CallObject(u"GetDefaultFolder", {DispatchRef::Number(10)})),
              QStringList{QStringLiteral("Secret contact")});
    // This runs after both logons, so it covers what the refused one and the accepted one
    // reported.
    for (const QString& line : Reports()) {
        EXPECT_FALSE(line.contains(QStringLiteral("wrong guess")));
        EXPECT_FALSE(line.contains(secret));
    }
    EXPECT_TRUE(Reported(QStringLiteral("wrong password for profile \"Private\"")));
    EXPECT_EQ(ReadProfiles().find("correct horse"), std::string::npos);
}

TEST_F(ProfileTest, PasswordHashesAreSaltedAndChecked)
{
    const QString first = TestHash(QStringLiteral("pw"));
    const QString second = TestHash(QStringLiteral("pw"));
    EXPECT_TRUE(first.startsWith(QStringLiteral("pbkdf2-sha256$1000$")));
    // Equal passwords give different texts because each hash has its own salt; both must still
    // verify.
    EXPECT_NE(first, second);
    EXPECT_TRUE(PasswordHash::Verify(QStringLiteral("pw"), first));
    EXPECT_TRUE(PasswordHash::Verify(QStringLiteral("pw"), second));
    EXPECT_FALSE(PasswordHash::Verify(QStringLiteral("pW"), first));
    EXPECT_FALSE(PasswordHash::Verify(QString(), first));
    // Stored texts that are no usable hash must fail to verify: no fields at all, a round count of
    // 0, empty salt and hash fields, another algorithm, and a count of 99999999999, which does not
    // fit in 32 bits.
    for (const char* stored : {"", "plain text", "pbkdf2-sha256$0$c2FsdA==$aGFzaA==", "pbkdf2-sha256$1000$$",
                               "md5$1$x$y", "pbkdf2-sha256$99999999999$c2FsdA==$aGFzaA=="})
        EXPECT_FALSE(PasswordHash::Verify(QStringLiteral("pw"), QString::fromLatin1(stored))) << stored;
}

TEST_F(ProfileTest, SavingAProfileKeepsTheRestOfTheFile)
{
    WriteProfiles("; my stores\n[General]\nDefaultProfile=Outlook\n\n[Outlook]\nPath=/old/place\n"
                  "Contacts=/home/ann/.contacts\n# keep this\n[Other]\nPath=/other\n");
    Profile moved;
    // The lower-case name must find [Outlook] and update it in place, without adding a second
    // section or changing the header's spelling. Contacts is left unset in this Profile, yet the
    // line in the file has to stay.
    moved.name = QStringLiteral("outlook");
    moved.path = "/new/place";
    QString problem;
    ASSERT_TRUE(ProfileList::Save(moved, &problem)) << problem.toStdString();
    EXPECT_EQ(ReadProfiles(), "; my stores\n[General]\nDefaultProfile=Outlook\n\n[Outlook]\nPath=/new/place\n"
                              "Contacts=/home/ann/.contacts\n# keep this\n[Other]\nPath=/other\n");

    Profile added;
    added.name = QStringLiteral("Travel");
    added.path = "/travel";
    ASSERT_TRUE(ProfileList::Save(added, &problem));
    ProfileList profiles;
    ASSERT_TRUE(profiles.Load(&problem));
    // Outlook, Other and the new Travel; [General] holds settings and does not count as a profile.
    EXPECT_EQ(profiles.Profiles().size(), 3u);
    EXPECT_EQ(profiles.DefaultProfile(), QStringLiteral("Outlook"));
    EXPECT_EQ(profiles.Find(QStringLiteral("travel"))->path, "/travel");
    EXPECT_EQ(profiles.Find(QStringLiteral("Outlook"))->contacts, "/home/ann/.contacts");
}

TEST_F(ProfileTest, ProfileNamesThatCannotBeSectionsOrFoldersAreRefused)
{
    for (const char* name :
         {"", ".hidden", "a/b", "a\\b", "[x]", "a=b", "semi;colon", " padded", "tab\there"})
        EXPECT_FALSE(ProfileList::IsValidName(QString::fromLatin1(name))) << name;
    for (const char* name : {"Outlook", "Work 2", "Ünïcödé"})
        EXPECT_TRUE(ProfileList::IsValidName(QString::fromUtf8(name))) << name;
    Profile bad;
    bad.name = QStringLiteral("../escape");
    bad.path = "/x";
    QString problem;
    // Save checks the name itself, so a caller that skips IsValidName still cannot write such a
    // section; the next check shows that no file was made.
    EXPECT_FALSE(ProfileList::Save(bad, &problem));
    EXPECT_FALSE(std::filesystem::exists(Home() + "/config/pimstore/profiles.ini"));
}

TEST_F(ProfileTest, AConfiguredFolderThatDoesNotExistIsAnErrorThatNamesIt)
{
    const std::string store = Home() + "/store";
    const std::string typo = Home() + "/.contacts/defualt";
    WriteProfiles("[Outlook]\nPath=" + store + "\nContacts=" + typo + "\n[Moved]\nPath=" + Home() +
                  "/moved-away\n");
    std::filesystem::create_directories(store);
    // The first case lacks only the folder that Contacts points to, while its store exists; the
    // second lacks the whole store, so even a folder without a key of its own fails.
    const struct
    {
        const char* profile;
        int number;
        std::string missing;
    } cases[] = {
        {"Outlook", 10, typo},
        {"Moved", 9, Home() + "/moved-away"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        // Reports of the previous case must not satisfy the check of this one.
        ClearReports();
        const DispatchRef nameSpace = NameSpace();
        // Logon succeeds although a directory is missing; the error comes when the folder is asked
        // for.
        ASSERT_EQ(Logon(nameSpace, QString::fromLatin1(c.profile), QString()), S_OK);
        HRESULT hr = S_OK;
        EXPECT_FALSE(nameSpace.CallObject(u"GetDefaultFolder", {DispatchRef::Number(c.number)}, &hr));
        EXPECT_TRUE(FAILED(hr));
        EXPECT_TRUE(Reported(QStringLiteral("%1 does not exist").arg(QString::fromStdString(c.missing))))
            << Reports().join('\n').toStdString();
        EXPECT_FALSE(std::filesystem::exists(c.missing));
    }

    // A folder of the store that was never made reads as empty, and is not made by reading.
    const DispatchRef calendar = Folder(9);
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar.Text(u"Name"), QStringLiteral("Calendar"));
    EXPECT_TRUE(Items(calendar).empty());
    EXPECT_TRUE(SubFolders(calendar).empty());
    EXPECT_FALSE(std::filesystem::exists(store + "/Calendar"));
    const ToolRun dump =
        Pimstore({QStringLiteral("dump"), QStringLiteral("Outlook"), QStringLiteral("contacts")});
    // The command-line tool has to fail in the same way, with status 1 and the missing path in its
    // error output, and must not create the directory either.
    EXPECT_EQ(dump.status, 1);
    EXPECT_TRUE(dump.err.contains(QString::fromStdString(typo))) << dump.err.toStdString();
    EXPECT_FALSE(std::filesystem::exists(typo));
}

TEST_F(ProfileTest, ProfilesIniIsReadByTheSameRulesAsTheProgramsSettings)
{
    // Each text names profile "Work"; its store is what the settings reader finds for Path.
    const std::string texts[] = {
        "\xEF\xBB\xBF[Work]\r\nPath=/from/a/marked/file\r\n",
        "[Work]\nPath = \"/quoted path\" \n",
        "[work]\nContacts=/c\n[WORK]\nPath=/only/in/the/second/section\n",
        "Path=/before/any/section\n[ Work ]\n; Path=/commented\nPATH=/upper\nPath=/second/line\n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        WriteProfiles(text);
        char expected[256];
        // The expected value is computed by the settings reader from the same file, not written
        // out by hand, so the two readers are held to each other. The empty default marks a text
        // in which it finds no Path.
        GetPrivateProfileStringA("Work", "Path", "", expected, sizeof(expected),
                                 (Home() + "/config/pimstore/profiles.ini").c_str());
        ProfileList profiles;
        QString problem;
        ASSERT_TRUE(profiles.Load(&problem)) << problem.toStdString();
        const Profile* work = profiles.Find(QStringLiteral("Work"));
        ASSERT_NE(work, nullptr);
        // Without a Path the profile falls back to a directory named after it under data/pimstore.
        // The name is taken from the loaded profile because the texts spell the section in
        // different letter cases.
        EXPECT_EQ(work->path,
                  *expected ? std::string(expected) : Home() + "/data/pimstore/" + work->name.toStdString());
    }
}
