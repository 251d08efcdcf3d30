// pimstore: manages the stores of the Outlook stand-in (profiles, sample data, dumps, and undoing
// cleaning runs).

#include "platform/outlook/automation/OutlookStandin.h"
#include "platform/outlook/base/TerminalText.h"
#include "platform/outlook/dav/DavAccount.h"
#include "platform/outlook/dav/DavClient.h"
#include "platform/outlook/eds/EdsAccount.h"
#include "platform/outlook/format/OutlookMembers.h"
#include "platform/outlook/store/FileOps.h"
#include "platform/outlook/store/PasswordHash.h"
#include "platform/outlook/store/PimStore.h"
#include "platform/outlook/store/ProfileList.h"
#include "platform/outlook/store/RunRestore.h"
#include "platform/outlook/store/StoreFolder.h"
#include "tools/pimstore/DemoGenerator.h"
#include "tools/pimstore/StoreDumper.h"
#include "tools/pimstore/VdirConfigs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <string>

namespace {
// The commands return these as the process's exit status. Most mistakes in the arguments give
// kUsage, while trouble met in loading, opening or writing gives kFailed.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// Run prints this text unchanged. Nothing ties it to the parsing in Init, Demo, Dump and Restore,
// so a new option or default has to be entered in both places.
const char kHelp[] = R"(Usage: pimstore COMMAND [ARGUMENTS]

Manages the stores of the Outlook stand-in: profiles, sample data, dumps, and
undoing cleaning runs.

Commands:
  profiles
      List the profiles, one per line: name, store directory, and "default"
      and "password" where they apply.
  init PROFILE [--path DIR] [--password-stdin]
      Add PROFILE to profiles.ini (or update its store directory) and create
      its store. With --password-stdin the first line of standard input
      becomes the profile's password (only a salted hash is kept).
  init PROFILE --url ADDRESS --user NAME [--path DIR]
      Add PROFILE as a CardDAV/CalDAV account: ADDRESS is the server, the
      user's principal or home, or one collection (https, or http to this
      computer only). Its password is never stored: dump and the cleaner ask
      for it. The local store keeps only Deleted Items.
  init PROFILE [--contacts DIR] [--calendar DIR] [--tasks DIR] [--notes DIR]
  init PROFILE --from PROGRAM:NAME
      Keep default folders in vdirs of your own: each DIR, or the folder that
      khard's, khal's, todoman's or vdirsyncer's configuration names (see
      sources).
  init PROFILE --eds [--contacts UID] [--calendar UID] [--tasks UID]
               [--notes UID]
      Add PROFILE over GNOME's Evolution Data Server: its address book,
      calendar, task list and memo list (each the default source unless a
      UID names another). The local store keeps only Deleted Items.
  sources
      List the stores you already have, one per line: the Evolution Data
      Server's sources (eds, UID, kind, name, account, enabled) and the vdirs
      of khard, khal, todoman and vdirsyncer (program, name, kind, folder).
  demo PROFILE [--contacts N] [--events N] [--tasks N] [--notes N]
               [--dup-rate R] [--seed S]
      Write deterministic sample data with duplicates into the empty store of
      PROFILE (defaults: 200 contacts, 100 events, 50 tasks, 30 notes,
      duplicate rate 0.2, seed 1). R, from 0 to below 1, is the share of
      each kind's items that are copies of another: the duplicates found.
  dump PROFILE FOLDER [--all] [--password-stdin]
      Print the items of FOLDER (contacts, calendar, tasks, notes or deleted)
      and its sub-folders as the object model reports them: one tab-separated
      line per item, the folder path first, then the main members (with --all
      every member as Name=value). A server account's password comes with
      --password-stdin.
  history PROFILE
      List the runs that deleted items from PROFILE, oldest first, one per
      line: start time, run id, items of each kind, how many are restored.
  restore PROFILE (--last | --run ID | --item ENTRYID...) [--dry-run]
          [--password-stdin]
      Put back what the last run (or run ID, or the items of Deleted Items
      with these EntryIDs) deleted: each item into its file where it stood,
      a server item onto its server (its password from standard input).
      With --dry-run only say what would be done.
  members
      Print the table of item members: type, classes and source.
  --help
      Show this text.

