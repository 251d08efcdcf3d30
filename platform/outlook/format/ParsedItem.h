#pragma once
// One item as read from its stored text: its class, its values in Outlook's terms, and the byte
// ranges of the text it occupies (its main component first), which is what deleting it works from.

#include "platform/outlook/format/ComponentScanner.h"
#include "platform/outlook/format/ItemValues.h"

#include <vector>

struct ParsedItem
{
    ItemClass itemClass = ItemClass::Contact;
    ItemValues values;
    std::vector<BlockRef> blocks;
};
