/*
 * Sends each diagnostic line to one place, tried in order: the calling thread's kept list, the
 * sink set for the process, then standard error. Only the last escapes control characters; a list
 * or a sink gets the message as it was reported.
 */
#include "platform/outlook/base/StandinLog.h"

#include "platform/outlook/base/TerminalText.h"

#include <cstdio>

namespace {
StandinLog::Sink& CurrentSink()
{
    static StandinLog::Sink sink;
    return sink;
}

// Not owned: the list must live until the thread sets this back to null or to another list.
thread_local std::vector<QString>* t_kept = nullptr;
} // namespace

void StandinLog::Report(const QString& message)
{
    if (t_kept) {
        t_kept->push_back(message);
        return;
    }
    const StandinLog::Sink& sink = CurrentSink();
    if (sink) {
        sink(message);
        return;
    }
    // Messages name users' files, whose names may hold control characters.
    const QByteArray line = "pimstore: " + TerminalText::Escape(message).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
}

void StandinLog::SetSink(Sink sink)
{
    CurrentSink() = std::move(sink);
}

void StandinLog::KeepOnThisThread(std::vector<QString>* lines)
{
    t_kept = lines;
}
