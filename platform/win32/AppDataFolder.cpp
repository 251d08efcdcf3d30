/*
 * Answers a folder request with the XDG data home, creating its levels first when asked to. The
 * buffer is emptied before the other checks and filled last, so a failure never leaves a partial
 * path in it.
 */
#include "platform/win32/AppDataFolder.h"

#include "platform/posix/XdgFolders.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

constexpr HRESULT kSuccess = 0;
constexpr HRESULT kFailure = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT kInvalidArgument = static_cast<HRESULT>(0x80070057u);

// Creates each missing level of an absolute path, private to the user.
bool CreateLevels(const std::string& path)
{
    // Starting at 1 avoids an empty level before the leading slash. "/a/b" gives "/a", then
    // "/a/b", which the end of the string closes.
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
        // Another process may make the level between stat and mkdir, so EEXIST is no failure.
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
    const std::string dataHome = XdgDataHome();
    if (dataHome.empty() || dataHome.size() > MAX_PATH - 1)
        return kFailure;
    if ((folder & CSIDL_FLAG_CREATE) && !CreateLevels(dataHome))
        return kFailure;
    std::memcpy(path, dataHome.c_str(), dataHome.size() + 1);
    return kSuccess;
}
