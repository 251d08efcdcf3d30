#pragma once
// Points the process's debug log (g_DebugUtil) at a temporary folder for one test, with every
// level written, and reads back the lines it wrote. When the test ends the log is switched off
// and left pointing at the removed folder, so nothing reaches the working folder or the home.

#include "common/misc/CxDebugUtil.h"

#include "TempFolder.h"

#include <string>
#include <vector>

class DebugLogCapture
{
public:
    struct Line
    {
        bool critical;       // written at DEBUG_CRITICAL
        std::string message; // the text after the line's head
    };

    DebugLogCapture()
    {
        g_DebugUtil.SetLogFolder(m_folder.Folder().c_str());
        g_DebugUtil.SetEnabled(true);
        g_DebugUtil.SetLevel(DEBUG_LOW);
    }
    ~DebugLogCapture()
    {
        g_DebugUtil.SetEnabled(false);
        g_DebugUtil.SetLevel(DEBUG_CRITICAL);
    }
    DebugLogCapture(const DebugLogCapture&) = delete;
    DebugLogCapture& operator=(const DebugLogCapture&) = delete;

    std::string Text() const { return ReadWholeFile(m_folder.File("appdebug.log")); }

    std::vector<Line> Lines() const
    {
        std::vector<Line> lines;
        std::string text = Text();
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find("\r\n", start);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(start, end - start);
            std::size_t head = line.find("] - ");
            bool critical = line.find("[!!!] - ") != std::string::npos;
            lines.push_back({critical, head == std::string::npos ? line : line.substr(head + 4)});
            start = end + 2;
        }
        return lines;
    }

    std::vector<std::string> Messages() const
    {
        std::vector<std::string> messages;
        for (const Line& line : Lines())
            messages.push_back(line.message);
        return messages;
    }

    // How many lines carry exactly `message`.
    int Count(const std::string& message) const
    {
        int count = 0;
        for (const Line& line : Lines())
            count += line.message == message ? 1 : 0;
        return count;
    }

private:
    TempFolder m_folder;
};
