#pragma once
// Takes the parts of a structured fuzz input from its bytes, front to back: short strings with a
// one-byte length, numbers, and the rest as it is. An input that runs out gives empty parts, so
// every byte string is a valid input. Plain C++, so that the same targets build with g++ for the
// replay of the regression corpus.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

// Every fuzz program defines this entry point; libFuzzer calls it, and so does the replay driver
// (FuzzReplay.cpp) with each file of a corpus.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

class FuzzInput
{
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : m_rest(reinterpret_cast<const char*>(data), size)
    {
    }

    std::uint8_t Byte()
    {
        if (m_rest.empty())
            return 0;
        const auto byte = static_cast<std::uint8_t>(m_rest.front());
        m_rest.remove_prefix(1);
        return byte;
    }
    // A string of up to 255 bytes, its length in the byte before it.
    std::string Short()
    {
        const std::size_t length = std::min<std::size_t>(Byte(), m_rest.size());
        std::string text(m_rest.substr(0, length));
        m_rest.remove_prefix(length);
        return text;
    }
    template <class T> T Number()
    {
        T value{};
        char bytes[sizeof(T)] = {};
        const std::size_t length = std::min(sizeof(T), m_rest.size());
        std::memcpy(bytes, m_rest.data(), length);
        m_rest.remove_prefix(length);
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }
    std::string Rest()
    {
        std::string text(m_rest);
        m_rest = std::string_view();
        return text;
    }

private:
    std::string_view m_rest;
};

// Stops the program the way a fuzzer notices: an invariant that does not hold is a finding.
#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);               \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)
