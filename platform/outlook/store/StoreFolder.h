#pragma once
// One folder of a store: a directory. Its sub-directories are its sub-folders, at any depth; its
// .vcf and .ics files hold its items. Names starting with "." are not part of the store (the
// stand-in keeps its journals and temporary files under such names). Both lists come in name
// order.
//
// Symbolic links to directories are followed, but one read of a folder tree (the sub-folder walk
// from the folder at its top, and the walks of the sub-folders it gives) visits each real
// directory once: a sub-folder that leads back to a folder above it, or to one the read has
// reached already by another path, is left out and reported. The store's Deleted Items is never
// entered from another folder, so that what was deleted never shows as a live item.
//
// One read of a folder, its items and then its sub-folders (or the other way round), lists the
// directory once: a listing serves one walk of each kind, and the next walk of a kind lists the
// directory afresh. Copies of a StoreFolder share their listings.

#include "platform/outlook/store/StoreFile.h"

#include <QString>

#include <map>
#include <memory>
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

    // A folder at the top of a walk; `deletedItems` is the store's Deleted Items folder, which a
    // walk from elsewhere does not enter (empty: none).
    explicit StoreFolder(std::string path, const std::string& deletedItems = std::string());

    const std::string& Path() const { return m_path; }
    QString Name() const;
    std::vector<StoreFolder> SubFolders() const;
    std::vector<ItemFileEntry> ItemFiles() const;
    // The item files the next walk of items will be given, from the listing it will take (listed
    // now when there is none): a look ahead of the walk that costs it no second listing.
    std::vector<ItemFileEntry> ItemFilesAhead() const;
    // The kind of item file a name stands for; false for other files.
    static bool ItemFileKind(const std::string& name, FileKind* kind);

    struct Listing;

private:
    using DirectoryId = std::pair<std::uint64_t, std::uint64_t>; // device, inode

    // The listings of the folder, shared by the copies that the item and sub-folder walks hold.
    struct Reads
    {
        std::shared_ptr<const Listing> current;
        bool itemsTaken = false;   // an item walk had `current`
        bool foldersTaken = false; // a sub-folder walk had `current`
    };

    // What one read of a folder tree shares: which path has reached each real directory, and
    // the real path of the Deleted Items it does not enter.
    struct Walk
    {
        std::map<DirectoryId, std::string> reachedBy;
        std::string deletedItems;
    };

    StoreFolder(std::string path, std::vector<DirectoryId> lineage, std::shared_ptr<Walk> walk);
    // The listing for a walk of items (or of sub-folders): the current one when no walk of that
    // kind has had it yet, else a fresh one, which becomes the current one.
    std::shared_ptr<const Listing> TakeListing(bool forItems) const;
    // The listing the next walk of items will take, taken by none yet.
    std::shared_ptr<const Listing> NextItemListing() const;
    std::vector<ItemFileEntry> Entries(const Listing& listing) const;

    std::string m_path;
    std::vector<DirectoryId> m_lineage; // this folder and those above it in the walk
    std::shared_ptr<Reads> m_reads;
    std::string m_deletedItems;   // at the top of a walk: the real path of Deleted Items
    std::shared_ptr<Walk> m_walk; // below the top: the read this folder was reached in
};
