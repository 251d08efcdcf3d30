/*
 * Splits a journal's text into lines and words, and packs arbitrary bytes into one word and back.
 * Opens reads the first line through Next, so both advance the same m_position. The lines and
 * words are views into the text given to the constructor, which must outlive them.
 */
#include "platform/outlook/base/JournalLines.h"

#include "platform/outlook/base/ContentHash.h"

bool JournalLines::Opens(std::string_view magic)
{
    std::string_view line;
    std::vector<std::string_view> words;
    return Next(&line, &words) && line == magic;
}

bool JournalLines::Next(std::string_view* line, std::vector<std::string_view>* words)
{
    const std::size_t newline = m_text.find('\n', m_position);
    if (newline == std::string_view::npos)
        return false;
    *line = m_text.substr(m_position, newline - m_position);
    m_position = newline + 1;
    *words = Words(*line);
    return true;
}

std::vector<std::string_view> JournalLines::Words(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t start = 0;
    // The loop runs one step past the end so that the last word is closed like the others. In "a
    // b" the second space finds i equal to start and adds no word.
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == ' ') {
            if (i > start)
                words.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    return words;
}

bool JournalLines::ToNumber(std::string_view text, std::int64_t* value, std::size_t maxDigits)
{
    // A number of 18 digits stays below the largest signed 64-bit value, about 9.2e18, so the sum
    // below cannot overflow.
    if (text.empty() || text.size() > maxDigits || maxDigits > 18)
        return false;
    std::int64_t number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + (c - '0');
    }
    *value = number;
    return true;
}

std::string JournalLines::Encoded(std::string_view bytes)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string word;
    word.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == '%' || byte == 0x7f) {
            word += '%';
            word += kHex[byte >> 4];
            word += kHex[byte & 15];
        } else {
            word += c;
        }
    }
    return word;
}

bool JournalLines::Decoded(std::string_view word, std::string* bytes)
{
    bytes->clear();
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] != '%') {
            *bytes += word[i];
            continue;
        }
        std::uint64_t byte = 0;
        // An escape needs two digits after the percent sign: in "%41" i + 2 is 2, below the size
        // 3, and the byte is "A"; "%4" fails.
        if (i + 2 >= word.size() || !ContentHash::FromHex(word.substr(i + 1, 2), &byte))
            return false;
        *bytes += char(byte);
        i += 2;
    }
    return !bytes->empty();
}