Files: $XDG_CONFIG_HOME/pimstore/profiles.ini, stores under
$XDG_DATA_HOME/pimstore/. Exit status: 0 success, 1 failure, 2 wrong usage.
)";

// Returns the status so that a caller can report and leave in one statement, `return Usage(...)`;
// Fail works the same way.
int Usage(const QString& message)
{
    std::cerr << "pimstore: " << message.toStdString() << "\nTry 'pimstore --help'.\n";
    return kUsage;
}

// Messages here can carry names and paths read from files, so they are escaped before they reach
// the terminal.
int Fail(const QString& message)
{
    std::cerr << "pimstore: " << TerminalText::Escape(message).toStdString() << "\n";
    return kFailed;
}

QString Hex(HRESULT hr)
{
    // The cast makes the negative HRESULT of a failure print as its eight digits: E_FAIL gives
    // 0x80004005.
    return QStringLiteral("0x%1").arg(quint32(hr), 8, 16, QLatin1Char('0'));
}

// Takes one line and leaves the rest of standard input unread. An empty line counts as an empty
// password and returns true; false means that no line could be read. Init refuses the empty
// password itself, while Dump and Restore pass it on.
bool ReadPassword(QString* password)
{
    std::string line;
    if (!std::getline(std::cin, line))
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    *password = QString::fromStdString(line);
    return true;
}

// Options of the form "--name value" after the positional arguments.
class Options
{
public:
    // `first` is the index of the first option: 2 after the command and a profile, 3 when a folder
    // follows too.
    Options(const QStringList& args, int first) : m_args(args), m_position(first) {}
    bool Next(QString* name)
    {
        return m_position < m_args.size() ? (*name = m_args[m_position++], true) : false;
    }
    // Takes the next argument whatever it looks like, even one that starts with "--". At the end
    // of the list it returns false and leaves `value` as it was.
    bool Value(QString* value)
    {
        return m_position < m_args.size() ? (*value = m_args[m_position++], true) : false;
    }

private:
    QStringList m_args;
    int m_position;
};

// The profile found comes from the list, so the callers keep `profiles` in scope for as long as
// they use the pointer. On false, `problem` says whether the list could not be loaded or the name
// is not in it.
bool LoadProfile(const QString& name, ProfileList* profiles, const Profile** profile, QString* problem)
{
    if (!profiles->Load(problem))
        return false;
    *profile = profiles->Find(name);
    if (!*profile) {
        *problem = QStringLiteral("no profile named \"%1\"").arg(name);
        return false;
    }
    return true;
}

int Profiles()
{
    ProfileList profiles;
    QString problem;
    if (!profiles.Load(&problem))
        return Fail(problem);
    // The first two columns are fixed. The words after them appear only where they apply, so
    // readers of this output should look for the word and not for a column number.
    for (const Profile& profile : profiles.Profiles()) {
        QStringList fields{profile.name, QString::fromStdString(profile.path)};
        if (profile.name == profiles.DefaultProfile())
            fields << QStringLiteral("default");
        if (!profile.passwordHash.isEmpty())
            fields << QStringLiteral("password");
        if (profile.IsServer())
            fields << QStringLiteral("server") << profile.url << profile.user;
        std::cout << fields.join(QLatin1Char('\t')).toStdString() << "\n";
    }
    return kOk;
}

