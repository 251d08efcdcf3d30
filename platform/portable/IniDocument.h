#pragma once
// The text of an INI file, read and changed with the rules of the Windows profile functions: the
// project's one INI reader and writer, behind GetPrivateProfileStringA and
// WritePrivateProfileStringA (PrivateProfile.h) and the Outlook stand-in's profiles.ini. It works
// on text only; reading and replacing the file is the caller's.
//
// The text is "[Section]" lines followed by "Key=Value" lines. Section and key names compare
// without regard to case (A-Z only) and with surrounding blanks ignored; the first section of a
// name is the one used, and within it the first line of a key. Lines starting with ";" or "#",
// lines without "=", blank lines and keys before the first section are never matched but always
// kept. A UTF-8 byte-order mark, CR LF or LF line ends and any bytes at all are accepted.

#include <string>
#include <string_view>
#include <vector>

class IniDocument
{
public:
    IniDocument() = default;
    explicit IniDocument(std::string text) : m_text(std::move(text)) {}

    const std::string& Text() const { return m_text; }

    // The names of the sections in file order, each name once, as its first section spells it.
    std::vector<std::string> Sections() const;
    // The key's value, with the blanks around it and one pair of enclosing quotation marks
    // removed. False, leaving `value` alone, when the key or its section is missing.
    bool Get(std::string_view section, std::string_view key, std::string* value) const;
    // Sets the key to `value`, keeping every other line byte for byte and in place: an existing
    // key line is rewritten where it stands, a new key goes after the last key of the section's
    // first occurrence, a new section goes to the end of the text (after a blank line when the
    // text holds something). A value that the reader would change (blanks at either end, or
    // enclosed in quotation marks) is written in double quotation marks, so that every value
    // written reads back unchanged. A null value removes the key. New lines take the line ends the text
    // already uses (LF for none). False, changing nothing, when a name or the value would break
    // the line format: an empty name, a line break, "]" in a section, "=" in a key, a key starting
    // with "[", ";" or "#".
    bool Set(std::string_view section, std::string_view key, const char* value);

private:
    std::string m_text;
};
