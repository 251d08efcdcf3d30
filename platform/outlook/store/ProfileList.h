#pragma once
// The stand-in's profiles, as listed in $XDG_CONFIG_HOME/pimstore/profiles.ini:
//
//     [General]
//     DefaultProfile=Outlook
//     [Outlook]
//     Path=/home/ann/.local/share/pimstore/Outlook
//     Contacts=/home/ann/.contacts/default     ; optional, likewise Calendar=, Tasks=, Notes=
//     PasswordHash=pbkdf2-sha256$...           ; optional: Logon then wants the password
//
// A profile may be a CardDAV/CalDAV account instead (DavAccount.h): Url= names the server, a
// principal, a home set or one collection, User= the user name; Contacts=, Calendar=, Tasks= and
// Notes= are then collection addresses (absolute, or relative to Url). Its local store (Path=)
// keeps only Deleted Items. The password of such an account is never stored.
//
// A profile may also open GNOME's Evolution Data Server (EdsAccount.h): Eds=1, and Contacts=,
// Calendar=, Tasks= and Notes= name sources by their UIDs (else the default source of each kind).
//
// Without the file there is one profile, "Outlook", stored under $XDG_DATA_HOME/pimstore/Outlook.
// Names and keys compare without regard to case; the first of two equal keys wins.

#include <QString>

#include <string>
#include <vector>

struct Profile
{
    QString name;
    std::string path;                             // the store's directory
    bool pathConfigured = false;                  // named by Path=, rather than the default place
    std::string contacts, calendar, tasks, notes; // default folders kept elsewhere, or empty
    QString passwordHash;
    // A server account: its address and user name, and collections named in place of discovery.
    QString url;
    QString user;
    QString contactsUrl, calendarUrl, tasksUrl, notesUrl; // or, with Eds, source UIDs
    bool eds = false;                                      // the Evolution Data Server's sources
    bool IsServer() const { return !url.isEmpty(); }
};

class ProfileList
{
public:
    static std::string ConfigFile();
    // $XDG_DATA_HOME/pimstore: where stores live unless a profile says otherwise.
    static std::string DataRoot();
    static QString BuiltInProfile() { return QStringLiteral("Outlook"); }

    // Reads the profiles. A missing file gives the built-in profile; an unreadable one fails.
    bool Load(QString* problem);
    // Takes the profiles from the text of a profiles.ini; `problem` names a profile left out
    // because its name is not usable.
    void ReadText(std::string content, QString* problem);
    QString DefaultProfile() const { return m_default; }
    // The profile of that name; an empty name is the default profile. Null when there is none.
    const Profile* Find(const QString& name) const;
    const std::vector<Profile>& Profiles() const { return m_profiles; }

    // A name usable as an INI section and as a directory name: no brackets, separators,
    // control characters or leading dot.
    static bool IsValidName(const QString& name);
    // Adds the profile, or updates its Path, PasswordHash, Url, User, Eds and the four folder keys
    // (Contacts=, Calendar=, Tasks=, Notes=) where they are given, keeping every other line of the
    // file; the first profile written becomes the default. The file is replaced atomically.
    static bool Save(const Profile& profile, QString* problem);

private:
    QString m_default;
    std::vector<Profile> m_profiles;
};
