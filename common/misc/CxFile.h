#pragma once
// A text file written line by line; the debug log opens one per line it writes.

#include <cstdio>

class CxFile
{
public:
    CxFile() = default;
    virtual ~CxFile();

    CxFile(const CxFile&) = delete;
    CxFile& operator=(const CxFile&) = delete;

    // `mode` is a C library open mode such as "ab" or "wb". Opening again closes the previous
    // stream first. False, with no stream, when the path or mode is null or empty or the open fails.
    bool Open(const char* path, const char* mode);
    bool Close();
    bool IsOpen() const { return m_pFile != nullptr; }

    // Writes the text (null counts as empty) followed by CR LF. The text is never read as a format.
    // False when no stream is open or the write fails.
    bool PutLine(const char* text);

private:
    FILE* m_pFile = nullptr;
};
