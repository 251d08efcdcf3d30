/*
 * Fills a record from a property table, one getter call per entry.
 */
#include "common/outlook/OlProperty.h"

void ReadProperties(CDispCmd& item, std::span<const OlProperty> table, void* record)
{
    auto* base = static_cast<unsigned char*>(record);
    for (const OlProperty& property : table) {
        // The table must be built for the record's real type, since void* hides a mismatch and the
        // offset would hit another field.
        void* field = base + property.offset;
        switch (property.type) {
        case OlPropertyType::Text:
            item.GetString(property.name, static_cast<char*>(field), property.size);
            break;
        case OlPropertyType::Long:
            // The record fields are int, so LONG must have the same size.
            item.GetLong(property.name, static_cast<LONG*>(field));
            break;
        case OlPropertyType::Bool:
            item.GetBool(property.name, static_cast<unsigned char*>(field));
            break;
        case OlPropertyType::Date:
            item.GetDate(property.name, static_cast<DATE*>(field));
            break;
        }
    }
}
