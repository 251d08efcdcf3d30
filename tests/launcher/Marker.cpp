// A stand-in for a program the launcher starts: it leaves a marker file that tells how it was
// started, then ends. The marker lies in $KESTRIN_TEST_MARKERS, named after the program and its
// process id; it holds the process id, the argument count, each argument and the current folder,
// one a line. It is written under a temporary name and renamed, so a test never reads half a file.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

int main(int argc, char* argv[])
{
    const char* folder = std::getenv("KESTRIN_TEST_MARKERS");
    if (folder == nullptr || folder[0] == '\0')
        return 0;

    const char* slash = std::strrchr(argv[0], '/');
    const std::string name = slash != nullptr ? slash + 1 : argv[0];
    const std::string marker = std::string(folder) + "/" + name + "-" + std::to_string(getpid()) + ".marker";
    const std::string partial = marker + ".part";

    FILE* file = std::fopen(partial.c_str(), "w");
    if (file == nullptr)
        return 1;
    std::fprintf(file, "%d\n%d\n", static_cast<int>(getpid()), argc);
    for (int i = 0; i < argc; ++i)
        std::fprintf(file, "%s\n", argv[i]);
    char cwd[4096];
    std::fprintf(file, "%s\n", getcwd(cwd, sizeof(cwd)) != nullptr ? cwd : "");
    if (std::fclose(file) != 0)
        return 1;
    return std::rename(partial.c_str(), marker.c_str()) == 0 ? 0 : 1;
}