// Works in three stages: it collects the options into locals, checks them against each other, then
// lays them over the existing or new profile. Nothing is written before Save near the end, so an
// earlier return leaves profiles.ini as it was.
int Init(const QStringList& args)
{
    if (args.size() < 2)
        return Usage(QStringLiteral("init needs a profile name"));
    Profile profile;
    profile.name = args[1];
    if (!ProfileList::IsValidName(profile.name))
        return Usage(QStringLiteral("\"%1\" cannot be a profile name").arg(profile.name));
    // An empty string stands for "not given" in all of these, so an option with an empty value
    // changes nothing.
    QString path;
    QString url;
    QString user;
    bool askPassword = false;
    bool eds = false;
    // Contacts, calendar, tasks, notes: a directory, or with --eds a source's UID.
    QString folders[4];
    // Index 0 to 3 means contacts, calendar, tasks and notes in `folders`, here, and in the two
    // pointer tables below; the four arrays must keep the same order.
    const char* const folderOptions[4] = {"--contacts", "--calendar", "--tasks", "--notes"};
    Options options(args, 2);
    QString option;
    while (options.Next(&option)) {
        // When the value is missing, the condition fails and the option falls through to the
        // "unknown option" message at the end of the loop. The other options joined to Value by &&
        // behave the same way.
        if (option == QLatin1String("--path") && options.Value(&path))
            continue;
        if (option == QLatin1String("--eds")) {
            eds = true;
            continue;
        }
        bool folderOption = false;
        // Stops at the first option that matches and has its value, so one argument never fills
        // two folders.
        for (int i = 0; i < 4 && !folderOption; ++i)
            folderOption = option == QLatin1String(folderOptions[i]) && options.Value(&folders[i]);
        if (folderOption)
            continue;
        if (option == QLatin1String("--from")) {
            QString reference;
            VdirSource source;
            QString why;
            if (!options.Value(&reference))
                return Usage(QStringLiteral("--from needs PROGRAM:NAME"));
            // Resolved while the options are still being read, so a wrong reference ends the
            // command before any profile is touched.
            if (!VdirConfigs::Resolve(reference, &source, &why))
                return Fail(why);
            // A calendar vdir holds events, and khal's and todoman's may hold tasks too: both
            // folders read it, each showing its own kind of item.
            const QString folder = QString::fromStdString(source.path);
            // The result lands in the same slots as the folder options do, so of --from and
            // --contacts the later one on the command line wins.
            if (source.kind == QLatin1String("contacts"))
                folders[0] = folder;
            else if (source.kind == QLatin1String("tasks"))
                folders[2] = folder;
            else
                folders[1] = folder;
            continue;
        }
        if (option == QLatin1String("--url") && options.Value(&url))
            continue;
        if (option == QLatin1String("--user") && options.Value(&user))
            continue;
        if (option == QLatin1String("--password-stdin")) {
            askPassword = true;
            continue;
        }
        return Usage(QStringLiteral("unknown option %1").arg(option));
    }
    // These checks look at what was typed in this call, before a stored profile is merged in.
    if (!url.isEmpty()) {
        QString why;
        if (!DavClient::SafeTransport(QUrl(url, QUrl::StrictMode), &why))
            return Usage(why);
        // A user name or password inside the address would be saved with it in profiles.ini, hence
        // the refusal.
        if (!QUrl(url).userInfo().isEmpty())
            return Usage(
                QStringLiteral("--url takes no user name or password; the user name goes with --user"));
        if (askPassword)
            return Usage(QStringLiteral("a server account's password is never stored: give it to dump with "
                                        "--password-stdin"));
    } else if (!user.isEmpty()) {
        return Usage(QStringLiteral("--user goes with --url"));
    }
    if (eds && !url.isEmpty())
        return Usage(QStringLiteral("--eds and --url name two different kinds of profile"));
    ProfileList profiles;
    QString problem;
    if (!profiles.Load(&problem))
        return Fail(problem);
    // An existing profile keeps its folders and password unless told otherwise.
    if (const Profile* existing = profiles.Find(profile.name))
        profile = *existing;
    // `profile` is by now a copy of the stored one, if there was one, so fields that no option
    // names keep their stored values.
    if (!url.isEmpty()) {
        profile.url = url;
        profile.user = user;
    }
    if (eds)
        profile.eds = true;
    QString* sourceNames[4] = {&profile.contactsUrl, &profile.calendarUrl, &profile.tasksUrl,
                               &profile.notesUrl};
    std::string* directories[4] = {&profile.contacts, &profile.calendar, &profile.tasks, &profile.notes};
    for (int i = 0; i < 4; ++i) {
        if (folders[i].isEmpty())
            continue;
        // Asked of the merged profile and not of the options: for a profile already set up with
        // --eds, `--contacts UID` works without repeating --eds. For these two kinds of profile
        // the text names a source and is kept as typed; otherwise it is a local directory.
        if (profile.eds || profile.IsServer()) {
            *sourceNames[i] = folders[i];
            continue;
        }
        // Expanded here as well, for a "~" or "$NAME" that the shell left alone, as in
        // --contacts=~/x typed in quotes. What is still relative after that is refused, since it
        // would depend on the directory the tool was started in.
        const std::string directory = VdirConfigs::ExpandPath(folders[i].toStdString());
        if (directory.empty() || directory[0] != '/')
            return Usage(QStringLiteral("%1 takes an absolute folder").arg(QLatin1String(folderOptions[i])));
        *directories[i] = directory;
    }
    // A relative --path is placed under the data root: "work" becomes the folder work inside it.
    // This replaces a stored path, while the default below applies only when there is none.
    if (!path.isEmpty())
        profile.path = path.startsWith(QLatin1Char('/'))
                           ? path.toStdString()
                           : FileOps::Join(ProfileList::DataRoot(), path.toStdString());
    if (profile.path.empty())
        profile.path = FileOps::Join(ProfileList::DataRoot(), profile.name.toStdString());
    // Standard input is read after the checks above, so a wrong option is reported without waiting
    // for a password.
    if (askPassword) {
        QString password;
        if (!ReadPassword(&password) || password.isEmpty())
            return Usage(QStringLiteral("--password-stdin found no password on standard input"));
        profile.passwordHash = PasswordHash::Make(password);
        // Make signals failure with an empty hash. Saving that would leave a profile that counts
        // as having no password, as Profiles tests for an empty hash.
        if (profile.passwordHash.isEmpty())
            return Fail(QStringLiteral("could not hash the password"));
    }
    profile.pathConfigured = true; // the file names it from now on
    // The store is created only once the profile is saved. If creating it fails, the entry stays
    // in profiles.ini, and a later init with the same name starts from it.
    if (!ProfileList::Save(profile, &problem) || !PimStore(profile).CreateStore(&problem))
        return Fail(problem);
    std::cout << profile.name.toStdString() << "\t" << profile.path;
    if (profile.IsServer())
        std::cout << "\t" << profile.url.toStdString() << "\t" << profile.user.toStdString();
    if (profile.eds)
        std::cout << "\teds";
    std::cout << "\n";
    return kOk;
}

