/*
 * Keeps members in a vector whose positions serve as indices, beside a case-folding map from name
 * to position, which Add fills and Find reads.
 */
#include "platform/com/MemberTable.h"

MemberTable& MemberTable::Add(OleStringView name, MemberKind kind, UINT minArgs, UINT maxArgs,
                              Handler handler)
{
    // A maxArgs below minArgs is raised to it: 2 with 0 means exactly 2.
    Member member{OleString(name), kind, minArgs, maxArgs < minArgs ? minArgs : maxArgs,
                  std::move(handler)};
    // A redeclared name keeps its position, so an index already given out now leads to the new
    // member.
    auto [it, inserted] = m_index.try_emplace(OleString(name), static_cast<int>(m_members.size()));
    if (inserted)
        m_members.push_back(std::move(member));
    else
        m_members[it->second] = std::move(member);
    return *this;
}

int MemberTable::Find(OleStringView name) const
{
    auto it = m_index.find(name); // no folded copy: hash and equality fold as they go
    return it == m_index.end() ? -1 : it->second;
}

const MemberTable::Member* MemberTable::At(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_members.size())
        return nullptr;
    return &m_members[index];
}
