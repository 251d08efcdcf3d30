#pragma once
// A stand-in for the desktop's opener in tests: a script that records the arguments it was given
// and its process and parent ids, and, when asked, waits for a release file before it ends.

#include "TempFolder.h"

#include <chrono>
#include <string>
#include <sys/stat.h>
#include <thread>

class RecordingOpener
{
public:
    RecordingOpener(const TempFolder& folder, bool waitForRelease)
        : m_program(folder.File("opener")), m_record(folder.File("opener.record")),
          m_release(folder.File("opener.release"))
    {
        const std::string part = "'" + m_record + ".part'";
        const std::string release = "'" + m_release + "'";
        std::string script = "#!/bin/sh\n"
                             "{ printf '%s\\n' \"$$\" \"$PPID\" \"$#\"\n"
                             "  for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > " +
                             part + "\n";
        if (waitForRelease) {
            // Gives up after half a minute rather than hang a broken test.
            script += "n=0\n"
                      "while [ ! -e " + release + " ] && [ $n -lt 600 ]; do sleep 0.05; n=$((n+1)); done\n"
                      "[ -e " + release + " ] || echo unreleased >> " + part + "\n";
        }
        // The record appears whole, renamed into place, so a reader never sees half of it.
        script += "mv " + part + " '" + m_record + "'\n";
        WriteWholeFile(m_program, script);
        chmod(m_program.c_str(), 0755);
    }

    const std::string& Program() const { return m_program; }
    void Release() const { WriteWholeFile(m_release, ""); }

    // The script's record: pid, parent pid, argument count, then each argument in brackets. Empty
    // when the script did not finish within a generous bound, which only keeps a broken test from
    // hanging and measures nothing.
    std::string WaitForRecord() const
    {
        for (int i = 0; i < 6000; ++i) {
            std::string record = ReadWholeFile(m_record);
            if (!record.empty())
                return record;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::string();
    }

private:
    std::string m_program;
    std::string m_record;
    std::string m_release;
};