// Every store the user already has: the Evolution Data Server's sources, then the vdirs of
// khard, khal, todoman and vdirsyncer. EDS not running is said on standard error; the vdirs are
// listed all the same.
int Sources()
{
    // Only a configuration file that cannot be read turns this false. A data server that does not
    // answer leaves the exit status at 0, since many desktops run none.
    bool ok = true;
    std::vector<EdsAccount::Source> sources;
    QString problem;
    if (EdsAccount::ListSources(&sources, &problem)) {
        for (const EdsAccount::Source& source : sources)
            std::cout << QStringList{QStringLiteral("eds"),
                                     source.uid,
                                     source.kind,
                                     source.name,
                                     source.account,
                                     source.enabled ? QStringLiteral("enabled") : QStringLiteral("disabled")}
                             .join(QLatin1Char('\t'))
                             .toStdString()
                      << "\n";
    } else {
        std::cerr << "pimstore: " << problem.toStdString() << "\n";
    }
    // Find has returned before the first vdir is printed, so the list of problems is complete when
    // the second loop reads it.
    QStringList problems;
    for (const VdirSource& vdir : VdirConfigs::Find(&problems))
        std::cout << QStringList{vdir.program, vdir.name, vdir.kind, QString::fromStdString(vdir.path)}
                         .join(QLatin1Char('\t'))
                         .toStdString()
                  << "\n";
    for (const QString& line : problems) {
        std::cerr << "pimstore: " << line.toStdString() << "\n";
        ok = false;
    }
    return ok ? kOk : kFailed;
}

