// One vCard mapped onto an Outlook contact or distribution list, in memory: the first vCard the
// component scanner finds in the input goes, as the stand-in's reading gives it, through the
// check in front of KContacts, the character sets, KContacts and the contact mapper. Besides not
// crashing, leaking or hanging: the text KContacts is given is UTF-8, and the values are bounded
// and their dates dates (FuzzValues.h).

#include "FuzzValues.h"

#include "platform/outlook/format/ComponentScanner.h"
#include "platform/outlook/format/ContactMapper.h"
#include "platform/outlook/format/ParseGuard.h"
#include "platform/outlook/format/TextCharsets.h"

#include <KContacts/VCardConverter>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzQuietLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const Block& block : ComponentScanner::ScanVCards(text).blocks) {
        if (block.problem)
            continue;
        const std::string_view card = text.substr(block.begin, block.end - block.begin);
        if (ParseGuard::VCardProblem(card))
            return 0;
        std::string utf8;
        if (TextCharsets::ToUtf8(card, &utf8))
            return 0;
        FUZZ_CHECK(ComponentScanner::IsUtf8(utf8));
        KContacts::VCardConverter converter;
        const KContacts::Addressee contact =
            converter.parseVCard(QByteArray::fromRawData(utf8.data(), int(utf8.size())));
        if (contact.isEmpty())
            return 0;
        ItemValues values;
        const ItemClass itemClass = ContactMapper::Map(contact, utf8, &values);
        FUZZ_CHECK(itemClass == ItemClass::Contact || itemClass == ItemClass::DistList);
        FuzzCheckValues(values, size);
        return 0;
    }
    return 0;
}
