#pragma once
// The tasks adapter: reads the default Tasks folder (13) into task record pairs.

#include "common/outlook/OlItemUtil.h"
#include "common/records/RecordBuilder.h"
#include "common/records/RecordMgr.h"

struct TaskKind
{
    using OlRec = OlTaskRec;
    using CommRec = CommTaskRec;
    using DataMgr = CommTaskMgr;

    static constexpr LONG kFolderId = 13;
    static constexpr bool kFolderDecidesConnected = false;
    static constexpr const char* kFolderFailedText = nullptr;
    static constexpr const char* kFolderOpenedText = nullptr;
    static constexpr const char* kNameFailedText = "Failed to get the name of the folder. hr=0x%x";
    static constexpr const char* kNameReadText = "Got the name of the Task folder: %s";
    static constexpr const char* kItemsFailedText = "Failed to get the \"Items\" property of the Task folder. hr=0x%x";
    static constexpr const char* kDeleteFailedText = "Failed to call \"Delete\" method to delete the task item. hr=0x%x";

    static void ReadProperties(CDispCmd& item, OlTaskRec* rec);
    static void Build(const OlTaskRec* src, CommTaskRec* dst) { BuildCommTask(src, dst); }
};

class OlTaskUtil : public OlItemUtil<TaskKind>
{
public:
    explicit OlTaskUtil(const char* szProfile = nullptr) : OlItemUtil(szProfile) {}

    // "Low", "Normal" or "High" for a task's importance; the buffer holds at least 7 bytes.
    bool ImportanceText(const OlTaskRec* rec, char* buf, int /*size*/) const { return ::ImportanceText(rec, buf); }
};
