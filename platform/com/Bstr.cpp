/*
 * Each string is one malloc block holding a four-byte length, the characters and a closing zero.
 * The BSTR handed out points at the first character, so the length and the block's start are found
 * by stepping back. An atomic counter follows allocations and frees.
 */
#include "platform/com/Bstr.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {
// The byte length stands in the four bytes before the first character.
using LengthPrefix = std::uint32_t;

std::atomic<long> g_liveStrings{0};

LengthPrefix* PrefixOf(BSTR text)
{
    return reinterpret_cast<LengthPrefix*>(text) - 1;
}
} // namespace

BSTR SysAllocString(LPCOLESTR text)
{
    if (!text)
        return nullptr;
    return SysAllocStringLen(text, static_cast<UINT>(std::char_traits<char16_t>::length(text)));
}

BSTR SysAllocStringLen(LPCOLESTR text, UINT length)
{
    // The byte length must fit the prefix.
    if (length > (UINT32_MAX - sizeof(LengthPrefix) - sizeof(OLECHAR)) / sizeof(OLECHAR))
        return nullptr;
    std::size_t bytes = std::size_t(length) * sizeof(OLECHAR);
    // Three characters give a prefix of 6 and a block of 4 + 6 + 2 = 12 bytes.
    void* block = std::malloc(sizeof(LengthPrefix) + bytes + sizeof(OLECHAR));
    if (!block)
        return nullptr;
    auto* prefix = static_cast<LengthPrefix*>(block);
    *prefix = static_cast<LengthPrefix>(bytes);
    BSTR result = reinterpret_cast<BSTR>(prefix + 1);
    if (text)
        std::memcpy(result, text, bytes);
    else
        std::memset(result, 0, bytes);
    result[length] = u'\0';
    ++g_liveStrings;
    return result;
}

void SysFreeString(BSTR text)
{
    if (!text)
        return;
    --g_liveStrings;
    // malloc returned the address of the prefix, so that address, not the text pointer, must go to
    // free.
    std::free(PrefixOf(text));
}

UINT SysStringByteLen(BSTR text)
{
    return text ? *PrefixOf(text) : 0;
}

UINT SysStringLen(BSTR text)
{
    return SysStringByteLen(text) / sizeof(OLECHAR);
}

long SysStringLiveCount()
{
    return g_liveStrings;
}
