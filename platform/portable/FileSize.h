#pragma once
// The size of a regular file, found without reading it and without ever blocking.

#include <cstdint>

// The size of the file `path` in bytes, or -1 when the path is null or empty, the file cannot be
// opened for reading, or it is not a regular file. A folder, a pipe or a device is never waited on.
std::int64_t RegularFileSize(const char* path);
