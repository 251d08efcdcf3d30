#pragma once
// What the automation objects (Folder, Folders, Items, the item objects) ask of the place a
// profile's items are kept. Each back end (the store's files, a CardDAV/CalDAV account) answers
// these four questions, so that the object model, its members and its values are one for all:
// - which folder a default folder number stands for (Backend),
// - a folder's name and sub-folders, and a walk over its items (BackendFolder, ItemWalk),
// - how to delete one item as it was read (StoredItem).
// Every back end reports its own problems on the stand-in's diagnostic channel (StandinLog), in
// its own words; the objects only turn outcomes into statuses.

#include "platform/outlook/format/ItemValues.h"

#include <QString>

#include <memory>
#include <vector>

// How the deletion of one item ended; in every case but Done the item is where it was.
enum class DeleteOutcome
{
    Done,        // in Deleted Items (gone for good when deleted from Deleted Items)
    Stale,       // it changed or vanished since it was read: nothing was done
    NotWritable, // its place, or Deleted Items, cannot be written (or the server refused): nothing was done
    Failed,      // any other failure; nothing is lost, the item may show twice
};

// Whether default folder `number` (10, 9, 13, 12) holds items of class `itemClass`: Contacts holds
// contacts and distribution lists, Calendar appointments, Tasks tasks, Notes notes.
inline bool FolderHolds(int number, ItemClass itemClass)
{
    switch (number) {
    case 10:
        return itemClass == ItemClass::Contact || itemClass == ItemClass::DistList;
    case 9:
        return itemClass == ItemClass::Appointment;
    case 13:
        return itemClass == ItemClass::Task;
    default:
        return itemClass == ItemClass::Note;
    }
}

// Where one item read from a back end is kept, and the one way to delete it.
class StoredItem
{
public:
    virtual ~StoredItem() = default;
    // Deletes the item as it was read: moves it into Deleted Items, or deletes it for good when it
    // is in Deleted Items already. Whatever is not Done is reported.
    virtual DeleteOutcome Delete() = 0;
    // The item's place as the reports name it ("an item of /path/file.vcf", an address).
    virtual QString Described() const = 0;
};

struct BackendItem
{
    ItemClass itemClass = ItemClass::Contact;
    ItemValues values;
    std::unique_ptr<StoredItem> stored;
};

// One walk over a folder's items, in the back end's order.
class ItemWalk
{
public:
    virtual ~ItemWalk() = default;
    // The next item; false after the last.
    virtual bool Next(BackendItem* item) = 0;
};

class BackendFolder
{
public:
    virtual ~BackendFolder() = default;
    virtual QString Name() const = 0;
    // A new walk over the folder's items; null when the folder could not be read (reported).
    virtual std::unique_ptr<ItemWalk> Walk() = 0;
    // The folder's sub-folders, listed afresh.
    virtual std::vector<std::shared_ptr<BackendFolder>> SubFolders() = 0;
    // About how many items a walk of the folder would give, told without parsing them, so that a
    // client can estimate how long reading the folder takes; UnknownCount when the back end cannot
    // tell cheaply. An estimate: a walk may give somewhat more or fewer.
    virtual long ItemCount() { return UnknownCount; }
    static constexpr long UnknownCount = -1;
};

// The items of one open profile.
class Backend
{
public:
    virtual ~Backend() = default;
    virtual QString ProfileName() const = 0;
    // Default folder `number` (3, 9, 10, 12, 13); null when it cannot be had (reported).
    virtual std::shared_ptr<BackendFolder> DefaultFolder(int number) = 0;
};
