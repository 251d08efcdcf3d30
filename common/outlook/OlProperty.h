#pragma once
// Reading an item's properties into its Outlook item record from a table: each entry names the
// property, how it is read and where its value goes. The adapters read every property this way, so
// an item costs one lookup and one call per entry, in the order of the table.

#include "common/misc/DispCmd.h"

#include <cstddef>
#include <span>

enum class OlPropertyType
{
    Text, // GetString into a text field, with the entry's buffer size
    Long, // GetLong into an int
    Bool, // GetBool into a flag byte
    Date, // GetDate into a date
};

struct OlProperty
{
    LPCOLESTR name;
    OlPropertyType type;
    std::size_t offset; // of the field in the record
    int size;           // buffer size passed to GetString
};

// Reads each property of `table` from `item` into `record`. Statuses are ignored: a property that
// fails or has another type leaves its zero-filled field as it was.
void ReadProperties(CDispCmd& item, std::span<const OlProperty> table, void* record);

// Table entries for a field of record type R.
#define OL_TEXT(R, field, size) OlProperty{OLESTR(#field), OlPropertyType::Text, offsetof(R, field), (size)}
#define OL_LONG(R, field) OlProperty{OLESTR(#field), OlPropertyType::Long, offsetof(R, field), 0}
#define OL_BOOL(R, field) OlProperty{OLESTR(#field), OlPropertyType::Bool, offsetof(R, field), 0}
#define OL_DATE(R, field) OlProperty{OLESTR(#field), OlPropertyType::Date, offsetof(R, field), 0}
