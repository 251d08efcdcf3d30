/*
 * Checks that GetCurrentThreadId returns the kernel's thread id, which on Linux equals the process
 * id on the main thread and differs between living threads.
 */
#include "platform/win32/ThreadId.h"

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

namespace {

TEST(ThreadIdTest, IsTheCallingThreadsKernelId)
{
    EXPECT_EQ(GetCurrentThreadId(), static_cast<DWORD>(gettid()));
    EXPECT_EQ(GetCurrentThreadId(), static_cast<DWORD>(getpid())); // the test runs on the main thread
    DWORD other = 0;
    std::thread thread([&] { other = GetCurrentThreadId(); });
    thread.join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, GetCurrentThreadId());
}

} // namespace
