/*
 * Owns at most one C stream at a time: Open replaces it, PutLine writes to it, and Close or the
 * destructor releases it.
 */
#include "common/misc/CxFile.h"

#include <string>

CxFile::~CxFile() { Close(); }

bool CxFile::Open(const char* path, const char* mode)
{
    Close();
    if (!path || !*path || !mode || !*mode)
        return false;
    // Close-on-exec, so that a document opened through the desktop never inherits the stream.
    std::string flags(mode);
    if (flags.find('e') == std::string::npos)
        flags += 'e';
    m_pFile = std::fopen(path, flags.c_str());
    return m_pFile != nullptr;
}

bool CxFile::Close()
{
    if (m_pFile) {
        std::fclose(m_pFile);
        // Clearing the pointer turns a repeated Close, such as the destructor's, into a no-op.
        m_pFile = nullptr;
    }
    return true;
}

bool CxFile::PutLine(const char* text)
{
    if (!m_pFile)
        return false;
    return std::fprintf(m_pFile, "%s\r\n", text ? text : "") >= 0;
}