// Accepts whole numbers from 0 to 10000000. Text such as "12x", or a number too large for an int,
// already fails in toInt. `value` keeps its default when the text is refused.
bool ParseCount(const QString& text, int* value)
{
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok || number < 0 || number > 10000000)
        return false;
    *value = number;
    return true;
}

// Parses the options, then checks all four target folders and finally writes. Options that are not
// given keep the defaults of DemoOptions.
int Demo(const QStringList& args)
{
    if (args.size() < 2)
        return Usage(QStringLiteral("demo needs a profile name"));
    DemoOptions demo;
    Options options(args, 2);
    QString option;
    QString value;
    while (options.Next(&option)) {
        // Every option of this command takes a value, so the value is fetched before the option is
        // recognised. An unknown option at the very end is therefore reported as needing a value.
        if (!options.Value(&value))
            return Usage(QStringLiteral("%1 needs a value").arg(option));
        bool ok = true;
        if (option == QLatin1String("--contacts"))
            ok = ParseCount(value, &demo.contacts);
        else if (option == QLatin1String("--events"))
            ok = ParseCount(value, &demo.events);
        else if (option == QLatin1String("--tasks"))
            ok = ParseCount(value, &demo.tasks);
        else if (option == QLatin1String("--notes"))
            ok = ParseCount(value, &demo.notes);
        else if (option == QLatin1String("--dup-rate")) {
            demo.dupRate = value.toDouble(&ok);
            // The rate may be 0 but not 1: with every item a copy, there would be no original to
            // copy from. "nan" is refused too, because both comparisons are false for it.
            ok = ok && demo.dupRate >= 0 && demo.dupRate < 1;
        } else if (option == QLatin1String("--seed"))
            demo.seed = value.toULongLong(&ok);
        else
            return Usage(QStringLiteral("unknown option %1").arg(option));
        if (!ok)
            return Usage(QStringLiteral("%1: \"%2\" is not a usable value").arg(option, value));
    }
    ProfileList profiles;
    const Profile* profile = nullptr;
    QString problem;
    if (!LoadProfile(args[1], &profiles, &profile, &problem))
        return Fail(problem);
    // Refused before any folder is made or looked at.
    if (profile->IsServer())
        return Fail(QStringLiteral("profile \"%1\" is a server account; demo writes into local stores only")
                        .arg(profile->name));
    PimStore store(*profile);
    std::string folders[4];
    // Contacts, calendar, tasks, notes, in the order in which the generator takes its folders
    // below.
    const int numbers[4] = {10, 9, 13, 12};
    // All four folders are checked before the generator writes its first item, so finding items in
    // the last one does not leave samples in the others. Folders made on the way do stay.
    for (int i = 0; i < 4; ++i) {
        folders[i] = store.MakeDefaultFolder(numbers[i], &problem);
        if (folders[i].empty())
            return Fail(problem);
        const StoreFolder folder(folders[i]);
        // Sample data goes into empty folders only, so that a seed always gives the same store.
        if (!folder.ItemFiles().empty() || !folder.SubFolders().empty())
            return Fail(QStringLiteral("%1 is not empty; demo writes into an empty store only")
                            .arg(QString::fromStdString(folders[i])));
    }
    // Called for its effect and its error: an empty path means that the folder for deleted items
    // could not be had.
    if (store.DeletedItems(&problem).empty())
        return Fail(problem);
    DemoGenerator generator(demo, folders[0], folders[1], folders[2], folders[3]);
    if (!generator.Write(&problem))
        return Fail(problem);
    std::cout << generator.ItemsWritten() << " items written to " << profile->path << "\n";
    return kOk;
}

// Matches names without regard to case and also takes Outlook's own folder numbers. "deleted
// items" has to arrive as one argument, so it needs quotes in a shell. `number` is left alone when
// nothing matches.
bool FolderNumber(const QString& text, int* number)
{
    const QString name = text.toLower();
    if (name == QLatin1String("contacts") || name == QLatin1String("10"))
        *number = 10;
    else if (name == QLatin1String("calendar") || name == QLatin1String("9"))
        *number = 9;
    else if (name == QLatin1String("tasks") || name == QLatin1String("13"))
        *number = 13;
    else if (name == QLatin1String("notes") || name == QLatin1String("12"))
        *number = 12;
    else if (name == QLatin1String("deleted") || name == QLatin1String("deleted items") ||
             name == QLatin1String("3"))
        *number = 3;
    else
        return false;
    return true;
}

