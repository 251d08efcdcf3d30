/*
 * Builds the member table by expanding the PIMSTORE_MEMBERS list and answers lookups into it.
 * MemberId expands the same list in the same order, so a member's number is also its row and Info
 * needs no search.
 */
#include "platform/outlook/format/OutlookMembers.h"

namespace {
using namespace member_classes;

#define PIMSTORE_MEMBER_INFO(name, type, classes, source)                                                    \
    MemberInfo{MemberId::name, u## #name, MemberType::type, classes, source},
const MemberInfo kMembers[] = {PIMSTORE_MEMBERS(PIMSTORE_MEMBER_INFO)};
#undef PIMSTORE_MEMBER_INFO

static_assert(sizeof(kMembers) / sizeof(kMembers[0]) == std::size_t(MemberId::Count));
} // namespace

const MemberInfo& OutlookMembers::Info(MemberId id)
{
    // The index is not checked: id must be below MemberId::Count, which is one past the last row.
    return kMembers[std::size_t(id)];
}

std::string_view OutlookMembers::TypeName(MemberType type)
{
    switch (type) {
    case MemberType::Text:
        return "VT_BSTR";
    case MemberType::Long:
        return "VT_I4";
    case MemberType::Bool:
        return "VT_BOOL";
    case MemberType::Date:
        return "VT_DATE";
    }
    return "";
}
