#pragma once
// Puts back what runs moved into Deleted Items, from the store's history (RunHistory):
// - an item that was its file goes back under its name, or a free variant when the name is taken;
// - an item cut out of a file holding more is inserted back where it stood, so that a file nothing
//   else touched becomes byte for byte what it was before the run; into a file changed since, at
//   the place its neighbours now mark, else at the end (reported);
// - a server item is re-created (ServerItemRestorer) at its address, or a new one when that is
//   taken;
// - an item restored already, changed or gone in Deleted Items since, or kept by a back end that
//   cannot take it back (the Evolution Data Server), is reported and skipped.
//
// Crash safety, as for deletions: before anything changes, a PUTBACK line names where the item
// goes and what that place will hold (synced); then the item is put there (one rename, one file
// replacement, or one PUT); then its copy leaves Deleted Items; then a BACK line ends it. A
// restore cut short anywhere is finished by the next one: a PUTBACK whose place holds what it
// names loses its copy and is ended, one whose place does not is left for a fresh attempt. So an
// item is never lost and never ends up both back and in Deleted Items.
//
// What a restore writes goes only into the store's own item folders (or those the profile keeps
// elsewhere), never into Deleted Items or outside them, whatever the history says; a server item
// goes only to an address inside one of the account's collections.

#include "platform/outlook/store/PimStore.h"
#include "platform/outlook/store/RunHistory.h"

#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

// Re-creating items on a server: what a back end with one offers a restore.
class ServerItemRestorer
{
public:
    virtual ~ServerItemRestorer() = default;
    enum class PutOutcome
    {
        Done,
        Taken,  // the address holds an item already
        Failed, // refused or no answer; nothing is known to have changed
    };
    // Whether `href` lies inside `collection`, a collection of the open account.
    virtual bool MayWrite(const std::string& collection, const std::string& href, QString* why) = 0;
    // Creates the item at `href` from `text`, only if nothing is there (If-None-Match: *).
    virtual PutOutcome Put(const std::string& href, const std::string& text, std::string* etag,
                           QString* problem) = 0;
    // Whether an item is at `href`: false with `answered` false when the server could not be asked.
    virtual bool Exists(const std::string& href, std::string* etag, bool* answered) = 0;
};

struct RestoreChoice
{
    enum class Which
    {
        LastRun,
        Run,
        Items,
    };
    Which which = Which::LastRun;
    std::string run;                   // Run
    std::vector<std::string> entryIds; // Items: EntryIDs of items in Deleted Items
    bool dryRun = false;
};

struct RestoreReport
{
    std::vector<QString> lines; // one per item, and per finished restore of an earlier attempt
    std::string run;            // the run chosen (LastRun, Run)
    int restored = 0;
    int skipped = 0;
    int failed = 0;
};

class RunRestore
{
public:
    // `server` re-creates server items; without one they are reported as not restorable here.
    RunRestore(std::shared_ptr<PimStore> store, ServerItemRestorer* server);

    // Restores what `choice` names. False, with `problem`, when nothing could be looked at (no
    // such run, an unreadable history); items that are skipped or fail are in the report.
    bool Restore(const RestoreChoice& choice, RestoreReport* report, QString* problem);

    struct RunSummary
    {
        HistoryRun run;
        std::map<std::string, int> kinds; // kind -> items
        int restored = 0;
    };
    // The store's runs that deleted something, oldest first.
    bool Summaries(std::vector<RunSummary>* runs, QString* problem);

private:
    struct Item;
    bool LoadHistory(RunHistory::Contents* contents, QString* problem);
    // Finishes restores that an earlier attempt left between PUTBACK and BACK.
    void FinishEarlier(const RunHistory::Contents& contents, RestoreReport* report);
    bool Select(const RunHistory::Contents& contents, const RestoreChoice& choice, std::vector<Item>* items,
                RestoreReport* report, QString* problem);
    void RestoreFile(Item& item, bool dryRun, RestoreReport* report);
    void RestoreParts(const std::string& path, std::vector<Item*>& items,
                      const RunHistory::Contents& contents, bool dryRun, RestoreReport* report);
    void RestoreServer(Item& item, bool dryRun, RestoreReport* report);
    // Whether `path` may receive a restored item: a plain item file name inside one of the store's
    // item folders, outside Deleted Items.
    bool SafeTarget(const std::string& path, QString* why) const;
    bool Log(const std::vector<std::string>& lines, RestoreReport* report);
    void Removed(const std::vector<std::string>& copies);

    std::shared_ptr<PimStore> m_store;
    ServerItemRestorer* m_server;
    std::string m_deletedItems;
    std::shared_ptr<RunHistory> m_history;
};
