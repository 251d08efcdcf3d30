// The stand-in's scanning of vCard and iCalendar text, below the libraries: the component scanner
// (as vCard and as iCalendar text), the raw property walk and the character sets, on one text in
// memory. Besides not crashing, leaking or hanging: the blocks lie in order, apart and inside the
// text, a stray block always says why; the kinds of a property agree between their two readings;
// decoding never makes text longer than its bytes allow; and whatever the character sets give is
// UTF-8.

#include "FuzzInput.h"

#include "platform/outlook/format/ComponentScanner.h"
#include "platform/outlook/format/RawProperties.h"
#include "platform/outlook/format/TextCharsets.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {
void CheckProperty(const RawProperty& property)
{
    std::string_view views[8];
    const std::size_t count = RawProperties::TypeViews(property.params, views, 8);
    const std::vector<std::string> types = RawProperties::Types(property.params);
    FUZZ_CHECK(types.size() == std::min<std::size_t>(count, 32));
    for (std::size_t i = 0; i < std::min<std::size_t>(count, 8); ++i) {
        FUZZ_CHECK(views[i].size() == types[i].size());
        FUZZ_CHECK(RawProperties::Is(views[i], types[i]));
    }
    FUZZ_CHECK(RawProperties::Param(property.params, "CHARSET").size() <= property.params.size());
    FUZZ_CHECK(RawProperties::QuotedPrintableBytes(property.value).size() <= property.value.size());
    FUZZ_CHECK(RawProperties::TextValue(property).size() <= property.value.size());
    FUZZ_CHECK(RawProperties::FirstListValue(property).size() <= property.value.size());
}

void Scan(std::string_view text, bool calendar)
{
    const ComponentScan scan =
        calendar ? ComponentScanner::ScanCalendar(text) : ComponentScanner::ScanVCards(text);
    std::size_t after = 0;
    for (const Block& block : scan.blocks) {
        FUZZ_CHECK(block.begin >= after && block.begin < block.end && block.end <= text.size());
        FUZZ_CHECK(block.kind != BlockKind::Stray || block.problem);
        FUZZ_CHECK(calendar ? block.kind != BlockKind::VCard
                            : (block.kind == BlockKind::VCard || block.kind == BlockKind::Stray));
        after = block.end;
        if (block.problem)
            continue;
        const std::string_view component = text.substr(block.begin, block.end - block.begin);
        std::size_t own = 0;
        RawProperties::ForEach(component, [&](const RawProperty& property) {
            CheckProperty(property);
            ++own;
            return true;
        });
        std::size_t every = 0;
        RawProperties::ForEachNested(component, [&](const RawProperty& property) {
            CheckProperty(property);
            ++every;
            return true;
        });
        FUZZ_CHECK(own <= every);

        std::string utf8;
        if (!TextCharsets::ToUtf8(component, &utf8))
            FUZZ_CHECK(ComponentScanner::IsUtf8(utf8));
    }
    for (const CalendarFrame& frame : scan.calendars)
        FUZZ_CHECK(frame.headerBegin <= frame.headerEnd && frame.headerEnd <= text.size());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Scan(text, false);
    Scan(text, true);

    std::string wide = text;
    bool broken = false;
    if (TextCharsets::FromUtf16(&wide, &broken)) {
        FUZZ_CHECK(!broken && ComponentScanner::IsUtf8(wide));
        // Each UTF-16 unit of two bytes gives at most three bytes of UTF-8.
        FUZZ_CHECK(wide.size() <= text.size() / 2 * 3);
    } else {
        FUZZ_CHECK(wide == text);
    }

    // The file offsets of a UTF-16 text's characters: a range of its UTF-8 text between two
    // characters is the range of the file between their offsets, which reads as that text alone.
    std::string exact;
    std::vector<std::uint32_t> offsets;
    if (TextCharsets::Utf16Offsets(text, &exact, &offsets)) {
        FUZZ_CHECK(ComponentScanner::IsUtf8(exact) && offsets.size() == exact.size() + 1);
        FUZZ_CHECK(offsets.front() == 2 && offsets.back() == text.size());
        FUZZ_CHECK(std::is_sorted(offsets.begin(), offsets.end()));
        // Where a character starts (or the text ends), the offset moves on.
        auto boundary = [&](std::size_t i) { return i == 0 || offsets[i - 1] != offsets[i]; };
        const std::size_t begin = exact.empty() ? 0 : data[0] % exact.size();
        const std::size_t end = begin + (exact.size() - begin + 1) / 2;
        if (begin < end && boundary(begin) && boundary(end)) {
            std::string slice;
            std::vector<std::uint32_t> sliceOffsets;
            FUZZ_CHECK(TextCharsets::Utf16Offsets(
                text.substr(0, 2) + text.substr(offsets[begin], offsets[end] - offsets[begin]), &slice,
                &sliceOffsets));
            FUZZ_CHECK(slice == exact.substr(begin, end - begin));
        }
    }

    std::string western;
    TextCharsets::AppendWindows1252(text, &western);
    FUZZ_CHECK(ComponentScanner::IsUtf8(western));
    FUZZ_CHECK(western.size() >= text.size() && western.size() <= text.size() * 3);
    return 0;
}
