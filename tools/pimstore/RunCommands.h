#pragma once
// pimstore history and restore: the runs that deleted items from a profile's store, and putting
// a run's (or some items') deletions back (RunRestore).

#include <QStringList>

class RunCommands
{
public:
    // `args` start with the command's name; each returns the tool's exit status.
    static int History(const QStringList& args);
    static int Restore(const QStringList& args);
};
