#pragma once
// Reads the items of one store file: each vCard, and each event, to-do or journal of a calendar
// file (an event's exceptions, components of the same UID with a RECURRENCE-ID, go with it).
// Every item comes with its values in Outlook's terms and the byte ranges it occupies, which is
// what Delete works from. What cannot be read is skipped and reported; the rest is read.

#include "platform/outlook/format/ParsedItem.h"
#include "platform/outlook/store/StoreFile.h"

#include <memory>
#include <string>
#include <vector>

class ItemParser
{
public:
    // Reads the file now and returns its items in file order; `shared` tells whether the file
    // holds more than one item (or pending deletions), so that its items should share its state.
    // False when the file itself could not be read (reported).
    static bool ReadFile(StoreFile& file, bool journalListed, std::vector<ParsedItem>* items, bool* shared);
    // Reads the items of text that StoreFile::FromText took up.
    static void ReadText(const StoreFile& text, const std::string& content, std::vector<ParsedItem>* items);
    // Outlook's class code of each item kind (the Class member).
    static int ClassCode(ItemClass itemClass);
};
