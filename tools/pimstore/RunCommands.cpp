/*
 * Runs the two commands that deal with past runs: one lists them, the other puts removed items
 * back. Both check their arguments first, look up the profile by name and hand the work to
 * RunRestore, which reports through a result object and a problem text. Results go to standard
 * output and errors to standard error, and the return value is the exit status. Restoring can also
 * go through a server account, which then supplies the store.
 */
#include "tools/pimstore/RunCommands.h"

#include "platform/outlook/base/TerminalText.h"
#include "platform/outlook/dav/DavAccount.h"
#include "platform/outlook/store/PimStore.h"
#include "platform/outlook/store/ProfileList.h"
#include "platform/outlook/store/RunRestore.h"

#include <QCoreApplication>
#include <QDateTime>

#include <iostream>
#include <memory>

namespace {
// Scripts can tell a wrongly written command (2) from one that was understood but failed (1).
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

int Usage(const QString& message)
{
    std::cerr << "pimstore: " << message.toStdString() << "\nTry 'pimstore --help'.\n";
    return kUsage;
}

// Messages can carry text from outside the program, such as a profile's name, so they are escaped
// before they reach the terminal.
int Fail(const QString& message)
{
    std::cerr << "pimstore: " << TerminalText::Escape(message).toStdString() << "\n";
    return kFailed;
}

// The caller owns the list and keeps it in scope for as long as it uses the profile pointer found
// in it.
bool FindProfile(const QString& name, ProfileList* profiles, const Profile** profile, QString* problem)
{
    if (!profiles->Load(problem))
        return false;
    *profile = profiles->Find(name);
    if (!*profile)
        *problem = QStringLiteral("no profile named \"%1\"").arg(name);
    return *profile != nullptr;
}

// The count of one kind of item as the history line shows it.
QString Count(const RunRestore::RunSummary& run, const char* kind, const char* label)
{
    // A kind the run didn't touch may have no entry; it shows as 0, so each line keeps the same
    // columns.
    const auto found = run.kinds.find(kind);
    return QStringLiteral("%1 %2").arg(found == run.kinds.end() ? 0 : found->second).arg(QLatin1String(label));
}
} // namespace

int RunCommands::History(const QStringList& args)
{
    // args[0] is not looked at here; the profile's name is args[1].
    if (args.size() != 2)
        return Usage(QStringLiteral("history needs a profile and nothing else"));
    ProfileList profiles;
    const Profile* profile = nullptr;
    QString problem;
    if (!FindProfile(args[1], &profiles, &profile, &problem))
        return Fail(problem);
    std::vector<RunRestore::RunSummary> runs;
    // Listing needs only the local store, so no account is passed, even for a server profile.
    if (!RunRestore(std::make_shared<PimStore>(*profile), nullptr).Summaries(&runs, &problem))
        return Fail(problem);
    for (const RunRestore::RunSummary& run : runs) {
        // The stored seconds are shown in the computer's local time.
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

int RunCommands::Restore(const QStringList& args)
{
    if (args.size() < 3)
        return Usage(QStringLiteral("restore needs a profile and one of --last, --run ID, --item ENTRYID..."));
    RestoreChoice choice;
    // Counts the selecting options, so that two different ones, or the same one twice, are refused
    // after the loop.
    int chosen = 0;
    bool askPassword = false;
    for (int i = 2; i < args.size(); ++i) {
        const QString& option = args[i];
        if (option == QLatin1String("--last")) {
            choice.which = RestoreChoice::Which::LastRun;
            ++chosen;
        } else if (option == QLatin1String("--run")) {
            // Steps to the value before testing for the end, so args[i] is read only if it exists.
            if (++i == args.size())
                return Usage(QStringLiteral("--run needs a run's id (see pimstore history)"));
            choice.which = RestoreChoice::Which::Run;
            choice.run = args[i].toStdString();
            ++chosen;
        } else if (option == QLatin1String("--item")) {
            choice.which = RestoreChoice::Which::Items;
            ++chosen;
            // Takes everything up to the next option and leaves i on the last ID, so the outer
            // loop goes on with that option. "--item A1 B2 --dry-run" gives a1 and b2, then the
            // dry run.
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
    // Comes before any profile is loaded or password read, so a wrong command has no effect.
    if (chosen != 1)
        return Usage(QStringLiteral("restore takes exactly one of --last, --run ID and --item ENTRYID..."));

    ProfileList profiles;
    const Profile* profile = nullptr;
    QString problem;
    if (!FindProfile(args[1], &profiles, &profile, &problem))
        return Fail(problem);
    // A server account's items go back over the account (its password from standard input);
    // without it they are reported and stay in Deleted Items.
    std::unique_ptr<QCoreApplication> application;
    // QCoreApplication keeps referring to argc and argv, so they belong to the whole function and
    // not to the branch that creates it.
    int argc = 1;
    char name[] = "pimstore";
    char* argv[] = {name, nullptr};
    std::shared_ptr<DavAccount> account;
    std::shared_ptr<PimStore> store;
    // For a local profile the password option changes nothing, and standard input is not read.
    if (profile->IsServer() && askPassword) {
        std::string line;
        if (!std::getline(std::cin, line))
            return Usage(QStringLiteral("--password-stdin found no password on standard input"));
        // getline removes the line feed only; a carriage return from a Windows line ending would
        // otherwise become part of the password.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        application = std::make_unique<QCoreApplication>(argc, argv);
        const HRESULT hr = DavAccount::Open(*profile, QString::fromStdString(line), &account);
        if (FAILED(hr))
            return Fail(QStringLiteral("cannot open profile \"%1\"").arg(profile->name));
        // The restore has to use the account's own store, not a second one opened on the same
        // profile.
        store = account->LocalStore();
    } else {
        store = std::make_shared<PimStore>(*profile);
    }
    RestoreReport report;
    // The account is null when no password was asked for or the profile is local.
    if (!RunRestore(store, account.get()).Restore(choice, &report, &problem))
        return Fail(problem);
    for (const QString& line : report.lines)
        std::cout << TerminalText::Escape(line).toStdString() << "\n";
    std::cout << (choice.dryRun ? "would restore " : "restored ") << report.restored << ", skipped "
              << report.skipped << ", failed " << report.failed << "\n";
    // Skipped items don't count as an error; a single failed one does.
    return report.failed == 0 ? kOk : kFailed;
}
