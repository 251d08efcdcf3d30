#pragma once
// What the two store-file fuzz programs share: the stand-in's reading of one store file, on its
// bytes (StoreFile::FromText, as for a server's items), from the component scanner through the
// checks in front of the libraries, the libraries and the mappers. Besides not crashing, not
// leaking and not hanging, a read must account for the file: its blocks lie in order, apart and
// inside the text, each item names blocks of the file, and every date is a date or Outlook's "no
// date".

#include "FuzzValues.h"

#include "platform/outlook/store/ItemParser.h"

#include <vector>

inline void FuzzStoreFile(FileKind kind, const std::uint8_t* data, std::size_t size)
{
    FuzzQuietLog();
    const std::string content(reinterpret_cast<const char*>(data), size);
    const std::shared_ptr<StoreFile> file = StoreFile::FromText(
        kind == FileKind::VCard ? "fuzz.vcf" : "fuzz.ics", kind, content, StoreFile::NoTime);
    std::size_t after = 0;
    for (const StoreFile::Component& component : file->Components()) {
        const Block& block = component.block;
        FUZZ_CHECK(block.begin >= after && block.begin < block.end && block.end <= content.size());
        after = block.end;
    }

    std::vector<ParsedItem> items;
    ItemParser::ReadText(*file, content, &items);
    for (const ParsedItem& item : items) {
        FUZZ_CHECK(!item.blocks.empty());
        for (const BlockRef& ref : item.blocks)
            FUZZ_CHECK(ref.offset >= 0 && std::size_t(ref.offset) + ref.length <= content.size());
        FuzzCheckValues(item.values, content.size());
    }
}