// Checks the arguments, reads the password if asked to, and then works through the same automation
// interface as any other client: register the class, open it by name, dump. Items go to standard
// output and errors to standard error, so the two can be separated.
int Dump(const QStringList& args)
{
    if (args.size() < 3)
        return Usage(QStringLiteral("dump needs a profile and a folder"));
    int number = 0;
    if (!FolderNumber(args[2], &number))
        return Usage(QStringLiteral("\"%1\" is not a folder: contacts, calendar, tasks, notes or deleted")
                         .arg(args[2]));
    bool everyMember = false;
    bool askPassword = false;
    Options options(args, 3);
    QString option;
    while (options.Next(&option)) {
        if (option == QLatin1String("--all"))
            everyMember = true;
        else if (option == QLatin1String("--password-stdin"))
            askPassword = true;
        else
            return Usage(QStringLiteral("unknown option %1").arg(option));
    }
    QString password;
    // Without the option the password stays empty, and Logon decides whether the profile accepts
    // that.
    if (askPassword && !ReadPassword(&password))
        return Usage(QStringLiteral("--password-stdin found no password on standard input"));

    // A server account is reached through Qt Network, which needs the application object.
    ProfileList profiles;
    const Profile* profile = nullptr;
    QString problem;
    std::unique_ptr<QCoreApplication> application;
    // QCoreApplication refers to argc and argv for as long as it lives, so they stand at function
    // level and not inside the if below.
    int argc = 1;
    char name[] = "pimstore";
    char* argv[] = {name, nullptr};
    // The profile is loaded here just to learn whether it is a server account. A failure to load
    // is not reported at this point, and && keeps the null pointer from being used; Open deals
    // with the profile name itself.
    if (LoadProfile(args[1], &profiles, &profile, &problem) && profile->IsServer())
        application = std::make_unique<QCoreApplication>(argc, argv);

    // Has to come before Open, which looks the class up by its name "Outlook.Application".
    OutlookStandin::Register();
    StoreDumper dumper;
    HRESULT hr = dumper.Open(args[1], password);
    // Told apart from the other failures because the user can act on it by giving another
    // password.
    if (hr == E_ACCESSDENIED)
        return Fail(QStringLiteral("profile \"%1\" refused the password").arg(args[1]));
    if (FAILED(hr))
        return Fail(QStringLiteral("cannot open profile \"%1\" (%2)").arg(args[1], Hex(hr)));
    int items = 0;
    // Lines are printed as the folders are read. When one folder fails, the items of the others
    // are already on standard output and the exit status is 1.
    hr = dumper.Dump(number, everyMember, stdout, &items);
    if (FAILED(hr))
        return Fail(QStringLiteral("cannot read folder %1 (%2)").arg(args[2], Hex(hr)));
    return kOk;
}

// The count of one kind of item as the history line shows it.
QString Count(const RunRestore::RunSummary& run, const char* kind, const char* label)
{
    // A run that deleted nothing of this kind has no entry in the map and shows as 0, for example
    // "0 tasks". Each history line thus has the same seven fields.
    const auto found = run.kinds.find(kind);
    return QStringLiteral("%1 %2")
        .arg(found == run.kinds.end() ? 0 : found->second)
        .arg(QLatin1String(label));
}
int History(const QStringList& args)
{
    if (args.size() != 2)
        return Usage(QStringLiteral("history needs a profile and nothing else"));
    ProfileList profiles;
    const Profile* profile = nullptr;
    QString problem;
    if (!LoadProfile(args[1], &profiles, &profile, &problem))
        return Fail(problem);
    // Summaries are read from the local store alone, so no account is passed, not even for a
    // server profile, and no password is needed.
    std::vector<RunRestore::RunSummary> runs;
    if (!RunRestore(std::make_shared<PimStore>(*profile), nullptr).Summaries(&runs, &problem))
        return Fail(problem);
    for (const RunRestore::RunSummary& run : runs) {
        // The stored seconds are shown in the computer's local time zone.
        const QString started =
            QDateTime::fromSecsSinceEpoch(run.run.started).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const QStringList fields{started,
                                 QString::fromStdString(run.run.id),
                                 Count(run, "contact", "contacts"),
                                 Count(run, "calendar", "calendar items"),
                                 Count(run, "task", "tasks"),
                                 Count(run, "note", "notes"),
                                 QStringLiteral("%1 restored").arg(run.restored)};
        std::cout << fields.join(QLatin1Char('\t')).toStdString() << "\n";
    }
    return kOk;
}

