/*
 * Takes a base folder from an environment variable or, failing that, builds it below the home
 * folder. Both XDG lookups go through BaseFolder, which calls HomeFolder only when the variable is
 * unset or not absolute; an empty string carries failure up to the caller.
 */
#include "platform/posix/XdgFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {
bool IsAbsolute(const char* path)
{
    return path && path[0] == '/';
}

std::string WithoutTrailingSlashes(std::string path)
{
    // Stops at one character so that "/" survives, while "/data//" becomes "/data".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string BaseFolder(const char* variable, const char* belowHome)
{
    const char* value = std::getenv(variable);
    if (IsAbsolute(value))
        return WithoutTrailingSlashes(value);
    const std::string home = HomeFolder();
    if (home.empty())
        return home;
    return WithoutTrailingSlashes(home == "/" ? std::string("/") + belowHome : home + "/" + belowHome);
}
} // namespace

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (IsAbsolute(home))
        return WithoutTrailingSlashes(home);
    // No usable $HOME: the account's home folder.
    std::vector<char> buffer(16384);
    passwd entry;
    passwd* found = nullptr;
    // A return of 0 with `found` still null means there is no such account. pw_dir points into
    // `buffer`, so it is copied before returning.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        IsAbsolute(found->pw_dir))
        return WithoutTrailingSlashes(found->pw_dir);
    return std::string();
}

std::string XdgDataHome()
{
    return BaseFolder("XDG_DATA_HOME", ".local/share");
}

std::string XdgConfigHome()
{
    return BaseFolder("XDG_CONFIG_HOME", ".config");
}
