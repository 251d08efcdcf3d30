#include "common/misc/DataFolder.h"

#include "platform/win32/AppDataFolder.h"
#include "platform/win32/CreateDirectory.h"

#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {
// The folder exists afterwards: it was there already, or it has just been made (by this call or
// by another process at the same moment).
bool EnsureFolder(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    return CreateDirectoryA(path.c_str(), nullptr) ||
           (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode));
}
} // namespace

bool GetProgramDataFolder(const char* program, char* szPath)
{
    if (!szPath || !program || !*program)
        return false;
    char dataHome[MAX_PATH];
    if (SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT,
                         dataHome) != 0)
        return false;
    const std::string company = std::string(dataHome) + "/quorvel/";
    const std::string folder = company + program + "/";
    // Checked before anything is made, so a path that is too long leaves no half-built folders.
    if (folder.size() > MAX_PATH - 1)
        return false;
    if (!EnsureFolder(company) || !EnsureFolder(folder))
        return false;
    std::memcpy(szPath, folder.c_str(), folder.size() + 1);
    return true;
}
