#pragma once
// Turns one vCard into the values of an Outlook contact (or, for a group vCard, of a
// distribution list), following the member table of OutlookMembers.h. KContacts gives the
// standard properties; the vCard's own text gives what KContacts drops (telephone kinds it does
// not know, X-MS-TEL, RELATED types, group members).

#include "platform/outlook/format/ItemValues.h"

#include <string_view>

namespace KContacts {
class Addressee;
}

class ContactMapper
{
public:
    static ItemClass Map(const KContacts::Addressee& contact, std::string_view text, ItemValues* values);
};
