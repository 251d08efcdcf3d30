#pragma once
// One folder of a store: a directory. Its sub-directories are its sub-folders, at any depth; its
// .vcf and .ics files hold its items. Names starting with "." are not part of the store (the
// stand-in keeps its journals and temporary files under such names). Both lists come in name
// order. A sub-folder that leads back to a folder above it (a symbolic link loop) is left out.

#include "platform/outlook/StoreFile.h"

#include <QString>

#include <string>
#include <utility>
#include <vector>

class StoreFolder
{
public:
    struct ItemFileEntry
    {
        std::string path;
        FileKind kind;
        bool journal; // a deletion journal for it lies beside it
    };

    // A folder at the top of a walk.
    explicit StoreFolder(std::string path);

    const std::string& Path() const { return m_path; }
    QString Name() const;
    std::vector<StoreFolder> SubFolders() const;
    std::vector<ItemFileEntry> ItemFiles() const;
    // The kind of item file a name stands for; false for other files.
    static bool ItemFileKind(const std::string& name, FileKind* kind);

private:
    using DirectoryId = std::pair<std::uint64_t, std::uint64_t>; // device, inode

    StoreFolder(std::string path, std::vector<DirectoryId> lineage);

    std::string m_path;
    std::vector<DirectoryId> m_lineage; // this folder and those above it in the walk
};
