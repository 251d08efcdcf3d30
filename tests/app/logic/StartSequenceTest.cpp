#include "app/logic/Apputil.h"
#include "common/outlook/OlComm.h"
#include "platform/com/ClassRegistry.h"

#include "DebugLogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The program's start on a machine without Outlook: the runtime is entered, Outlook's ProgID is
// not known, and the connection fails with that status in the log, holding nothing afterwards.
TEST(StartSequenceTest, WithoutOutlookTheConnectionFailsWithTheLoggedStatus)
{
#ifndef _WIN32
    // The stand-in's registry then knows no class at all, as a fresh Windows knows no Outlook.
    ClassRegistry::Reset();
#endif
    DebugLogCapture log;
    g_AppOption.ProfileName[0] = '\0';

    CLSID clsid;
    const HRESULT notRegistered = CLSIDFromProgID(OLESTR("Outlook.Application"), &clsid);
    EXPECT_EQ(notRegistered, CO_E_CLASSSTRING);

    ASSERT_TRUE(StartAutomation());
    EXPECT_FALSE(ConnectOutlook());
    EXPECT_EQ(g_pAddrUtil, nullptr);
    EXPECT_EQ(g_pDateUtil, nullptr);
    EXPECT_EQ(g_pTaskUtil, nullptr);
    EXPECT_EQ(g_pNoteUtil, nullptr);
    EXPECT_EQ(g_pAddrDupList, nullptr);
    EXPECT_EQ(OlBaseUtil::GetUseCount(), 0);
    EXPECT_FALSE(OlBaseUtil::IsStarted());
    EndAutomation();

    char failure[96];
    std::snprintf(failure, sizeof(failure), "Can not get the CLSID of Outlook.Application, hr=0x%08x",
                  static_cast<unsigned>(notRegistered));
    // Every adapter stops at the class lookup: each failure logged is that one, with its status.
    EXPECT_GE(log.Count(failure), 1) << log.Text();
    for (const DebugLogCapture::Line& line : log.Lines()) {
        if (line.critical) {
            EXPECT_EQ(line.message, failure);
        }
        EXPECT_EQ(line.message.find("CoCreateInstance"), std::string::npos) << line.message;
    }
}

} // namespace
