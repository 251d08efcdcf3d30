#pragma once
// Test fixtures' own scratch space: a temporary folder removed with its contents when the test
// ends, and a scoped setting of an environment variable, so that no test touches the real home.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <system_error>

class TempFolder
{
public:
    TempFolder()
    {
        std::error_code error;
        std::filesystem::path base = std::filesystem::temp_directory_path(error);
        if (error)
            base = "/tmp";
#ifdef _WIN32
        // A new folder of a random name; a name taken already is simply tried again.
        std::random_device seed;
        std::mt19937_64 random(seed());
        for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
            const std::filesystem::path candidate = base / ("kestrin-test-" + std::to_string(random() % 1000000000));
            if (std::filesystem::create_directory(candidate, error))
                m_path = candidate.string();
        }
#else
        std::string pattern = (base / "kestrin-test-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
#endif
    }
    ~TempFolder()
    {
        std::error_code error;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // The folder with a trailing "/", the way the programs hand folders around.
    std::string Folder() const { return m_path.string() + "/"; }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

class ScopedEnv
{
public:
    // A null value removes the variable for the scope.
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        Set(name, value);
    }
    ~ScopedEnv() { Set(m_name.c_str(), m_old ? m_old->c_str() : nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    static void Set(const char* name, const char* value)
    {
#ifdef _WIN32
        _putenv_s(name, value ? value : ""); // an empty value removes the variable there
#else
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
#endif
    }

    std::string m_name;
    std::optional<std::string> m_old;
};

// The whole content of a file as bytes; empty when it cannot be read.
inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}
