/*
 * Derives the profile names from the section names of an INI file. The path comes from the XDG
 * configuration folder, IniDocument parses the content, and the section "General" is dropped in
 * any letter case. An empty path gives an empty list.
 */
#include "platform/win32/OutlookProfiles.h"

#include "platform/portable/IniDocument.h"
#include "platform/posix/XdgFolders.h"

#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {
bool SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}
} // namespace

std::string OutlookProfilesFile()
{
    const std::string configHome = XdgConfigHome();
    return configHome.empty() ? configHome : configHome + "/pimstore/profiles.ini";
}

std::vector<std::string> OutlookProfileNames()
{
    const std::string file = OutlookProfilesFile();
    if (file.empty())
        return {};
    std::ifstream in(file, std::ios::binary);
    // A file that exists but cannot be opened yields no names; the built-in name is offered only
    // when access cannot find the file either.
    if (!in)
        return ::access(file.c_str(), F_OK) == 0 ? std::vector<std::string>{} : std::vector<std::string>{"Outlook"};
    const IniDocument ini(std::string(std::istreambuf_iterator<char>(in), {}));
    std::vector<std::string> names = ini.Sections(); // each name once already
    std::erase_if(names, [](const std::string& section) { return SameName(section, "General"); });
    return names;
}
