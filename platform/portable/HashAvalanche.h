#pragma once
// The last step of the project's 64-bit hashes: every output bit depends on every input bit, so
// that any part of the result (the 32 bits a scan keeps, a journal's 16 hex digits) is as good as
// the whole. It is written to disk as part of content hashes: it must never change.

#include <cstdint>

constexpr std::uint64_t HashAvalanche(std::uint64_t hash)
{
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ull;
    hash ^= hash >> 33;
    return hash;
}
