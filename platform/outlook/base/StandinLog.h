#pragma once
// The stand-in's own diagnostic channel: what it had to skip or could not do, one line each on
// standard error ("pimstore: ...", control characters escaped as TerminalText does). A test or a
// tool can take the lines instead. Passwords never reach this channel.

#include <QString>

#include <functional>
#include <vector>

class StandinLog
{
public:
    using Sink = std::function<void(const QString& line)>;

    static void Report(const QString& message);
    // Takes every later line; an empty sink gives the lines back to standard error.
    static void SetSink(Sink sink);
    // Lines reported on the calling thread are kept in `lines` instead, until this is called with
    // null: a thread that reads ahead of a walk keeps its reports for the walk to give in order.
    static void KeepOnThisThread(std::vector<QString>* lines);
};