// Turns the options into one RestoreChoice, opens the local store (through the account, if a
// server's password was given) and lets RunRestore do the work. The report is printed line by
// line, followed by the totals.
int Restore(const QStringList& args)
{
    if (args.size() < 3)
        return Usage(
            QStringLiteral("restore needs a profile and one of --last, --run ID, --item ENTRYID..."));
    RestoreChoice choice;
    // Counts the selecting options as they are met. Both "--last --run X" and a repeated --last
    // give 2, and none gives 0; each is refused after the loop.
    int chosen = 0;
    bool askPassword = false;
    // Walks the list by index rather than with Options, because --item takes any number of values
    // and has to look ahead without consuming the next option.
    for (int i = 2; i < args.size(); ++i) {
        const QString& option = args[i];
        if (option == QLatin1String("--last")) {
            choice.which = RestoreChoice::Which::LastRun;
            ++chosen;
        } else if (option == QLatin1String("--run")) {
            // Steps on to the id; reaching the end of the list means that none was given.
            if (++i == args.size())
                return Usage(QStringLiteral("--run needs a run's id (see pimstore history)"));
            choice.which = RestoreChoice::Which::Run;
            choice.run = args[i].toStdString();
            ++chosen;
        } else if (option == QLatin1String("--item")) {
            choice.which = RestoreChoice::Which::Items;
            ++chosen;
            // Takes arguments until the next one that starts with "--". From `--item A1 B2
            // --dry-run` it collects a1 and b2, and leaves --dry-run for the next round of the
            // loop.
            while (i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--")))
                choice.entryIds.push_back(args[++i].toLower().toStdString());
            if (choice.entryIds.empty())
                return Usage(QStringLiteral("--item needs the EntryIDs of items in Deleted Items"));
        } else if (option == QLatin1String("--dry-run")) {
            choice.dryRun = true;
        } else if (option == QLatin1String("--password-stdin")) {
            askPassword = true;
        } else {
            return Usage(QStringLiteral("unknown option %1").arg(option));
        }
    }
    if (chosen != 1)
        return Usage(QStringLiteral("restore takes exactly one of --last, --run ID and --item ENTRYID..."));

    ProfileList profiles;
    const Profile* profile = nullptr;
    QString problem;
    if (!LoadProfile(args[1], &profiles, &profile, &problem))
        return Fail(problem);
    // A server account's items go back over the account (its password from standard input);
    // without it they are reported and stay in Deleted Items.
    std::unique_ptr<QCoreApplication> application;
    int argc = 1;
    char name[] = "pimstore";
    char* argv[] = {name, nullptr};
    std::shared_ptr<DavAccount> account;
    std::shared_ptr<PimStore> store;
    // Both conditions are needed. For a local profile --password-stdin has no effect and standard
    // input is not read; a server profile without it takes the branch below, with no account.
    if (profile->IsServer() && askPassword) {
        QString password;
        if (!ReadPassword(&password))
            return Usage(QStringLiteral("--password-stdin found no password on standard input"));
        // Created before the account is opened, since the network code needs an application
        // object.
        application = std::make_unique<QCoreApplication>(argc, argv);
        const HRESULT hr = DavAccount::Open(*profile, password, &account);
        if (FAILED(hr))
            return Fail(QStringLiteral("cannot open profile \"%1\"").arg(profile->name));
        // The account brings its own local store, and the restore works on that one rather than on
        // a second PimStore for the same folder.
        store = account->LocalStore();
    } else {
        store = std::make_shared<PimStore>(*profile);
    }
    RestoreReport report;
    // RunRestore gets a plain pointer, null when no account was opened. `account` is a local of
    // this function and so outlives the temporary object that uses it.
    if (!RunRestore(store, account.get()).Restore(choice, &report, &problem))
        return Fail(problem);
    // Paths and names come from the history, which is a file: escaped like a dump's texts.
    for (const QString& line : report.lines)
        std::cout << TerminalText::Escape(line).toStdString() << "\n";
    std::cout << (choice.dryRun ? "would restore " : "restored ") << report.restored << ", skipped "
              << report.skipped << ", failed " << report.failed << "\n";
    // Skipped items do not affect the exit status; a single failed one makes it 1.
    return report.failed == 0 ? kOk : kFailed;
}

// Turns a bit mask into names: bit 0 is "contact", bit 3 is "task", so the value 9 (1 + 8) gives
// "contact, task". The order of kNames has to follow the bits in member_classes, and the loop's
// limit the number of names.
QString ClassNames(unsigned classes)
{
    using namespace member_classes;
    // Compared as a whole value and before the single bits, so that a member every item has gets
    // one short phrase and not a list.
    if (classes == Item)
        return QStringLiteral("every item");
    static const char* const kNames[] = {"contact", "distribution list", "appointment", "task",
                                         "note",    "recurrence pattern"};
    QStringList names;
    for (unsigned c = 0; c < 6; ++c)
        if (classes & (1u << c))
            names << QString::fromLatin1(kNames[c]);
    return names.join(QStringLiteral(", "));
}

// Writes a Markdown table with one row per entry of OutlookMembers, in the order of MemberId,
// ready to be pasted into a document.
int Members()
{
    std::cout << "| Member | Type | Objects | Source |\n|---|---|---|---|\n";
    for (std::size_t i = 0; i < OutlookMembers::Count(); ++i) {
        const MemberInfo& info = OutlookMembers::Info(MemberId(i));
        std::cout << "| " << QString::fromUtf16(info.name.data(), int(info.name.size())).toStdString()
                  << " | " << OutlookMembers::TypeName(info.type) << " | "
                  << ClassNames(info.classes).toStdString() << " | " << info.source << " |\n";
    }
    return kOk;
}

// Picks the command by its first argument and passes the whole list on, so in each command args[0]
// is its own name and args[1] the profile. Commands that take no arguments are checked here; the
// others check their own.
int Run(const QStringList& args)
{
    if (args.isEmpty())
        return Usage(QStringLiteral("no command given"));
    const QString command = args[0];
    if (command == QLatin1String("--help") || command == QLatin1String("-h") ||
        command == QLatin1String("help")) {
        std::cout << kHelp;
        return kOk;
    }
    if (command == QLatin1String("profiles"))
        return args.size() == 1 ? Profiles() : Usage(QStringLiteral("profiles takes no arguments"));
    if (command == QLatin1String("init"))
        return Init(args);
    if (command == QLatin1String("sources"))
        return args.size() == 1 ? Sources() : Usage(QStringLiteral("sources takes no arguments"));
    if (command == QLatin1String("demo"))
        return Demo(args);
    if (command == QLatin1String("dump"))
        return Dump(args);
    if (command == QLatin1String("history"))
        return History(args);
    if (command == QLatin1String("restore"))
        return Restore(args);
    if (command == QLatin1String("members"))
        return args.size() == 1 ? Members() : Usage(QStringLiteral("members takes no arguments"));
    return Usage(QStringLiteral("unknown command \"%1\"").arg(command));
}
} // namespace

// Converts the arguments from the locale's encoding, leaves out the program name and returns the
// command's status to the shell. No application object is made here; Dump and Restore create one
// when they have to reach a server.
int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // An exception from any command ends as a message and status 1; uncaught, it would abort the
    // process.
    try {
        return Run(args);
    } catch (const std::exception& error) {
        return Fail(QString::fromLocal8Bit(error.what()));
    }
}
