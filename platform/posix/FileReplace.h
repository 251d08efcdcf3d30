#pragma once
// Replacing a file's content: the one routine the settings writer and the Outlook stand-in's store
// both use. The new content goes to a temporary file beside the target, which is synced and then
// renamed over the target, and then the folder is synced: whenever the program stops the file is
// whole (old or new), and once the call returns the new content is on disk.
//
// Symbolic links follow one rule throughout the project: a link stays a link, and what is read,
// replaced, moved or removed is the file it names.

#include <cstdint>
#include <string>
#include <string_view>

// The file `path` names once symbolic links are followed (a chain of up to 40 links, relative
// ones taken from the link's own folder); `path` itself when it is no link. A link that leads
// nowhere gives the path it names.
std::string FollowFileLinks(const std::string& path);

// Replaces the content of the file `path` names (see FollowFileLinks) with `data`. An existing
// file keeps its permissions; a new one gets `newFileMode`. With `modifiedNs` (nanoseconds since
// the epoch) the new content carries that modification time from the moment it takes the name,
// so that no crash can leave it with the time of the write (where the file system holds it). The temporary
// file is a hidden name in the same folder, removed again on every failure the process survives
// (a process killed mid-write leaves it behind; readers skip hidden names). Returns 0, or the errno of the
// failure, with the file unchanged unless only the final folder sync failed.
int ReplaceFileContent(const std::string& path, std::string_view data, unsigned newFileMode = 0600,
                       const std::int64_t* modifiedNs = nullptr);

// Syncs a folder, so that the names it holds are on disk. 0, or the errno of the failure.
int SyncFolder(const std::string& folder);

// Writes all of `data` to an open file, going on after a partial write or a signal; false (errno
// set) on failure.
bool WriteAll(int fd, std::string_view data);
