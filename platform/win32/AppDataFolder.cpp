#include "platform/win32/AppDataFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr HRESULT kSuccess = 0;
constexpr HRESULT kFailure = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT kInvalidArgument = static_cast<HRESULT>(0x80070057u);

bool IsAbsolute(const char* path) { return path && path[0] == '/'; }

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (IsAbsolute(home))
        return home;
    // No usable $HOME: the account's home folder.
    std::vector<char> buffer(16384);
    passwd entry;
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        IsAbsolute(found->pw_dir))
        return found->pw_dir;
    return std::string();
}

std::string DataHome()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::string folder;
    if (IsAbsolute(dataHome)) {
        folder = dataHome;
    } else {
        std::string home = HomeFolder();
        if (home.empty())
            return home;
        folder = home + "/.local/share";
    }
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// Creates each missing level of an absolute path, private to the user.
bool CreateLevels(const std::string& path)
{
    for (std::size_t end = 1; end <= path.size(); ++end) {
        if (end < path.size() && path[end] != '/')
            continue;
        const std::string level = path.substr(0, end);
        struct stat info;
        if (stat(level.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                return false;
            continue;
        }
        if (mkdir(level.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

} // namespace

HRESULT SHGetFolderPathA(HWND, int folder, HANDLE, DWORD, char* path)
{
    if (!path)
        return kInvalidArgument;
    path[0] = '\0';
    if ((folder & ~CSIDL_FLAG_CREATE) != CSIDL_COMMON_APPDATA)
        return kInvalidArgument;
    const std::string dataHome = DataHome();
    if (dataHome.empty() || dataHome.size() > MAX_PATH - 1)
        return kFailure;
    if ((folder & CSIDL_FLAG_CREATE) && !CreateLevels(dataHome))
        return kFailure;
    std::memcpy(path, dataHome.c_str(), dataHome.size() + 1);
    return kSuccess;
}
