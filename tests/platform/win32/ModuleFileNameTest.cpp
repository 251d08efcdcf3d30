/*
 * Checks that GetModuleFileNameA reports the running program's path, with the resolved
 * /proc/self/exe link as the reference, and returns 0 when it cannot deliver the path whole.
 */
#include "platform/win32/ModuleFileName.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(ModuleFileNameTest, IsTheRunningProgramsPath)
{
    const std::string expected = std::filesystem::canonical("/proc/self/exe").string();
    char path[MAX_PATH];
    EXPECT_EQ(GetModuleFileNameA(nullptr, path, sizeof(path)), expected.size());
    EXPECT_EQ(std::string(path), expected);
}

TEST(ModuleFileNameTest, APathThatDoesNotFitIsNotHandedBackCut)
{
    const std::string expected = std::filesystem::canonical("/proc/self/exe").string();
    std::string path(expected.size(), 'x'); // one byte short of the terminating zero
    EXPECT_EQ(GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size())), 0u);
    // The 'x' fill shows that the failed call itself wrote the terminator here.
    EXPECT_EQ(path[0], '\0');
    EXPECT_EQ(GetModuleFileNameA(nullptr, nullptr, MAX_PATH), 0u);
    EXPECT_EQ(GetModuleFileNameA(nullptr, path.data(), 0), 0u);
}

} // namespace
