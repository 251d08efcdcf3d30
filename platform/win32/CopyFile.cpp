/*
 * Copies one file with std::filesystem; the error_code overload turns file system failures into a
 * 0 result instead of an exception.
 */
#include "platform/win32/CopyFile.h"

#include <filesystem>
#include <system_error>

BOOL CopyFileA(const char* existingPath, const char* newPath, BOOL failIfExists)
{
    if (!existingPath || !*existingPath || !newPath || !*newPath)
        return 0;
    namespace fs = std::filesystem;
    std::error_code error;
    const auto options = failIfExists ? fs::copy_options::none : fs::copy_options::overwrite_existing;
    return fs::copy_file(existingPath, newPath, options, error) && !error ? 1 : 0;
}
